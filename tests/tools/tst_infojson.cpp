/*
 * Checks how jsonNumber() turns a float into a JSON value, by writing that value as JSON text and
 * parsing it again. Finite floats have to come back with the same 32 bits after being read as a
 * double and narrowed, first for chosen edge values and then for a large sample of bit patterns. A
 * few values are also compared with their exact text, and NaN and the infinities have to become
 * null. The tests share no state, so they can run in any order.
 */
#include "tools/corvana-info/InfoReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>
#include <cstring>
#include <limits>

namespace {

// Comparing bits is stricter than comparing floats: 0.0f == -0.0f holds, yet their bits differ, so
// a lost sign shows up.
quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What a script reading the JSON gets back: the number as a double, narrowed to float.
float readBack(float value)
{
    // The number is wrapped in an array because QJsonDocument takes only an array or an object at
    // the top level.
    const QByteArray text = QJsonDocument(QJsonArray{jsonNumber(value)}).toJson();
    return float(QJsonDocument::fromJson(text).array().first().toDouble());
}

} // namespace

class TestInfoJson : public QObject
{
    Q_OBJECT

private slots:
    void shortText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("tenth") << 0.1f << QByteArray("0.1");
        QTest::newRow("third") << 1.0f / 3.0f << QByteArray("0.33333334");
        QTest::newRow("negative") << -2.5f << QByteArray("-2.5");
        QTest::newRow("whole") << 1000.0f << QByteArray("1000");
        QTest::newRow("largest float")
            << std::numeric_limits<float>::max() << QByteArray("3.4028235e+38");
        // This float is about 1.4e-45, but one digit is enough: 1e-45 lies nearer to it than to
        // zero.
        QTest::newRow("smallest subnormal")
            << std::numeric_limits<float>::denorm_min() << QByteArray("1e-45");
    }

    // The float's own shortest text, not the binary tail its double would show.
    void shortText()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, text);
        QCOMPARE(QJsonDocument(QJsonArray{jsonNumber(value)}).toJson(QJsonDocument::Compact),
                 "[" + text + "]");
        QCOMPARE(bitsOf(readBack(value)), bitsOf(value));
    }

    void roundTrip_data()
    {
        QTest::addColumn<float>("value");
        QTest::newRow("smallest normal") << std::numeric_limits<float>::min();
        QTest::newRow("largest subnormal")
            << std::nextafter(std::numeric_limits<float>::min(), 0.0f);
        // Above 2^24 neighbouring floats are 2 apart, so the text needs all eight digits.
        QTest::newRow("2^24 + 2") << 16777218.0f;
        QTest::newRow("just below one") << std::nextafter(1.0f, 0.0f);
        QTest::newRow("square root of 0.75") << std::sqrt(0.75f);
    }

    void roundTrip()
    {
        QFETCH(float, value);
        QCOMPARE(bitsOf(readBack(value)), bitsOf(value));
    }

    // Decimal texts near the midpoint between two floats are where reading through a double
    // could round twice; a broad sample of bit patterns covers every exponent.
    void roundTripSample()
    {
        // The fixed seed gives the same patterns on every run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        int checked = 0;
        while (checked < 200000) {
            const quint32 bits = random.generate();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            // Skipped patterns are not counted, so 200000 finite values are still checked.
            if (!std::isfinite(value))
                continue;
            const float back = readBack(value);
            if (bitsOf(back) != bitsOf(value))
                QFAIL(qPrintable(QStringLiteral("0x%1 came back as 0x%2")
                                     .arg(bits, 8, 16, QLatin1Char('0'))
                                     .arg(bitsOf(back), 8, 16, QLatin1Char('0'))));
            ++checked;
        }
    }

    void nonFinite_data()
    {
        QTest::addColumn<float>("value");
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity();
    }

    void nonFinite()
    {
        QFETCH(float, value);
        QVERIFY(jsonNumber(value).isNull());
    }
};

QTEST_APPLESS_MAIN(TestInfoJson)
#include "tst_infojson.moc"
