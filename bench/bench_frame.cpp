// Time per frame of the STL view in a window of the size users have: one paintGL
// (background, model, axis inset, legend) finished with glFinish, for a torus of about 70
// thousand, 1.1 million and 4.4 million triangles and a scan-like model (model 1: short edges
// pointing every way) of 1.1 and 4.4 million, in every display mode, the camera fitted to
// the model as opening a file fits it, and turning a degree per frame as while the user turns the
// model (blending sorts anew every frame) or resting. firstFrame is the time from reading the file
// to the first finished frame of a new view; its counter "first" is the first time in the process,
// as when a user opens a model in a program just started. Run from the build directory:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" bench/bench_frame

#include "bench/Scan.h"
#include "bench/Torus.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuaternion>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <utility>

namespace {

class View : public QtWidgetGLStl
{
public:
    // Turning the camera a little before each frame makes blending sort anew every time.
    void frame(bool turn)
    {
        if (turn) {
            const QQuaternion q = QQuaternion::fromAxisAndAngle(viewY, 1.0f);
            viewZ = q.rotatedVector(viewZ).normalized();
            viewX = q.rotatedVector(viewX).normalized();
        }
        makeCurrent();
        paintGL();
        glFinish();
        doneCurrent();
    }
};

QTemporaryDir *folder;
View *view;
std::map<std::pair<int, int>, QString> files;

enum Model
{
    Torus,
    Scan
};

QString modelFile(int model, int triangles)
{
    QString &file = files[{model, triangles}];
    if (file.isEmpty())
        file = model == Scan ? writeScan(folder->path(), triangles)
                             : writeTorus(folder->path(), triangles);
    return file;
}

enum Shown
{
    Points,
    Mesh,
    Solid,
    Smoothing,
    Blending,
    Slices,
    Textured,
    Scientific
};

// Puts the item in the display mode a benchmark row names.
void show(QvItemGLStl *item, int shown)
{
    const int modes[] = {QvItemGL::ModePoint, QvItemGL::ModeMesh,      QvItemGL::ModeSolid,
                         QvItemGL::ModeSolid, QvItemGL::ModeSolid,     QvItemGL::ModeSlice,
                         QvItemGL::ModeSolid, QvItemGL::ModeScientific};
    item->setMode(modes[shown]);
    item->setSmoothing(shown == Smoothing);
    item->setBlending(shown == Blending);
    item->setTexturing(shown == Textured);
    item->setMaterial(shown == Blending ? 7 : 11);
    if (shown == Smoothing && !item->fileStl()->isSmoothed())
        item->fileStl()->smooth(nullptr);
}

void frame(benchmark::State &state)
{
    const QString file = modelFile(int(state.range(0)), int(state.range(1)));
    QvItemGLStl *item = view->item();
    if (item->fileStl()->fileName() != file) {
        if (!item->loadFile(file)) {
            state.SkipWithError("cannot load the model");
            return;
        }
        view->fitToModel();
    }
    show(item, int(state.range(2)));
    const bool turn = state.range(3) != 0;
    view->frame(turn);
    for (auto _ : state)
        view->frame(turn);
    state.counters["triangles"] = item->fileStl()->triangleCount();
}

void firstFrame(benchmark::State &state)
{
    const QString file = modelFile(int(state.range(0)), int(state.range(1)));
    QElapsedTimer clock;
    qint64 first = -1;
    for (auto _ : state) {
        clock.start();
        View fresh;
        fresh.resize(view->size());
        fresh.show();
        QApplication::processEvents();
        if (!fresh.item()->loadFile(file)) {
            state.SkipWithError("cannot load the model");
            return;
        }
        fresh.fitToModel();
        fresh.frame(false);
        if (first < 0)
            first = clock.elapsed();
    }
    state.counters["first"] = double(first);
}

} // namespace

BENCHMARK(frame)
    ->ArgNames({"model", "triangles", "shown", "turning"})
    ->ArgsProduct({{Torus},
                   {70000, 1100000, 4400000},
                   {Points, Mesh, Solid, Smoothing, Blending, Slices, Textured, Scientific},
                   {1}})
    ->ArgsProduct({{Scan},
                   {1100000, 4400000},
                   {Points, Mesh, Solid, Smoothing, Blending, Slices, Textured, Scientific},
                   {1}})
    ->Args({Torus, 1100000, Solid, 0})
    ->Args({Torus, 1100000, Blending, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK(firstFrame)
    ->ArgNames({"model", "triangles"})
    ->Args({Torus, 4400000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    QtWidgetGL::prepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    View window;
    view = &window;
    window.resize(1380, 876);
    window.show();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
