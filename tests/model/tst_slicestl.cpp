/*
 * Checks how segments are merged into numbered points and chained into contours, from a single
 * contour up to whole slices of a mesh. Small cases spell out their results; larger ones feed the
 * same segments to SliceStl and to the plain code in the reference namespace and expect equal
 * contours and closed flags. Data flows one way: addSegment() numbers the end points and stores an
 * edge, then buildContours() chains the stored edges and empties the edge list. Point numbers and
 * contours depend on the order of the input, so the helpers keep one order for both sides.
 */
#include "ModelCompare.h"
#include "ReferenceModel.h"
#include "model/SliceStl.h"

#include <QRandomGenerator>
#include <QtTest>

// Lets a list of edges travel as a test data column from addColumn() to QFETCH.
Q_DECLARE_METATYPE(std::vector<EdgeStl>)

namespace {

// Slices the mesh the plain way but keeps the segments, so the fast slice records can be
// fed the very same segments in the same order.
std::vector<std::vector<std::pair<QVector3D, QVector3D>>>
segmentsOf(const fixtures::Mesh &mesh, float minimumZ, float rangeZ, int count)
{
    // One list per plane. The count must not be negative, since the cast would turn it into a huge
    // size.
    std::vector<std::vector<std::pair<QVector3D, QVector3D>>> out(static_cast<size_t>(count));
    for (const fixtures::Facet &f : mesh) {
        const float step = rangeZ / float(count);
        // Planes lie in the middle of equal layers: a range of 1 and a count of 50 give a step of
        // 0.02 and planes at 0.01, 0.03 and so on up to 0.99.
        float z = minimumZ + 0.5f * step;
        for (int i = 0; i < count; ++i) {
            QVector3D pAB, pAC, pBC;
            // Both ends of an edge count as hits, so a corner lying on the plane hits both edges
            // that meet in it.
            const bool hitAB = z <= qMax(f.a.z(), f.b.z()) && z >= qMin(f.a.z(), f.b.z());
            const bool hitAC = z <= qMax(f.a.z(), f.c.z()) && z >= qMin(f.a.z(), f.c.z());
            const bool hitBC = z <= qMax(f.b.z(), f.c.z()) && z >= qMin(f.b.z(), f.c.z());
            // All three crossings are computed, hit or not; the result for a missed edge is not
            // used below.
            pointAtHeight(f.a, f.b, z, pAB);
            pointAtHeight(f.a, f.c, z, pAC);
            pointAtHeight(f.b, f.c, z, pBC);
            // The first matching pair wins, also when all three edges are hit. With corner a on
            // the plane and b and c on either side of it, the segment runs from a to a and the
            // crossing on BC is dropped.
            if (hitAB && hitAC)
                out[size_t(i)].push_back({pAB, pAC});
            else if (hitAB && hitBC)
                out[size_t(i)].push_back({pAB, pBC});
            else if (hitAC && hitBC)
                out[size_t(i)].push_back({pAC, pBC});
            // Adding the step each time accumulates rounding. Computing the height from i instead
            // could differ in the last bits, which the bitwise comparison of points would show.
            z = z + step;
        }
    }
    return out;
}

// A failed QCOMPARE returns from this helper alone, so the failure is recorded but the calling
// test goes on. Comparing the sizes first keeps the index into plain in range.
void compareContours(const std::vector<std::shared_ptr<ContourStl>> &fast,
                     const std::vector<ContourStl> &plain)
{
    QCOMPARE(fast.size(), plain.size());
    for (size_t c = 0; c < fast.size(); ++c) {
        QCOMPARE(fast[c]->isClosed(), plain[c].isClosed());
        QCOMPARE(fast[c]->indices(), plain[c].indices());
    }
}

std::vector<EdgeStl> randomEdges(quint32 seed, int edgeCount, int pointCount)
{
    // The fixed seed gives the same edges on each run. Both ends lie in 0 to pointCount - 1 and
    // may be equal, which yields self loops.
    QRandomGenerator random(seed);
    std::vector<EdgeStl> edges;
    for (int i = 0; i < edgeCount; ++i)
        edges.push_back({int(random.bounded(pointCount)), int(random.bounded(pointCount))});
    return edges;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration; a slot with a matching _data
// slot runs once per row of that table.
class TestSliceStl : public QObject
{
    Q_OBJECT

private slots:
    void tryAppend_data()
    {
        QTest::addColumn<std::vector<int>>("start");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<std::vector<int>>("indices");
        QTest::addColumn<bool>("closed");
        // Built in tryAppend() from the edges 1-2 and 2-3, so 1 and 3 are the ends that can take
        // an edge and 2 is an inner point.
        const std::vector<int> run = {1, 2, 3};
        QTest::newRow("empty takes both")
            << std::vector<int>() << 4 << 5 << true << std::vector<int>{4, 5} << false;
        QTest::newRow("first to last closes") << run << 1 << 3 << true << run << true;
        QTest::newRow("last to first closes") << run << 3 << 1 << true << run << true;
        QTest::newRow("a at front")
            << run << 1 << 7 << true << std::vector<int>{7, 1, 2, 3} << false;
        QTest::newRow("b at front")
            << run << 7 << 1 << true << std::vector<int>{7, 1, 2, 3} << false;
        QTest::newRow("a at back")
            << run << 3 << 7 << true << std::vector<int>{1, 2, 3, 7} << false;
        QTest::newRow("b at back")
            << run << 7 << 3 << true << std::vector<int>{1, 2, 3, 7} << false;
        QTest::newRow("inner point only") << run << 2 << 7 << false << run << false;
        // The edge 1-1 touches the front twice but not the back, so it does not close the run; one
        // more 1 goes in front.
        QTest::newRow("front self loop")
            << run << 1 << 1 << true << std::vector<int>{1, 1, 2, 3} << false;
        // A contour of one point repeated: front and back are the same point.
        QTest::newRow("single point closes")
            << std::vector<int>{5, 5} << 5 << 9 << true << std::vector<int>{9, 5, 5} << false;
        QTest::newRow("single point loop closes")
            << std::vector<int>{5, 5} << 5 << 5 << true << std::vector<int>{5, 5} << true;
    }
    void tryAppend()
    {
        QFETCH(std::vector<int>, start);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, attached);
        QFETCH(std::vector<int>, indices);
        QFETCH(bool, closed);
        ContourStl contour;
        // Counting from 1 means that an empty start adds no edge. {1, 2, 3} becomes the edges 1-2
        // and 2-3, and {5, 5} the single edge 5-5; neither leaves the contour closed.
        for (size_t i = 1; i < start.size(); ++i)
            QVERIFY(contour.tryAppend({start[i - 1], start[i]}));
        QVERIFY(!contour.isClosed());
        // A refused edge must leave indices and flag as they were. Closing adds no index either:
        // the run stays 1, 2, 3 and does not repeat 1 at its end.
        QCOMPARE(contour.tryAppend({a, b}), attached);
        QCOMPARE(contour.indices(), indices);
        QCOMPARE(contour.isClosed(), closed);
    }

    void closedContourStillGrows()
    {
        ContourStl contour;
        QVERIFY(contour.tryAppend({0, 1}));
        QVERIFY(contour.tryAppend({1, 0}));
        QVERIFY(contour.isClosed());
        // Point 0 is still the front, so 2 goes before it. The ends are now 2 and 1, yet the
        // closed flag is not taken back.
        QVERIFY(contour.tryAppend({2, 0}));
        QCOMPARE(contour.indices(), (std::vector<int>{2, 0, 1}));
        QVERIFY(contour.isClosed());
    }

    void addSegmentReusesTheFirstEqualPoint()
    {
        SliceStl slice;
        slice.addSegment(QVector3D(0, 0, 1), QVector3D(1, 0, 1));
        // Both ends are close enough to points 1 and 0 to reuse their numbers, so the edge is
        // stored as 1-0.
        slice.addSegment(QVector3D(1.000005f, 0, 1), QVector3D(0.6e-5f, 0, 1));
        // 1.2e-5 from the first point but 0.6e-5 from the fourth: the fourth is new.
        slice.addSegment(QVector3D(1.2e-5f, 0, 1), QVector3D(1.2e-5f, 0, 1));
        // The third segment adds one point, not two, as its second end finds the point its first
        // end has just added. Only stored points are matched, so the merged end at 0.6e-5 is no
        // bridge back to point 0.
        QCOMPARE(int(slice.points().size()), 3);
        QCOMPARE(slice.edges()[1].first, 1);
        QCOMPARE(slice.edges()[1].second, 0);
        QCOMPARE(slice.edges()[2].first, 2);
        QCOMPARE(slice.edges()[2].second, 2);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // NaN is unequal to everything, itself included, so both ends become new points: 3 + 2 =
        // 5.
        slice.addSegment(QVector3D(nan, nan, 1), QVector3D(nan, nan, 1));
        QCOMPARE(int(slice.points().size()), 5);
        slice.buildContours();
        QVERIFY(slice.edges().empty());
        // Points added after the contours are still found.
        slice.addSegment(QVector3D(0, 0, 1), QVector3D(1.2e-5f, 0, 1));
        // The edge list starts again at index 0 after buildContours(), while the points have kept
        // their numbers.
        QCOMPARE(slice.edges()[0].first, 0);
        QCOMPARE(slice.edges()[0].second, 2);
        slice.clear();
        QVERIFY(slice.points().empty() && slice.edges().empty() && slice.contours().empty());
    }

    // Edges over a handful of points: duplicate and reversed edges, self loops, branches.
    void buildContoursAgreesWithSweeps_data()
    {
        QTest::addColumn<std::vector<EdgeStl>>("edges");
        QTest::addColumn<int>("pointCount");
        QTest::newRow("none") << std::vector<EdgeStl>() << 0;
        QTest::newRow("one self loop") << std::vector<EdgeStl>{{0, 0}} << 1;
        QTest::newRow("reversed duplicates")
            << std::vector<EdgeStl>{{0, 1}, {1, 0}, {0, 1}, {1, 2}, {2, 1}, {2, 0}} << 3;
        // Starting from 3-4, the edges 2-3 and 1-2 join in front; only then does 0-1 fit, though
        // it stands earlier in the list. 9-8 touches none of the others.
        QTest::newRow("joins behind the cursor")
            << std::vector<EdgeStl>{{3, 4}, {0, 1}, {2, 3}, {1, 2}, {4, 5}, {9, 8}, {5, 0}} << 10;
        // Seeds 1 to 40 give 2 to 10 points and 8 to 125 edges. Seed 9 spreads 32 edges over 2
        // points, so duplicates are certain there.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            const int points = 2 + int(seed % 9);
            QTest::addRow("random %u over %d points", seed, points)
                << randomEdges(seed, int(5 + seed * 3), points) << points;
        }
        QTest::newRow("random, many points") << randomEdges(99, 3000, 2000) << 2000;
        // Points with hundreds of edges each, as copies of a shell give.
        QTest::newRow("random, 3000 over 4 points") << randomEdges(7, 3000, 4) << 4;
        std::vector<EdgeStl> copies;
        // A ring through the points 0 to 7, its eight edges out of order and some reversed. The
        // copies make 2400 edges over the same eight points.
        const std::vector<EdgeStl> loop{{0, 1}, {4, 5}, {2, 1}, {3, 2},
                                        {5, 6}, {7, 0}, {3, 4}, {6, 7}};
        for (int copy = 0; copy < 300; ++copy)
            copies.insert(copies.end(), loop.begin(), loop.end());
        QTest::newRow("300 copies of a loop") << copies << 8;
    }
    void buildContoursAgreesWithSweeps()
    {
        QFETCH(std::vector<EdgeStl>, edges);
        QFETCH(int, pointCount);
        // Point p sits at x = p; the slice numbers points by first appearance instead.
        SliceStl same;
        // Different points lie at least 1 apart, so none of them merge.
        for (const EdgeStl &e : edges)
            same.addSegment(QVector3D(float(e.first), 0, 0), QVector3D(float(e.second), 0, 0));
        same.buildContours();
        // Positions in `same` follow first appearance; map the plain result through them.
        std::vector<int> position(size_t(pointCount), -1);
        // Turns x, the number used in the test data, into the slice's own number: for the edges
        // {3, 4}, {0, 1} the points 3, 4, 0, 1 become 0, 1, 2, 3. A point without edges keeps -1,
        // which is not looked up.
        for (size_t i = 0; i < same.points().size(); ++i)
            position[size_t(same.points()[i].x())] = int(i);
        reference::Slice renamed;
        for (const EdgeStl &e : edges)
            renamed.edges.push_back({position[size_t(e.first)], position[size_t(e.second)]});
        reference::buildContours(renamed);
        compareContours(same.contours(), renamed.contours);
        QVERIFY(same.edges().empty());
    }

    void meshSlicesAgreeWithPlainSlices_data()
    {
        QTest::addColumn<int>("meshKind");
        QTest::addColumn<int>("count");
        QTest::newRow("torus, 50") << 0 << 50;
        QTest::newRow("torus, 7") << 1 << 7;
        QTest::newRow("cube, 50") << 2 << 50;
        QTest::newRow("cube, 2 (planes through vertices)") << 2 << 1;
    }
    void meshSlicesAgreeWithPlainSlices()
    {
        QFETCH(int, meshKind);
        QFETCH(int, count);
        const fixtures::Mesh mesh = meshKind == 2   ? fixtures::cube()
                                    : meshKind == 1 ? fixtures::subdivide(fixtures::torus(12, 6))
                                                    : fixtures::torus(40, 20);
        // The first corner supplies the starting values, so the mesh must not be empty.
        float lo = mesh[0].a.z(), hi = lo;
        for (const auto &f : mesh)
            for (const QVector3D &v : {f.a, f.b, f.c}) {
                lo = qMin(lo, v.z());
                hi = qMax(hi, v.z());
            }
        const auto plain = reference::slice(mesh, lo, hi - lo, count);
        const auto segments = segmentsOf(mesh, lo, hi - lo, count);
        for (int i = 0; i < count; ++i) {
            SliceStl fast(0.05f);
            // The order of the segments decides the point numbers that are compared below.
            for (const auto &s : segments[size_t(i)])
                fast.addSegment(s.first, s.second);
            fast.buildContours();
            QCOMPARE(fast.points().size(), plain[size_t(i)].points.size());
            for (size_t p = 0; p < fast.points().size(); ++p)
                COMPARE_BITS(fast.points()[p], plain[size_t(i)].points[p]);
            compareContours(fast.contours(), plain[size_t(i)].contours);
        }
    }

    // Checks the plain reference itself rather than SliceStl. The planes from 0.01 to 0.99 cut
    // just the side walls, where four upright edges and four wall diagonals give eight points.
    void cubeSlicesHaveEightPointsInOneLoop()
    {
        const fixtures::Mesh cube = fixtures::cube();
        const auto slices = reference::slice(cube, 0.0f, 1.0f, 50);
        for (const auto &s : slices) {
            QCOMPARE(int(s.points.size()), 8);
            QCOMPARE(int(s.contours.size()), 1);
            QVERIFY(s.contours[0].isClosed());
            QCOMPARE(int(s.contours[0].indices().size()), 8);
        }
    }
};

// No application object is created; these tests need neither windows nor an event loop.
QTEST_APPLESS_MAIN(TestSliceStl)
#include "tst_slicestl.moc"
