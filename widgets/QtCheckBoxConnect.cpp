/*
 * A small round toggle that flips on a mouse press and tells its owner of a double click. State
 * changes go through setLinked, which stores the flag and repaints; paintEvent picks the shape and
 * fill from that flag. A single flip emits no signal, so the owner asks isLinked when it needs the
 * state.
 */
#include "widgets/QtCheckBoxConnect.h"

#include <QMouseEvent>
#include <QPainter>

QtCheckBoxConnect::QtCheckBoxConnect(const QColor &color, QWidget *parent)
    : QWidget(parent), color(color)
{
    setCursor(Qt::PointingHandCursor);
    // A fifth of an inch: 19 pixels at 96 dpi.
    setFixedWidth(logicalDpiX() / 5);
    setFixedHeight(logicalDpiY() / 5);
}

void QtCheckBoxConnect::setLinked(bool _bLinked)
{
    linked = _bLinked;
    repaint();
}

void QtCheckBoxConnect::mousePressEvent(QMouseEvent *)
{
    setLinked(!linked);
}

void QtCheckBoxConnect::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler treats the second click as a press, which undoes the first one's
    // flip; the owner then links or unlinks the whole colour.
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void QtCheckBoxConnect::paintEvent(QPaintEvent *)
{
    const int w = width() - 1;
    const int h = height() - 1;
    const QRectF circle(0, 0, w, h);
    QPainter painter(this);
    painter.setBrush(QBrush(palette().color(QPalette::Base)));
    painter.setPen(palette().color(QPalette::WindowText));
    if (linked) {
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. Two halves
        // of 180 degrees close the outline.
        painter.drawChord(circle, 90 * 16, 180 * 16);
        painter.drawChord(circle, 270 * 16, 180 * 16);
        painter.setBrush(QBrush(color));
    } else {
        // Spans of 140 degrees, 110 to 250 and 290 to 70, leave gaps of 40 degrees at top and
        // bottom.
        painter.drawChord(circle, 110 * 16, 140 * 16);
        painter.drawChord(circle, 290 * 16, 140 * 16);
        painter.setBrush(QBrush(palette().color(QPalette::Window)));
    }
    painter.drawEllipse(QRect(w / 4, h / 4, w - w / 2, h - h / 2));
}
