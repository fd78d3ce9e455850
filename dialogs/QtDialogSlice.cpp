#include "dialogs/QtDialogSlice.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtSpinBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

QtDialogSlice::QtDialogSlice(QtWidgetGLStl *view, QWidget *parent) : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = new QLabel(tr("Slices:"), groupBox);
    checkBox = new QCheckBox(tr("Use colors"), groupBox);
    spinBox = new QtSpinBox(groupBox);
    spinBox->setRange(3, 1000);
    slider = new QSlider(Qt::Vertical, groupBox);

    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(spinBox, 0, 1);
    gridLayout->addWidget(checkBox, 1, 0, 1, 2);
    gridLayout->addWidget(slider, 0, 2, 2, 1);

    connect(spinBox, SIGNAL(valueTimed(const int &)), this, SLOT(slotSpinBox(const int &)));
    connect(checkBox, SIGNAL(clicked(bool)), this, SLOT(slotCheckBox(const bool &)));
    connect(slider, SIGNAL(valueChanged(int)), this, SLOT(slotSlider(const int &)));
    refresh();
}

void QtDialogSlice::refresh()
{
    setWindowTitle(tr("Slice"));
    QvItemGLStl *item = view->item();
    {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(item->fileStl()->sliceCount());
    }
    {
        const QSignalBlocker blocker(checkBox);
        checkBox->setChecked(item->sliceColors());
    }
    {
        const QSignalBlocker blocker(slider);
        slider->setRange(1, spinBox->value());
        slider->setValue(item->sliceShown());
    }
    fixSize();
}

void QtDialogSlice::slotSpinBox(const int &_iValue)
{
    if (view->item()->fileStl()->sliceCount() == _iValue)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Let the cursor show before the work blocks the event loop. The events served here may
    // close this dialog, and a File > Open may replace the model.
    const QPointer<QtDialogSlice> alive(this);
    QApplication::processEvents();
    if (alive.isNull()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    const QString elapsed = view->item()->fileStl()->slice(_iValue);
    setWindowTitle(tr("Slicing: %1").arg(elapsed));
    QApplication::restoreOverrideCursor();
    slider->setMaximum(_iValue);
    slider->setValue(_iValue);
}

void QtDialogSlice::slotCheckBox(const bool &_bChecked)
{
    QvItemGLStl *item = view->item();
    if (item->sliceColors() == _bChecked)
        return;
    item->setSliceColors(_bChecked);
    view->update();
}

void QtDialogSlice::slotSlider(const int &_iValue)
{
    QvItemGLStl *item = view->item();
    if (item->sliceShown() == _iValue)
        return;
    item->setSliceShown(_iValue);
    view->update();
}
