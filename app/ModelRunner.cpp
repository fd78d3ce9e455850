#include "app/ModelRunner.h"

#include "app/DialogProgress.h"
#include "app/QtDialogManager.h"
#include "dialogs/QtDialogProgress.h"
#include "model/Progress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

// What the work reports to: plain values the window's thread reads when it polls.
class ModelRunner::ThreadProgress : public Progress
{
public:
    explicit ThreadProgress(int share) : share(share) {}

    void setRunning(bool running) override
    {
        // The work's own part is over; what the caller takes on comes after.
        if (!running)
            value = share;
    }
    void setText(const QString &newText) override
    {
        const QMutexLocker locker(&mutex);
        text = newText;
        textChanged = true;
    }
    void setValue(int percent) override { value = percent * share / 100; }
    bool isStopped() const override { return stopped; }

    // The text set since the last call, if any.
    bool takeText(QString *newText)
    {
        const QMutexLocker locker(&mutex);
        if (!textChanged)
            return false;
        textChanged = false;
        *newText = text;
        return true;
    }

    const int share;
    std::atomic<int> value{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> done{false};

private:
    QMutex mutex;
    QString text;
    bool textChanged = false;
};

ModelRunner::ModelRunner(QtDialogManager *dialogManager, QWidget *view, QObject *parent)
    : QObject(parent), dialogManager(dialogManager), view(view), pollTimer(new QTimer(this))
{
    // Often enough for the bar to move smoothly and Cancel to answer at once.
    pollTimer->setInterval(30);
    connect(pollTimer, &QTimer::timeout, this, &ModelRunner::poll);
}

ModelRunner::~ModelRunner()
{
    if (thread) {
        threadProgress->stopped = true;
        thread->wait();
    }
    if (filtering) {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
    }
}

bool ModelRunner::start(Job newJob, bool small)
{
    if (running)
        return false;
    job = std::move(newJob);
    running = true;
    threadProgress = std::make_unique<ThreadProgress>(job.share);
    if (small) {
        job.work(*threadProgress);
        const auto done = job.done;
        done(false);
        return true;
    }
    if (job.keepsInputOut) {
        qApp->installEventFilter(this);
        // The window still repaints and turns, but takes no commands.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        filtering = true;
    }
    progress = std::make_unique<DialogProgress>(dialogManager, job.text, job.delayMilliseconds);
    progress->setRunning(true);
    ThreadProgress *report = threadProgress.get();
    const auto work = job.work;
    thread.reset(QThread::create([work, report] {
        work(*report);
        report->done = true;
    }));
    thread->start();
    pollTimer->start();
    return true;
}

void ModelRunner::poll()
{
    if (!thread)
        return;
    QString text;
    if (threadProgress->takeText(&text))
        progress->setText(text);
    progress->setValue(threadProgress->value);
    if (progress->isStopped())
        threadProgress->stopped = true;
    if (!threadProgress->done)
        return;
    pollTimer->stop();
    thread->wait();
    thread.reset();
    const auto done = job.done;
    done(isStopped());
}

bool ModelRunner::later(const std::function<void()> &command, bool changesModel)
{
    if (!running)
        return false;
    queued.push_back(command);
    if (changesModel && job.stoppedByChange)
        requestStop();
    return true;
}

void ModelRunner::requestStop()
{
    if (!running)
        return;
    if (progress)
        progress->requestStop();
    threadProgress->stopped = true;
}

bool ModelRunner::isStopped() const
{
    return running && (threadProgress->stopped || (progress && progress->isStopped()));
}

void ModelRunner::setStage(const QString &text, int percent)
{
    if (!progress)
        return;
    progress->setText(text);
    progress->setValue(percent);
}

void ModelRunner::finish()
{
    if (!running)
        return;
    if (thread) {
        threadProgress->stopped = true;
        thread->wait();
        thread.reset();
        pollTimer->stop();
    }
    if (progress) {
        progress->setValue(100);
        progress->setRunning(false);
        progress.reset();
    }
    if (filtering) {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
        filtering = false;
    }
    running = false;
    job = Job();
    QTimer::singleShot(0, this, &ModelRunner::runQueued);
}

void ModelRunner::runQueued()
{
    while (!running && !queued.empty()) {
        const std::function<void()> command = std::move(queued.front());
        queued.pop_front();
        command();
    }
    if (!running && queued.empty())
        emit idle();
}

bool ModelRunner::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    QWidget *dialog = dialogManager->dialogProgress();
    if (dialog && widget->window() == dialog)
        return false;
    // Turning and zooming read nothing but the shown model, which the run leaves alone.
    const bool mouse =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::Wheel;
    if (mouse && widget == view)
        return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        requestStop();
    return true;
}
