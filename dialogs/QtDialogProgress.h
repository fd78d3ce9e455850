#pragma once

#include "dialogs/QtDialog.h"
#include "model/Progress.h"

class QCheckBox;
class QLabel;
class QProgressBar;

// Shows how far a long computation has got and lets the user stop it. None of its calls serves
// events: the computation runs off the window's thread, and the window's event loop goes on.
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
