#include "app/QtDialogManager.h"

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
#include "view/QtWidgetGLStl.h"

#include <QPointer>

namespace {

// Passes reports on to the progress dialog for as long as it exists: the events a report
// serves may close it (a computation started meanwhile finishes with it) under the check.
class GuardedProgress : public Progress
{
public:
    explicit GuardedProgress(QtDialogProgress *dialog) : dialog(dialog) {}

    void setRunning(bool running) override
    {
        if (dialog)
            dialog->setRunning(running);
    }
    void setText(const QString &text) override
    {
        if (dialog)
            dialog->setText(text);
    }
    void setValue(int percent) override
    {
        if (dialog)
            dialog->setValue(percent);
    }
    bool isStopped() const override { return dialog && dialog->isStopped(); }

private:
    QPointer<QtDialogProgress> dialog;
};

} // namespace

QtDialogManager::QtDialogManager(QtWidgetGLStl *view, QtFileMenuManager *fileMenuManager,
                                 QWidget *parent)
    : QObject(parent), parentWindow(parent), fileMenuManager(fileMenuManager), view(view)
{}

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

void QtDialogManager::showDialogMaterialCustomize()
{
    if (dialogMaterialCustomize)
        return;
    dialogMaterialCustomize = new QtDialogMaterialCustomize(view, parentWindow);
    connect(dialogMaterialCustomize, &QObject::destroyed, this,
            &QtDialogManager::slotDialogMaterialCustomizeDestroyed);
    dialogMaterialCustomize->show();
}

void QtDialogManager::showDialogOptions()
{
    if (dialogOptions)
        return;
    dialogOptions = new QtDialogOptions(view, parentWindow);
    connect(dialogOptions, &QObject::destroyed, this, &QtDialogManager::slotDialogOptionsDestroyed);
    dialogOptions->show();
}

void QtDialogManager::showDialogProgress(bool modal)
{
    const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (dialogProgressOpen) {
        // A window takes a new modality only while hidden.
        if (dialogProgressOpen->windowModality() != modality) {
            dialogProgressOpen->hide();
            dialogProgressOpen->setWindowModality(modality);
            dialogProgressOpen->show();
        }
        return;
    }
    dialogProgressOpen = new QtDialogProgress(parentWindow);
    dialogProgressOpen->setWindowModality(modality);
    connect(dialogProgressOpen, &QObject::destroyed, this,
            &QtDialogManager::slotDialogProgressDestroyed);
    dialogProgressOpen->show();
}

void QtDialogManager::showDialogRotate()
{
    if (dialogRotate)
        return;
    dialogRotate = new QtDialogRotate(view, parentWindow);
    connect(dialogRotate, &QtDialogRotate::fileStlRotated, this,
            &QtDialogManager::slotDialogRotate);
    connect(dialogRotate, &QObject::destroyed, this, &QtDialogManager::slotDialogRotateDestroyed);
    dialogRotate->show();
}

void QtDialogManager::showDialogScale()
{
    if (dialogScale)
        return;
    dialogScale = new QtDialogScale(view, parentWindow);
    connect(dialogScale, &QtDialogScale::fileStlScaled, this, &QtDialogManager::slotDialogScale);
    connect(dialogScale, &QObject::destroyed, this, &QtDialogManager::slotDialogScaleDestroyed);
    dialogScale->show();
}

void QtDialogManager::showDialogScientific()
{
    if (dialogScientific)
        return;
    dialogScientific = new QtDialogScientific(view, parentWindow);
    connect(dialogScientific, &QObject::destroyed, this,
            &QtDialogManager::slotDialogScientificDestroyed);
    dialogScientific->show();
}

void QtDialogManager::showDialogSlice()
{
    if (dialogSlice)
        return;
    dialogSlice = new QtDialogSlice(view, parentWindow);
    connect(dialogSlice, &QObject::destroyed, this, &QtDialogManager::slotDialogSliceDestroyed);
    dialogSlice->show();
}

void QtDialogManager::showDialogTable()
{
    if (dialogTable)
        return;
    dialogTable = new QtDialogTable(view, parentWindow);
    connect(dialogTable, &QtDialogTable::fileStlTitle, this, &QtDialogManager::slotDialogTable);
    connect(dialogTable, &QObject::destroyed, this, &QtDialogManager::slotDialogTableDestroyed);
    dialogTable->show();
}

void QtDialogManager::showDialogMeshCheck()
{
    if (dialogMeshCheck)
        return;
    dialogMeshCheck = new QtDialogMeshCheck(view, parentWindow);
    connect(dialogMeshCheck, &QObject::destroyed, this,
            &QtDialogManager::slotDialogMeshCheckDestroyed);
    dialogMeshCheck->show();
    refreshDialogMeshCheck();
}

void QtDialogManager::refreshDialogMeshCheck()
{
    if (!dialogMeshCheck)
        return;
    // A computation that holds the progress dialog keeps it; a finished one hands it on.
    if (dialogMeshCheck->isChecking() || (dialogProgressOpen && dialogProgressOpen->isRunning()) ||
        view->fileStl()->triangleCount() < QtDialogMeshCheck::progressFacets) {
        dialogMeshCheck->refresh();
        return;
    }
    showDialogProgress();
    GuardedProgress progress(dialogProgressOpen);
    dialogMeshCheck->refresh(&progress);
}

template <typename Dialog> void QtDialogManager::closeDialog(Dialog *&dialog)
{
    if (!dialog)
        return;
    Dialog *closing = dialog;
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

void QtDialogManager::refreshModelDialogs()
{
    if (dialogSlice)
        dialogSlice->refresh();
    if (dialogTable)
        dialogTable->refresh();
}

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
    fileMenuManager->setModified(true);
    refreshModelDialogs();
    refreshDialogMeshCheck();
}

void QtDialogManager::slotDialogScale()
{
    fileMenuManager->setModified(true);
    refreshModelDialogs();
    refreshDialogMeshCheck();
}
