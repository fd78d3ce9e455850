#pragma once

#include "dialogs/QtDialog.h"

class QComboBox;
class QtLineEditFloat;
class QtWidgetGLStl;

// Turns the loaded model about one coordinate axis when OK is pressed.
class QtDialogRotate : public QtDialog
{
    Q_OBJECT

public:
    QtDialogRotate(QtWidgetGLStl *view, QWidget *parent = nullptr);

    void refresh();

signals:
    void fileStlRotated();

private slots:
    void slotDialogButtonCancel();

protected slots:
    void slotDialogButtonOk() override;

private:
    QtWidgetGLStl *view;
    QtLineEditFloat *lineEditAngle;
    QComboBox *comboBoxAxis;
    QPushButton *dialogButtonCancel;
};
