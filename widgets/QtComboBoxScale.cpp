/*
 * A combo box of the model's colour scales that paints gradient bars beside the names, in the
 * closed field and in the drop-down list. The names are read once, in the constructor, and a row
 * number serves as the index of its scale in the model. Gradients are fetched from the model at
 * each paint, so the view must stay alive as long as the box is painted.
 */
#include "widgets/QtComboBoxScale.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>

#include <algorithm>

QtComboBoxScale::QtComboBoxScale(QtWidgetGLStl *view, QWidget *parent)
    : QComboBox(parent), view(view)
{
    const FileStl *fileStl = view->item()->fileStl();
    for (int i = 0; i < fileStl->colorScaleCount(); ++i)
        addItem(fileStl->colorScale(i)->name());
    // Must follow the addItem loop, because the delegate copies the item texts while it is built.
    setItemDelegate(new MyItemDelegate(this));
}

QSize QtComboBoxScale::minimumSizeHint() const
{
    return QSize(2 * logicalDpiX(), height());
}

void QtComboBoxScale::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);

    QStyleOptionComboBox option;
    option.rect = rect();
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField);

    QPainter painter(this);
    const int textWidth = painter.fontMetrics().horizontalAdvance(currentText());
    // The bar begins a fifteenth of an inch after the text: at 96 dpi, text 50 pixels wide puts
    // its left edge at field.left() + 57.
    const QRect bar(QPoint(field.left() + textWidth + logicalDpiX() / 15 + 1, field.top() + 1),
                    QPoint(field.right() - 1, field.bottom() - 1));
    // Shares the bar's left and right ends but has height 0, since its bottom lies one above its
    // top and QRect counts both edges.
    const QRect span(QPoint(bar.left(), field.top() + 1), QPoint(field.right() - 1, field.top()));
    // The gradient is that of the model's own current scale; currentIndex() plays no part in it.
    painter.setBrush(view->item()->fileStl()->colorScale()->gradientFor(span));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(bar);
}

// Owned by the combo box, as itemModel is by the delegate, so both go with it.
QtComboBoxScale::MyItemDelegate::MyItemDelegate(QtComboBoxScale *comboBox)
    : QStyledItemDelegate(comboBox), comboBox(comboBox),
      itemModel(new QStandardItemModel(comboBox->count(), 1, this))
{
    for (int row = 0; row < comboBox->count(); ++row)
        itemModel->setItem(row, 0, new QStandardItem(comboBox->itemText(row)));
}

void QtComboBoxScale::MyItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // The widest name sets one start for all bars: with names 40 and 62 pixels wide and a gap of
    // 6, each bar starts at r.left() + 69.
    int nameWidth = 0;
    for (int row = 0; row < itemModel->rowCount(); ++row)
        nameWidth = std::max(
            nameWidth, painter->fontMetrics().horizontalAdvance(itemModel->item(row, 0)->text()));
    const int gap = painter->device()->logicalDpiX() / 15;
    const QRect &r = option.rect;
    const QRect bar(QPoint(r.left() + nameWidth + gap + 1, r.top() + 1),
                    QPoint(r.right() - 1, r.bottom() - 1));
    const QRect span(QPoint(bar.left(), r.top() + 1), QPoint(r.right() - 1, r.top()));

    painter->save();
    painter->setBrush(
        comboBox->view->item()->fileStl()->colorScale(index.row())->gradientFor(span));
    painter->setPen(comboBox->palette().color(QPalette::WindowText));
    painter->drawRect(bar);
    painter->restore();
    // Comes last, so the name and any row background the style draws go over the bar.
    QStyledItemDelegate::paint(painter, option, index);
}
