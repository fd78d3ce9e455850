#pragma once

#include "dialogs/QtDialog.h"

class QtLineEditFloat;
class QtWidgetGLStl;

// Scales the loaded model by one factor per axis when OK is pressed.
class QtDialogScale : public QtDialog
{
    Q_OBJECT

public:
    QtDialogScale(QtWidgetGLStl *view, QWidget *parent = nullptr);

    void refresh();

signals:
    void fileStlScaled();

private slots:
    void slotDialogButtonCancel();

protected slots:
    void slotDialogButtonOk() override;

private:
    QtWidgetGLStl *view;
    QtLineEditFloat *lineEditX;
    QtLineEditFloat *lineEditY;
    QtLineEditFloat *lineEditZ;
    QPushButton *dialogButtonCancel;
};
