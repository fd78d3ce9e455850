#pragma once

#include "dialogs/QtDialog.h"

class QCheckBox;
class QComboBox;
class QtComboBoxScale;
class QtWidgetGLStl;

// Chooses the colour scale and the value that colours the model, and the legend switch.
class QtDialogScientific : public QtDialog
{
    Q_OBJECT

public:
    QtDialogScientific(QtWidgetGLStl *view, QWidget *parent = nullptr);

    void refresh();

private slots:
    void slotComboBoxScale(const int &_iIndex);
    void slotComboBoxScaleValue(const int &_iIndex);
    void slotCheckBox(const bool &_bChecked);

private:
    QtWidgetGLStl *view;
    QtComboBoxScale *comboBoxScale;
    QComboBox *comboBoxScaleValue;
    QCheckBox *checkBox;
};
