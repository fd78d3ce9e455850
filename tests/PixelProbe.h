#pragma once

// Pixel checks for pictures of the view: the tolerances, each named once for what it allows,
// and a failing frame kept next to the test log (in $CORVANA_TEST_OUTPUT) so it can be looked
// at.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <cstdlib>

// How far each channel of a pixel may lie from the colour expected.
namespace Tolerance {
// One scene drawn two ways that must agree: the rasteriser may round a colour a step apart.
const int redrawn = 2;
// The middle of a flat area against the colour worked out from the material and the light.
const int flat = 3;
// A point of a gradient the view draws (the legend's bar, the background), taken at a pixel.
const int gradient = 6;
// A gradient Qt's painter draws into a widget, whose stops fall between pixels.
const int paintedGradient = 8;
// The middle of a problem mark, a wide line drawn over its rim.
const int markLine = 8;
// The background told apart from anything drawn on it, and the core of a letter.
const int textOrBackground = 10;
// A pixel on an antialiased line or arrow, or in the dark rim beside a mark.
const int antialiasedEdge = 40;
// Every pixel a thin antialiased line or letter covers, its fringe included.
const int antialiasedCoverage = 60;
} // namespace Tolerance

inline bool near(QRgb pixel, const QColor &expected, int tol = Tolerance::flat)
{
    return std::abs(qRed(pixel) - expected.red()) <= tol &&
           std::abs(qGreen(pixel) - expected.green()) <= tol &&
           std::abs(qBlue(pixel) - expected.blue()) <= tol;
}

inline QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                  int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

inline QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

inline QString outputDir()
{
    const QString dir = qEnvironmentVariable("CORVANA_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

// Keeps a failing frame next to the test log so it can be looked at.
inline void keep(const QImage &image, const char *name)
{
    const QString file = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(outputDir(), QTest::currentTestFunction(),
                                  QTest::currentDataTag() ? QTest::currentDataTag() : "")
                             .arg(name);
    image.save(file);
}

#define PROBE(image, x, y, expected)                                                               \
    do {                                                                                           \
        const QRgb probed = (image).pixel((x), (y));                                               \
        if (!near(probed, (expected))) {                                                           \
            keep((image), "failed");                                                               \
            QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                   \
                                 .arg(x)                                                           \
                                 .arg(y)                                                           \
                                 .arg(describe(probed), describe((expected).rgb()))));             \
        }                                                                                          \
    } while (false)
