#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QPushButton;

// Common frame of the tool dialogs: the dialog's own fields go into gridLayout inside an
// untitled group box, above a button row whose OK button calls slotDialogButtonOk.
class QtDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialog(QWidget *parent = nullptr);

    // Pins the window to the size its layout asks for, so the user cannot resize it.
    void fixSize();

protected slots:
    virtual void slotDialogButtonOk();

protected:
    QPushButton *dialogButtonOk;
    QDialogButtonBox *dialogButtonBox;
    QGridLayout *gridLayout;
    QGroupBox *groupBox;
};
