/*
 * Offers three settings that act at once: the colour scale and the value mode, which are written
 * to the FileStl, and the colour scale display, which is switched in the view. A change in a
 * widget leads to a slot that writes that one setting, and refresh reads all three back.
 */
#include "dialogs/QtDialogScientific.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtComboBoxScale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

QtDialogScientific::QtDialogScientific(QtWidgetGLStl *view, QWidget *parent)
    : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);

    comboBoxScale = new QtComboBoxScale(view, groupBox);
    comboBoxScaleValue = new QComboBox(groupBox);
    // An entry's position is the number given to setValueMode, so Radius is 0 and Range Z is 3;
    // reordering the entries would change what a choice means.
    comboBoxScaleValue->addItem(tr("Radius"));
    comboBoxScaleValue->addItem(tr("Range X"));
    comboBoxScaleValue->addItem(tr("Range Y"));
    comboBoxScaleValue->addItem(tr("Range Z"));
    checkBox = new QCheckBox(tr("Show color scale"), groupBox);

    gridLayout->addWidget(new QLabel(tr("Gradient:"), groupBox), 0, 0);
    gridLayout->addWidget(comboBoxScale, 0, 1);
    gridLayout->addWidget(new QLabel(tr("Value mode:"), groupBox), 1, 0);
    gridLayout->addWidget(comboBoxScaleValue, 1, 1);
    gridLayout->addWidget(checkBox, 2, 0);

    // This signal also fires when refresh sets a different index, and the slot then writes back
    // the value just read from the model.
    connect(comboBoxScale, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QtDialogScientific::slotComboBoxScale);
    connect(comboBoxScaleValue, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QtDialogScientific::slotComboBoxScaleValue);
    // Unlike toggled, clicked is not emitted by setChecked, so refresh does not reach the slot.
    connect(checkBox, &QCheckBox::clicked, this, &QtDialogScientific::slotCheckBox);
    refresh();
}

void QtDialogScientific::refresh()
{
    setWindowTitle(tr("Scientific"));
    const FileStl *fileStl = view->item()->fileStl();
    comboBoxScale->setCurrentIndex(fileStl->colorScaleIndex());
    comboBoxScaleValue->setCurrentIndex(fileStl->valueMode());
    checkBox->setChecked(view->showColorScale());
    fixSize();
}

void QtDialogScientific::slotComboBoxScale(const int &_iIndex)
{
    view->item()->fileStl()->setColorScale(_iIndex);
}

void QtDialogScientific::slotComboBoxScaleValue(const int &_iIndex)
{
    view->item()->fileStl()->setValueMode(_iIndex);
}

void QtDialogScientific::slotCheckBox(const bool &_bChecked)
{
    view->setShowColorScale(_bChecked);
}
