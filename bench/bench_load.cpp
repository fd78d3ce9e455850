#include "model/FileStl.h"
#include "model/StlLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<unsigned char> bytes(size_t(StlLayout::fileSize(triangles)));
    unsigned char *p = bytes.data();
    qToLittleEndian<quint32>(quint32(triangles), p + StlLayout::countOffset);
    float values[12];
    for (int i = 0; i < triangles; ++i) {
        unsigned char *record = p + StlLayout::firstFacet + StlLayout::facetBytes * qint64(i);
        facet(i, values);
        for (int k = 0; k < 12; ++k)
            qToLittleEndian<float>(values[k], record + 4 * k);
    }
    return file.write(reinterpret_cast<const char *>(p), qint64(bytes.size())) ==
           qint64(bytes.size());
}

bool writeAscii(const QString &path, int triangles)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "solid bench\n";
    float values[12];
    const auto vector = [&](const char *keyword, const float *v) {
        text += keyword;
        for (int k = 0; k < 3; ++k)
            text += ' ' + QByteArray::number(double(v[k]), 'e', 6);
        text += '\n';
    };
    for (int i = 0; i < triangles; ++i) {
        facet(i, values);
        vector("  facet normal", values);
        text += "    outer loop\n";
        for (int k = 1; k < 4; ++k)
            vector("      vertex", values + 3 * k);
        text += "    endloop\n  endfacet\n";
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
