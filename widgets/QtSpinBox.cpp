#include "widgets/QtSpinBox.h"

#include <QKeyEvent>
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
    // The value is acted on while the dialog stays open, so Return applies it at once and
    // is kept from the dialog, where it would press OK and close the dialog before that.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        slotTimer();
    } else {
        timer->start(100);
    }
}

void QtSpinBox::focusOutEvent(QFocusEvent *event)
{
    QSpinBox::focusOutEvent(event);
    if (value() != lastValue)
        slotTimer();
}
