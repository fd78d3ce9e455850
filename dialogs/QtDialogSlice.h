#pragma once

#include "dialogs/QtDialog.h"

class QCheckBox;
class QLabel;
class QSlider;
class QtSpinBox;
class QtWidgetGLStl;

// Sets how many slices the model is cut into, how many are drawn and whether they are
// coloured; every change acts at once.
class QtDialogSlice : public QtDialog
{
    Q_OBJECT

public:
    QtDialogSlice(QtWidgetGLStl *view, QWidget *parent = nullptr);
    ~QtDialogSlice() override;

    void refresh();

private slots:
    void slotSpinBox(const int &_iValue);
    void slotCheckBox(const bool &_bChecked);
    void slotSlider(const int &_iValue);

private:
    QtWidgetGLStl *view;
    QCheckBox *checkBox;
    QtSpinBox *spinBox;
    QSlider *slider;
    QLabel *labelTime;
};
