// Opening a large model in the window as a user does, with a small model shown and turned by a
// drag meanwhile: the time from the command to the first finished frame that shows the new
// model, the longest the window went without serving its events (a timer asks every 10 ms and
// moves the pointer), which is how long it ignored clicks and input, and the longest it went
// without a frame. Run from the build directory:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" bench/bench_open
// CORVANA_BENCH_MODELS, a list of STL files parted by colons, opens those too.

#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "bench/Torus.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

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

// Sends view a left-button event at pos.
void mouse(QWidget *view, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void measureOpen(benchmark::State &state, const QString &large)
{
    const QString small = writeTorus(folder->path(), 1000);
    FileCommands *commands = window->findChild<FileCommands *>();
    QtWidgetGLStl *view = window->view();
    if (small.isEmpty() || large.isEmpty() || !commands) {
        state.SkipWithError("cannot write the models");
        return;
    }
    qint64 longestStall = 0;
    qint64 longestFrameGap = 0;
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
        QElapsedTimer sinceFrame;
        const auto openedConnection =
            QObject::connect(commands, &FileCommands::modelOpened, [&] { opened = true; });
        const auto shownConnection = QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] {
            longestFrameGap = std::max(longestFrameGap, sinceFrame.restart());
            shown = shown || opened;
        });
        // The pointer goes round a circle over the view with the button held, turning it.
        const QPoint centre = view->rect().center();
        int step = 0;
        const auto pointer = [&] {
            const double angle = 0.2 * step++;
            return centre + QPoint(int(100 * std::cos(angle)), int(100 * std::sin(angle)));
        };
        mouse(view, QEvent::MouseButtonPress, pointer());
        QElapsedTimer sinceTick;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            mouse(view, QEvent::MouseMove, pointer());
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        sinceFrame.start();
        ticks.start(10);
        commands->openDropped(large);
        const bool done = waitUntil([&] { return shown; });
        longestStall = std::max(longestStall, sinceTick.elapsed());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ticks.stop();
        mouse(view, QEvent::MouseButtonRelease, pointer());
        QObject::disconnect(openedConnection);
        QObject::disconnect(shownConnection);
        if (!done) {
            state.SkipWithError("the large model was not shown");
            return;
        }
    }
    state.counters["longestStallMs"] = double(longestStall);
    state.counters["longestFrameGapMs"] = double(longestFrameGap);
}

void openModel(benchmark::State &state)
{
    measureOpen(state, writeTorus(folder->path(), int(state.range(0))));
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
    const QString models = qEnvironmentVariable("CORVANA_BENCH_MODELS");
    for (const QString &path : models.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        benchmark::RegisterBenchmark(
            ("openFile/" + QFileInfo(path).fileName()).toStdString().c_str(),
            [path](benchmark::State &state) { measureOpen(state, path); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
