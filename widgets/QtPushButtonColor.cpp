/*
 * A button whose background is its value: setColor writes the colour to the style sheet and color
 * reads it back from the palette, with no field in between. A mouse press opens the colour dialog
 * on the present colour.
 */
#include "widgets/QtPushButtonColor.h"

#include <QColorDialog>

QtPushButtonColor::QtPushButtonColor(QWidget *parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QColor QtPushButtonColor::color() const
{
    return palette().color(QPalette::Window);
}

void QtPushButtonColor::setColor(const QColor &color)
{
    setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
    // The style sheet reaches the palette only when the widget is polished.
    ensurePolished();
    // Emitted on every call, even when the colour stays the same.
    emit colorChanged();
}

// The base handler is not called, so a mouse click does not emit clicked.
void QtPushButtonColor::mousePressEvent(QMouseEvent *)
{
    const QColor picked = QColorDialog::getColor(color(), parentWidget());
    // Cancelling the dialog returns an invalid colour, which leaves the button unchanged.
    if (picked.isValid())
        setColor(picked);
}
