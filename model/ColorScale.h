#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRect>
#include <QString>
#include <vector>

// A named linear gradient that turns a value between 0 and 1 into a colour. Its stops are kept
// in a container of our own and a QLinearGradient is made only to be drawn: every model holds
// the scales, and QtGui, built without exceptions, does not look at an allocation that failed.
class ColorScale
{
public:
    // Fifteen scales, 0 to 14; any other index builds the first one.
    explicit ColorScale(int index);

    static constexpr int count = 15;

    QString name() const { return m_name; }
    QColor colorAt(float t) const;
    // The same colour, opaque, without building a QColor: colouring runs per vertex.
    QRgb rgbAt(float t) const;
    // The gradient spread over rect from its top-left to its bottom-right corner.
    QLinearGradient gradientFor(const QRect &rect) const;

private:
    struct Stop
    {
        // Where the gradient puts the stop; colouring compares in single precision.
        double exact;
        float position;
        int red;
        int green;
        int blue;
    };

    QString m_name;
    // In the form colorAt needs, so colouring millions of vertices converts no colours.
    std::vector<Stop> m_stops;
};
