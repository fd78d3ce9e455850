/*
 * Checks the point, vector and normal helpers behind the STL triangle code against hand-worked
 * values. Table-driven slots take their rows from the matching _data slot and run once per row,
 * while the others carry their inputs inline. The shading normal tests build a raw facet record in
 * memory with writeVector, point a TriangleStl at it and read the normal back, so they also depend
 * on the byte layout checked here.
 */
#include "model/TriangleStl.h"

#include <QtTest>
#include <cmath>
#include <cstring>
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
        // The difference vector is about 1.56e-5 long, above the limit, yet the points count as
        // equal: the tolerance applies to each coordinate, not to the distance.
        QTest::newRow("9e-6 everywhere")
            << QVector3D(0, 0, 0) << QVector3D(9e-6f, 9e-6f, 9e-6f) << true;
        // The limit itself is excluded, so a difference must be strictly below 1e-5.
        QTest::newRow("exactly 1e-5 in x") << QVector3D(0, 0, 0) << QVector3D(1e-5f, 0, 0) << false;
        QTest::newRow("exactly 1e-5 in z")
            << QVector3D(0, 0, 0) << QVector3D(0, 0, -1e-5f) << false;
        QTest::newRow("nan") << QVector3D(nan, 0, 0) << QVector3D(nan, 0, 0) << false;
        // Infinity minus infinity is not a number, and comparisons with that are false, so even
        // identical infinite points differ.
        QTest::newRow("inf") << QVector3D(inf, 0, 0) << QVector3D(inf, 0, 0) << false;
        QTest::newRow("huge") << QVector3D(1e30f, 0, 0) << QVector3D(1e30f, 0, 0) << true;
    }
    void pointsEqual()
    {
        QFETCH(QVector3D, a);
        QFETCH(QVector3D, b);
        QFETCH(bool, equal);
        QCOMPARE(::pointsEqual(a, b), equal);
        // Swapping the arguments must not change the answer.
        QCOMPARE(::pointsEqual(b, a), equal);
    }

    void pointAtHeight()
    {
        QVector3D out;
        // Height 1 lies halfway between z = 0 and z = 2, so x = 0 + 0.5 * 2 = 1 and y = 0 + 0.5 *
        // 4 = 2.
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
        // Both ends lie at the plane's height, so there is no single crossing. The call still
        // returns true, with an x that is not finite; callers must rule out such segments
        // themselves.
        QVERIFY(::pointAtHeight(QVector3D(0, 0, 1), QVector3D(1, 0, 1), 1.0f, out));
        QVERIFY(!std::isfinite(out.x()));
        QCOMPARE(out.z(), 1.0f);
    }

    void vectorsAreLittleEndian()
    {
        unsigned char bytes[12];
        writeVector(bytes, QVector3D(1.0f, -2.0f, 0.5f));
        // As 32-bit floats, 1 is 0x3f800000, -2 is 0xc0000000 and 0.5 is 0x3f000000, each stored
        // lowest byte first.
        const unsigned char expected[12] = {0, 0, 0x80, 0x3f, 0, 0, 0, 0xc0, 0, 0, 0, 0x3f};
        QCOMPARE(QByteArray(reinterpret_cast<char *>(bytes), 12),
                 QByteArray(reinterpret_cast<const char *>(expected), 12));
        QCOMPARE(readVector(bytes), QVector3D(1.0f, -2.0f, 0.5f));
    }

    void shadingNormal_data()
    {
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<QVector<QVector3D>>("vertices");
        QTest::addColumn<QVector3D>("expected");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float r = float(M_SQRT1_2);
        // Counter-clockwise seen from +z, and the same facet the other way round.
        const QVector<QVector3D> up{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const QVector<QVector3D> down{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        // The vertices wind towards -z, but a usable stored normal takes precedence over them.
        QTest::newRow("unit, whatever the vertex order")
            << QVector3D(0.6f, 0.8f, 0) << down << QVector3D(0.6f, 0.8f, 0);
        QTest::newRow("zero") << QVector3D(0, 0, 0) << up << QVector3D(0, 0, 1);
        QTest::newRow("zero, reversed order") << QVector3D(0, 0, 0) << down << QVector3D(0, 0, -1);
        QTest::newRow("negative zero")
            << QVector3D(-0.0f, -0.0f, -0.0f) << up << QVector3D(0, 0, 1);
        QTest::newRow("not a number") << QVector3D(0, nan, 1) << down << QVector3D(0, 0, -1);
        QTest::newRow("infinite") << QVector3D(inf, 0, 0) << up << QVector3D(0, 0, 1);
        // A wrong length alone does not discard the stored direction: the result is -z although
        // the vertices say +z.
        QTest::newRow("long") << QVector3D(0, 0, -4) << up << QVector3D(0, 0, -1);
        QTest::newRow("short") << QVector3D(0.3f, 0, 0.3f) << up << QVector3D(r, 0, r);
        QTest::newRow("tiny") << QVector3D(0, 1e-30f, 0) << up << QVector3D(0, 1, 0);
        // Squaring 3e38 overflows a float, as squaring 1e-30 in the row above underflows to zero,
        // so a plain float length would lose both directions.
        QTest::newRow("huge") << QVector3D(3e38f, 0, -3e38f) << up << QVector3D(r, 0, -r);
        // The cross product of these edges is about 1e60, beyond float range; the next row's is
        // about 1e-50, below it.
        QTest::newRow("zero, huge facet")
            << QVector3D(0, 0, 0) << QVector<QVector3D>{{0, 0, 0}, {0, 1e30f, 0}, {0, 0, 1e30f}}
            << QVector3D(1, 0, 0);
        QTest::newRow("zero, tiny facet")
            << QVector3D(0, 0, 0) << QVector<QVector3D>{{0, 0, 0}, {0, 0, 1e-25f}, {1e-25f, 0, 0}}
            << QVector3D(0, 1, 0);
        // Without a stored normal or an area there is no direction to derive, and the result is
        // the zero vector rather than a non-finite one.
        QTest::newRow("zero, points in a line")
            << QVector3D(0, 0, 0) << QVector<QVector3D>{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}
            << QVector3D(0, 0, 0);
        QTest::newRow("not a number, one point")
            << QVector3D(nan, nan, nan) << QVector<QVector3D>{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}
            << QVector3D(0, 0, 0);
        QTest::newRow("zero, vertex not a number")
            << QVector3D(0, 0, 0) << QVector<QVector3D>{{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}
            << QVector3D(0, 0, 0);
        QTest::newRow("zero, vertex infinite")
            << QVector3D(0, 0, 0) << QVector<QVector3D>{{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}}
            << QVector3D(0, 0, 0);
    }
    void shadingNormal()
    {
        QFETCH(QVector3D, normal);
        QFETCH(QVector<QVector3D>, vertices);
        QFETCH(QVector3D, expected);
        // A binary STL record has 50 bytes: the normal at 0, the vertices at 12, 24 and 36, and
        // two attribute bytes.
        unsigned char facet[50] = {};
        writeVector(facet, normal);
        for (int k = 0; k < 3; ++k)
            writeVector(facet + 12 * (k + 1), vertices[k]);
        TriangleStl t;
        t.facet = facet;
        const QVector3D actual = t.shadingNormal();
        // A result that is not a number fails here too, because its comparison is false.
        QVERIFY2(
            (actual - expected).length() < 1e-6f,
            qPrintable(
                QStringLiteral("(%1, %2, %3)").arg(actual.x()).arg(actual.y()).arg(actual.z())));
        // The file keeps its own normal.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(facet), 12),
                 QByteArray(reinterpret_cast<const char *>(&normal), 12));
    }

    // Files with proper normals draw and smooth exactly as they always did: normals that are
    // unit length to within float rounding are not normalised again.
    void unitNormalsKeepTheirBits()
    {
        unsigned char facet[50] = {};
        TriangleStl t;
        t.facet = facet;
        for (int i = 0; i < 1000; ++i) {
            const double a = i * 0.0123, b = i * 0.377;
            // Rounding to float can leave the length slightly off 1 even after normalized(), which
            // is the case that must pass through untouched.
            const QVector3D n = QVector3D(float(std::cos(a) * std::cos(b)),
                                          float(std::sin(a) * std::cos(b)), float(std::sin(b)))
                                    .normalized();
            writeVector(facet, n);
            const QVector3D kept = t.shadingNormal();
            // Comparing bytes catches a change in the last bit. The vertices are all zero, so
            // falling back to them could not reproduce the normal either.
            QVERIFY2(std::memcmp(&kept, &n, sizeof n) == 0, qPrintable(QString::number(i)));
        }
    }
};

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
