#include "dialogs/QtDialogTable.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "model/StlLayout.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVector3D>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

// Opening "File data" and building its text export on large models. Needs no OpenGL:
// run with QT_QPA_PLATFORM=offscreen (or under Xvfb).

namespace {

// A closed, finely tessellated torus: small triangles, like a scanned part, so that the
// model's own derived data (slices) costs what it costs on real files.
bool writeModel(const QString &path, int triangles)
{
    const int rings = std::max(3, int(std::sqrt(triangles / 2.0)));
    const int sides = std::max(3, triangles / (2 * rings));
    const int count = 2 * rings * sides;
    std::vector<unsigned char> bytes(size_t(StlLayout::fileSize(count)));
    unsigned char *p = bytes.data();
    qToLittleEndian<quint32>(quint32(count), p + StlLayout::countOffset);
    const auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % rings) / rings;
        const double v = 2 * M_PI * (j % sides) / sides;
        const double r = 40 + 15 * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)), float(15 * std::sin(v)));
    };
    unsigned char *facet = p + StlLayout::firstFacet;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            for (const auto &t : {std::array<QVector3D, 3>{a, b, c}, {a, c, d}}) {
                const QVector3D n = QVector3D::normal(t[0], t[1], t[2]);
                for (int k = 0; k < 4; ++k) {
                    const QVector3D &q = k == 0 ? n : t[size_t(k - 1)];
                    for (int m = 0; m < 3; ++m)
                        qToLittleEndian<float>(q[m], facet + 12 * k + 4 * m);
                }
                facet += StlLayout::facetBytes;
            }
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char *>(p), qint64(bytes.size())) ==
               qint64(bytes.size());
}

// One loaded view per model size, kept for all benchmarks of that size.
QtWidgetGLStl *viewWith(int triangles)
{
    static QTemporaryDir dir;
    static std::map<int, std::unique_ptr<QtWidgetGLStl>> views;
    auto &view = views[triangles];
    if (!view) {
        const QString path = dir.filePath(QString("model%1.stl").arg(triangles));
        view = std::make_unique<QtWidgetGLStl>();
        if (!writeModel(path, triangles) || !view->item()->loadFile(path))
            return nullptr;
    }
    return view.get();
}

void BM_OpenFileData(benchmark::State &state)
{
    QtWidgetGLStl *view = viewWith(int(state.range(0)));
    if (!view) {
        state.SkipWithError("cannot load the model");
        return;
    }
    for (auto _ : state) {
        QtDialogTable dialog(view);
        dialog.resize(dialog.sizeHint());
        // Renders the dialog once, table rows included, as showing it would.
        benchmark::DoNotOptimize(dialog.grab());
    }
    state.SetItemsProcessed(state.iterations() * view->item()->fileStl()->triangleCount());
}
BENCHMARK(BM_OpenFileData)->Arg(1000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

void BM_ReportText(benchmark::State &state)
{
    QtWidgetGLStl *view = viewWith(int(state.range(0)));
    if (!view) {
        state.SkipWithError("cannot load the model");
        return;
    }
    QtDialogTable dialog(view);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = dialog.reportText();
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * view->item()->fileStl()->triangleCount());
    state.counters["chars"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_ReportText)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
