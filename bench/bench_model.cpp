// Loading, recomputing, smoothing and slicing generated models of about 70 thousand,
// 1.1 million and 4.4 million triangles: a torus of 70 000 facets subdivided 0, 2 and 3 times
// at its edge midpoints, so every vertex is shared bit for bit by its facets. Finding the
// distinct points and edges the view draws from, also on the scan-like model.

#include "bench/ProcessMemory.h"
#include "bench/Scan.h"
#include "model/CornerPoints.h"
#include "model/FileStl.h"
#include "tests/model/MeshFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The file of the given subdivision level, written on first use.
QString modelFile(int level)
{
    static std::map<int, QString> files;
    auto found = files.find(level);
    if (found != files.end())
        return found->second;
    fixtures::Mesh mesh = fixtures::torus(250, 140);
    for (int i = 0; i < level; ++i)
        mesh = fixtures::subdivide(mesh);
    const QString name = folder().filePath(QStringLiteral("torus%1.stl").arg(mesh.size()));
    if (!fixtures::writeStl(name, mesh))
        return QString();
    files[level] = name;
    return name;
}

// Meshes that are hard on point searches, 200 000 facets each, written on first use: 0, a
// cylinder divided only around, so every facet is a sliver as tall as the model; 1, a
// scatter of random triangles across a unit cube, crossing most planes; 2, a flat grid, where
// every plane falls at the model's one height.
QString shapeFile(int shape)
{
    static std::map<int, QString> files;
    auto found = files.find(shape);
    if (found != files.end())
        return found->second;
    const int facets = 200000;
    fixtures::Mesh mesh;
    mesh.reserve(facets);
    if (shape == 0) {
        mesh = fixtures::cylinder(facets / 2, 1, 10);
    } else if (shape == 2) {
        const int side = 316;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QVector3D a(float(x), float(y), 0), b(float(x + 1), float(y), 0),
                    c(float(x + 1), float(y + 1), 0), d(float(x), float(y + 1), 0);
                mesh.push_back(fixtures::facet(a, b, c));
                mesh.push_back(fixtures::facet(a, c, d));
            }
        }
    } else {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto point = [&] { return QVector3D(unit(random), unit(random), unit(random)); };
        for (int i = 0; i < facets; ++i)
            mesh.push_back(fixtures::facet(point(), point(), point()));
    }
    const QString name = folder().filePath(QStringLiteral("shape%1.stl").arg(shape));
    if (!fixtures::writeStl(name, mesh))
        return QString();
    files[shape] = name;
    return name;
}

void loaded(benchmark::State &state, FileStl &model)
{
    const QString file = modelFile(int(state.range(0)));
    if (file.isEmpty() || !model.load(file))
        state.SkipWithError("cannot write or load the generated model");
}

void BM_LoadAndRecompute(benchmark::State &state)
{
    const QString file = modelFile(int(state.range(0)));
    double peak = 0, recompute = 0;
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = statusKiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        FileStl model;
        if (!model.load(file)) {
            state.SkipWithError("cannot load the generated model");
            break;
        }
        state.PauseTiming();
        triangles = model.triangleCount();
        peak = (statusKiB("VmHWM") - before) * 1024.0 / triangles;
        recompute = model.recomputeMilliseconds();
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    state.counters["peakBytesPerTriangle"] = peak;
    state.counters["recomputeMs"] = recompute;
}

void BM_LoadAndRecomputeShape(benchmark::State &state)
{
    const QString file = shapeFile(int(state.range(0)));
    FileStl model;
    for (auto _ : state) {
        if (file.isEmpty() || !model.load(file)) {
            state.SkipWithError("cannot write or load the generated model");
            break;
        }
    }
    state.counters["triangles"] = model.triangleCount();
    int points = 0;
    for (const auto &slice : model.slices())
        points += int(slice->points().size());
    state.counters["slicePoints"] = points;
}

void BM_Smooth(benchmark::State &state)
{
    const double before = statusKiB("VmRSS");
    FileStl model;
    loaded(state, model);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.smooth(nullptr));
        state.PauseTiming();
        peak = (statusKiB("VmHWM") - before) * 1024.0 / model.triangleCount();
        state.ResumeTiming();
    }
    state.counters["triangles"] = model.triangleCount();
    state.counters["uniquePoints"] = model.smoothPointCount();
    state.counters["peakBytesPerTriangle"] = peak;
}

void BM_Slice(benchmark::State &state)
{
    FileStl model;
    loaded(state, model);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.slice(int(state.range(1))));
    state.counters["triangles"] = model.triangleCount();
}

// Arguments: subdivision level of the torus, or -1 and -2 for the scan-like model of 1.1 and
// 4.4 million triangles; whether the edges are made too, as the mesh needs.
void BM_CornerPoints(benchmark::State &state)
{
    const int level = int(state.range(0));
    FileStl model;
    if (level >= 0) {
        loaded(state, model);
    } else {
        const QString file = writeScan(folder().path(), level == -1 ? 1100000 : 4400000);
        if (!model.load(file))
            state.SkipWithError("cannot write or load the generated model");
    }
    const bool edges = state.range(1);
    CornerPoints points;
    for (auto _ : state) {
        points.build(model.triangles());
        if (edges)
            points.buildEdges();
    }
    state.counters["triangles"] = model.triangleCount();
    state.counters["vertices"] = double(points.vertexCorners().size());
}

} // namespace

// Arguments: subdivision level (0: 70 000, 2: 1 120 000, 3: 4 480 000 facets) [, planes].
BENCHMARK(BM_LoadAndRecompute)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// Argument: 0 slivers, 1 random triangles, 2 flat.
BENCHMARK(BM_LoadAndRecomputeShape)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CornerPoints)->ArgsProduct({{2, 3, -1, -2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smooth)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slice)
    ->Args({0, 50})
    ->Args({0, 1000})
    ->Args({2, 50})
    ->Args({2, 1000})
    ->Args({3, 50})
    ->Args({3, 1000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
