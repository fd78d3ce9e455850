#include "app/DialogProgress.h"

#include "app/QtDialogManager.h"
#include "dialogs/QtDialogProgress.h"

#include <QApplication>

DialogProgress::DialogProgress(QtDialogManager *manager, const QString &text, int delayMilliseconds)
    : manager(manager), text(text), delay(delayMilliseconds)
{
    clock.start();
}

DialogProgress::~DialogProgress()
{
    restoreCursor();
}

void DialogProgress::open()
{
    opened = true;
    manager->showDialogProgress();
    dialog = manager->dialogProgress();
    // Under a wait cursor the user would not see that Cancel can be pressed.
    if (QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        cursorChanged = true;
    }
    // Running before anything serves events: from then on a click on Cancel asks to stop
    // instead of closing.
    if (dialog && running)
        dialog->setRunning(true);
    if (dialog && !text.isEmpty())
        dialog->setText(text);
}

void DialogProgress::setRunning(bool run)
{
    running = run;
    if (run) {
        clock.restart();
        stopped = false;
        if (dialog)
            dialog->setRunning(true);
        else if (!opened && delay <= 0)
            open();
        return;
    }
    if (dialog)
        dialog->setRunning(false);
    // The dialog is let go; a later run of the same work opens it again.
    dialog = nullptr;
    opened = false;
    restoreCursor();
}

void DialogProgress::setText(const QString &newText)
{
    text = newText;
    if (dialog)
        dialog->setText(text);
}

void DialogProgress::setValue(int percent)
{
    if (!opened && clock.elapsed() >= delay)
        open();
    if (dialog)
        dialog->setValue(percent);
}

bool DialogProgress::isStopped() const
{
    if (running && dialog && dialog->isStopped())
        stopped = true;
    return stopped;
}

void DialogProgress::requestStop()
{
    stopped = true;
    if (dialog)
        dialog->requestStop();
}

void DialogProgress::restoreCursor()
{
    if (cursorChanged)
        QApplication::restoreOverrideCursor();
    cursorChanged = false;
}
