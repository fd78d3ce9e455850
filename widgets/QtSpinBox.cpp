#include "widgets/QtSpinBox.h"

#include <QTimer>

QtSpinBox::QtSpinBox(QWidget *parent) : QSpinBox(parent), timer(new QTimer(this))
{
    setAlignment(Qt::AlignRight);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &QtSpinBox::slotTimer);
    // Nothing was reported yet; a focus loss reports only a value the user changed.
    lastValue = value();
}

void QtSpinBox::slotTimer()
{
    lastValue = value();
    emit valueTimed(lastValue);
}

void QtSpinBox::wheelEvent(QWheelEvent *event)
{
    QSpinBox::wheelEvent(event);
    timer->stop();
    timer->start(100);
}

void QtSpinBox::keyPressEvent(QKeyEvent *event)
{
    QSpinBox::keyPressEvent(event);
    timer->stop();
    timer->start(100);
}

void QtSpinBox::focusOutEvent(QFocusEvent *event)
{
    QSpinBox::focusOutEvent(event);
    if (value() != lastValue)
        slotTimer();
}
