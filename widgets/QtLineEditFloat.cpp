#include "widgets/QtLineEditFloat.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QTimer>

#include <cmath>
#include <limits>

QtLineEditFloat::QtLineEditFloat(QWidget *parent)
    : QLineEdit(parent), lastValue(std::numeric_limits<float>::quiet_NaN()), timer(new QTimer(this))
{
    auto *validator = new QDoubleValidator(this);
    // value() reads the C locale, so the field takes '.' as decimal point whatever the user's
    // locale, and no ',' that would read as a group separator.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(c);
    setValidator(validator);
    setAlignment(Qt::AlignRight);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &QtLineEditFloat::slotTimer);
}

void QtLineEditFloat::setValue(const float &value)
{
    setText(QString::number(value, 'g', 6));
}

float QtLineEditFloat::value() const
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text().trimmed(), &ok);
    if (!ok || !std::isfinite(number) ||
        std::fabs(number) > double(std::numeric_limits<float>::max()))
        return 0.0f;
    return float(number);
}

void QtLineEditFloat::slotTimer()
{
    lastValue = value();
    emit valueTimed(lastValue);
}

void QtLineEditFloat::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    timer->stop();
    timer->start(100);
}

void QtLineEditFloat::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // lastValue starts as NaN, so a first focus loss always reports the value.
    if (!(value() == lastValue))
        slotTimer();
}
