#include "dialogs/QtDialogTable.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "tests/model/MeshFixtures.h"
#include "view/QtWidgetGLStl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// Opening "File data" and building its text export on large models. Needs no OpenGL:
// run with QT_QPA_PLATFORM=offscreen (or under Xvfb).

namespace {

// A closed, finely tessellated torus: small triangles, like a scanned part, so that the
// model's own derived data (slices) costs what it costs on real files.
bool writeModel(const QString &path, int triangles)
{
    const int rings = std::max(3, int(std::sqrt(triangles / 2.0)));
    const int sides = std::max(3, triangles / (2 * rings));
    return fixtures::writeStl(path, fixtures::torus(rings, sides, 40.0f, 15.0f));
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
