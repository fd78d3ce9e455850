// The mesh check on generated models of about 70 thousand, 1.1 million and 4.4 million
// triangles: a torus of 70 000 facets subdivided 0, 2 and 3 times at its edge midpoints, every
// vertex shared bit for bit by its facets; once in the generated order, where neighbouring
// facets come together as in most files, and once shuffled, where they never do.

#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "tests/model/MeshFixtures.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The file of the given subdivision level, in generated or shuffled order, written on first use.
QString modelFile(int level, bool shuffled)
{
    static std::map<std::pair<int, bool>, QString> files;
    auto found = files.find({level, shuffled});
    if (found != files.end())
        return found->second;
    fixtures::Mesh mesh = fixtures::torus(250, 140);
    for (int i = 0; i < level; ++i)
        mesh = fixtures::subdivide(mesh);
    if (shuffled)
        std::shuffle(mesh.begin(), mesh.end(), std::mt19937(3));
    const QString name = folder().filePath(
        QStringLiteral("torus%1%2.stl").arg(mesh.size()).arg(shuffled ? "s" : ""));
    if (!fixtures::writeStl(name, mesh))
        return QString();
    files[{level, shuffled}] = name;
    return name;
}

// Arguments: subdivision level, shuffled (0 or 1), problems located (0 or 1).
void BM_MeshCheck(benchmark::State &state)
{
    FileStl model;
    const QString file = modelFile(int(state.range(0)), state.range(1) != 0);
    if (file.isEmpty() || !model.load(file)) {
        state.SkipWithError("cannot write or load the generated model");
        return;
    }
    MeshCheck check;
    MeshProblems problems;
    for (auto _ : state) {
        if (!checkMesh(model, check, nullptr, state.range(2) ? &problems : nullptr)) {
            state.SkipWithError("the check did not run");
            break;
        }
    }
    state.counters["triangles"] = double(check.facets);
    state.counters["edges"] = double(check.edges);
    state.counters["closed"] = check.closed ? 1 : 0;
}

} // namespace

BENCHMARK(BM_MeshCheck)
    ->Args({0, 0, 0})
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({3, 0, 1})
    ->Args({3, 1, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
