// Reading a followed file again against File > Reload, on a torus of 1.1 million triangles (70 000
// facets subdivided twice), and the time from a rename over the file to the new model shown,
// quiet period included. The window is shown: run under Xvfb.

#include "app/FileCommands.h"
#include "app/FileFollower.h"
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "tests/model/MeshFixtures.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>

namespace {

MainWindow *window = nullptr;
QString followed;
QString replacement;

FileCommands *commands()
{
    return window->findChild<FileCommands *>();
}

// Each reload is timed with the frame that shows its model: File > Reload draws the frame
// waiting before it, so without this it would pay for the one the other left undrawn.
void showFrame()
{
    window->view()->repaint();
    QApplication::processEvents();
}

void BM_FileReload(benchmark::State &state)
{
    for (auto _ : state) {
        window->slotMenuFileReload();
        showFrame();
    }
    state.counters["triangles"] = window->view()->item()->fileStl()->triangleCount();
}
BENCHMARK(BM_FileReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FollowedReload(benchmark::State &state)
{
    for (auto _ : state) {
        commands()->reloadFollowed();
        showFrame();
    }
    state.counters["triangles"] = window->view()->item()->fileStl()->triangleCount();
}
BENCHMARK(BM_FollowedReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// From the moment another program renames its new version over the file to the model read.
void BM_RenameOverToShown(benchmark::State &state)
{
    int reads = 0;
    QObject::connect(commands(), &FileCommands::modelOpened, window, [&reads] { ++reads; });
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(replacement);
        if (!QFile::copy(followed, replacement)) {
            state.SkipWithError("no copy of the model");
            return;
        }
        const int before = reads;
        state.ResumeTiming();
        std::rename(QFile::encodeName(replacement).constData(),
                    QFile::encodeName(followed).constData());
        QElapsedTimer waited;
        waited.start();
        while (reads == before && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (reads == before) {
            state.SkipWithError("the new version was never read");
            return;
        }
    }
    state.counters["quiet_ms"] = FileFollower::quietMilliseconds;
}
BENCHMARK(BM_RenameOverToShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    followed = dir.filePath(QStringLiteral("torus.stl"));
    replacement = dir.filePath(QStringLiteral("torus.stl.new"));
    fixtures::Mesh mesh = fixtures::torus(250, 140);
    for (int i = 0; i < 2; ++i)
        mesh = fixtures::subdivide(mesh);
    if (!fixtures::writeStl(followed, mesh))
        return 1;
    MainWindow main;
    window = &main;
    // Both reloads are timed without the progress dialog, which only the file menu's shows.
    main.setLoadProgressDelay(INT_MAX);
    main.resize(1380, 876);
    main.show();
    QApplication::processEvents();
    commands()->openDropped(followed);
    if (!main.view()->item()->fileStl()->isLoaded())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
