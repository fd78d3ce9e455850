#include "app/DelayedProgress.h"

#include "app/QtDialogManager.h"
#include "dialogs/QtDialogProgress.h"

#include <QApplication>

DelayedProgress::DelayedProgress(QtDialogManager *manager, const QString &text,
                                 int delayMilliseconds)
    : manager(manager), text(text), delay(delayMilliseconds)
{
    clock.start();
}

DelayedProgress::~DelayedProgress()
{
    restoreCursor();
}

void DelayedProgress::setRunning(bool running)
{
    if (running) {
        clock.restart();
        stopped = false;
        return;
    }
    if (QtDialogProgress *shown = dialog())
        shown->setRunning(false);
    opened = false;
    restoreCursor();
}

void DelayedProgress::setText(const QString &newText)
{
    text = newText;
    if (QtDialogProgress *shown = dialog())
        shown->setText(text);
}

void DelayedProgress::setValue(int percent)
{
    if (!opened && clock.elapsed() >= delay) {
        opened = true;
        manager->showDialogProgress(true);
        // The wait cursor would hide that Cancel can be pressed.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        cursorChanged = true;
        // Running first: from then on a click on Cancel asks to stop instead of closing.
        dialog()->setRunning(true);
        if (QtDialogProgress *shown = dialog())
            shown->setText(text);
    }
    if (QtDialogProgress *shown = dialog())
        shown->setValue(percent);
}

bool DelayedProgress::isStopped() const
{
    if (opened) {
        const QtDialogProgress *shown = dialog();
        // Running dialogs turn a close into a stop, so a vanished one was stopped as well.
        if (!shown || shown->isStopped())
            stopped = true;
    }
    return stopped;
}

QtDialogProgress *DelayedProgress::dialog() const
{
    return opened ? manager->dialogProgress() : nullptr;
}

void DelayedProgress::restoreCursor()
{
    if (cursorChanged)
        QApplication::restoreOverrideCursor();
    cursorChanged = false;
}
