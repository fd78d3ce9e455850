/*
 * Puts a bold caption ahead of the buttons and hides it, with its separator, in compact mode.
 */
#include "app/QtToolBar.h"

#include <QLabel>

QtToolBar::QtToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    auto *label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    caption = addWidget(label);
    captionSeparator = addSeparator();
}

void QtToolBar::setCompact(bool compact)
{
    if (compact == compactShown)
        return;
    // Saved before the style is overwritten; a repeated compact call has already returned, so
    // icon-only never replaces the saved style.
    if (compact)
        fullStyle = toolButtonStyle();
    compactShown = compact;
    setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : fullStyle);
    caption->setVisible(!compact);
    captionSeparator->setVisible(!compact);
}
