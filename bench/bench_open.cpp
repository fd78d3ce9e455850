// Opening a large model in the window as a user does, with a small model shown: the time from
// the command to the first finished frame that shows the new model, and the longest the window
// went without serving its events meanwhile (a timer asks every 10 ms), which is how long it
// ignored clicks and did not repaint. Run from the build directory:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" bench/bench_open

#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "bench/Torus.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *folder;
MainWindow *window;

// Runs events until done() holds; false after a minute without.
template <typename Done> bool waitUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void openModel(benchmark::State &state)
{
    const QString small = writeTorus(folder->path(), 1000);
    const QString large = writeTorus(folder->path(), int(state.range(0)));
    FileCommands *commands = window->findChild<FileCommands *>();
    QtWidgetGLStl *view = window->view();
    if (small.isEmpty() || large.isEmpty() || !commands) {
        state.SkipWithError("cannot write the models");
        return;
    }
    qint64 longestStall = 0;
    for (auto _ : state) {
        // The small model drawn, so that the view's buffers are sized for it as a user's are.
        commands->openDropped(small);
        bool smallShown = false;
        auto smallIn = [&] {
            return view->item()->fileStl()->fileName() == small && !commands->isLoading();
        };
        const auto smallConnection = QObject::connect(
            view, &QOpenGLWidget::frameSwapped, [&] { smallShown = smallShown || smallIn(); });
        const bool smallOpened = waitUntil([&] {
            if (smallIn())
                view->update();
            return smallShown;
        });
        QObject::disconnect(smallConnection);
        if (!smallOpened) {
            state.SkipWithError("the small model was not shown");
            return;
        }

        bool opened = false;
        bool shown = false;
        const auto openedConnection =
            QObject::connect(commands, &FileCommands::modelOpened, [&] { opened = true; });
        const auto shownConnection =
            QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] { shown = shown || opened; });
        QElapsedTimer sinceTick;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticks.start(10);
        commands->openDropped(large);
        const bool done = waitUntil([&] { return shown; });
        longestStall = std::max(longestStall, sinceTick.elapsed());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ticks.stop();
        QObject::disconnect(openedConnection);
        QObject::disconnect(shownConnection);
        if (!done) {
            state.SkipWithError("the large model was not shown");
            return;
        }
    }
    state.counters["longestStallMs"] = double(longestStall);
}

} // namespace

BENCHMARK(openModel)
    ->ArgNames({"triangles"})
    ->Arg(1100000)
    ->Arg(4400000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    MainWindow mainWindow;
    window = &mainWindow;
    mainWindow.resize(1380, 876);
    mainWindow.show();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
