#pragma once

#include <QObject>
#include <QString>
#include <functional>

class DialogProgress;
class FileStl;
class QtDialogManager;

// Smoothing runs on the GUI thread and serves events while it runs. Commands that would replace
// the model under it wait: the run is asked to stop and they follow once it has.
class SmoothingRun : public QObject
{
    Q_OBJECT

public:
    SmoothingRun(QtDialogManager *manager, QObject *parent);

    bool isRunning() const { return progress != nullptr; }
    // Smooths model under the progress dialog, then calls finished, then a deferred command.
    void run(FileStl *model, const std::function<void()> &finished);
    // True when command has to wait for the running smoothing; it runs once that has stopped.
    bool defer(const std::function<void()> &command);
    void stop();

private:
    QtDialogManager *manager;
    DialogProgress *progress = nullptr;
    std::function<void()> afterwards;
};
