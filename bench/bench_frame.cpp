// Time per frame of the STL view: one paintGL (background, model, axis inset) finished with
// glFinish, for a lit solid torus of about 70 thousand and 1 million triangles, with and
// without blending, with the camera resting or turning a degree per frame (a turning camera
// makes blending sort anew every frame). Run from the build directory:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" bench/bench_frame

#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "model/StlLayout.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QFile>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <vector>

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

// A torus of about the given number of triangles, written as binary STL.
QString writeTorus(const QString &dir, int triangles)
{
    const int tube = int(std::sqrt(triangles / 4.0));
    const int around = triangles / (2 * tube);
    const QString path = QStringLiteral("%1/torus-%2.stl").arg(dir).arg(triangles);
    const int count = 2 * around * tube;
    std::vector<unsigned char> bytes(size_t(StlLayout::fileSize(count)), 0);
    qToLittleEndian<quint32>(quint32(count), bytes.data() + StlLayout::countOffset);
    size_t at = StlLayout::firstFacet;
    auto point = [&](int i, int j) {
        const double u = 2.0 * M_PI * i / around;
        const double v = 2.0 * M_PI * j / tube;
        const double r = 2.0 + 0.7 * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)), float(0.7 * std::sin(v)));
    };
    auto facet = [&](const QVector3D &a, const QVector3D &b, const QVector3D &c) {
        for (const QVector3D &v : {QVector3D::normal(a, b, c), a, b, c}) {
            for (int k = 0; k < 3; ++k) {
                const float f = v[k];
                qToLittleEndian<float>(f, bytes.data() + at);
                at += 4;
            }
        }
        at += 2;
    };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            facet(a, b, c);
            facet(a, c, d);
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()))
        return QString();
    return path;
}

QTemporaryDir *folder;
View *view;
std::map<int, QString> files;

void solidFrame(benchmark::State &state)
{
    const int triangles = int(state.range(0));
    QString &file = files[triangles];
    if (file.isEmpty())
        file = writeTorus(folder->path(), triangles);
    QvItemGLStl *item = view->item();
    if (item->fileStl()->fileName() != file && !item->loadFile(file)) {
        state.SkipWithError("cannot load the model");
        return;
    }
    item->setMode(QvItemGL::ModeSolid);
    item->setMaterial(state.range(1) ? 7 : 11);
    item->setBlending(state.range(1) != 0);
    const bool turn = state.range(2) != 0;
    view->frame(turn);
    for (auto _ : state)
        view->frame(turn);
    state.counters["triangles"] = item->fileStl()->triangleCount();
}

} // namespace

BENCHMARK(solidFrame)
    ->ArgNames({"triangles", "blending", "turning"})
    ->ArgsProduct({{70000, 1000000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char **argv)
{
    MainWindow::prepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    View window;
    view = &window;
    window.resize(800, 800);
    window.show();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
