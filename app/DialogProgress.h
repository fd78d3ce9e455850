#pragma once

#include "model/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QtDialogManager;
class QtDialogProgress;

// Passes one computation's progress to the progress dialog; loading, smoothing and the mesh
// check all report through it. The dialog opens once the work has run for a delay (0: as it
// starts), so quick work shows no more than the wait cursor. One rule decides a stop: the user
// asked for it, through the dialog or through requestStop, while the work ran. A dialog that goes
// away under the work (a computation started meanwhile finished with it) is no stop: the work goes
// on without showing its progress.
class DialogProgress : public Progress
{
public:
    DialogProgress(QtDialogManager *manager, const QString &text, int delayMilliseconds = 0);
    ~DialogProgress() override;
    DialogProgress(const DialogProgress &) = delete;
    DialogProgress &operator=(const DialogProgress &) = delete;

    void setRunning(bool running) override;
    void setText(const QString &text) override;
    void setValue(int percent) override;
    bool isStopped() const override;

    // Asks the work to stop at its next check, as Cancel does.
    void requestStop();
    // Whether the work was stopped; still true after it has ended.
    bool wasStopped() const { return stopped; }

private:
    void open();
    void restoreCursor();

    QtDialogManager *manager;
    QString text;
    int delay;
    QElapsedTimer clock;
    // The dialog while this work holds it.
    QPointer<QtDialogProgress> dialog;
    bool opened = false;
    bool running = false;
    bool cursorChanged = false;
    mutable bool stopped = false;
};
