/*
 * Checks ColorScale's names, colours and gradients, both against fixed values and against a
 * second, simpler calculation. plainColorAt takes the stops from the scale's own gradient and
 * mixes them by a linear search, and colorAt must agree with it exactly for every scale. That
 * comparison cannot notice a wrong stop, since both sides would share it, so the tables of fixed
 * colours are needed as well.
 */
#include "model/ColorScale.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// colorAt written straight from the gradient's own stop list, searched linearly.
QColor plainColorAt(const ColorScale &scale, float t)
{
    const QGradientStops stops = scale.gradientFor(QRect(0, 0, 1, 1)).stops();
    // NaN has to be caught here: every comparison with it is false, so the loop below would stop
    // at once with hi at 0 and read the stop before the first.
    if (std::isnan(t) || t <= float(stops.first().first))
        return stops.first().second;
    if (t >= float(stops.last().first))
        return stops.last().second;
    // t now lies strictly between the first and last stops, so hi ends at 1 or more and within the
    // list.
    int hi = 0;
    while (float(stops[hi].first) < t)
        ++hi;
    const QGradientStop &lo = stops[hi - 1];
    const float ratio = (t - float(lo.first)) / (float(stops[hi].first) - float(lo.first));
    // The cast cuts the fraction off: half way from 0 to 255 is 127.5 and gives 127.
    const auto mix = [ratio](int a, int b) { return int(float(a) + ratio * float(b - a)); };
    return QColor(mix(lo.second.red(), stops[hi].second.red()),
                  mix(lo.second.green(), stops[hi].second.green()),
                  mix(lo.second.blue(), stops[hi].second.blue()));
}

} // namespace

class TestColorScale : public QObject
{
    Q_OBJECT

private slots:
    void names()
    {
        const QStringList expected = {"BGR",   "Black",     "Blue",        "Flame",   "Grass",
                                      "Green", "Lightness", "Prism",       "Rainbow", "Red",
                                      "RGB",   "Rose",      "Temperature", "Water",   "White"};
        QCOMPARE(ColorScale::count, int(expected.size()));
        for (int i = 0; i < ColorScale::count; ++i)
            QCOMPARE(ColorScale(i).name(), expected[i]);
        // An index outside 0 to 14 falls back to the first scale.
        QCOMPARE(ColorScale(-1).name(), QString("BGR"));
        QCOMPARE(ColorScale(15).name(), QString("BGR"));
    }

    void colorAt_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<float>("t");
        QTest::addColumn<QColor>("expected");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("BGR half way blue-green") << 0 << 0.25f << QColor(0, 127, 127);
        QTest::newRow("Temperature between thirds") << 12 << 0.5f << QColor(191, 82, 0);
        // Rounded to float just as the stop itself is, so t meets the stop exactly and its colour
        // comes out unmixed.
        QTest::newRow("Temperature at the first third")
            << 12 << float(1.0 / 3.0) << QColor(128, 0, 0);
        QTest::newRow("Flame at an inner stop") << 3 << 0.5f << QColor(255, 255, 0);
        QTest::newRow("Rainbow purple stop") << 8 << 0.125f << QColor(128, 0, 128);
        QTest::newRow("Lightness at the top") << 6 << 1.0f << QColor(255, 0, 0);
        QTest::newRow("Black below range") << 1 << -3.0f << QColor(255, 255, 255);
        QTest::newRow("Black above range") << 1 << 7.0f << QColor(0, 0, 0);
        QTest::newRow("Grass not a number") << 4 << nan << QColor(0, 128, 0);
        QTest::newRow("White -inf")
            << 14 << -std::numeric_limits<float>::infinity() << QColor(0, 0, 0);
        QTest::newRow("RGB +inf") << 10 << std::numeric_limits<float>::infinity()
                                  << QColor(0, 0, 255);
    }
    void colorAt()
    {
        QFETCH(int, index);
        QFETCH(float, t);
        QFETCH(QColor, expected);
        const QColor color = ColorScale(index).colorAt(t);
        QCOMPARE(color, expected);
        QCOMPARE(color.alpha(), 255);
    }

    // Every scale, below, inside and above its range, against the stop list itself.
    void colorAtFollowsTheStops()
    {
        for (int i = 0; i < ColorScale::count; ++i) {
            const ColorScale scale(i);
            // Runs from -0.02 to 1.02 in thousandths, so stops such as 0.125 and 0.5 are met
            // exactly.
            for (int step = -20; step <= 1020; ++step) {
                const float t = float(step) / 1000.0f;
                QCOMPARE(scale.colorAt(t), plainColorAt(scale, t));
            }
        }
    }

    void gradientFor()
    {
        const ColorScale scale(3);
        const QLinearGradient gradient = scale.gradientFor(QRect(10, 20, 100, 5));
        QCOMPARE(gradient.start(), QPointF(10, 20));
        // The end is the last pixel inside the rectangle: 10 + 100 - 1 = 109 and 20 + 5 - 1 = 24.
        QCOMPARE(gradient.finalStop(), QPointF(109, 24));
        QCOMPARE(gradient.stops().size(), 8);
        QCOMPARE(gradient.stops()[6].first, 0.75);
        QCOMPARE(gradient.stops()[6].second, QColor(255, 165, 0));
        // An empty rectangle will do, as only the stops are looked at.
        const QGradientStops thirds = ColorScale(12).gradientFor(QRect()).stops();
        QCOMPARE(thirds[1].first, 1.0 / 3.0);
        QCOMPARE(thirds[2].first, 2.0 / 3.0);
    }
};

QTEST_APPLESS_MAIN(TestColorScale)
#include "tst_colorscale.moc"
