// Loading the same 1.1 M-triangle model from binary STL and from each other kind, and the
// memory the reader of each other kind takes at its peak, per triangle. With
// CORVANA_BENCH_FILES set to a directory the files are written there and kept, for other
// programs to open the same files.

#include "model/FileStl.h"
#include "tests/MeshFormatFixture.h"
#include "tests/StlFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace MeshFormatFixture;

namespace {

// A wavy height field of 1000 x 550 quads, 1.1 M triangles.
const int columns = 1000;
const int rows = 550;

Mesh heightField()
{
    Mesh m;
    m.vertices.reserve((columns + 1) * (rows + 1));
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            m.vertices << QVector3D(float(x), float(y),
                                    10.0f * std::sin(float(x) * 0.01f) *
                                        std::cos(float(y) * 0.013f));
    m.faces.reserve(2 * columns * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2,
                      d = a + columns + 1;
            m.faces << QVector<int>{a, b, c} << QVector<int>{a, c, d};
        }
    return m;
}

QByteArray stl(const Mesh &m)
{
    StlFixture::Binary file;
    file.facets.reserve(m.faces.size());
    for (const QVector<int> &f : m.faces)
        file.facets << StlFixture::Facet{
            m.vertices[f[0]], m.vertices[f[1]], m.vertices[f[2]], {}, 0};
    return file.bytes();
}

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
        const Mesh m = heightField();
        StlFixture::writeFile(path("model.stl"), stl(m));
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

// The reader's own peak resident memory on the file, in bytes; 0 when it cannot be run. Its
// high-water mark is read while it runs: the one wait4 reports starts from this process's,
// which the spawn shares until the exec.
double readerPeak(const char *kind, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    char *argv[] = {const_cast<char *>(CORVANA_READER_BUILT), const_cast<char *>(kind),
                    const_cast<char *>(file.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double peak = 0;
    int exit = 0;
    while (waitpid(pid, &exit, WNOHANG) == 0) {
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peak = line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0;
            status.close();
        }
        usleep(10000);
    }
    return WIFEXITED(exit) && WEXITSTATUS(exit) == 0 ? peak : 0;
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

} // namespace

BENCHMARK(loadStl)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(load3mf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadObj)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadPlyBinary)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadPlyAscii)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(loadOff)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_MAIN();
