/*
 * Lets the user turn the model by an angle about X, Y or Z. OK reads both fields into plain values
 * and hands transformModel two functions: one calls FileStl::rotate, the other emits
 * fileStlRotated and then runs the base class's OK handling. Cancel goes through reject and leaves
 * the model alone.
 */
#include "dialogs/QtDialogRotate.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtLineEditFloat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

QtDialogRotate::QtDialogRotate(QtWidgetGLStl *view, QWidget *parent) : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Rotate"));

    auto *label = new QLabel(tr("Angle [°]:"), groupBox);
    lineEditAngle = new QtLineEditFloat(groupBox);
    comboBoxAxis = new QComboBox(groupBox);
    comboBoxAxis->addItem(tr("Axis X"));
    comboBoxAxis->addItem(tr("Axis Y"));
    comboBoxAxis->addItem(tr("Axis Z"));

    dialogButtonCancel = addCancelButton();
    connect(dialogButtonCancel, &QPushButton::clicked, this,
            &QtDialogRotate::slotDialogButtonCancel);

    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(lineEditAngle, 0, 1);
    gridLayout->addWidget(comboBoxAxis, 0, 2);
    refresh();
}

void QtDialogRotate::refresh()
{
    {
        const QSignalBlocker blocker(lineEditAngle);
        lineEditAngle->setValue(0.0f);
    }
    {
        const QSignalBlocker blocker(comboBoxAxis);
        comboBoxAxis->setCurrentIndex(0);
    }
    fixSize();
}

void QtDialogRotate::slotDialogButtonCancel()
{
    reject();
}

void QtDialogRotate::slotDialogButtonOk()
{
    // Both values are copied here so that the rotating function touches no widget. The combo box
    // index serves as the axis number: 0 for X, 1 for Y, 2 for Z.
    const float angle = lineEditAngle->value();
    const int axis = comboBoxAxis->currentIndex();
    transformModel(
        view, tr("Rotating"), [angle, axis](FileStl &model) { model.rotate(angle, axis); },
        [this] {
            emit fileStlRotated();
            QtDialog::slotDialogButtonOk();
        });
}
