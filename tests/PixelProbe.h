#pragma once

// Pixel checks for pictures of the view: one tolerance for every probe, and a failing frame
// kept next to the test log (in $CORVANA_TEST_OUTPUT) so it can be looked at.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <cstdlib>

const int tolerance = 3;

inline bool near(QRgb pixel, const QColor &expected, int tol = tolerance)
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
