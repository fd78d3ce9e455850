#pragma once

#include <QDialog>

#include <functional>

class FileStl;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QtWidgetGLStl;

// Common frame of the tool dialogs: the dialog's own fields go into gridLayout inside an
// untitled group box, above a button row whose OK button calls slotDialogButtonOk.
class QtDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialog(QWidget *parent = nullptr);

    // Pins the window to the size its layout asks for, so the user cannot resize it; on a
    // screen too small for that the fields scroll, the buttons staying in reach.
    void fixSize();

    // The gate a change of the model passes: false when the change may run now; true when it
    // was queued, to run once the work holding the model has ended.
    using Gate = std::function<bool(const std::function<void()> &change)>;
    // Changes of the model this dialog makes wait at gate; without one they run at once.
    void setGate(Gate modelGate) { gate = std::move(modelGate); }
    // How a change worked out aside runs: work (which only reads the shown model) on the
    // runner's thread under the progress dialog saying text, then done on the window's
    // thread, told whether the run was stopped. stoppable says whether a change queued
    // meanwhile stops it. Without one, both run at once.
    using Run =
        std::function<void(const QString &text, bool stoppable, const std::function<void()> &work,
                           const std::function<void(bool stopped)> &done)>;
    void setRun(Run modelRun) { run = std::move(modelRun); }

protected slots:
    virtual void slotDialogButtonOk();

protected:
    // Puts the keyboard focus in the first field, its text selected, so that a typed value
    // replaces it and Return applies it.
    void showEvent(QShowEvent *event) override;
    // Where the focus goes when the dialog opens: the first field of the grid.
    virtual QWidget *firstFocus() const;
    // Adds the standard Cancel button with the style's icon; the caller connects it.
    QPushButton *addCancelButton();

    // Puts the group box into a scroll area no larger than the room on the screen leaves.
    void scrollFields(const QSize &room);
    // Runs change now, or, while the model is held, once it is let go if this dialog is still
    // open; the dialog takes no input meanwhile.
    void changeModel(const std::function<void()> &change);
    // A change in two steps, through the gate as changeModel: work builds it aside from the
    // shown model, and take makes it the model's once work has ended, unless the run was
    // stopped or this dialog has closed meanwhile.
    void changeModelAside(const QString &text, bool stoppable, const std::function<void()> &work,
                          const std::function<void()> &take);
    // Rotate's and Scale's change: transform runs on a copy of view's model, which then
    // takes the model's place in one step, and taken follows.
    void transformModel(QtWidgetGLStl *view, const QString &text,
                        const std::function<void(FileStl &copy)> &transform,
                        const std::function<void()> &taken);

    QPushButton *dialogButtonOk;
    QDialogButtonBox *dialogButtonBox;
    QGridLayout *gridLayout;
    QGroupBox *groupBox;

private:
    Gate gate;
    Run run;
};
