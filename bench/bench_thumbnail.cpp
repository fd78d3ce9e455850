// corvana-thumbnailer on the 1.1 M-triangle model against corvana-info loading it, each as the
// whole process a file manager or a script runs, with its peak memory, and the two in turn for
// the ratio of their times; then the thumbnailer's steps in this process: the load they share,
// the drawing and the PNG.

#include "bench/HeightField.h"
#include "bench/ProcessRun.h"
#include "model/FileStl.h"
#include "tools/corvana-thumbnailer/Thumbnail.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// The directory is declared first because members are initialised in declaration order and both
// paths are built from it. The constructor body runs last and writes the model to its path.
struct Files
{
    QTemporaryDir dir;
    const QByteArray model = QFile::encodeName(dir.filePath(QStringLiteral("model.stl")));
    const QByteArray picture = QFile::encodeName(dir.filePath(QStringLiteral("model.png")));

    Files()
    {
        StlFixture::writeFile(QFile::decodeName(model), HeightField::stl(HeightField::mesh()));
    }
};

// The static is built on the first call, so one generated model serves the whole run; its
// directory is removed when the process exits.
const Files &files()
{
    static const Files f;
    return f;
}

// The reported time is the one runProcess measured, not the loop's own clock, so a benchmark that
// goes through here has to be registered with UseManualTime.
void runProgram(benchmark::State &state, const QList<QByteArray> &arguments)
{
    double peak = 0.0;
    for (auto _ : state) {
        const ProcessRun run = runProcess(arguments);
        if (!run.succeeded) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        // With one iteration per repetition this is that run's own peak; with more it would be the
        // highest of them.
        peak = std::max(peak, run.peakBytes);
    }
    state.counters["peakMB"] = peak / 1e6;
}

void infoProcess(benchmark::State &state)
{
    runProgram(state, {CORVANA_INFO_PATH, files().model});
}

void thumbnailerProcess(benchmark::State &state)
{
    runProgram(state,
               {CORVANA_THUMBNAILER_PATH, "-s", QByteArray::number(qlonglong(state.range(0))),
                files().model, files().picture});
}

// Takes a copy, so sorting leaves the caller's runs in their order. Seven runs give index 3, the
// fourth smallest; an even count gives the upper of the middle two, so {4, 1, 3, 2} gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The two programs in turn, so that whatever else the machine does weighs on both alike: the
// thumbnailer's time over corvana-info's, medians of the runs.
void thumbnailerOverInfo(benchmark::State &state)
{
    std::vector<double> info, thumbnailer;
    for (auto _ : state) {
        const ProcessRun a = runProcess({CORVANA_INFO_PATH, files().model});
        const ProcessRun b = runProcess({CORVANA_THUMBNAILER_PATH, "-s",
                                         QByteArray::number(qlonglong(state.range(0))),
                                         files().model, files().picture});
        // A pair counts only when both programs succeed, which keeps the two lists the same
        // length.
        if (!a.succeeded || !b.succeeded) {
            state.SkipWithError("a program failed");
            return;
        }
        info.push_back(a.seconds);
        thumbnailer.push_back(b.seconds);
        state.SetIterationTime(a.seconds + b.seconds);
    }
    state.counters["infoMs"] = median(info) * 1e3;
    state.counters["thumbnailerMs"] = median(thumbnailer) * 1e3;
    // A ratio of medians, not a median of ratios: 200 ms for info and 250 ms for the thumbnailer
    // give 1.25.
    state.counters["ratio"] = median(thumbnailer) / median(info);
}

void load(benchmark::State &state)
{
    // Each repetition calls this function anew, so with one iteration registered every timed load
    // goes into a fresh model.
    FileStl model;
    for (auto _ : state) {
        if (!model.loadLocal(files().model)) {
            state.SkipWithError("the model did not load");
            return;
        }
    }
}

void draw(benchmark::State &state)
{
    FileStl model;
    if (!model.loadLocal(files().model)) {
        state.SkipWithError("the model did not load");
        return;
    }
    // The model was loaded before the loop, so only the drawing is timed.
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(drawThumbnail(model, int(state.range(0)), &error));
    }
}

void save(benchmark::State &state)
{
    FileStl model;
    QString error;
    if (!model.loadLocal(files().model)) {
        state.SkipWithError("the model did not load");
        return;
    }
    // Drawn once, outside the timing; the iterations then all save this image to the same path.
    const QImage image = drawThumbnail(model, int(state.range(0)), &error);
    for (auto _ : state) {
        if (!saveThumbnail(image, files().picture, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}

} // namespace

BENCHMARK(infoProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(thumbnailerProcess)
    ->Arg(256)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
// Iterations, not repetitions: the medians are taken within one call, so all seven pairs have to
// be run in it.
BENCHMARK(thumbnailerOverInfo)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(load)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(draw)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(save)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
