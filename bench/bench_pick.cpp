// Picking a point on the surface: building the triangle index and answering one ray, on
// generated tori of about 70 thousand, 1.1 million and 4.5 million triangles (a torus of
// 70 000 facets subdivided 0, 2 and 3 times).

#include "model/FileStl.h"
#include "model/Measurement.h"
#include "model/TriangleBvh.h"
#include "tests/model/MeshFixtures.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

namespace {

// The model of the given subdivision level, loaded on first use.
const FileStl *model(int level)
{
    static std::map<int, std::unique_ptr<FileStl>> models;
    std::unique_ptr<FileStl> &slot = models[level];
    if (slot)
        return slot.get();
    fixtures::Mesh mesh = fixtures::torus(250, 140);
    for (int i = 0; i < level; ++i)
        mesh = fixtures::subdivide(mesh);
    const QByteArray bytes = fixtures::toStl(mesh);
    auto loaded = std::make_unique<FileStl>();
    if (!loaded->loadImage(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                           QStringLiteral("torus.stl")))
        return nullptr;
    slot = std::move(loaded);
    return slot.get();
}

void BM_BuildIndex(benchmark::State &state)
{
    const FileStl *stl = model(int(state.range(0)));
    if (!stl) {
        state.SkipWithError("cannot load the generated model");
        return;
    }
    TriangleBvh bvh;
    for (auto _ : state) {
        bvh.build(stl->triangles());
        benchmark::DoNotOptimize(bvh.size());
    }
    state.counters["triangles"] = double(bvh.size());
}

// Rays from an eye at 2.5 model sizes, as the view places it, towards random points of the
// model's box: most hit the torus, some pass through its hole.
void BM_NearestHit(benchmark::State &state)
{
    const FileStl *stl = model(int(state.range(0)));
    if (!stl) {
        state.SkipWithError("cannot load the generated model");
        return;
    }
    TriangleBvh bvh;
    bvh.build(stl->triangles());
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const Vec3d eye{4.0, 8.0, 7.0};
    int hits = 0;
    int rays = 0;
    for (auto _ : state) {
        const Vec3d target{2.5 * unit(random), 2.5 * unit(random), 0.5 * unit(random)};
        const RayHit hit =
            bvh.nearestHit(eye, {target.x - eye.x, target.y - eye.y, target.z - eye.z});
        hits += hit.hit ? 1 : 0;
        ++rays;
    }
    state.counters["hit fraction"] = rays ? double(hits) / rays : 0.0;
}

// The first click after a change of the model: the index is built, then the ray answered.
void BM_FirstPick(benchmark::State &state)
{
    const FileStl *stl = model(int(state.range(0)));
    if (!stl) {
        state.SkipWithError("cannot load the generated model");
        return;
    }
    for (auto _ : state) {
        Measurement measurement;
        benchmark::DoNotOptimize(measurement.pick(*stl, {4.0, 8.0, 7.0}, {-4.0, -6.0, -7.0}));
    }
}

} // namespace

BENCHMARK(BM_BuildIndex)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestHit)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPick)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
