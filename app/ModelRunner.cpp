#include "app/ModelRunner.h"

#include "app/DialogProgress.h"
#include "app/QtDialogManager.h"
#include "dialogs/QtDialogProgress.h"
#include "model/Progress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <atomic>
#include <new>
#include <system_error>
#include <thread>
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

    // Runs work. std::bad_alloc must not leave it: escaping the runner's thread or the event
    // that runs small work, it would end the program. The work then counts as stopped, which
    // drops what it set aside; the message is made on the window's thread, as this one may get
    // no more memory at all.
    void run(const std::function<void(Progress &progress)> &work)
    {
        try {
            work(*this);
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
            stopped = true;
        }
    }

    const int share;
    std::atomic<int> value{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> done{false};
    std::atomic<bool> outOfMemory{false};

private:
    QMutex mutex;
    QString text;
    bool textChanged = false;
};

ModelRunner::ModelRunner(QtDialogManager *dialogManager, QWidget *view, QObject *parent)
    : QObject(parent), dialogManager(dialogManager), view(view), pollTimer(new QTimer(this)),
      backgroundTimer(new QTimer(this))
{
    // Often enough for the bar to move smoothly and Cancel to answer at once.
    pollTimer->setInterval(30);
    connect(pollTimer, &QTimer::timeout, this, &ModelRunner::poll);
    backgroundTimer->setInterval(30);
    connect(backgroundTimer, &QTimer::timeout, this, [this] {
        if (backgroundProgress && backgroundProgress->done)
            endBackground(false);
    });
}

ModelRunner::~ModelRunner()
{
    if (backgroundThread) {
        backgroundProgress->stopped = true;
        backgroundThread->join();
    }
    if (thread) {
        threadProgress->stopped = true;
        thread->join();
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
        threadProgress->run(job.work);
        end(threadProgress->outOfMemory);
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
    const auto runWork = [work, report] {
        report->run(work);
        report->done = true;
    };
    // A thread of the standard library: a QThread first makes an event loop the work never
    // uses, through GLib, which aborts when memory runs out. Work that no thread could be
    // started for runs here, and ends as if on one.
    try {
        thread = std::make_unique<std::thread>(runWork);
    } catch (const std::system_error &) {
        runWork();
    } catch (const std::bad_alloc &) {
        runWork();
    }
    pollTimer->start();
    return true;
}

void ModelRunner::poll()
{
    if (!running || !progress)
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
    if (thread) {
        thread->join();
        thread.reset();
    }
    end(isStopped());
}

void ModelRunner::end(bool stopped)
{
    const bool outOfMemory = threadProgress->outOfMemory;
    const QString text = job.text;
    const auto done = job.done;
    stopBackground();
    done(stopped);
    if (outOfMemory)
        emit ranOutOfMemory(text);
}

void ModelRunner::startBackground(std::function<void(Progress &progress)> work,
                                  std::function<void(bool stopped)> done)
{
    stopBackground();
    backgroundProgress = std::make_unique<ThreadProgress>(100);
    backgroundDone = std::move(done);
    ThreadProgress *report = backgroundProgress.get();
    // Work that no thread could be started for is not done: nothing waits for it.
    try {
        backgroundThread = std::make_unique<std::thread>([work = std::move(work), report] {
            report->run(work);
            report->done = true;
        });
    } catch (const std::system_error &) {
        report->done = true;
    } catch (const std::bad_alloc &) {
        report->done = true;
    }
    if (!backgroundThread)
        report->stopped = true;
    backgroundTimer->start();
}

void ModelRunner::stopBackground()
{
    if (!backgroundProgress)
        return;
    backgroundProgress->stopped = true;
    endBackground(true);
}

void ModelRunner::endBackground(bool stopped)
{
    backgroundTimer->stop();
    if (backgroundThread) {
        backgroundThread->join();
        backgroundThread.reset();
    }
    stopped = stopped || backgroundProgress->stopped;
    backgroundProgress.reset();
    const auto done = std::move(backgroundDone);
    backgroundDone = nullptr;
    done(stopped);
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
        thread->join();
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
