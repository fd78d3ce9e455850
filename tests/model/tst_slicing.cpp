/*
 * Tests slicing through a whole FileStl model rather than a lone slice. Loading a mesh already
 * cuts it into 50 slices, slice(count) replaces them, and scaling the model brings back 50. The
 * broad test cuts many shapes and compares points, contours and closed flags with the plain
 * reference. The smaller ones spell out the results for a cube, a flat model, corners lying on a
 * plane and unusual counts.
 */
#include "ModelCompare.h"
#include "ReferenceModel.h"
#include "model/FileStl.h"

#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

// A grid of side by side squares of two triangles each, their corners alternating between two
// heights.
fixtures::Mesh grid(int side, float low, float high)
{
    fixtures::Mesh mesh;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // In each square a and c are low, b and d high. The place (1, 0) is thus high in the
            // first square and low in the second, so neighbouring squares join only when both
            // heights are equal.
            const QVector3D a(float(x), float(y), low), b(float(x + 1), float(y), high),
                c(float(x + 1), float(y + 1), low), d(float(x), float(y + 1), high);
            mesh.push_back(fixtures::facet(a, b, c));
            mesh.push_back(fixtures::facet(a, c, d));
        }
    }
    return mesh;
}

} // namespace

class TestSlicing : public QObject
{
    Q_OBJECT

private slots:
    void cubeSlices()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::cube()));
        // No call of slice() is needed, as loading has already cut the model.
        QCOMPARE(model.sliceCount(), 50);
        for (const auto &slice : model.slices()) {
            QCOMPARE(int(slice->points().size()), 8);
            QCOMPARE(int(slice->contours().size()), 1);
            QVERIFY(slice->contours()[0]->isClosed());
            QCOMPARE(int(slice->contours()[0]->indices().size()), 8);
            QVERIFY(slice->edges().empty());
        }
        // A height of 1 over 50 slices gives layers of 0.02, and the first plane lies in the
        // middle of its layer.
        QCOMPARE(model.slices()[0]->points()[0].z(), 0.01f);
    }

    // Same points in the same order, same contours, same closed flags as cutting every
    // triangle by every plane and chaining by full sweeps.
    void agreesWithPlainSlicing_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::addColumn<int>("count");
        QTest::newRow("torus in parts, 50") << fixtures::torus(200, 170) << 50;
        QTest::newRow("subdivided torus, 1000")
            << fixtures::subdivide(fixtures::torus(24, 10)) << 1000;
        // Steps of 1/3 put the planes at about 1/6, 1/2 and 5/6, the middle one at half the height
        // of the cube.
        QTest::newRow("subdivided cube, planes through vertices")
            << fixtures::subdivide(fixtures::cube()) << 3;
        QTest::newRow("60 copies of a cube") << fixtures::copies(fixtures::cube(), 60) << 50;
        QTest::newRow("3 copies of a torus") << fixtures::copies(fixtures::torus(24, 10), 3) << 50;
        QTest::newRow("awkward, 4") << fixtures::awkward() << 4;
        QTest::newRow("awkward, 50") << fixtures::awkward() << 50;
        const fixtures::Facet flatFacet =
            fixtures::facet(QVector3D(0, 0, 1), QVector3D(1, 0, 1), QVector3D(0, 1, 1));
        QTest::newRow("flat facet") << fixtures::Mesh{flatFacet} << 50;
        QTest::newRow("flat square")
            << fixtures::Mesh{flatFacet, fixtures::facet(QVector3D(1, 0, 1), QVector3D(1, 1, 1),
                                                         QVector3D(0, 1, 1))}
            << 5;
        QTest::newRow("flat grid at zero") << grid(10, 0.0f, 0.0f) << 7;
        // Just above 1000, floats lie about 0.00006 apart. A fiftieth of that added to 1000 rounds
        // back to 1000, so all the planes end up at the lower height.
        QTest::newRow("one step of a float high, planes at one height")
            << grid(10, 1000.0f, std::nextafter(1000.0f, 2000.0f)) << 50;
        // The fields of the facet are normal, a, b, c. The heights span 2e30, still a finite
        // float, but the product of two such coordinates would overflow.
        QTest::newRow("huge") << fixtures::Mesh{{QVector3D(0, 0, 1), QVector3D(0, 0, -1e30f),
                                                 QVector3D(1e30f, 0, 1e30f),
                                                 QVector3D(0, 1e30f, 0)}}
                              << 9;
    }
    void agreesWithPlainSlicing()
    {
        QFETCH(fixtures::Mesh, mesh);
        QFETCH(int, count);
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        QVERIFY(model.slice(count).endsWith(" s"));
        QCOMPARE(model.sliceCount(), count);
        // The reference gets the model's own minimum and range, so both sides start from the same
        // plane heights. A wrong minimum would therefore not show here.
        const auto plain = reference::slice(mesh, model.minimum().z(), model.range().z(), count);
        for (int i = 0; i < count; ++i) {
            const SliceStl &fast = *model.slices()[size_t(i)];
            const reference::Slice &expected = plain[size_t(i)];
            QCOMPARE(fast.points().size(), expected.points.size());
            // Bits are compared because flat models give NaN coordinates, which == would not
            // match.
            for (size_t p = 0; p < fast.points().size(); ++p)
                COMPARE_BITS(fast.points()[p], expected.points[p]);
            QCOMPARE(fast.contours().size(), expected.contours.size());
            for (size_t c = 0; c < fast.contours().size(); ++c) {
                QCOMPARE(fast.contours()[c]->isClosed(), expected.contours[c].isClosed());
                QCOMPARE(fast.contours()[c]->indices(), expected.contours[c].indices());
            }
        }
    }

    // Every plane of a flat model lies at its height and meets every edge at both ends;
    // the ends are not finite, match no other point, and each cut is a contour of its own.
    void flatModelIsCutByEveryPlane()
    {
        FileStl model;
        QVERIFY(loadMesh(
            model, {fixtures::facet(QVector3D(0, 0, 1), QVector3D(1, 0, 1), QVector3D(0, 1, 1))}));
        // With a range of 0 the step is 0 too, and all 50 planes lie at 1.0. Each plane yields one
        // segment from the facet's first two edges, hence two points.
        QCOMPARE(model.sliceCount(), 50);
        for (const auto &slice : model.slices()) {
            QCOMPARE(int(slice->points().size()), 2);
            // The check needs isnan() because NaN is unequal to itself. The height stays finite,
            // as it is that of the plane.
            QVERIFY(std::isnan(slice->points()[0].x()));
            QCOMPARE(slice->points()[0].z(), 1.0f);
            QCOMPARE(int(slice->contours().size()), 1);
            QCOMPARE(slice->contours()[0]->indices(), (std::vector<int>{0, 1}));
        }
    }

    // Vertex 1 on the plane with the others on either side: the first rule joins vertex 1 to
    // itself; vertex 2 on the plane instead joins it to the crossing opposite.
    void vertexOnPlane()
    {
        FileStl model;
        // Heights run from 0 to 1, so a single slice lies at 0.5. In the first facet corner a is
        // on the plane, with b below and c above; in the second it is b, with a below and c above.
        QVERIFY(loadMesh(
            model,
            {{QVector3D(0, 0, 1), QVector3D(0, 0, 0.5f), QVector3D(1, 0, 0), QVector3D(1, 1, 1)},
             {QVector3D(0, 0, 1), QVector3D(3, 0, 0), QVector3D(2, 0, 0.5f), QVector3D(3, 1, 1)}}));
        QVERIFY(!model.slice(1).isEmpty());
        const SliceStl &slice = *model.slices()[0];
        // The first facet adds one point, as both its hits are the same corner. The second adds
        // two: its corner (2, 0, 0.5) and the crossing halfway from (3, 0, 0) to (3, 1, 1).
        QCOMPARE(int(slice.points().size()), 3);
        QCOMPARE(slice.points()[0], QVector3D(0, 0, 0.5f));
        QCOMPARE(slice.contours()[0]->indices(), (std::vector<int>{0, 0}));
        QCOMPARE(slice.points()[1], QVector3D(2, 0, 0.5f));
        QVERIFY((slice.points()[2] - QVector3D(3, 0.5f, 0.5f)).length() < 1e-6f);
    }

    void counts()
    {
        FileStl model;
        // Without a loaded mesh the slices are still made, and the last of them, index 6, holds no
        // points.
        QVERIFY(!model.slice(7).isEmpty());
        QCOMPARE(model.sliceCount(), 7);
        QVERIFY(model.slices()[6]->points().empty());
        QVERIFY(!model.slice(0).isEmpty());
        QCOMPARE(model.sliceCount(), 0);
        // A negative count acts like 0 instead of failing.
        QVERIFY(!model.slice(-3).isEmpty());
        QCOMPARE(model.sliceCount(), 0);
        QVERIFY(loadMesh(model, fixtures::cube()));
        QVERIFY(!model.slice(120).isEmpty());
        // The transform cuts the model anew with the default of 50, not with the 120 asked for
        // before.
        model.scale(1, 2, 1);
        QCOMPARE(model.sliceCount(), 50);
    }
};

QTEST_APPLESS_MAIN(TestSlicing)
#include "tst_slicing.moc"
