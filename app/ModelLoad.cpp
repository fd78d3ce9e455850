#include "app/ModelLoad.h"

#include "app/ModelRunner.h"
#include "model/FileStl.h"
#include "model/WrittenWhole.h"

#include <QFileInfo>

namespace {

// The share of the bar the read and parse fill; the recompute and the first fill of the
// view's buffers come after.
constexpr int readShare = 80;

} // namespace

ModelLoad::ModelLoad(ModelRunner *runner, QObject *parent) : QObject(parent), runner(runner) {}

ModelLoad::~ModelLoad()
{
    // The runner's thread writes into the model set aside here.
    if (isRunning())
        runner->finish();
}

bool ModelLoad::start(const QString &fileName, int delayMilliseconds, bool whole, int slices)
{
    if (runner->isRunning())
        return false;
    model = std::make_unique<FileStl>();
    readOk = false;
    readError.clear();
    FileStl *target = model.get();
    ModelRunner::Job job;
    job.text = tr("Reading %1").arg(QFileInfo(fileName).fileName());
    job.delayMilliseconds = delayMilliseconds;
    job.keepsInputOut = true;
    job.stoppedByChange = false;
    job.share = readShare;
    job.work = [this, target, fileName, whole, slices](Progress &progress) {
        readOk = (!whole || writtenWhole(fileName, &readError)) &&
                 target->load(fileName, &readError, &progress);
        // Running out of memory here leaves the model without slices, and says so.
        if (readOk && slices > 0 && slices != target->sliceCount())
            target->slice(slices);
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
}
