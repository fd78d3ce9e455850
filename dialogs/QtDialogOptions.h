#pragma once

#include "dialogs/QtDialog.h"

class QtPushButtonColor;
class QtWidgetGLStl;

// Edits the view's background and legend colours and the axis inset; changes act at once.
class QtDialogOptions : public QtDialog
{
    Q_OBJECT

public:
    QtDialogOptions(QtWidgetGLStl *view, QWidget *parent = nullptr);

    void refresh();

private slots:
    void slotPushButtonColor11();
    void slotPushButtonColor12();
    void slotPushButtonColor21();
    void slotPushButtonColor22();
    void slotCheckBox3(const bool &_bChecked);

private:
    QtWidgetGLStl *view;
    QtPushButtonColor *pushButtonColor11;
    QtPushButtonColor *pushButtonColor12;
    QtPushButtonColor *pushButtonColor21;
    QtPushButtonColor *pushButtonColor22;
};
