#pragma once

#include <QObject>
#include <functional>

class FileStl;
class ModelRunner;
class QtDialogManager;

// Smoothing through the runner: the normals are worked out on its thread from the shown model,
// which nothing changes meanwhile, and taken in one step once they are complete.
class SmoothingRun : public QObject
{
    Q_OBJECT

public:
    SmoothingRun(ModelRunner *runner, QtDialogManager *manager, QObject *parent);

    bool isRunning() const { return running; }
    // Smooths model under the progress dialog, then calls finished; false when the runner is
    // busy.
    bool run(FileStl *model, const std::function<void()> &finished);

private:
    ModelRunner *runner;
    QtDialogManager *manager;
    bool running = false;
};
