/*
 * Holds PointHash to the answers of a plain linear search. Each data row supplies a list of points
 * and a cell size; the test sends the points in order to both searches, each of which keeps its
 * own growing vector of the points it took as new. An answer depends on what was appended before
 * it, so the order of the points is part of the test data. A second test checks that a released
 * hash finds nothing and can be filled again from the points its caller still has.
 */
#include "ReferenceModel.h"
#include "model/PointHash.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

// QTest keeps column values in a QVariant, so addColumn and QFETCH need this type declared as a
// metatype before their first use.
Q_DECLARE_METATYPE(std::vector<QVector3D>)

class TestPointHash : public QObject
{
    Q_OBJECT

private slots:
    // Each point is looked up and appended when new, once by the hash and once by the
    // linear search; both must pick the same position every time.
    void agreesWithLinearSearch_data()
    {
        QTest::addColumn<std::vector<QVector3D>>("queries");
        QTest::addColumn<float>("cellSize");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();

        std::vector<QVector3D> chain;
        // The steps survive in float: near 0.3 neighbouring floats are about 3e-8 apart, so 0.6e-5
        // is some 200 of them.
        for (int i = 0; i < 60; ++i)
            chain.push_back(QVector3D(0.3f + 0.6e-5f * float(i), 1.0f, 2.0f));
        // The way back is shifted by 0.2e-5, a third of a step, so a query falls between points of
        // the first pass and more than one of them may be near enough; both searches must then
        // choose the same one.
        for (int i = 59; i >= 0; --i)
            chain.push_back(QVector3D(0.3f + 0.6e-5f * float(i) + 0.2e-5f, 1.0f, 2.0f));
        // The 1e-6 cells are narrower than one step of the chain, while a cell of 1.0 is far wider
        // than the whole chain of about 3.6e-4.
        QTest::newRow("chain 0.6e-5 apart, fine cells") << chain << 1e-6f;
        QTest::newRow("chain 0.6e-5 apart, coarse cells") << chain << 1.0f;

        // Points straddling cell borders of every width in every axis.
        std::vector<QVector3D> borders;
        // Seven offsets in three axes give 343 points. Their centre coordinates 0.25, -0.5 and
        // 1/1024 are whole multiples of 2^-10, so the offsets reach to both sides of a border in
        // each axis.
        const float offsets[] = {-1.5e-5f, -0.99e-5f, -0.5e-5f, 0.0f, 0.5e-5f, 0.99e-5f, 1.5e-5f};
        for (float x : offsets)
            for (float y : offsets)
                for (float z : offsets)
                    borders.push_back(QVector3D(0.25f + x, -0.5f + y, 1.0f / 1024.0f + z));
        QTest::newRow("cell borders, narrowest cells") << borders << 1e-5f;
        QTest::newRow("cell borders, cells 2^-10") << borders << 1e-3f;

        // Repeated entries show whether a value is found again: NaN is unequal to itself, and
        // infinity minus infinity is NaN. Dividing 1e30 by a small cell size gives a number beyond
        // any integer type. 127.99999f is stored as 128 - 2^-17, about 7.6e-6 below the 128 that
        // follows it.
        std::vector<QVector3D> odd = {QVector3D(nan, 0, 0),
                                      QVector3D(nan, 0, 0),
                                      QVector3D(inf, 0, 0),
                                      QVector3D(inf, 0, 0),
                                      QVector3D(-inf, 1, 1),
                                      QVector3D(0.0f, 0, 0),
                                      QVector3D(-0.0f, 0, 0),
                                      QVector3D(-0.0f, -0.0f, 0),
                                      QVector3D(1e30f, 0, 0),
                                      QVector3D(1e30f, 0, 0),
                                      QVector3D(1e30f, 1e30f, -1e30f),
                                      QVector3D(1e30f, 1e30f, -1e30f),
                                      QVector3D(3e38f, 3e38f, 3e38f),
                                      QVector3D(127.99999f, 0, 0),
                                      QVector3D(128.0f, 0, 0),
                                      QVector3D(-9e-6f, 0, 0),
                                      QVector3D(9e-6f, 0, 0),
                                      QVector3D(1.1e-5f, 0, 0)};
        QTest::newRow("non-finite, signed zero and huge") << odd << 1e-3f;
        QTest::newRow("non-finite, signed zero and huge, huge cells") << odd << 1e30f;

        std::vector<QVector3D> cloud;
        // The fixed seed repeats the cloud on each run. Coordinates are multiples of 0.7e-5 from 0
        // to 39 steps, so 3000 points share a cube less than 3e-4 wide and many have close
        // neighbours.
        QRandomGenerator random(7);
        for (int i = 0; i < 3000; ++i) {
            const auto coordinate = [&] { return float(random.bounded(40)) * 0.7e-5f; };
            cloud.push_back(QVector3D(coordinate(), coordinate(), coordinate()));
        }
        QTest::newRow("dense random cloud") << cloud << 2e-5f;
        QTest::newRow("dense random cloud, one cell") << cloud << 1.0f;
    }
    void agreesWithLinearSearch()
    {
        QFETCH(std::vector<QVector3D>, queries);
        QFETCH(float, cellSize);
        PointHash hash(cellSize);
        std::vector<QVector3D> fast;
        std::vector<QVector3D> plain;
        for (const QVector3D &q : queries) {
            // Both calls may append q to their own vector, so each must be made exactly once per
            // query or the two vectors would no longer match.
            const int expected = reference::indexOf(plain, q);
            QCOMPARE(hash.indexOf(fast, q), expected);
        }
        // Equal positions alone would not show a point appended without need. The count must also
        // match the vector, since the points are stored by the caller and not by the hash.
        QCOMPARE(fast.size(), plain.size());
        QCOMPARE(hash.count(), int(fast.size()));
    }

    void releaseForgetsEverything()
    {
        PointHash hash(1e-3f);
        std::vector<QVector3D> points;
        hash.indexOf(points, QVector3D(1, 2, 3));
        hash.release();
        QCOMPARE(hash.count(), 0);
        // The vector still holds the point, so -1 shows that the search relies on the entries of
        // the hash and not on the vector.
        QCOMPARE(hash.find(points, QVector3D(1, 2, 3)), -1);
        // With the count back at 0, the next point to enter is the one at position 0, which is
        // already in the vector.
        hash.insertNext(points);
        QCOMPARE(hash.find(points, QVector3D(1, 2, 3)), 0);
    }
};

QTEST_APPLESS_MAIN(TestPointHash)
#include "tst_pointhash.moc"
