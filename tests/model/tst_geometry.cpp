#include "model/TriangleStl.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void pointsEqual_data()
    {
        QTest::addColumn<QVector3D>("a");
        QTest::addColumn<QVector3D>("b");
        QTest::addColumn<bool>("equal");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("same") << QVector3D(1, 2, 3) << QVector3D(1, 2, 3) << true;
        QTest::newRow("9e-6 everywhere")
            << QVector3D(0, 0, 0) << QVector3D(9e-6f, 9e-6f, 9e-6f) << true;
        QTest::newRow("exactly 1e-5 in x") << QVector3D(0, 0, 0) << QVector3D(1e-5f, 0, 0) << false;
        QTest::newRow("exactly 1e-5 in z")
            << QVector3D(0, 0, 0) << QVector3D(0, 0, -1e-5f) << false;
        QTest::newRow("nan") << QVector3D(nan, 0, 0) << QVector3D(nan, 0, 0) << false;
        QTest::newRow("inf") << QVector3D(inf, 0, 0) << QVector3D(inf, 0, 0) << false;
        QTest::newRow("huge") << QVector3D(1e30f, 0, 0) << QVector3D(1e30f, 0, 0) << true;
    }
    void pointsEqual()
    {
        QFETCH(QVector3D, a);
        QFETCH(QVector3D, b);
        QFETCH(bool, equal);
        QCOMPARE(::pointsEqual(a, b), equal);
        QCOMPARE(::pointsEqual(b, a), equal);
    }

    void pointAtHeight()
    {
        QVector3D out;
        QVERIFY(::pointAtHeight(QVector3D(0, 0, 0), QVector3D(2, 4, 2), 1.0f, out));
        QCOMPARE(out, QVector3D(1, 2, 1));
        // The z of the result is the plane's height itself, not a computed value.
        QVERIFY(
            ::pointAtHeight(QVector3D(0.1f, 0.3f, 0.7f), QVector3D(1.3f, 2.9f, 5.3f), 2.2f, out));
        QCOMPARE(out.z(), 2.2f);
    }

    void pointAtHeightHorizontalSegment()
    {
        QVector3D out;
        QVERIFY(::pointAtHeight(QVector3D(0, 0, 1), QVector3D(1, 0, 1), 1.0f, out));
        QVERIFY(!std::isfinite(out.x()));
        QCOMPARE(out.z(), 1.0f);
    }

    void vectorsAreLittleEndian()
    {
        unsigned char bytes[12];
        writeVector(bytes, QVector3D(1.0f, -2.0f, 0.5f));
        const unsigned char expected[12] = {0, 0, 0x80, 0x3f, 0, 0, 0, 0xc0, 0, 0, 0, 0x3f};
        QCOMPARE(QByteArray(reinterpret_cast<char *>(bytes), 12),
                 QByteArray(reinterpret_cast<const char *>(expected), 12));
        QCOMPARE(readVector(bytes), QVector3D(1.0f, -2.0f, 0.5f));
    }
};

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
