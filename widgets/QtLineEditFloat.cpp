/*
 * A line edit for a float that reports after a pause in typing. A key press restarts the timer;
 * when it runs out, or focus leaves while the value differs from lastValue, slotTimer stores the
 * value and emits it. setValue changes neither timer nor lastValue, so a different value set by
 * code is reported at the next focus loss.
 */
#include "widgets/QtLineEditFloat.h"

#include "widgets/Countdown.h"

#include <QDoubleValidator>
#include <QLocale>

#include <cmath>
#include <limits>

QtLineEditFloat::QtLineEditFloat(QWidget *parent)
    : QLineEdit(parent), timer(newCountdown(this, &QtLineEditFloat::slotTimer))
{
    auto *validator = new QDoubleValidator(this);
    // value() reads the C locale, so the field takes '.' as decimal point whatever the user's
    // locale, and no ',' that would read as a group separator.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(c);
    setValidator(validator);
    setAlignment(Qt::AlignRight);
    lastValue = value();
}

void QtLineEditFloat::setValue(const float &value)
{
    // Keeps six significant digits: 0.12345678 is shown, and read back, as 0.123457.
    setText(QString::number(value, 'g', 6));
}

float QtLineEditFloat::value() const
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text().trimmed(), &ok);
    // The range is checked before narrowing, since a double beyond float's range has no defined
    // conversion; 1e39 gives 0.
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
    restartCountdown(timer);
}

void QtLineEditFloat::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isUnreported(value(), lastValue))
        slotTimer();
}
