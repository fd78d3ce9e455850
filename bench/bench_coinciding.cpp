// Every pass over the model on coinciding geometry beside ordinary models of the same size,
// 1.12 million facets each: 0, a torus of 70 000 facets subdivided twice, every vertex shared
// by its neighbours; 1, 93 334 copies of a unit cube in one place; 2, 16 copies of that torus
// before subdivision in one place, as broken exports and the unfolded components of a 3MF file
// give; 3, a cylinder divided only around, whose every facet every plane cuts, as two thirds of
// the cubes' are. A shell's copies share every point bit for bit, so a point search meets the
// same point once per copy and a slice has each segment once per copy.

#include "bench/ProcessMemory.h"
#include "model/CornerPoints.h"
#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "tests/model/MeshFixtures.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

enum Pass
{
    Load,
    Slice,
    Smooth,
    Check,
    Points
};

// The binary STL image of the shape, made on first use.
const QByteArray &image(int shape)
{
    static std::map<int, QByteArray> images;
    auto found = images.find(shape);
    if (found != images.end())
        return found->second;
    const fixtures::Mesh torus = fixtures::torus(250, 140);
    fixtures::Mesh mesh;
    if (shape == 0)
        mesh = fixtures::subdivide(fixtures::subdivide(torus));
    else if (shape == 1)
        mesh = fixtures::copies(fixtures::cube(), 93334);
    else if (shape == 2)
        mesh = fixtures::copies(torus, 16);
    else
        mesh = fixtures::cylinder(560000, 10, 10);
    return images[shape] = fixtures::toStl(mesh);
}

bool load(FileStl &model, int shape)
{
    const QByteArray &bytes = image(shape);
    return model.loadImage(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                           QStringLiteral("shape.stl"));
}

// The shape loaded once, for the passes that follow a load.
FileStl *loaded(int shape)
{
    static std::map<int, std::unique_ptr<FileStl>> models;
    auto found = models.find(shape);
    if (found != models.end())
        return found->second.get();
    auto model = std::make_unique<FileStl>();
    if (!load(*model, shape))
        return nullptr;
    return (models[shape] = std::move(model)).get();
}

// Arguments: shape (0 torus, 1 cubes, 2 tori, 3 cylinder), pass (0 load with its recompute and 50
// slices, 1 50 slices, 2 smoothing, 3 mesh check locating problems, 4 the drawing's points and
// edges).
void BM_Pass(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const Pass pass = Pass(state.range(1));
    FileStl fresh;
    image(shape);
    FileStl *model = pass == Load ? &fresh : loaded(shape);
    if (!model) {
        state.SkipWithError("cannot load the generated model");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = statusKiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        bool done = true;
        switch (pass) {
        case Load:
            done = load(fresh, shape);
            break;
        case Slice:
            done = model->slice(FileStl::defaultSliceCount).endsWith(" s");
            break;
        case Smooth:
            done = model->smooth(nullptr).startsWith("Smoothing: ");
            break;
        case Check: {
            MeshCheck check;
            MeshProblems problems;
            done = checkMesh(*model, check, nullptr, &problems);
            break;
        }
        case Points: {
            CornerPoints points;
            points.build(model->triangles());
            points.buildEdges();
            benchmark::DoNotOptimize(points.edges().data());
            break;
        }
        }
        if (!done) {
            state.SkipWithError("the pass did not finish");
            break;
        }
        state.PauseTiming();
        peak = (statusKiB("VmHWM") - before) / 1024.0;
        state.ResumeTiming();
    }
    state.counters["triangles"] = model->triangleCount();
    // Passes after the first run on the memory the first left behind.
    if (pass == Load)
        state.counters["peakMB"] = peak;
}

} // namespace

BENCHMARK(BM_Pass)
    ->ArgsProduct({{0, 1, 2, 3}, {Load, Slice, Smooth, Check, Points}})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
