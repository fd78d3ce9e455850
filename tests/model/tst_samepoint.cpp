/*
 * Checks that +0 and -0 make the same point wherever points are matched. One test compares
 * PointKey values and their hashes, for points in memory and for points as a facet record stores
 * them. The other writes small meshes to STL bytes in memory, runs both the drawing side
 * (CornerPoints) and checkMesh over the same records, and requires the two to agree with each
 * other, with hand-counted numbers, and with the same mesh rid of its negative zeros.
 */
#include "MeshFixtures.h"
#include "model/CornerPoints.h"
#include "model/MeshCheck.h"
#include "model/PointKey.h"
#include "model/TriangleStl.h"

#include <QtTest>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>

Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

using fixtures::Mesh;

// Makes floats that no plain literal gives, such as the least number above zero or a NaN with
// chosen bits. The copy through memcpy keeps the bits exact and avoids reading an integer through
// a float pointer.
float withBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The mesh with every -0 written as +0.
Mesh plainZeros(Mesh mesh)
{
    // The mesh came by value, so the caller's stays signed. Adding +0 turns -0 into +0 under the
    // default rounding and leaves other numbers as they are.
    for (fixtures::Facet &f : mesh) {
        for (QVector3D *v : {&f.a, &f.b, &f.c})
            *v += QVector3D(0.0f, 0.0f, 0.0f);
    }
    return mesh;
}

// What the window draws of a mesh and what the mesh check finds in it.
struct Seen
{
    int points = 0;
    int drawnEdges = 0;
    MeshCheck check;
    MeshProblems problems;
};

// Fills seen from both sides and returns the result of checkMesh, so callers must test it before
// they read the counts.
bool see(const Mesh &mesh, Seen &seen)
{
    // The triangles are made from addresses inside this buffer, so it has to outlive them and must
    // not be resized meanwhile.
    QByteArray bytes = fixtures::toStl(mesh);
    // A binary STL begins with an 80-byte header and a 4-byte facet count, then 50 bytes per
    // facet: facet 2 starts at 84 + 100 = 184.
    unsigned char *records = reinterpret_cast<unsigned char *>(bytes.data()) + 84;
    std::vector<TriangleStl> triangles;
    for (size_t i = 0; i < mesh.size(); ++i)
        triangles.push_back({records + 50 * i});
    CornerPoints corners;
    corners.build(triangles);
    corners.buildEdges();
    seen.points = corners.pointCount();
    // Each edge takes two entries, one per end, so the 18 edges of the cube give 36.
    seen.drawnEdges = int(corners.edges().size() / 2);
    return checkMesh(records, qint64(mesh.size()), seen.check, nullptr, &seen.problems);
}

// Makes lists of edges comparable: the inner set drops the direction of an edge, the multiset
// drops the order of the edges but keeps repeats. Tuples compare as floats, so an end at -0 equals
// one at +0. NaN has no place in this ordering and must not be passed in.
std::multiset<std::set<std::tuple<float, float, float>>> edgeSet(const std::vector<QVector3D> &ends)
{
    std::multiset<std::set<std::tuple<float, float, float>>> edges;
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        edges.insert({{ends[i].x(), ends[i].y(), ends[i].z()},
                      {ends[i + 1].x(), ends[i + 1].y(), ends[i + 1].z()}});
    }
    return edges;
}

} // namespace

class TestSamePoint : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<bool>("same");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("zero and negative zero") << 0.0f << -0.0f << true;
        QTest::newRow("equal numbers") << 1.5f << 1.5f << true;
        QTest::newRow("a number and its negative") << 1.5f << -1.5f << false;
        // withBits(1) is the smallest float above zero. Only the two zeros may be merged; a key
        // that rounded tiny numbers to zero would fail here.
        QTest::newRow("zero and the least number above it") << 0.0f << withBits(1) << false;
        QTest::newRow("negative zero and the least number below zero")
            << -0.0f << withBits(0x80000001u) << false;
        // A float comparison would call NaN unequal even to itself. Keys go by the bits instead,
        // so the same NaN matches, while another payload or sign makes another point.
        QTest::newRow("not a number, the same bits") << nan << nan << true;
        QTest::newRow("not a number, other bits") << nan << withBits(0x7fc00001u) << false;
        QTest::newRow("not a number and its negative") << nan << -nan << false;
    }
    void keys()
    {
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(bool, same);
        for (int axis = 0; axis < 3; ++axis) {
            QVector3D p(1, 2, 3), q(1, 2, 3);
            p[axis] = a;
            q[axis] = b;
            const PointKey kp = PointKey::of(p), kq = PointKey::of(q);
            // Equal keys must have equal hashes, or a hash table would miss them. Nothing is asked
            // of the hashes of unequal keys, which may collide.
            QCOMPARE(kp == kq, same);
            if (same)
                QCOMPARE(kp.hash(), kq.hash());
            // As a facet record stores them.
            unsigned char stored[12];
            writeVector(stored, p);
            QVERIFY(PointKey::ofStored(stored) == kp);
        }
    }

    // A seam whose corners are +0 on one side and -0 on the other is closed: the window draws
    // the points and edges the mesh check counts, as for the same mesh with +0 throughout.
    void signedZerosAreOnePoint_data()
    {
        QTest::addColumn<Mesh>("mesh");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("openEdges");
        const QVector3D o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        // Despite their names, negativeX and negativeO are both the origin, with -0 in one axis or
        // in all three; negativeY is the point y with -0 in x and z.
        const QVector3D negativeX(-0.0f, 0, 0), negativeO(-0.0f, -0.0f, -0.0f),
            negativeY(-0.0f, 1, -0.0f);
        // The facets share the side from o to y, so their six sides make 5 edges, of which the 4
        // unshared ones are open. Were the zeros told apart, the seam would split into two open
        // edges.
        QTest::newRow("two facets on a seam at x = 0")
            << Mesh{fixtures::facet(o, x, y), fixtures::facet(negativeY, QVector3D(-1, 0, 0), o)}
            << 4 << 5 << 4;
        QTest::newRow("tetrahedron, one facet with -0")
            << Mesh{fixtures::facet(negativeX, y, x), fixtures::facet(o, x, z),
                    fixtures::facet(o, z, y), fixtures::facet(x, y, z)}
            << 4 << 6 << 0;
        Mesh signedTetrahedron{fixtures::facet(negativeO, negativeY, x), fixtures::facet(o, x, z),
                               fixtures::facet(o, z, y), fixtures::facet(x, y, z)};
        QTest::newRow("tetrahedron, one facet with -0 in every axis")
            << signedTetrahedron << 4 << 6 << 0;
        // Every zero of every other facet negated.
        Mesh cube = fixtures::cube();
        // Every second facet is changed, so corners at one place differ in the sign of their zeros
        // from facet to facet. The cube must still have 8 points, 18 edges (12 sides and 6
        // diagonals) and no open edge.
        for (size_t i = 0; i < cube.size(); i += 2) {
            for (QVector3D *v : {&cube[i].a, &cube[i].b, &cube[i].c}) {
                for (int axis = 0; axis < 3; ++axis) {
                    if ((*v)[axis] == 0.0f)
                        (*v)[axis] = -0.0f;
                }
            }
        }
        QTest::newRow("cube, half its facets with -0") << cube << 8 << 18 << 0;
    }
    void signedZerosAreOnePoint()
    {
        QFETCH(Mesh, mesh);
        QFETCH(int, points);
        QFETCH(int, edges);
        QFETCH(int, openEdges);
        Seen seen, plain;
        QVERIFY(see(mesh, seen));
        // The same mesh without negative zeros goes through the same steps, so a difference below
        // can only come from the signs.
        QVERIFY(see(plainZeros(mesh), plain));
        QCOMPARE(seen.points, points);
        QCOMPARE(seen.drawnEdges, edges);
        QCOMPARE(seen.check.edges, qint64(edges));
        QCOMPARE(seen.check.openEdges, qint64(openEdges));
        QCOMPARE(seen.points, plain.points);
        QCOMPARE(seen.drawnEdges, plain.drawnEdges);
        QCOMPARE(seen.check.edges, plain.check.edges);
        // Equal counts could still hide different edges, so the open edges are compared by their
        // ends too.
        QVERIFY(edgeSet(seen.problems.openEdges) == edgeSet(plain.problems.openEdges));
    }
};

QTEST_APPLESS_MAIN(TestSamePoint)
#include "tst_samepoint.moc"
