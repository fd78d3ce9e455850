/*
 * Keeps at most one of each tool dialog open and puts the model work they start through the
 * runner's gate. Each dialog is held by a plain pointer that is null while the dialog is closed;
 * the dialog's destroyed signal clears it, so the show, refresh and close methods need only test
 * the pointer. The mesh check is started here as a job of its own, while the rotate, scale and
 * slice dialogs are handed functions that reach the runner. After a rotation or scaling, the file
 * is marked modified, the dependent dialogs are refreshed and the change is announced.
 */
#include "app/QtDialogManager.h"

#include "app/ModelRunner.h"
#include "app/QtFileMenuManager.h"
#include "dialogs/QtDialogMaterialCustomize.h"
#include "dialogs/QtDialogMeshCheck.h"
#include "dialogs/QtDialogOptions.h"
#include "dialogs/QtDialogProgress.h"
#include "dialogs/QtDialogRotate.h"
#include "dialogs/QtDialogScale.h"
#include "dialogs/QtDialogScientific.h"
#include "dialogs/QtDialogSlice.h"
#include "dialogs/QtDialogTable.h"
#include "model/FileStl.h"
#include "model/MeshCheck.h"
#include "view/QtWidgetGLStl.h"

#include <memory>

// No runner is passed in here, so the methods that use one test for null first. Without it the
// mesh check dialog stays at its checking state, and dialogs get neither gate nor run function.
QtDialogManager::QtDialogManager(QtWidgetGLStl *view, QtFileMenuManager *fileMenuManager,
                                 QWidget *parent)
    : QObject(parent), parentWindow(parent), fileMenuManager(fileMenuManager), view(view)
{}

// The dialogs go while this object is still whole, as each deletion calls back into a slot here
// that clears the pointer.
QtDialogManager::~QtDialogManager()
{
    delete dialogMeshCheck;
    delete dialogTable;
    delete dialogSlice;
    delete dialogScientific;
    delete dialogScale;
    delete dialogRotate;
    delete dialogProgressOpen;
    delete dialogOptions;
    delete dialogMaterialCustomize;
}

// Returns the dialog only when it was made by this call, and null when one was already open.
// Callers connect signals on that result, so a second request cannot connect twice and run a slot
// twice per signal. destroyedSlot must clear the same pointer that is passed as dialog, or it
// would dangle once the dialog is gone.
template <typename Dialog>
Dialog *QtDialogManager::openDialog(Dialog *&dialog, void (QtDialogManager::*destroyedSlot)())
{
    if (dialog)
        return nullptr;
    dialog = new Dialog(view, parentWindow);
    connect(dialog, &QObject::destroyed, this, destroyedSlot);
    dialog->show();
    return dialog;
}

void QtDialogManager::showDialogMaterialCustomize()
{
    openDialog(dialogMaterialCustomize, &QtDialogManager::slotDialogMaterialCustomizeDestroyed);
}

void QtDialogManager::showDialogOptions()
{
    openDialog(dialogOptions, &QtDialogManager::slotDialogOptionsDestroyed);
}

void QtDialogManager::showDialogProgress()
{
    // Never modal: the view turns and zooms while any work runs.
    if (dialogProgressOpen)
        return;
    dialogProgressOpen = new QtDialogProgress(parentWindow);
    connect(dialogProgressOpen, &QObject::destroyed, this,
            &QtDialogManager::slotDialogProgressDestroyed);
    dialogProgressOpen->show();
}

void QtDialogManager::showDialogRotate()
{
    if (auto *dialog = openDialog(dialogRotate, &QtDialogManager::slotDialogRotateDestroyed)) {
        connect(dialog, &QtDialogRotate::fileStlRotated, this, &QtDialogManager::slotDialogRotate);
        giveGate(dialog);
    }
}

void QtDialogManager::showDialogScale()
{
    if (auto *dialog = openDialog(dialogScale, &QtDialogManager::slotDialogScaleDestroyed)) {
        connect(dialog, &QtDialogScale::fileStlScaled, this, &QtDialogManager::slotDialogScale);
        giveGate(dialog);
    }
}

void QtDialogManager::showDialogScientific()
{
    openDialog(dialogScientific, &QtDialogManager::slotDialogScientificDestroyed);
}

void QtDialogManager::showDialogSlice()
{
    if (auto *dialog = openDialog(dialogSlice, &QtDialogManager::slotDialogSliceDestroyed))
        giveGate(dialog);
}

void QtDialogManager::showDialogTable()
{
    if (auto *dialog = openDialog(dialogTable, &QtDialogManager::slotDialogTableDestroyed))
        connect(dialog, &QtDialogTable::fileStlTitle, this, &QtDialogManager::slotDialogTable);
}

void QtDialogManager::showDialogMeshCheck()
{
    if (openDialog(dialogMeshCheck, &QtDialogManager::slotDialogMeshCheckDestroyed))
        refreshDialogMeshCheck();
}

void QtDialogManager::refreshDialogMeshCheck()
{
    if (!dialogMeshCheck)
        return;
    dialogMeshCheck->showChecking();
    // Several refreshes during one run share a single queued check: three calls while a file loads
    // still lead to one check.
    if (meshCheckQueued)
        return;
    if (!runner)
        return;
    // The check only reads the model, so it is queued without asking the current run to stop.
    if (runner->later(
            [this] {
                // Cleared before the call, which would otherwise return at the flag and never
                // check again. If the dialog was closed meanwhile, the call ends at its first
                // test.
                meshCheckQueued = false;
                refreshDialogMeshCheck();
            },
            false)) {
        meshCheckQueued = true;
        return;
    }
    struct Found
    {
        bool done = false;
        MeshCheck check;
        MeshProblems problems;
        QString error;
    };
    // Shared by work and done, so the result outlives the work and the job, whichever lets go of
    // it last.
    auto found = std::make_shared<Found>();
    const FileStl *model = view->fileStl();
    const bool small = isSmall(*model);
    // stoppedByChange keeps its default of true, so a queued command that changes the model stops
    // this check, whose result would be stale.
    ModelRunner::Job job;
    job.work = [model, found, small](Progress &progress) {
        found->done =
            model->isLoaded() && checkMesh(*model, found->check, small ? nullptr : &progress,
                                           &found->problems, &found->error);
    };
    job.done = [this, found](bool stopped) {
        // Ends the run before showing the result. This clears the runner's job, but the runner
        // calls a copy of done, so found stays valid.
        runner->finish();
        // The dialog may have been closed during the run. A stop counts as no result even if the
        // check got to its end.
        if (dialogMeshCheck)
            dialogMeshCheck->showCheck(found->done && !stopped, found->check,
                                       std::move(found->problems), found->error);
    };
    runner->start(std::move(job), small);
}

// A model with exactly progressFacets triangles is no longer small and goes to a thread.
bool QtDialogManager::isSmall(const FileStl &model)
{
    return model.triangleCount() < QtDialogMeshCheck::progressFacets;
}

void QtDialogManager::giveGate(QtDialog *dialog)
{
    if (!runner)
        return;
    // The dialog goes on itself when this returns false; on true the change is queued, and a run
    // that allows it is asked to stop.
    dialog->setGate([this](const std::function<void()> &change) { return runner->later(change); });
    dialog->setRun([this](const QString &text, bool stoppable, const std::function<void()> &work,
                          const std::function<void(bool stopped)> &done) {
        ModelRunner::Job job;
        job.text = text;
        job.stoppedByChange = stoppable;
        // The work is not handed the progress, so a stop request reaches the dialog as the stopped
        // argument of done.
        job.work = [work](Progress &) { work(); };
        job.done = [this, done](bool stopped) {
            // Comes before done, since until the run is finished the gate would queue whatever
            // done puts through it.
            runner->finish();
            done(stopped);
        };
        // For a small model, work and done have both run by the time this returns.
        runner->start(std::move(job), isSmall(*view->fileStl()));
    });
}

template <typename Dialog> void QtDialogManager::closeDialog(Dialog *&dialog)
{
    if (!dialog)
        return;
    Dialog *closing = dialog;
    // Cleared before closing, so anything that close sets off already finds the dialog gone.
    dialog = nullptr;
    closing->close();
    // Closing only schedules the deletion; a dialog that no longer fits must be gone now.
    delete closing;
}

void QtDialogManager::closeDialogScientific()
{
    closeDialog(dialogScientific);
}

void QtDialogManager::closeDialogSlice()
{
    closeDialog(dialogSlice);
}

void QtDialogManager::refreshDialogs()
{
    if (dialogMaterialCustomize)
        dialogMaterialCustomize->refresh();
    if (dialogOptions)
        dialogOptions->refresh();
    if (dialogRotate)
        dialogRotate->refresh();
    if (dialogScale)
        dialogScale->refresh();
    if (dialogScientific)
        dialogScientific->refresh();
    if (dialogSlice)
        dialogSlice->refresh();
    if (dialogTable)
        dialogTable->refresh();
    refreshDialogMeshCheck();
}

void QtDialogManager::refreshDialogMaterialCustomize()
{
    if (dialogMaterialCustomize)
        dialogMaterialCustomize->refresh();
}

// Leaves out the mesh check, which transformed starts itself.
void QtDialogManager::refreshModelDialogs()
{
    if (dialogSlice)
        dialogSlice->refresh();
    if (dialogTable)
        dialogTable->refresh();
}

// Null while no progress dialog is open. The runner's event filter asks for it to let that
// dialog's input through.
QtDialogProgress *QtDialogManager::dialogProgress() const
{
    return dialogProgressOpen;
}

void QtDialogManager::setDialogProgressText(const QString &text)
{
    if (dialogProgressOpen)
        dialogProgressOpen->setText(text);
}

void QtDialogManager::stopDialogProgress()
{
    if (dialogProgressOpen)
        dialogProgressOpen->setRunning(false);
}

// Like the other destroyed slots, only clears the pointer: the dialog's own part is already
// destructed when the signal comes. The next show call then makes a new dialog.
void QtDialogManager::slotDialogMaterialCustomizeDestroyed()
{
    dialogMaterialCustomize = nullptr;
}

void QtDialogManager::slotDialogOptionsDestroyed()
{
    dialogOptions = nullptr;
}

void QtDialogManager::slotDialogProgressDestroyed()
{
    dialogProgressOpen = nullptr;
}

void QtDialogManager::slotDialogRotateDestroyed()
{
    dialogRotate = nullptr;
}

void QtDialogManager::slotDialogScaleDestroyed()
{
    dialogScale = nullptr;
}

void QtDialogManager::slotDialogScientificDestroyed()
{
    dialogScientific = nullptr;
}

void QtDialogManager::slotDialogSliceDestroyed()
{
    dialogSlice = nullptr;
}

void QtDialogManager::slotDialogTableDestroyed()
{
    dialogTable = nullptr;
}

void QtDialogManager::slotDialogMeshCheckDestroyed()
{
    dialogMeshCheck = nullptr;
}

void QtDialogManager::slotDialogTable()
{
    fileMenuManager->setModified(true);
    // Shows the header as the model stores it, cut to its 80 bytes.
    if (dialogTable)
        dialogTable->refresh();
}

void QtDialogManager::slotDialogRotate()
{
    transformed();
}

void QtDialogManager::slotDialogScale()
{
    transformed();
}

// The signal goes last, so listeners find the file marked modified and the slice and table dialogs
// up to date. The mesh check of a large model may still be running then.
void QtDialogManager::transformed()
{
    fileMenuManager->setModified(true);
    refreshModelDialogs();
    refreshDialogMeshCheck();
    emit modelTransformed();
}
