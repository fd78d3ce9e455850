#include "app/ModelLoad.h"

#include "app/ModelRunner.h"
#include "model/FileStl.h"
#include "model/WrittenWhole.h"

#include <QFileInfo>

namespace {

// The share of the bar the read and parse fill, and then that of the arrays drawn from; handing
// those to the view comes after.
constexpr int readShare = 80;
constexpr int arraysShare = 90;

} // namespace

ModelLoad::ModelLoad(ModelRunner *runner, QObject *parent) : QObject(parent), runner(runner) {}

ModelLoad::~ModelLoad()
{
    // The runner's thread writes into the model set aside here.
    if (isRunning())
        runner->finish();
}

bool ModelLoad::start(const QString &fileName, int delayMilliseconds, const Options &options)
{
    if (runner->isRunning())
        return false;
    model = std::make_unique<FileStl>();
    drawArrays = std::make_unique<DrawArrays>();
    if (options.coloring)
        model->keepColoringOf(*options.coloring);
    readOk = false;
    readError.clear();
    FileStl *target = model.get();
    DrawArrays *arrays = drawArrays.get();
    ModelRunner::Job job;
    const QString name = QFileInfo(fileName).fileName();
    job.text = tr("Reading %1").arg(name);
    job.delayMilliseconds = delayMilliseconds;
    job.keepsInputOut = true;
    job.stoppedByChange = false;
    job.share = arraysShare;
    const QString drawing = tr("Drawing %1").arg(name);
    job.work = [this, target, arrays, fileName, options, drawing](Progress &progress) {
        ProgressStage reading(progress, 0, readShare * 100 / arraysShare);
        readOk = (!options.whole || writtenWhole(fileName, &readError)) &&
                 target->load(fileName, &readError, &reading);
        // Running out of memory here leaves the model without slices, and says so.
        if (readOk && options.slices > 0 && options.slices != target->sliceCount())
            target->slice(options.slices);
        if (!readOk || progress.isStopped())
            return;
        progress.setText(drawing);
        // Running out of memory here is no failure: the first draw tries again and says so.
        if (!arrays->prepare(*target, options.look, &progress))
            *arrays = DrawArrays();
        progress.setRunning(false);
    };
    job.done = [this](bool stopped) { emit read(readOk && !stopped, readError); };
    return runner->start(std::move(job));
}

void ModelLoad::requestStop()
{
    if (isRunning())
        runner->requestStop();
}

bool ModelLoad::isStopped() const
{
    return isRunning() && runner->isStopped();
}

void ModelLoad::setStage(const QString &text, int percent)
{
    if (isRunning())
        runner->setStage(text, percent);
}

void ModelLoad::finish()
{
    if (!isRunning())
        return;
    runner->finish();
    model.reset();
    drawArrays.reset();
}
