#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <thread>

class DialogProgress;
class Progress;
class QTimer;
class QWidget;
class QtDialogManager;

// The one way long work on the model runs: opening, reloading, smoothing, the mesh check,
// slicing, rotating and scaling. The work runs on a thread of its own while the window goes on
// drawing; it reads the shown model, which nothing changes while it runs, and writes only into
// what it set aside. Its result is taken on the window's thread in one step, once the work has
// ended. One progress dialog shows every run, after the run's delay; Cancel, or Esc in it (in
// any window during a run that keeps input out), stops the run at any stage, the taking of its
// result too. The view answers the mouse during every run: it turns and zooms the model shown.
//
// The one gate: while a run is going, a command that would change or replace the model never
// runs beside it. It is queued, and runs once the run has ended, in the order given. A run
// whose result the queued command would make stale (smoothing, a check, slicing) is asked to
// stop first; a load is not, so that a new version of the followed file waits for the file the
// user chose. Work small enough to take no noticeable time runs in place on the window's
// thread, through the same gate.
class ModelRunner : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        // What the progress dialog says while the work runs.
        QString text;
        // How long the work runs before the progress dialog opens, in milliseconds.
        int delayMilliseconds = 0;
        // The windows take no input but the progress dialog's and the view's mouse, and Esc in
        // any of them stops the run.
        bool keepsInputOut = false;
        // A queued command asks the run to stop.
        bool stoppedByChange = true;
        // The share of the bar the work fills; stages the caller sets after it fill the rest.
        int share = 100;
        // Runs on the runner's thread (in place when the job is small); reports to progress,
        // which tells when to stop.
        std::function<void(Progress &progress)> work;
        // Runs on the window's thread once work has returned; stopped is true when the user,
        // or a queued command, asked it to stop. The run lasts until finish is called.
        std::function<void(bool stopped)> done;
    };

    // view takes the mouse during every run.
    ModelRunner(QtDialogManager *dialogManager, QWidget *view, QObject *parent);
    // Stops a run still going and waits for its thread; nothing queued runs any more.
    ~ModelRunner() override;

    // Starts job, on a thread unless small; false when a run is going.
    bool start(Job job, bool small = false);
    // From start until finish.
    bool isRunning() const { return running; }
    // Running, or a command queued to run.
    bool hasWork() const { return running || !queued.empty(); }

    // The gate: false when nothing runs, and the caller goes on; otherwise command is queued
    // to run once the run has ended, and true. changesModel says whether the command would
    // change or replace the model; one that only reads it stops nothing.
    bool later(const std::function<void()> &command, bool changesModel = true);

    // Asks the run to stop, as Cancel does.
    void requestStop();
    bool isStopped() const;

    // Work that only reads the model, shows no progress and holds up nothing: it runs on a
    // thread of its own beside any run, and no command waits at the gate for it. One at a
    // time; a new one takes the place of the last. It is stopped, and waited for, before a
    // run's result changes the model, so work answers a stop within moments. done runs on the
    // window's thread once work has returned; stopped is true when it was stopped.
    void startBackground(std::function<void(Progress &progress)> work,
                         std::function<void(bool stopped)> done);
    // Stops the background work and waits for it; its done runs, stopped.
    void stopBackground();
    bool hasBackground() const { return bool(backgroundProgress); }

    // After done: what the progress dialog says and shows while the caller takes the result.
    void setStage(const QString &text, int percent);
    // Ends the run: the progress dialog goes, the windows take input again, and the first
    // queued command runs from the event loop.
    void finish();

signals:
    // A run has ended and nothing is queued: for whoever waits for the model to hold still.
    void idle();
    // Memory ran out where the work could not say so itself: it was dropped as if stopped,
    // leaving the model as it was. text is the job's.
    void ranOutOfMemory(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ThreadProgress;

    void poll();
    // Hands the work's end to the job.
    void end(bool stopped);
    void runQueued();
    // Takes the background work's end: done with stopped, and the lane free for the next.
    void endBackground(bool stopped);

    QtDialogManager *dialogManager;
    QWidget *view;
    QTimer *pollTimer;
    Job job;
    bool running = false;
    bool filtering = false;
    std::unique_ptr<ThreadProgress> threadProgress;
    std::unique_ptr<DialogProgress> progress;
    std::unique_ptr<std::thread> thread;
    std::deque<std::function<void()>> queued;
    QTimer *backgroundTimer;
    std::unique_ptr<ThreadProgress> backgroundProgress;
    std::unique_ptr<std::thread> backgroundThread;
    std::function<void(bool stopped)> backgroundDone;
};
