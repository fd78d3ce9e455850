/*
 * Checks the nearest hit that TriangleBvh reports for a ray, first against points worked out by
 * hand, then against a search through the facets one at a time. Meshes pass through loadMesh into
 * a FileStl, and its triangles() are what build() receives. The helpers make the geometry: plain
 * squares for the hand-made rows, and meshes that are awkward to split for the comparison. The
 * last test reuses one tree to see that build() and clear() leave nothing behind.
 */
#include "ModelCompare.h"
#include "model/FileStl.h"
#include "model/TriangleBvh.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <random>

// addColumn and QFETCH need these types known to Qt's meta-type system; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(fixtures::Mesh)
Q_DECLARE_METATYPE(Vec3d)

namespace {

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// The square from (x0, y0) to (x1, y1) at height z, as two facets.
fixtures::Mesh square(float x0, float y0, float x1, float y1, float z)
{
    // Both facets share the diagonal from a to c. In the unit square a ray at (0.5, 0.5) meets
    // exactly that edge, so rows using this point also check that no gap opens between the two.
    const QVector3D a(x0, y0, z), b(x1, y0, z), c(x1, y1, z), d(x0, y1, z);
    return {fixtures::facet(a, b, c), fixtures::facet(a, c, d)};
}

// The facets of a come first and keep their indices; the "nothing usable" row relies on this when
// it picks degenerate[0] and broken[0].
fixtures::Mesh operator+(fixtures::Mesh a, const fixtures::Mesh &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sets a fixed normal, since corners that lie on one line or are not finite define none.
fixtures::Facet raw(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    return {QVector3D(0, 0, 1), a, b, c};
}

// Seventeen significant digits identify a double exactly, so a miss just over the tolerance still
// shows in the failure message.
QByteArray describe(const Vec3d &v)
{
    return QByteArray::number(v.x, 'g', 17) + ' ' + QByteArray::number(v.y, 'g', 17) + ' ' +
           QByteArray::number(v.z, 'g', 17);
}

// Compares axis by axis. A NaN coordinate makes its comparison false, so such a point is never
// near anything.
bool near(const Vec3d &a, const Vec3d &b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Triangles scattered through the unit cube, of every size and orientation.
fixtures::Mesh soup(int count)
{
    // The fixed seed gives the same mesh on every run of a build, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The other two corners lie up to 0.2 from the first along each axis, so facets may reach a
    // little outside the unit cube.
    std::uniform_real_distribution<float> side(-0.2f, 0.2f);
    fixtures::Mesh mesh;
    for (int i = 0; i < count; ++i) {
        const QVector3D a(unit(random), unit(random), unit(random));
        mesh.push_back(fixtures::facet(a, a + QVector3D(side(random), side(random), side(random)),
                                       a + QVector3D(side(random), side(random), side(random))));
    }
    return mesh;
}

// Facets ever closer to x = 0, each half as far as the one before: splitting space in halves
// separates only one of them per level.
fixtures::Mesh chain()
{
    fixtures::Mesh mesh;
    // x runs 1, 0.5, 0.25 down to 2^-89, which a float still holds exactly. Cutting the range 0 to
    // 1 at 0.5 leaves almost all facets in the lower half, and so does each further cut.
    for (int k = 0; k < 90; ++k) {
        const float x = std::ldexp(1.0f, -k);
        mesh.push_back(fixtures::facet(QVector3D(x, 0, 0), QVector3D(x, 1, 0), QVector3D(x, 0, 1)));
    }
    return mesh;
}

// Many copies of one facet, which no split can tell apart, between two others.
fixtures::Mesh copies()
{
    fixtures::Mesh mesh = square(0, 0, 1, 1, 0) + square(0, 0, 1, 1, 1);
    const fixtures::Facet f = fixtures::facet(
        QVector3D(0.1f, 0.1f, 0.5f), QVector3D(0.9f, 0.2f, 0.5f), QVector3D(0.3f, 0.9f, 0.6f));
    // The copies share bounds and centre, so a builder that divides by position must have another
    // way to stop. With the two squares the mesh has 304 facets.
    mesh.insert(mesh.end(), 300, f);
    return mesh;
}

} // namespace

class TestTriangleBvh : public QObject
{
    Q_OBJECT

private slots:
    void nearestHit_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::addColumn<Vec3d>("origin");
        QTest::addColumn<Vec3d>("direction");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<Vec3d>("point");
        // The size() expected after build(): facets without area or with a non-finite corner are
        // not counted.
        QTest::addColumn<int>("kept");

        const fixtures::Mesh unit = square(0, 0, 1, 1, 0);
        const fixtures::Mesh stack =
            square(0, 0, 1, 1, 0) + square(0, 0, 1, 1, 1) + square(0, 0, 1, 1, 2);
        const Vec3d down{0, 0, -1};
        const Vec3d up{0, 0, 1};
        QTest::newRow("front") << unit << Vec3d{0.25, 0.5, 5} << down << true << Vec3d{0.25, 0.5, 0}
                               << 2;
        // Facets are hit from either side, whichever way their corners turn.
        QTest::newRow("back side")
            << unit << Vec3d{0.25, 0.5, -5} << up << true << Vec3d{0.25, 0.5, 0} << 2;
        QTest::newRow("beside") << unit << Vec3d{1.5, 0.5, 5} << down << false << Vec3d{} << 2;
        QTest::newRow("behind the origin")
            << unit << Vec3d{0.5, 0.5, 5} << up << false << Vec3d{} << 2;
        // At t = 1 the ray is at x = 5 - 4.5 = 0.5 and z = 5 - 5 = 0.
        QTest::newRow("oblique") << unit << Vec3d{5, 0.5, 5} << Vec3d{-4.5, 0, -5} << true
                                 << Vec3d{0.5, 0.5, 0} << 2;
        // The hit lies at t = 5e30 in units of this direction. A fixed lower limit on the
        // direction's length or on a determinant would wrongly turn it into a miss.
        QTest::newRow("short direction") << unit << Vec3d{0.5, 0.75, 5} << Vec3d{0, 0, -1e-30}
                                         << true << Vec3d{0.5, 0.75, 0} << 2;
        QTest::newRow("nearest from above")
            << stack << Vec3d{0.5, 0.5, 10} << down << true << Vec3d{0.5, 0.5, 2} << 6;
        QTest::newRow("nearest from below")
            << stack << Vec3d{0.5, 0.5, -3} << up << true << Vec3d{0.5, 0.5, 0} << 6;
        QTest::newRow("nearest from between, up")
            << stack << Vec3d{0.5, 0.5, 1.5} << up << true << Vec3d{0.5, 0.5, 2} << 6;
        QTest::newRow("nearest from between, down")
            << stack << Vec3d{0.5, 0.5, 1.5} << down << true << Vec3d{0.5, 0.5, 1} << 6;
        // The ray runs through the degenerate facets' points and lines.
        const fixtures::Mesh degenerate =
            fixtures::Mesh{
                raw(QVector3D(0.5f, 0.5f, 1), QVector3D(0.5f, 0.5f, 1), QVector3D(1, 1, 1)),
                raw(QVector3D(0, 0, 1), QVector3D(0.5f, 0.5f, 1), QVector3D(1, 1, 1)),
                raw(QVector3D(0.5f, 0.5f, 1), QVector3D(0.5f, 0.5f, 1), QVector3D(0.5f, 0.5f, 1))} +
            unit;
        // The three facets have two equal corners, three corners on one line and three equal
        // corners. All lie at z = 1, above the square, so taking one as a hit would give the wrong
        // height.
        QTest::newRow("degenerate in front")
            << degenerate << Vec3d{0.5, 0.5, 5} << down << true << Vec3d{0.5, 0.5, 0} << 2;
        // A non-finite corner must not spoil the bounds the rest of the tree is searched by.
        const fixtures::Mesh broken =
            fixtures::Mesh{raw(QVector3D(0, 0, 1), QVector3D(notANumber, 1, 1), QVector3D(0, 1, 1)),
                           raw(QVector3D(0, 0, 1), QVector3D(infinity, 0, 1), QVector3D(0, 1, 1)),
                           raw(QVector3D(-infinity, -infinity, 3), QVector3D(infinity, 0, 3),
                               QVector3D(0, infinity, 3))} +
            unit;
        QTest::newRow("non-finite in front")
            << broken << Vec3d{0.25, 0.25, 5} << down << true << Vec3d{0.25, 0.25, 0} << 2;
        // With every facet dropped the tree is empty though the mesh is not, and a search must
        // still end in a miss.
        QTest::newRow("nothing usable") << fixtures::Mesh{degenerate[0], degenerate[1], broken[0]}
                                        << Vec3d{0.5, 0.5, 5} << down << false << Vec3d{} << 0;
        QTest::newRow("empty") << fixtures::Mesh() << Vec3d{0.5, 0.5, 5} << down << false << Vec3d{}
                               << 0;
        // This and the next two rows have no usable ray; the answer is a miss, not a hit with NaN
        // in its point.
        QTest::newRow("zero direction")
            << unit << Vec3d{0.5, 0.5, 5} << Vec3d{0, 0, 0} << false << Vec3d{} << 2;
        QTest::newRow("not-a-number direction")
            << unit << Vec3d{0.5, 0.5, 5} << Vec3d{0, double(notANumber), -1} << false << Vec3d{}
            << 2;
        QTest::newRow("not-a-number origin")
            << unit << Vec3d{double(notANumber), 0.5, 5} << down << false << Vec3d{} << 2;
        // A million units away the hit still lands within far less than a float's step.
        QTest::newRow("far origin") << unit << Vec3d{0.3 + 6e5, 0.6, 8e5} << Vec3d{-0.6, 0, -0.8}
                                    << true << Vec3d{0.3, 0.6, 0} << 2;
        // A ray lying in the plane has no single crossing point and counts as a miss, even though
        // it passes over the square.
        QTest::newRow("in the facets' plane")
            << unit << Vec3d{-1, 0.5, 0} << Vec3d{1, 0, 0} << false << Vec3d{} << 2;
    }

    void nearestHit()
    {
        QFETCH(fixtures::Mesh, mesh);
        QFETCH(Vec3d, origin);
        QFETCH(Vec3d, direction);
        QFETCH(bool, hit);
        QFETCH(Vec3d, point);
        QFETCH(int, kept);
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        TriangleBvh bvh;
        bvh.build(model.triangles());
        QCOMPARE(int(bvh.size()), kept);
        const RayHit found = bvh.nearestHit(origin, direction);
        QCOMPARE(found.hit, hit);
        // Rows that miss carry only a placeholder point, so it is compared for hits alone.
        if (hit)
            QVERIFY2(near(found.point, point, 1e-9), describe(found.point));
    }

    // The tree must find what testing every facet on its own finds: the same nearest distance
    // for every ray, on meshes that are hard to split.
    void sameAsEveryFacet_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::newRow("scattered") << soup(1500);
        QTest::newRow("halving chain") << chain();
        QTest::newRow("copies") << copies();
        QTest::newRow("torus") << fixtures::torus(30, 16);
    }

    void sameAsEveryFacet()
    {
        QFETCH(fixtures::Mesh, mesh);
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        TriangleBvh bvh;
        bvh.build(model.triangles());
        // One tree per facet leaves nothing to choose between, so the loop over them stands in for
        // the plain search. A facet that build() drops gives an empty tree that adds no hit.
        std::vector<TriangleBvh> single(model.triangles().size());
        for (size_t i = 0; i < single.size(); ++i)
            single[i].build({model.triangles()[i]});

        const QVector3D lo = model.minimum();
        const QVector3D hi = model.maximum();
        // The box's diagonal serves as the sphere's radius. No corner is farther than half of it
        // from the centre, so rays start outside the model.
        const double size = double((hi - lo).length());
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::normal_distribution<double> normal;
        int hits = 0;
        // Three normal draws divided by their length spread the origins evenly over the sphere.
        for (int ray = 0; ray < 300; ++ray) {
            // From a sphere around the model towards a point in its box.
            Vec3d out{normal(random), normal(random), normal(random)};
            const double r = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
            const Vec3d origin{lo.x() + (hi.x() - lo.x()) * 0.5 + out.x / r * size,
                               lo.y() + (hi.y() - lo.y()) * 0.5 + out.y / r * size,
                               lo.z() + (hi.z() - lo.z()) * 0.5 + out.z / r * size};
            const Vec3d target{lo.x() + (hi.x() - lo.x()) * unit(random),
                               lo.y() + (hi.y() - lo.y()) * unit(random),
                               lo.z() + (hi.z() - lo.z()) * unit(random)};
            const Vec3d direction{target.x - origin.x, target.y - origin.y, target.z - origin.z};
            RayHit expected;
            for (const TriangleBvh &one : single) {
                const RayHit h = one.nearestHit(origin, direction);
                // Ties keep the earlier facet. Only the distance is compared afterwards, because
                // with copies or shared edges several facets can be hit at the same t.
                if (h.hit && (!expected.hit || h.t < expected.t))
                    expected = h;
            }
            const RayHit found = bvh.nearestHit(origin, direction);
            QCOMPARE(found.hit, expected.hit);
            if (expected.hit) {
                ++hits;
                QCOMPARE(found.t, expected.t);
            }
        }
        // Rays that all miss would compare nothing.
        QVERIFY2(hits > 30, QByteArray::number(hits));
    }

    // The two squares do not overlap in x and y, so a facet kept from the first build would show
    // up as a hit at (0.5, 0.5). After clear() the tree must answer like an empty one.
    void rebuildForgetsTheOldGeometry()
    {
        FileStl model;
        QVERIFY(loadMesh(model, square(0, 0, 1, 1, 0)));
        TriangleBvh bvh;
        bvh.build(model.triangles());
        QVERIFY(loadMesh(model, square(5, 5, 6, 6, 2)));
        bvh.build(model.triangles());
        QVERIFY(!bvh.nearestHit({0.5, 0.5, 5}, {0, 0, -1}).hit);
        QVERIFY(bvh.nearestHit({5.5, 5.5, 5}, {0, 0, -1}).hit);
        bvh.clear();
        QCOMPARE(int(bvh.size()), 0);
        QVERIFY(!bvh.nearestHit({5.5, 5.5, 5}, {0, 0, -1}).hit);
    }
};

QTEST_APPLESS_MAIN(TestTriangleBvh)
#include "tst_trianglebvh.moc"
