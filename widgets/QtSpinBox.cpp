#include "widgets/QtSpinBox.h"

#include "widgets/Countdown.h"

#include <QKeyEvent>

QtSpinBox::QtSpinBox(QWidget *parent)
    : QSpinBox(parent), timer(newCountdown(this, &QtSpinBox::slotTimer))
{
    setAlignment(Qt::AlignRight);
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
    restartCountdown(timer);
}

void QtSpinBox::keyPressEvent(QKeyEvent *event)
{
    QSpinBox::keyPressEvent(event);
    timer->stop();
    // The value is acted on while the dialog stays open, so Return applies it at once and
    // is kept from the dialog, where it would press OK and close the dialog before that.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        slotTimer();
    } else {
        restartCountdown(timer);
    }
}

void QtSpinBox::focusOutEvent(QFocusEvent *event)
{
    QSpinBox::focusOutEvent(event);
    if (isUnreported(value(), lastValue))
        slotTimer();
}
