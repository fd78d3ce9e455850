#include "model/FileStl.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Deterministic coordinates in [-100, 100), so every run loads the same file.
class Coordinates
{
public:
    float next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return float(m_state >> 40) / float(1 << 24) * 200.0f - 100.0f;
    }

private:
    quint64 m_state = 42;
};

bool writeBinary(const QString &path, int triangles)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<unsigned char> bytes(size_t(84 + 50 * qint64(triangles)));
    unsigned char *p = bytes.data();
    qToLittleEndian<quint32>(quint32(triangles), p + 80);
    Coordinates c;
    for (int i = 0; i < triangles; ++i) {
        unsigned char *facet = p + 84 + 50 * qint64(i);
        for (int k = 0; k < 12; ++k)
            qToLittleEndian<float>(c.next(), facet + 4 * k);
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
    Coordinates c;
    const auto vector = [&](const char *keyword) {
        text += keyword;
        for (int k = 0; k < 3; ++k)
            text += ' ' + QByteArray::number(double(c.next()), 'e', 6);
        text += '\n';
    };
    for (int i = 0; i < triangles; ++i) {
        vector("  facet normal");
        text += "    outer loop\n";
        for (int k = 0; k < 3; ++k)
            vector("      vertex");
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
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LoadAscii)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK_MAIN();
