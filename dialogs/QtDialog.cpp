/*
 * Builds the frame shared by the tool dialogs and carries their changes to the model. The
 * constructor leaves an empty grid in a group box above the button row; a derived dialog fills the
 * grid first and calls fixSize afterwards, because the size is measured from what the grid holds.
 * On opening, showEvent asks firstFocus for the field to start in. A model change passes down from
 * transformModel through changeModelAside to changeModel, so the gate is asked first and the
 * runner only starts once the gate has let the change through.
 */
#include "dialogs/QtDialog.h"

#include "dialogs/ErrorMessage.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "view/ScreenRoom.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// Widgets that take a typed or stepped value; buttons and check boxes are not fields.
bool isField(const QWidget *widget)
{
    // Qt::TabFocus is a single bit that StrongFocus and WheelFocus also contain, so the mask
    // accepts those policies and rejects ClickFocus and NoFocus.
    return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           (qobject_cast<const QLineEdit *>(widget) ||
            qobject_cast<const QAbstractSpinBox *>(widget) ||
            qobject_cast<const QAbstractSlider *>(widget) ||
            qobject_cast<const QComboBox *>(widget));
}

// The widget itself or, inside a composite widget, its first field in creation order.
QWidget *fieldIn(QWidget *widget)
{
    if (isField(widget))
        return widget;
    for (QWidget *child : widget->findChildren<QWidget *>())
        if (isField(child))
            return child;
    return nullptr;
}

// The first field in reading order of the grid: row by row, left to right.
QWidget *firstField(QGridLayout *grid)
{
    // Arrays compare element by element, so {row, column, index} sorts into reading order whatever
    // order the items were added in. Items 0, 1, 2 at (1,0), (0,1), (0,0) become {0,0,2}, {0,1,1},
    // {1,0,0}, and item 2 is tried first.
    std::vector<std::array<int, 3>> cells;
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells.push_back({row, column, i});
    }
    std::sort(cells.begin(), cells.end());
    for (const auto &cell : cells)
        if (QWidget *widget = grid->itemAt(cell[2])->widget())
            if (QWidget *field = fieldIn(widget))
                return field;
    return nullptr;
}

} // namespace

QtDialog::QtDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    groupBox = new QGroupBox(this);
    gridLayout = new QGridLayout(groupBox);

    dialogButtonBox = new QDialogButtonBox(this);
    dialogButtonBox->addButton(QDialogButtonBox::Ok);
    dialogButtonOk = dialogButtonBox->button(QDialogButtonBox::Ok);
    dialogButtonOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(dialogButtonOk, &QPushButton::clicked, this, &QtDialog::slotDialogButtonOk);

    auto *layout = new QGridLayout(this);
    layout->addWidget(groupBox, 0, 0);
    layout->addWidget(dialogButtonBox, 1, 0);
}

QPushButton *QtDialog::addCancelButton()
{
    QPushButton *button = dialogButtonBox->addButton(QDialogButtonBox::Cancel);
    button->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    return button;
}

void QtDialog::fixSize()
{
    adjustSize();
    // The room is compared with the size that adjustSize has just set; asked earlier, size() would
    // not yet reflect the fields.
    const QSize room = roomOnScreen(*this, size());
    if (width() > room.width() || height() > room.height())
        scrollFields(room);
    setFixedSize(size());
}

void QtDialog::scrollFields(const QSize &room)
{
    // What the dialog needs besides the fields: the button row, margins and spacing. It has to be
    // taken before the group box moves into the scroll area, while both sizes belong to the same
    // layout.
    const QSize around = size() - groupBox->size();
    const QSize fields = groupBox->sizeHint();
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    layout()->replaceWidget(groupBox, scrollArea);
    scrollArea->setWidget(groupBox);
    // With a room of 1000x700 and 20x60 around the fields, 980x640 is left. Clamping at zero keeps
    // a tiny screen from giving a negative size.
    const QSize most = (room - around).expandedTo(QSize(0, 0));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea);
    // A scroll bar along one side takes room from the other.
    QSize shown = fields;
    // Continuing with fields of 400x900 and a bar of 16: the height exceeds 640, so the width
    // grows to 416; that fits into 980, so no horizontal bar is added and the minimum becomes
    // 416x640. Width is tested second so that it includes the vertical bar.
    if (shown.height() > most.height())
        shown.rwidth() += bar;
    if (shown.width() > most.width())
        shown.rheight() += bar;
    scrollArea->setMinimumSize(shown.boundedTo(most));
    adjustSize();
}

void QtDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; the focus then stays where the user left it.
    if (event->spontaneous())
        return;
    QWidget *field = firstFocus();
    if (!field)
        return;
    field->setFocus(Qt::TabFocusReason);
    if (auto *lineEdit = qobject_cast<QLineEdit *>(field))
        lineEdit->selectAll();
    else if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(field))
        spinBox->selectAll();
}

QWidget *QtDialog::firstFocus() const
{
    return firstField(gridLayout);
}

void QtDialog::slotDialogButtonOk()
{
    accept();
}

void QtDialog::changeModel(const std::function<void()> &change)
{
    // A queued change can outlive the dialog. The QPointer turns null when the dialog is
    // destroyed, and the change is then dropped.
    const QPointer<QtDialog> alive(this);
    const auto whileOpen = [alive, change] {
        if (!alive)
            return;
        alive->setEnabled(true);
        change();
    };
    // A gate that returns true has to run the change later, not inside this call: the dialog is
    // disabled after the gate returns, and whileOpen is what enables it again.
    if (gate && gate(whileOpen)) {
        setEnabled(false);
        return;
    }
    change();
}

void QtDialog::changeModelAside(const QString &text, bool stoppable,
                                const std::function<void()> &work,
                                const std::function<void()> &take)
{
    changeModel([this, text, stoppable, work, take] {
        if (!run) {
            work();
            take();
            return;
        }
        // The guard in changeModel covers only the wait at the gate. The dialog may also be
        // destroyed while work runs, so the second step needs a guard of its own.
        const QPointer<QtDialog> alive(this);
        run(text, stoppable, work, [alive, take](bool stopped) {
            if (alive && !stopped)
                take();
        });
    });
}

void QtDialog::transformModel(QtWidgetGLStl *view, const QString &text,
                              const std::function<void(FileStl &copy)> &transform,
                              const std::function<void()> &taken)
{
    struct Changed
    {
        FileStl model;
        DrawArrays arrays;
        bool copied = false;
        QString error;
    };
    // Shared by both steps and kept alive by their captures. No lock is used: work fills it on the
    // runner's thread, and take reads it only after work has ended.
    auto changed = std::make_shared<Changed>();
    const FileStl *shown = view->item()->fileStl();
    const DrawArrays::Look look = view->item()->look();
    changeModelAside(
        text, false,
        [shown, changed, transform, look] {
            changed->copied = shown->copyTo(changed->model, &changed->error);
            if (!changed->copied)
                return;
            transform(changed->model);
            // Running out of memory here is no failure: the first draw tries again and says so.
            if (!changed->arrays.prepare(changed->model, look))
                changed->arrays = DrawArrays();
        },
        [this, view, changed, taken] {
            if (!changed->copied) {
                showError(this, windowTitle(), changed->error);
                return;
            }
            // If preparing failed, these arrays are empty. They are moved out, as the model is
            // below, so changed holds nothing usable after this step.
            view->prepareModel(std::move(changed->arrays));
            FileStl *model = view->item()->fileStl();
            model->takeLoaded(std::move(changed->model));
            showSliceError(this, *model);
            taken();
        });
}
