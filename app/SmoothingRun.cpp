#include "app/SmoothingRun.h"

#include "app/ModelRunner.h"
#include "app/QtDialogManager.h"
#include "model/FileStl.h"

#include <memory>

SmoothingRun::SmoothingRun(ModelRunner *runner, QtDialogManager *manager, QObject *parent)
    : QObject(parent), runner(runner), manager(manager)
{}

bool SmoothingRun::run(FileStl *model, const std::function<void()> &finished)
{
    auto result = std::make_shared<FileStl::Smoothing>();
    ModelRunner::Job job;
    job.work = [model, result](Progress &progress) { *result = model->smoothing(&progress); };
    job.done = [this, model, result, finished](bool stopped) {
        // A stop keeps the model as it was, also once the work had ended.
        if (stopped)
            result->complete = false;
        const QString report = model->takeSmoothing(std::move(*result));
        running = false;
        runner->finish();
        // Shown only if the dialog stayed open.
        manager->setDialogProgressText(report);
        finished();
    };
    running = runner->start(std::move(job));
    return running;
}
