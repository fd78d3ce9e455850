#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

class QStandardItemModel;
class QtWidgetGLStl;

// Lists the model's colour scales by name, each with its gradient as a bar beside the name.
class QtComboBoxScale : public QComboBox
{
    Q_OBJECT

public:
    QtComboBoxScale(QtWidgetGLStl *view, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Paints the rows of the drop-down list, every bar starting right of the longest name.
    class MyItemDelegate : public QStyledItemDelegate
    {
    public:
        explicit MyItemDelegate(QtComboBoxScale *comboBox);

        void paint(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const override;

    private:
        QtComboBoxScale *comboBox;
        QStandardItemModel *itemModel;
    };

    QtWidgetGLStl *view;
};
