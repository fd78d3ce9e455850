#include "model/FileStl.h"
#include "tests/StlFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// Facet i of a wavy 1000-cell-wide height field: small facets as in a scanned or tessellated
// part, so the recompute after the load does realistic work. Normal first, then the vertices.
void facet(int i, float out[12])
{
    const int cell = i / 2;
    const float x = float(cell % 1000), y = float(cell / 1000);
    const auto z = [](float u, float v) {
        return 10.0f * std::sin(u * 0.01f) * std::cos(v * 0.013f);
    };
    const float dx = i % 2 ? 0.0f : 1.0f, dy = i % 2 ? 1.0f : 0.0f;
    const float corners[3][2] = {{x, y}, {x + 1, y + 1}, {x + dx, y + dy}};
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    for (int k = 0; k < 3; ++k) {
        out[3 + 3 * k] = corners[k][0];
        out[4 + 3 * k] = corners[k][1];
        out[5 + 3 * k] = z(corners[k][0], corners[k][1]);
    }
}

bool writeBinary(const QString &path, int triangles)
{
    StlFixture::Image image(triangles);
    float v[12];
    for (int i = 0; i < triangles; ++i) {
        facet(i, v);
        image.add(QVector3D(v[0], v[1], v[2]), QVector3D(v[3], v[4], v[5]),
                  QVector3D(v[6], v[7], v[8]), QVector3D(v[9], v[10], v[11]));
    }
    return image.write(path);
}

// Numbers as exporters write them, six digits after the point.
bool writeAscii(const QString &path, int triangles)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "solid bench\n";
    float v[12];
    for (int i = 0; i < triangles; ++i) {
        facet(i, v);
        text += StlFixture::asciiFacet(QVector3D(v[0], v[1], v[2]), QVector3D(v[3], v[4], v[5]),
                                       QVector3D(v[6], v[7], v[8]), QVector3D(v[9], v[10], v[11]),
                                       'e', 6);
        if (text.size() > (1 << 20)) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    text += "endsolid bench\n";
    return file.write(text) == text.size();
}

void load(benchmark::State &state, bool (*write)(const QString &, int))
{
    const int triangles = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.stl");
    if (!dir.isValid() || !write(path, triangles)) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    const double megabytes = double(QFile(path).size()) / 1e6;
    FileStl stl;
    for (auto _ : state) {
        QString error;
        if (!stl.load(path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(stl.triangles().data());
    }
    state.counters["MB/s"] =
        benchmark::Counter(megabytes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles/s"] =
        benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadBinary(benchmark::State &state)
{
    load(state, writeBinary);
}

void BM_LoadAscii(benchmark::State &state)
{
    load(state, writeAscii);
}

} // namespace

// Loads read on several threads: wall time is what a user waits, and the CPU time of every
// thread is what the load costs.
BENCHMARK(BM_LoadBinary)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LoadAscii)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK_MAIN();
