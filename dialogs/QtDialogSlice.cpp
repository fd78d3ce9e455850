#include "dialogs/QtDialogSlice.h"

#include "dialogs/ErrorMessage.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtSpinBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <memory>

QtDialogSlice::QtDialogSlice(QtWidgetGLStl *view, QWidget *parent) : QtDialog(parent), view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = new QLabel(tr("Slices:"), groupBox);
    checkBox = new QCheckBox(tr("Use colors"), groupBox);
    spinBox = new QtSpinBox(groupBox);
    spinBox->setRange(3, FileStl::maximumSliceCount);
    slider = new QSlider(Qt::Vertical, groupBox);
    labelTime = new QLabel(groupBox);
    labelTime->setObjectName(QStringLiteral("sliceTime"));

    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(spinBox, 0, 1);
    gridLayout->addWidget(checkBox, 1, 0, 1, 2);
    gridLayout->addWidget(slider, 0, 2, 2, 1);
    gridLayout->addWidget(labelTime, 2, 0, 1, 3);

    connect(spinBox, &QtSpinBox::valueTimed, this, &QtDialogSlice::slotSpinBox);
    connect(checkBox, &QCheckBox::clicked, this, &QtDialogSlice::slotCheckBox);
    connect(slider, &QSlider::valueChanged, this, &QtDialogSlice::slotSlider);
    refresh();
}

QtDialogSlice::~QtDialogSlice()
{
    // The fields outlive this part of the dialog, and deleting a field with the focus moves
    // the focus, on which the spin box reports a typed value: nothing may reach these slots
    // any more.
    spinBox->disconnect(this);
    checkBox->disconnect(this);
    slider->disconnect(this);
}

void QtDialogSlice::refresh()
{
    setWindowTitle(tr("Slice"));
    labelTime->clear();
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
    // The value may come from the spin box's focus loss, in which a display-mode change may
    // delete this dialog: work from the event loop, not from inside the spin box's handler.
    const int count = _iValue;
    QTimer::singleShot(0, this, [this, count] {
        const FileStl *model = view->item()->fileStl();
        auto result = std::make_shared<FileStl::Slicing>();
        auto same = std::make_shared<bool>(false);
        // A change queued meanwhile makes these slices stale: it stops the cut.
        changeModelAside(
            tr("Slicing"), true,
            [model, count, result, same] {
                *same = model->sliceCount() == count;
                if (!*same)
                    *result = model->slicing(count);
            },
            [this, count, result, same] {
                if (*same)
                    return;
                FileStl *fileStl = view->item()->fileStl();
                const QString elapsed = fileStl->takeSlicing(std::move(*result));
                // The title keeps naming the window; the time of the cut stands below the
                // fields.
                if (fileStl->sliceError().isEmpty()) {
                    labelTime->setText(tr("Slicing: %1").arg(elapsed));
                    fixSize();
                }
                slider->setMaximum(count);
                slider->setValue(count);
                if (!fileStl->sliceError().isEmpty())
                    showError(this, tr("Slicing"), fileStl->sliceError());
            });
    });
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
