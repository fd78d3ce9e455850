/*
 * Turns a scale number into a name and a list of colour stops, then blends between those stops to
 * colour a value. The constructor copies the stops once into m_stops, and nothing here changes
 * them afterwards. Both colorAt and rgbAt go through the same blend, while gradientFor hands the
 * same stops to Qt for drawing.
 */
#include "model/ColorScale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Stops = std::vector<std::pair<double, QColor>>;

const QColor orange(255, 165, 0);
const QColor purple(128, 0, 128);

// Each list must have its positions rising strictly from 0 to 1: the lookup in rgbAt searches them
// as sorted and divides by the gap between neighbours.
std::pair<QString, Stops> scaleDefinition(int index)
{
    switch (index) {
    case 1:
        return {"Black", {{0, Qt::white}, {1, Qt::black}}};
    case 2:
        return {"Blue", {{0, Qt::black}, {1, Qt::blue}}};
    case 3:
        return {"Flame",
                {{0, Qt::black},
                 {0.1, Qt::darkBlue},
                 {0.2, Qt::blue},
                 {0.3, Qt::cyan},
                 {0.4, Qt::white},
                 {0.5, Qt::yellow},
                 {0.75, orange},
                 {1, Qt::red}}};
    case 4:
        return {"Grass", {{0, Qt::darkGreen}, {1, Qt::white}}};
    case 5:
        return {"Green", {{0, Qt::black}, {1, Qt::green}}};
    case 6:
        return {
            "Lightness",
            {{0, Qt::white}, {0.7, Qt::cyan}, {0.8, Qt::green}, {0.9, Qt::yellow}, {1, Qt::red}}};
    case 7:
        return {
            "Prism",
            {{0, Qt::black}, {0.25, Qt::red}, {0.5, Qt::green}, {0.75, Qt::blue}, {1, Qt::black}}};
    case 8:
        return {"Rainbow",
                {{0, Qt::black},
                 {0.125, purple},
                 {0.25, Qt::darkBlue},
                 {0.375, Qt::blue},
                 {0.5, Qt::green},
                 {0.625, Qt::yellow},
                 {0.75, orange},
                 {0.875, Qt::red},
                 {1, Qt::black}}};
    case 9:
        return {"Red", {{0, Qt::black}, {1, Qt::red}}};
    case 10:
        return {"RGB", {{0, Qt::red}, {0.5, Qt::green}, {1, Qt::blue}}};
    case 11:
        return {"Rose",
                {{0, Qt::black},
                 {0.25, Qt::darkRed},
                 {0.5, Qt::red},
                 {0.75, Qt::magenta},
                 {1, Qt::white}}};
    case 12:
        return {"Temperature",
                {{0, Qt::black}, {1.0 / 3.0, Qt::darkRed}, {2.0 / 3.0, orange}, {1, Qt::white}}};
    case 13:
        return {"Water",
                {{0, Qt::black},
                 {0.25, Qt::darkBlue},
                 {0.5, Qt::blue},
                 {0.75, Qt::cyan},
                 {1, Qt::white}}};
    case 14:
        return {"White", {{0, Qt::black}, {1, Qt::white}}};
    // Index 0 arrives here together with every number outside 1 to 14, so no index leaves a scale
    // without stops.
    default:
        return {"BGR", {{0, Qt::blue}, {0.5, Qt::green}, {1, Qt::red}}};
    }
}

} // namespace

ColorScale::ColorScale(int index)
{
    const auto definition = scaleDefinition(index);
    m_name = definition.first;
    // The definitions list their stops in order.
    for (const auto &stop : definition.second) {
        m_stops.push_back({stop.first, float(stop.first), stop.second.red(), stop.second.green(),
                           stop.second.blue()});
    }
}

QColor ColorScale::colorAt(float t) const
{
    return QColor::fromRgb(rgbAt(t));
}

// Values outside the stops take the nearest end colour; the rest are blended per channel. With RGB
// at t = 0.25, the neighbours are red at 0 and green at 0.5, the ratio is 0.5, and 127.5 is cut to
// 127 in both red and green.
QRgb ColorScale::rgbAt(float t) const
{
    const Stop &first = m_stops.front();
    const Stop &last = m_stops.back();
    // A value that is not a number (an extent of zero) takes the first colour.
    if (std::isnan(t) || t <= first.position)
        return qRgb(first.red, first.green, first.blue);
    if (t >= last.position)
        return qRgb(last.red, last.green, last.blue);
    // The ends are already dealt with, so hi is neither the first stop nor past the last, and hi -
    // 1 exists. A t exactly on an inner stop finds that stop as hi, and the ratio of 1 gives its
    // colour unchanged.
    const auto hi = std::lower_bound(m_stops.begin(), m_stops.end(), t,
                                     [](const Stop &s, float v) { return s.position < v; });
    const Stop &lo = *(hi - 1);
    const float ratio = (t - lo.position) / (hi->position - lo.position);
    const auto channel = [ratio](int a, int b) {
        return int(float(a) + ratio * float(b - a)) & 0xff;
    };
    return qRgb(channel(lo.red, hi->red), channel(lo.green, hi->green), channel(lo.blue, hi->blue));
}

QLinearGradient ColorScale::gradientFor(const QRect &rect) const
{
    // QRect's bottomRight is the last pixel inside: a width of 100 from x = 0 ends the gradient at
    // 99.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    for (const Stop &stop : m_stops)
        gradient.setColorAt(stop.exact, QColor(stop.red, stop.green, stop.blue));
    return gradient;
}
