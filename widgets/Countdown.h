#pragma once

#include <QTimer>

// The timed input widgets report a value once the user pauses for this long after a key press
// (or wheel step), so that a burst of typing is acted on once.
constexpr int countdownMilliseconds = 100;

// The single-shot timer, child of widget, that runs slot when the pause is over.
template <typename Widget> QTimer *newCountdown(Widget *widget, void (Widget::*slot)())
{
    auto *timer = new QTimer(widget);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, widget, slot);
    return timer;
}

inline void restartCountdown(QTimer *timer)
{
    timer->stop();
    timer->start(countdownMilliseconds);
}

// One rule for every timed widget: a focus loss reports a value not reported yet. Before the
// first report, the value the widget was built with counts as reported.
template <typename Value> bool isUnreported(const Value &value, const Value &lastValue)
{
    // An unordered comparison (NaN) counts as a change.
    return !(value == lastValue);
}
