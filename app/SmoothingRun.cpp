#include "app/SmoothingRun.h"

#include "app/DialogProgress.h"
#include "app/QtDialogManager.h"
#include "model/FileStl.h"

#include <QTimer>

SmoothingRun::SmoothingRun(QtDialogManager *manager, QObject *parent)
    : QObject(parent), manager(manager)
{}

void SmoothingRun::run(FileStl *model, const std::function<void()> &finished)
{
    QString report;
    {
        DialogProgress running(manager, QString());
        progress = &running;
        report = model->smooth(&running);
        progress = nullptr;
    }
    // Shown only if the dialog stayed open.
    manager->setDialogProgressText(report);
    finished();
    if (afterwards) {
        QTimer::singleShot(0, this, afterwards);
        afterwards = nullptr;
    }
}

bool SmoothingRun::defer(const std::function<void()> &command)
{
    if (!isRunning())
        return false;
    afterwards = command;
    stop();
    return true;
}

void SmoothingRun::stop()
{
    if (progress)
        progress->requestStop();
}
