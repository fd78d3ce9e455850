#pragma once

#include <QDialog>

// Modal credits box of Help > "About...".
class QtDialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialogAbout(QWidget *parent = nullptr);

public slots:
    void slotDialogButtonOk();
};
