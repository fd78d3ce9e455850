/*
 * Scales the model by separate factors along X, Y and Z. The fields start from the factors the
 * view's item reports. OK passes the three numbers to transformModel with a function that scales
 * the model and one that emits fileStlScaled and finishes the base class's OK handling.
 */
#include "dialogs/QtDialogScale.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtLineEditFloat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

QtDialogScale::QtDialogScale(QtWidgetGLStl *view, QWidget *parent) : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Scale"));

    auto *labelX = new QLabel(tr("Axis X:"), groupBox);
    lineEditX = new QtLineEditFloat(groupBox);
    auto *labelY = new QLabel(tr("Axis Y:"), groupBox);
    lineEditY = new QtLineEditFloat(groupBox);
    auto *labelZ = new QLabel(tr("Axis Z:"), groupBox);
    lineEditZ = new QtLineEditFloat(groupBox);

    dialogButtonCancel = addCancelButton();
    connect(dialogButtonCancel, &QPushButton::clicked, this,
            &QtDialogScale::slotDialogButtonCancel);

    gridLayout->addWidget(labelX, 0, 0);
    gridLayout->addWidget(lineEditX, 0, 1);
    gridLayout->addWidget(labelY, 1, 0);
    gridLayout->addWidget(lineEditY, 1, 1);
    gridLayout->addWidget(labelZ, 2, 0);
    gridLayout->addWidget(lineEditZ, 2, 1);
    refresh();
}

void QtDialogScale::refresh()
{
    const QVector3D factors = view->item()->scaleFactors();
    // The fields stand in the order of QVector3D's indices, so factors[0] goes to X and factors[2]
    // to Z. Signals are blocked so that filling a field does not look like typing.
    QtLineEditFloat *const fields[] = {lineEditX, lineEditY, lineEditZ};
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker blocker(fields[axis]);
        fields[axis]->setValue(factors[axis]);
    }
    fixSize();
}

void QtDialogScale::slotDialogButtonCancel()
{
    reject();
}

void QtDialogScale::slotDialogButtonOk()
{
    // Copied out first, so that the scaling function reads no widget.
    const float z = lineEditZ->value();
    const float y = lineEditY->value();
    const float x = lineEditX->value();
    transformModel(
        view, tr("Scaling"), [x, y, z](FileStl &model) { model.scale(x, y, z); },
        [this] {
            emit fileStlScaled();
            QtDialog::slotDialogButtonOk();
        });
}
