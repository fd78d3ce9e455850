// Loading the same 1.1 M-triangle model from binary STL and from each other kind, and the
// memory the reader of each other kind takes at its peak, per triangle; beside them, F3D
// opening the same files to its first picture (f3d --output, which needs a display: run under
// xvfb-run). With CORVANA_BENCH_FILES set to a directory the files are written there and kept,
// for other programs to open the same files.

#include "bench/HeightField.h"
#include "bench/ProcessRun.h"
#include "model/FileStl.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace MeshFormatFixture;

namespace {

struct Files
{
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("CORVANA_BENCH_FILES");
    QString path(const char *name) const
    {
        return kept.isEmpty() ? temporary.filePath(QLatin1String(name))
                              : QDir(kept).filePath(QLatin1String(name));
    }

    Files()
    {
        const Mesh m = HeightField::mesh();
        StlFixture::writeFile(path("model.stl"), HeightField::stl(m));
        StlFixture::writeFile(path("model.3mf"), threeMf(m));
        StlFixture::writeFile(path("model.obj"), obj(m));
        StlFixture::writeFile(path("model.ply"), ply(m, PlyFormat::LittleEndian));
        StlFixture::writeFile(path("ascii.ply"), ply(m, PlyFormat::Ascii));
        StlFixture::writeFile(path("model.off"), off(m));
    }
};

const Files &files()
{
    static const Files f;
    return f;
}

// The reader's own peak resident memory on the file, in bytes, with the settings the program
// runs it with; 0 when it cannot be run.
double readerPeak(const char *kind, const QString &path)
{
    const QByteArray given = qgetenv("GLIBC_TUNABLES");
    qputenv("GLIBC_TUNABLES", readerMallocTunables);
    const ProcessRun run = runProcess({CORVANA_READER_BUILT, kind, QFile::encodeName(path)});
    if (given.isNull())
        qunsetenv("GLIBC_TUNABLES");
    else
        qputenv("GLIBC_TUNABLES", given);
    return run.succeeded ? run.peakBytes : 0.0;
}

void load(benchmark::State &state, const char *name, const char *kind)
{
    const QString path = files().path(name);
    FileStl model;
    for (auto _ : state) {
        QString error;
        if (!model.load(path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["triangles"] = model.triangleCount();
    state.counters["fileMB"] = double(QFile(path).size()) / 1e6;
    if (kind)
        state.counters["readerPeakBytesPerTriangle"] =
            readerPeak(kind, path) / double(model.triangleCount());
}

void loadStl(benchmark::State &state)
{
    load(state, "model.stl", nullptr);
}
void load3mf(benchmark::State &state)
{
    load(state, "model.3mf", "3mf");
}
void loadObj(benchmark::State &state)
{
    load(state, "model.obj", "obj");
}
void loadPlyBinary(benchmark::State &state)
{
    load(state, "model.ply", "ply");
}
void loadPlyAscii(benchmark::State &state)
{
    load(state, "ascii.ply", "ply");
}
void loadOff(benchmark::State &state)
{
    load(state, "model.off", "off");
}

// The whole run of f3d: start, read, first picture written, exit.
void f3dFirstPicture(benchmark::State &state, const char *name)
{
    const QString f3d = QStandardPaths::findExecutable(QStringLiteral("f3d"));
    if (f3d.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("f3d is not installed or there is no display");
        return;
    }
    const QString path = files().path(name);
    const QByteArray picture = QFile::encodeName(files().path("f3d.png"));
    ProcessRun run;
    for (auto _ : state) {
        run = runProcess({QFile::encodeName(f3d), "--output", picture, QFile::encodeName(path)});
        if (!run.succeeded) {
            state.SkipWithError("f3d did not write a picture of the file");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["peakBytesPerTriangle"] =
        run.peakBytes / double(2 * HeightField::columns * HeightField::rows);
}

} // namespace

BENCHMARK(loadStl)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(load3mf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadObj)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadPlyBinary)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadPlyAscii)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadOff)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(f3dFirstPicture, stl, "model.stl")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(f3dFirstPicture, threeMf, "model.3mf")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(f3dFirstPicture, obj, "model.obj")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(f3dFirstPicture, plyBinary, "model.ply")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(f3dFirstPicture, plyAscii, "ascii.ply")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(f3dFirstPicture, off, "model.off")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_MAIN();
