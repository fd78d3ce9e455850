#pragma once

#include "model/Progress.h"

#include <QElapsedTimer>
#include <QString>

class QtDialogManager;
class QtDialogProgress;

// Passes a computation's progress to the progress dialog, which opens only once the work has
// run longer than a delay: quick work shows no more than the wait cursor. The dialog is modal
// while the work runs, so nothing else can change the model under it.
class DelayedProgress : public Progress
{
public:
    DelayedProgress(QtDialogManager *manager, const QString &text, int delayMilliseconds);
    ~DelayedProgress() override;
    DelayedProgress(const DelayedProgress &) = delete;
    DelayedProgress &operator=(const DelayedProgress &) = delete;

    void setRunning(bool running) override;
    void setText(const QString &text) override;
    void setValue(int percent) override;
    bool isStopped() const override;

    // Whether the user stopped the work; still true after it has ended.
    bool wasStopped() const { return stopped; }

private:
    // The dialog while this computation has it open.
    QtDialogProgress *dialog() const;
    void restoreCursor();

    QtDialogManager *manager;
    QString text;
    int delay;
    QElapsedTimer clock;
    bool opened = false;
    bool cursorChanged = false;
    mutable bool stopped = false;
};
