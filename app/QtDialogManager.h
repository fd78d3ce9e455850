#pragma once

#include <QObject>
#include <QString>

class FileStl;
class ModelRunner;
class QWidget;
class QtDialog;
class QtDialogMaterialCustomize;
class QtDialogMeshCheck;
class QtDialogOptions;
class QtDialogProgress;
class QtDialogRotate;
class QtDialogScale;
class QtDialogScientific;
class QtDialogSlice;
class QtDialogTable;
class QtFileMenuManager;
class QtWidgetGLStl;

// Creates each tool dialog on demand and keeps at most one of each kind open. A dialog deletes
// itself when closed; its destroyed signal clears the slot here.
class QtDialogManager : public QObject
{
    Q_OBJECT

public:
    QtDialogManager(QtWidgetGLStl *view, QtFileMenuManager *fileMenuManager, QWidget *parent);
    ~QtDialogManager() override;

    // The runner the mesh check runs on, and whose gate the dialogs' changes of the model
    // pass; without one they run at once.
    void setRunner(ModelRunner *modelRunner) { runner = modelRunner; }

    void showDialogMaterialCustomize();
    void showDialogOptions();
    void showDialogProgress();
    void showDialogRotate();
    void showDialogScale();
    void showDialogScientific();
    void showDialogSlice();
    void showDialogTable();
    void showDialogMeshCheck();

    void closeDialogScientific();
    void closeDialogSlice();

    // Every open dialog but the progress dialog re-reads the view, the item and the model.
    void refreshDialogs();
    void refreshDialogMaterialCustomize();
    // The model changed in place (rotated, scaled): the dialogs that show its data re-read it.
    void refreshModelDialogs();

    QtDialogProgress *dialogProgress() const;
    void setDialogProgressText(const QString &text);
    void stopDialogProgress();

public slots:
    void slotDialogMaterialCustomizeDestroyed();
    void slotDialogOptionsDestroyed();
    void slotDialogProgressDestroyed();
    void slotDialogRotateDestroyed();
    void slotDialogScaleDestroyed();
    void slotDialogScientificDestroyed();
    void slotDialogSliceDestroyed();
    void slotDialogTableDestroyed();
    void slotDialogMeshCheckDestroyed();

    void slotDialogTable();
    void slotDialogRotate();
    void slotDialogScale();

signals:
    // A dialog rotated or scaled the model.
    void modelTransformed();

private:
    // Creates the dialog unless one of its kind is open; returns the new one, else null.
    template <typename Dialog>
    Dialog *openDialog(Dialog *&dialog, void (QtDialogManager::*destroyedSlot)());
    template <typename Dialog> static void closeDialog(Dialog *&dialog);
    void transformed();
    // Checks the model again in an open mesh check dialog, on the runner's thread under the
    // progress dialog when the model is large; after what runs now when the runner is busy.
    void refreshDialogMeshCheck();
    // Gives dialog the runner's gate, and the runner for the changes it works out aside.
    void giveGate(QtDialog *dialog);
    // Work on a model this small takes no noticeable time: it runs in place, through the
    // same gate. The mesh check's progress begins at the same size.
    static bool isSmall(const FileStl &model);

    QWidget *parentWindow;
    QtFileMenuManager *fileMenuManager;
    QtWidgetGLStl *view;
    ModelRunner *runner = nullptr;
    // A check waits for the runner.
    bool meshCheckQueued = false;

    QtDialogMaterialCustomize *dialogMaterialCustomize = nullptr;
    QtDialogOptions *dialogOptions = nullptr;
    QtDialogProgress *dialogProgressOpen = nullptr;
    QtDialogRotate *dialogRotate = nullptr;
    QtDialogScale *dialogScale = nullptr;
    QtDialogScientific *dialogScientific = nullptr;
    QtDialogSlice *dialogSlice = nullptr;
    QtDialogTable *dialogTable = nullptr;
    QtDialogMeshCheck *dialogMeshCheck = nullptr;
};
