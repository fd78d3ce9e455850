// The frames the window draws while long work on the model runs, with the left button dragged
// across the view all the while so that every moment asks for a frame: opening the model over a
// small one, reading it again (F5), smoothing it and the mesh check. For each: the time from
// the command to its result on screen (the first frame that shows the new or smoothed model,
// the check's verdict), the frames drawn meanwhile, the longest time without a frame and the
// longest the window went without serving its events. "drag" is the same drag with no work:
// the frame time of the model at rest. The drag takes the path a user's does, so a modal
// dialog keeps it out. Run from the build directory:
//   CORVANA_BENCH_MODEL=bunny.stl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a bench/bench_workframes
// Without CORVANA_BENCH_MODEL the model is a torus of 4.4 million triangles.

#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/ModelRunner.h"
#include "app/SmoothingRun.h"
#include "bench/Torus.h"
#include "dialogs/QtDialogMeshCheck.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace {

QTemporaryDir *folder;
MainWindow *window;
QString modelPath;

QAction *command(const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

// Nothing is read, run or queued.
bool idle()
{
    return !window->findChild<FileCommands *>()->isLoading() && !window->modelRunner()->hasWork();
}

// Runs events until done() holds; false after three minutes without, as a large model's open
// or check may take a minute and more.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 180000)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Opens fileName and waits until a frame has shown it and nothing runs any more.
bool show(const QString &fileName)
{
    QtWidgetGLStl *view = window->view();
    bool opened = false;
    bool shown = false;
    const auto openedConnection = QObject::connect(
        window->findChild<FileCommands *>(), &FileCommands::modelOpened, [&] { opened = true; });
    const auto shownConnection =
        QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] { shown = shown || opened; });
    window->findChild<FileCommands *>()->openDropped(fileName);
    const bool done = waitUntil([&] {
        if (opened && !shown)
            view->update();
        return shown && idle();
    });
    QObject::disconnect(openedConnection);
    QObject::disconnect(shownConnection);
    return done && view->item()->fileStl()->fileName() == fileName;
}

// A left-button drag to and fro across the middle of the view, a step every 15 ms, sent as the
// window system's events are: not while a modal dialog keeps them from the window. Keeps the
// longest time between two of its steps, which is how long the window left input waiting.
class Drag
{
public:
    Drag()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { step(); });
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        sinceStep.start();
        timer.start(15);
    }
    ~Drag()
    {
        timer.stop();
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    }

    qint64 longestWait() const { return std::max(longest, sinceStep.elapsed()); }

private:
    void step()
    {
        longest = std::max(longest, sinceStep.restart());
        offset += direction * 8;
        if (offset > 160 || offset < -160)
            direction = -direction;
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget *modal = QApplication::activeModalWidget();
        QtWidgetGLStl *view = window->view();
        if (modal && modal != view->window())
            return;
        const QPoint at = view->rect().center() + QPoint(offset, offset / 4);
        QMouseEvent event(type, at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    QTimer timer;
    QElapsedTimer sinceStep;
    qint64 longest = 0;
    int offset = 0;
    int direction = 1;
};

// Models opened since the start, counted as the window says so, and when the command was given.
int opened = 0;
int openedAtCommand = 0;

bool newModel(int)
{
    return opened > openedAtCommand;
}

// What one kind of work does: prepare makes the window ready for it (untimed); start gives
// the command; result tells, from the frames drawn since, whether what the command does is
// done: shown by the next frame, or already on screen when needsFrame is false.
struct Work
{
    std::function<bool()> prepare;
    std::function<void()> start;
    std::function<bool(int frames)> result;
    bool needsFrame = true;
};

void measure(benchmark::State &state, const Work &work)
{
    QtWidgetGLStl *view = window->view();
    for (auto _ : state) {
        if (!work.prepare()) {
            state.SkipWithError("the model could not be shown");
            return;
        }
        std::vector<qint64> frames;
        bool finished = false;
        bool onScreen = false;
        QElapsedTimer clock;
        const auto connection = QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] {
            frames.push_back(clock.elapsed());
            onScreen = onScreen || finished;
        });
        bool done = false;
        qint64 longestWait = 0;
        {
            Drag drag;
            clock.start();
            work.start();
            done = waitUntil([&] {
                finished = finished || work.result(int(frames.size()));
                onScreen = onScreen || (finished && !work.needsFrame);
                return onScreen;
            });
            longestWait = drag.longestWait();
        }
        QObject::disconnect(connection);
        if (!done) {
            state.SkipWithError("the work did not end");
            return;
        }
        const qint64 end = work.needsFrame ? frames.back() : clock.elapsed();
        state.SetIterationTime(double(end) / 1000.0);
        qint64 longestGap = 0;
        qint64 previous = 0;
        for (const qint64 frame : frames) {
            longestGap = std::max(longestGap, frame - previous);
            previous = frame;
        }
        state.counters["frames"] = double(frames.size());
        state.counters["longestGapMs"] = double(std::max(longestGap, end - previous));
        state.counters["longestWaitMs"] = double(longestWait);
    }
}

void registerAll()
{
    const QString small = writeTorus(folder->path(), 1000);
    QObject::connect(window->findChild<FileCommands *>(), &FileCommands::modelOpened,
                     [] { ++opened; });
    const auto smoothing = [] { return command(QStringLiteral("Smoothing...")); };
    const auto meshCheck = [] { return window->findChild<QtDialogMeshCheck *>(); };
    // The model as read, unsmoothed, with no check open that a new model would start again.
    const auto showModel = [smoothing, meshCheck] {
        if (smoothing()->isChecked())
            smoothing()->trigger();
        delete meshCheck();
        return show(modelPath);
    };
    const std::vector<std::pair<const char *, Work>> works = {
        // Ten frames of the model at rest.
        {"drag", Work{showModel, [] {}, [](int frames) { return frames >= 10; }, false}},
        {"open", Work{[small] { return show(small); },
                      [] {
                          openedAtCommand = opened;
                          window->findChild<FileCommands *>()->openDropped(modelPath);
                      },
                      newModel}},
        {"reload", Work{showModel,
                        [] {
                            openedAtCommand = opened;
                            command(QStringLiteral("Reload"))->trigger();
                        },
                        newModel}},
        {"smoothing", Work{showModel, [smoothing] { smoothing()->trigger(); },
                           [](int) {
                               return !window->findChild<SmoothingRun *>()->isRunning() &&
                                      window->view()->item()->isSmoothing();
                           }}},
        {"meshCheck", Work{showModel, [] { command(QStringLiteral("Mesh check..."))->trigger(); },
                           [meshCheck](int) {
                               const QtDialogMeshCheck *dialog = meshCheck();
                               const auto *verdict =
                                   dialog ? dialog->findChild<QLabel *>(QStringLiteral("verdict"))
                                          : nullptr;
                               return verdict && !verdict->text().isEmpty() &&
                                      verdict->text() != QtDialogMeshCheck::tr("Checking...");
                           },
                           false}},
    };
    for (const auto &[name, work] : works)
        benchmark::RegisterBenchmark(name, measure, work)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3);
}

} // namespace

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    modelPath = qEnvironmentVariable("CORVANA_BENCH_MODEL");
    if (modelPath.isEmpty())
        modelPath = writeTorus(dir.path(), 4400000);
    MainWindow mainWindow;
    window = &mainWindow;
    mainWindow.resize(1380, 876);
    mainWindow.show();
    QApplication::processEvents();
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
