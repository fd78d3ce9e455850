#pragma once

#include "dialogs/QtDialog.h"
#include "model/Progress.h"

class QCheckBox;
class QLabel;
class QProgressBar;

// Shows how far a long computation on the GUI thread has got and lets the user stop it.
// The computation serves the user interface only through setRunning, setText and setValue.
class QtDialogProgress : public QtDialog, public Progress
{
    Q_OBJECT

public:
    explicit QtDialogProgress(QWidget *parent = nullptr);

    void setRunning(bool running) override;
    bool isStopped() const override;
    bool isRunning() const { return running; }
    void setText(const QString &text) override;
    void setValue(int percent) override;
    // Asks a running computation to stop, as Cancel does; the dialog stays until it has.
    void requestStop();

public slots:
    void reject() override;

private slots:
    void slotDialogButtonCancel();

private:
    bool stopped;
    // The computation still holds this dialog, so it must not close before it lets go.
    bool running;
    QCheckBox *checkBox;
    QPushButton *dialogButtonCancel;
    QLabel *label;
    QProgressBar *progressBar;
};
