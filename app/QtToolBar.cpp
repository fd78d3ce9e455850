#include "app/QtToolBar.h"

#include <QLabel>

QtToolBar::QtToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    auto *label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    addWidget(label);
    addSeparator();
}
