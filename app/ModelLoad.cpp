#include "app/ModelLoad.h"

#include "app/DialogProgress.h"
#include "app/QtDialogManager.h"
#include "dialogs/QtDialogProgress.h"
#include "model/FileStl.h"
#include "model/Progress.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// The share of the bar the thread's read and parse fill; the recompute and the first fill of
// the view's buffers come after.
constexpr int readShare = 80;

} // namespace

// What the loading thread reports to: plain values the window's thread reads when it polls.
class ModelLoad::ThreadProgress : public Progress
{
public:
    void setRunning(bool running) override
    {
        // The read is over and the recompute follows, still on the thread.
        if (!running)
            value = readShare;
    }
    void setText(const QString &) override {}
    void setValue(int percent) override { value = percent * readShare / 100; }
    bool isStopped() const override { return stopped; }

    std::atomic<int> value{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> done{false};
};

ModelLoad::ModelLoad(QtDialogManager *dialogManager, QObject *parent)
    : QObject(parent), dialogManager(dialogManager), pollTimer(new QTimer(this))
{
    // Often enough for the bar to move smoothly and Cancel to answer at once.
    pollTimer->setInterval(30);
    connect(pollTimer, &QTimer::timeout, this, &ModelLoad::poll);
}

ModelLoad::~ModelLoad()
{
    if (thread) {
        threadProgress->stopped = true;
        thread->wait();
    }
    if (progress) {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
    }
}

bool ModelLoad::start(const QString &fileName, int delayMilliseconds)
{
    if (isRunning())
        return false;
    model = std::make_unique<FileStl>();
    threadProgress = std::make_unique<ThreadProgress>();
    readOk = false;
    readError.clear();
    qApp->installEventFilter(this);
    // The window still repaints, but takes no clicks.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    progress = std::make_unique<DialogProgress>(
        dialogManager, tr("Reading %1").arg(QFileInfo(fileName).fileName()), delayMilliseconds,
        true);
    progress->setRunning(true);
    FileStl *target = model.get();
    ThreadProgress *report = threadProgress.get();
    thread.reset(QThread::create([this, target, report, fileName] {
        readOk = target->load(fileName, &readError, report);
        report->done = true;
    }));
    thread->start();
    pollTimer->start();
    return true;
}

void ModelLoad::poll()
{
    if (!thread)
        return;
    progress->setValue(threadProgress->value);
    if (progress->isStopped())
        threadProgress->stopped = true;
    if (!threadProgress->done)
        return;
    pollTimer->stop();
    thread->wait();
    thread.reset();
    emit read(readOk && !isStopped(), readError);
}

void ModelLoad::requestStop()
{
    if (!isRunning())
        return;
    progress->requestStop();
    threadProgress->stopped = true;
}

bool ModelLoad::isStopped() const
{
    return threadProgress && (threadProgress->stopped || (progress && progress->isStopped()));
}

void ModelLoad::setStage(const QString &text, int percent)
{
    if (!progress)
        return;
    progress->setText(text);
    progress->setValue(percent);
}

void ModelLoad::finish()
{
    if (!progress)
        return;
    if (thread) {
        threadProgress->stopped = true;
        thread->wait();
        thread.reset();
        pollTimer->stop();
    }
    progress->setValue(100);
    progress->setRunning(false);
    progress.reset();
    model.reset();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
}

bool ModelLoad::eventFilter(QObject *watched, QEvent *event)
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
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        requestStop();
    return true;
}
