#pragma once

#include "dialogs/QtDialog.h"

class QtMaterialRGBAGL;
class QtMaterialShininessGL;
class QtWidgetGLStl;

// "Customize material": live editing of the item's material record, and material files.
class QtDialogMaterialCustomize : public QtDialog
{
    Q_OBJECT

public:
    QtDialogMaterialCustomize(QtWidgetGLStl *view, QWidget *parent = nullptr);

    // Shows the item's current record; writes nothing back.
    void refresh();

private slots:
    void slotPushButtonOpen();
    void slotPushButtonSave();
    void slotMaterialRGBAGL1();
    void slotMaterialRGBAGL2();
    void slotMaterialRGBAGL3();
    void slotMaterialRGBAGL4();
    void slotMaterialShininess();

private:
    QtWidgetGLStl *view;
    QtMaterialRGBAGL *materialRGBAGL1;
    QtMaterialRGBAGL *materialRGBAGL2;
    QtMaterialRGBAGL *materialRGBAGL3;
    QtMaterialRGBAGL *materialRGBAGL4;
    QtMaterialShininessGL *materialShininess;
};
