/*
 * Checks the mesh check's figures and the places of the faults it finds. Small meshes built from a
 * tetrahedron, cubes and single facets are compared with counts worked out by hand. A large mesh
 * with random faults is compared with reference(), a slow and simple computation of the same
 * figures. The remaining slots cover progress reports, cancelling and when the facet records may
 * be read. Located edges and facets are turned into sets of points first, so the order in which
 * they are found does not matter.
 */
#include "MeshFixtures.h"
#include "ModelCompare.h"
#include "ProgressRecorder.h"
#include "model/FileStl.h"
#include "model/MeshCheck.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>

// Lets QtTest store a whole mesh in a table column and fetch it again.
Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

using fixtures::Facet;
using fixtures::Mesh;

const QVector3D p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(0, 0, 1);
const double sqrt3 = std::sqrt(3.0);

// Outward facing, every edge run once each way.
Mesh tetrahedron()
{
    // Three right triangles of area 0.5 meet at p0, and the last facet, opposite p0, has the area
    // sqrt(3) / 2. Tests rely on this order when they drop or replace a facet by its index.
    return {fixtures::facet(p0, p2, p1), fixtures::facet(p0, p1, p3), fixtures::facet(p0, p3, p2),
            fixtures::facet(p1, p2, p3)};
}

Mesh with(Mesh mesh, const Mesh &more)
{
    mesh.insert(mesh.end(), more.begin(), more.end());
    return mesh;
}

Mesh moved(Mesh mesh, const QVector3D &by)
{
    for (Facet &f : mesh) {
        f.a += by;
        f.b += by;
        f.c += by;
    }
    return mesh;
}

bool run(const Mesh &mesh, MeshCheck &check, MeshProblems *problems = nullptr,
         Progress *progress = nullptr)
{
    const QByteArray bytes = fixtures::toStl(mesh);
    // A binary STL file starts with an 80-byte header and a 4-byte count, so the facet records
    // begin at byte 84. The bytes must outlive the call, because the check gets only a pointer.
    return checkMesh(reinterpret_cast<const unsigned char *>(bytes.constData()) + 84,
                     qint64(mesh.size()), check, progress, problems);
}

// An edge or facet as the set of its points, compared as numbers.
using Point = std::tuple<float, float, float>;
using PointSet = std::multiset<std::set<Point>>;

Point pointOf(const QVector3D &v)
{
    return {v.x(), v.y(), v.z()};
}

PointSet groupsOf(const std::vector<QVector3D> &points, size_t size)
{
    // Each run of size points becomes one group. The order within a group is lost, but equal
    // groups are kept and counted, so an edge or facet reported twice is noticed.
    PointSet groups;
    for (size_t i = 0; i + size <= points.size(); i += size) {
        std::set<Point> group;
        for (size_t k = 0; k < size; ++k)
            group.insert(pointOf(points[i + k]));
        groups.insert(group);
    }
    return groups;
}

// The definitions carried out the plain way: ordered maps and a breadth-first walk.
struct Reference
{
    MeshCheck check;
    PointSet openEdges, nonManifoldEdges, flippedFacets;
};

Reference reference(const Mesh &mesh)
{
    Reference r;
    // The total includes the facets that are set aside below.
    r.check.facets = qint64(mesh.size());
    // Ordered by <, under which -0 and +0 are one key.
    std::map<Point, int> vertices;
    std::vector<std::array<int, 3>> corners;
    std::vector<size_t> kept;
    for (size_t i = 0; i < mesh.size(); ++i) {
        const QVector3D v[3] = {mesh[i].a, mesh[i].b, mesh[i].c};
        bool finite = true;
        for (const QVector3D &p : v)
            finite = finite && std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
        // Facets with a NaN or infinite coordinate stop here and add nothing to the area, vertices
        // or edges. They must not reach the vertex map, since NaN has no place in an order by <.
        if (!finite) {
            ++r.check.nonFiniteFacets;
            continue;
        }
        // Subtracting and multiplying in long double keeps rounding well below the tolerance used
        // to compare areas.
        const long double ux = (long double)v[1].x() - v[0].x(),
                          uy = (long double)v[1].y() - v[0].y(),
                          uz = (long double)v[1].z() - v[0].z();
        const long double wx = (long double)v[2].x() - v[0].x(),
                          wy = (long double)v[2].y() - v[0].y(),
                          wz = (long double)v[2].z() - v[0].z();
        const long double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        // The length of the cross product of two sides is twice the triangle's area.
        r.check.area += double(std::sqrt(cx * cx + cy * cy + cz * cz) / 2);
        std::array<int, 3> ids;
        // A new point gets the number of points known so far, and a known point keeps its first
        // number. Equal numbers therefore mean equal coordinates, without any tolerance.
        for (int k = 0; k < 3; ++k)
            ids[size_t(k)] = vertices.emplace(pointOf(v[k]), int(vertices.size())).first->second;
        // Only facets with coinciding corners count as degenerate. Three different points in a
        // line remain an ordinary facet with zero area.
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) {
            ++r.check.degenerateFacets;
            continue;
        }
        // From here on facets are numbered by their position in kept, which leads back to the
        // index in mesh; corners runs parallel to it.
        kept.push_back(i);
        corners.push_back(ids);
    }

    // Each edge with the facets (positions in kept) that use it and whether they run
    // from its lower to its higher vertex.
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, bool>>> edges;
    for (size_t f = 0; f < kept.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const int a = corners[f][size_t(k)], b = corners[f][size_t((k + 1) % 3)];
            // Sorting the ends gives both directions one key. A facet with the corners 0, 2, 1
            // runs 0-2 upwards, and 1-2 and 0-1 downwards.
            edges[{std::min(a, b), std::max(a, b)}].push_back({f, a < b});
        }
    }
    std::vector<std::vector<size_t>> neighbours(kept.size());
    // Neighbours through two-facet edges, with whether they face against each other.
    std::vector<std::vector<std::pair<size_t, bool>>> sides(kept.size());
    std::vector<QVector3D> points(vertices.size());
    // Turns the map round, so that a vertex number leads back to its coordinates.
    for (const auto &v : vertices)
        points[size_t(v.second)] =
            QVector3D(std::get<0>(v.first), std::get<1>(v.first), std::get<2>(v.first));
    for (const auto &e : edges) {
        const auto &uses = e.second;
        const std::set<Point> ends{pointOf(points[size_t(e.first.first)]),
                                   pointOf(points[size_t(e.first.second)])};
        ++r.check.edges;
        if (uses.size() == 1)
            r.openEdges.insert(ends);
        if (uses.size() >= 3)
            r.nonManifoldEdges.insert(ends);
        if (uses.size() == 2) {
            // Two facets that face the same way run their shared edge in opposite directions. The
            // same direction in both means they face against each other.
            const bool opposite = uses[0].second == uses[1].second;
            r.check.inconsistentEdges += opposite ? 1 : 0;
            sides[uses[0].first].push_back({uses[1].first, opposite});
            sides[uses[1].first].push_back({uses[0].first, opposite});
        }
        // Any shared edge joins facets into one shell, including an edge with three or more of
        // them, whereas sides above holds only the links through edges with exactly two.
        for (const auto &u : uses) {
            for (const auto &w : uses) {
                if (u.first != w.first)
                    neighbours[u.first].push_back(w.first);
            }
        }
    }
    r.check.openEdges = qint64(r.openEdges.size());
    r.check.nonManifoldEdges = qint64(r.nonManifoldEdges.size());

    std::vector<bool> seen(kept.size(), false);
    for (size_t f = 0; f < kept.size(); ++f) {
        // An unseen facet starts a new shell, and the walk then marks all that can be reached from
        // it. Marking on push keeps a facet from being stacked twice.
        if (seen[f])
            continue;
        ++r.check.shells;
        std::vector<size_t> stack{f};
        seen[f] = true;
        while (!stack.empty()) {
            const size_t g = stack.back();
            stack.pop_back();
            for (size_t h : neighbours[g]) {
                if (!seen[h]) {
                    seen[h] = true;
                    stack.push_back(h);
                }
            }
        }
    }

    std::set<std::array<int, 3>> sets;
    for (std::array<int, 3> ids : corners) {
        // Sorted numbers make copies equal whatever their first corner or winding. The first copy
        // is not counted, so three copies of a facet give two duplicates.
        std::sort(ids.begin(), ids.end());
        if (!sets.insert(ids).second)
            ++r.check.duplicateFacets;
    }
    // Orientation plays no part in being closed, but a mesh with no usable facets is not closed.
    r.check.closed = !kept.empty() && r.check.openEdges == 0 && r.check.nonManifoldEdges == 0;

    // Orientations spread from each group's first facet; the smaller side is flipped.
    std::vector<int> side(kept.size(), -1);
    for (size_t f = 0; f < kept.size(); ++f) {
        if (side[f] >= 0)
            continue;
        std::vector<size_t> group{f}, queue{f};
        side[f] = 0;
        // The queue grows while it is walked, so the loop tests its size anew each time.
        for (size_t q = 0; q < queue.size(); ++q) {
            for (const auto &s : sides[queue[q]]) {
                if (side[s.first] < 0) {
                    // The neighbour takes the same side across a consistent edge and the other
                    // side across an inconsistent one.
                    side[s.first] = side[queue[q]] ^ int(s.second);
                    queue.push_back(s.first);
                    group.push_back(s.first);
                }
            }
        }
        size_t against = 0;
        for (size_t g : group)
            against += size_t(side[g]);
        // If the group's first facet is itself the odd one among four, against is 3, and 2 * 3 > 4
        // makes side 0 the flipped one. On a tie the first facet's side is taken as right, so two
        // equal copies give one flipped facet.
        const int flippedSide = 2 * against > group.size() ? 0 : 1;
        for (size_t g : group) {
            if (side[g] == flippedSide) {
                const Facet &m = mesh[kept[g]];
                r.flippedFacets.insert({pointOf(m.a), pointOf(m.b), pointOf(m.c)});
            }
        }
    }
    return r;
}

QByteArray describeFigures(const MeshCheck &c)
{
    // Joining the figures in one text lets a failed comparison show them together. The area is
    // left out because it needs a tolerance.
    return QStringLiteral("facets %1 shells %2 edges %3 open %4 non-manifold %5 inconsistent %6 "
                          "degenerate %7 duplicate %8 non-finite %9 closed %10")
        .arg(c.facets)
        .arg(c.shells)
        .arg(c.edges)
        .arg(c.openEdges)
        .arg(c.nonManifoldEdges)
        .arg(c.inconsistentEdges)
        .arg(c.degenerateFacets)
        .arg(c.duplicateFacets)
        .arg(c.nonFiniteFacets)
        .arg(c.closed)
        .toUtf8();
}

} // namespace

class TestMeshCheck : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const Mesh t = tetrahedron();
        const double area = 1.5 + sqrt3 / 2;
        const auto cubes = with(fixtures::cube(), moved(fixtures::cube(), QVector3D(3, 0, 0)));

        QTest::addColumn<Mesh>("mesh");
        // facets, shells, edges, open, non-manifold, inconsistent, degenerate, duplicate,
        // non-finite, flipped facets
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<double>("area");
        QTest::addColumn<bool>("closed");

        // Four facets have twelve sides, and each edge takes two of them, which leaves six edges.
        QTest::newRow("closed tetrahedron")
            << t << QList<qint64>{4, 1, 6, 0, 0, 0, 0, 0, 0, 0} << area << true;
        // The three edges of the missing facet are still used by its neighbours, so the edge count
        // stays at 6 and three of them are open.
        QTest::newRow("one facet removed")
            << Mesh(t.begin(), t.end() - 1) << QList<qint64>{3, 1, 6, 3, 0, 0, 0, 0, 0, 0} << 1.5
            << false;
        // The turned facet runs its three edges the same way as its neighbours do. The surface has
        // no gap, so it still counts as closed.
        QTest::newRow("one facet flipped")
            << with(Mesh(t.begin(), t.end() - 1), {fixtures::facet(p1, p3, p2)})
            << QList<qint64>{4, 1, 6, 0, 0, 3, 0, 0, 0, 1} << area << true;
        // The copy puts a third facet on three edges. These are then non-manifold and no longer
        // tested for direction, hence no inconsistent edges.
        QTest::newRow("a duplicate, reversed")
            << with(t, {fixtures::facet(p3, p2, p1)}) << QList<qint64>{5, 1, 6, 0, 3, 0, 0, 1, 0, 0}
            << area + sqrt3 / 2 << false;
        // Each of the two extra copies adds 0.5 to the area. The three edges of that facet now
        // have four users each and still count once each.
        QTest::newRow("a facet three times")
            << with(t, {t[0], fixtures::facet(p2, p1, p0)})
            << QList<qint64>{6, 1, 6, 0, 3, 0, 0, 2, 0, 0} << area + 1.0 << false;
        // Two copies alone share every edge with no third facet: closed, by the definitions.
        QTest::newRow("a facet and its reverse")
            << Mesh{t[0], fixtures::facet(p0, p1, p2)}
            << QList<qint64>{2, 1, 3, 0, 0, 0, 0, 1, 0, 0} << 1.0 << true;
        QTest::newRow("a facet twice")
            << Mesh{t[0], t[0]} << QList<qint64>{2, 1, 3, 0, 0, 3, 0, 1, 0, 1} << 1.0 << true;
        // The first of the four values in braces is not a corner, so the corners here are the NaN
        // point, p1 and p2. Both extra facets appear in the total but leave the edges and the
        // shell as they were.
        QTest::newRow("a degenerate and a NaN facet")
            << with(t, {fixtures::facet(p1, p2, p1), {p3, QVector3D(nan, 0, 0), p1, p2}})
            << QList<qint64>{6, 1, 6, 0, 0, 0, 1, 0, 1, 0} << area << true;
        QTest::newRow("infinite coordinates and three equal corners")
            << with(t, {{p3, p0, QVector3D(0, -inf, 0), p2}, {p3, p2, p2, p2}})
            << QList<qint64>{6, 1, 6, 0, 0, 0, 1, 0, 1, 0} << area << true;
        QTest::newRow("two separate cubes")
            << cubes << QList<qint64>{24, 2, 36, 0, 0, 0, 0, 0, 0, 0} << 12.0 << true;
        // The cubes share no edge, so nothing relates their directions and the inverted one is not
        // reported as flipped.
        QTest::newRow("two cubes, one inside out")
            << with(fixtures::cube(), fixtures::reversed(moved(fixtures::cube(), {3, 0, 0})))
            << QList<qint64>{24, 2, 36, 0, 0, 0, 0, 0, 0, 0} << 12.0 << true;
        // Nine sides with one edge shared by three facets leave 9 - 2 = 7 edges. The third facet
        // has a base of 1 and a height of sqrt(2).
        QTest::newRow("three facets on one edge")
            << Mesh{fixtures::facet(p0, p1, p2), fixtures::facet(p1, p0, p3),
                    fixtures::facet(p0, p1, QVector3D(0.5f, -1, -1))}
            << QList<qint64>{3, 1, 7, 6, 1, 0, 0, 0, 0, 0} << 0.5 + 0.5 + std::sqrt(2.0) / 2
            << false;
        // The two zeros differ in their bits but are equal as numbers, so the corner must be
        // recognised as p0 and the solid stays closed.
        QTest::newRow("-0 and +0 vertices")
            << Mesh{t[0], t[1], fixtures::facet(QVector3D(-0.0f, 0, -0.0f), p3, p2), t[3]}
            << QList<qint64>{4, 1, 6, 0, 0, 0, 0, 0, 0, 0} << area << true;
        // Moving one corner of the third facet splits its two edges at p0 into separate pairs,
        // giving 6 + 2 = 8 edges, of which 4 are open. The area changes by only about 5e-15, well
        // within the tolerance.
        QTest::newRow("vertices 1e-7 apart stay apart")
            << Mesh{t[0], t[1], fixtures::facet(QVector3D(1e-7f, 0, 0), p3, p2), t[3]}
            << QList<qint64>{4, 1, 8, 4, 0, 0, 0, 0, 0, 0} << area << false;
        QTest::newRow("a lone facet")
            << Mesh{t[0]} << QList<qint64>{1, 1, 3, 3, 0, 0, 0, 0, 0, 0} << 0.5 << false;
        // The facets are counted, but with none left to form a surface there are no shells and the
        // mesh is not closed.
        QTest::newRow("only degenerate facets")
            << Mesh{fixtures::facet(p1, p1, p2), {p0, p2, p2, p2}}
            << QList<qint64>{2, 0, 0, 0, 0, 0, 2, 0, 0, 0} << 0.0 << false;
        QTest::newRow("no facets")
            << Mesh{} << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 0.0 << false;
    }
    void figures()
    {
        QFETCH(Mesh, mesh);
        QFETCH(QList<qint64>, counts);
        QFETCH(double, area);
        QFETCH(bool, closed);
        MeshCheck expected;
        expected.facets = counts[0];
        expected.shells = counts[1];
        expected.edges = counts[2];
        expected.openEdges = counts[3];
        expected.nonManifoldEdges = counts[4];
        expected.inconsistentEdges = counts[5];
        expected.degenerateFacets = counts[6];
        expected.duplicateFacets = counts[7];
        expected.nonFiniteFacets = counts[8];
        expected.closed = closed;

        MeshCheck check;
        MeshProblems problems;
        QVERIFY(run(mesh, check, &problems));
        QCOMPARE(describeFigures(check), describeFigures(expected));
        // The tolerance is relative for large areas and absolute below 1, so that an expected area
        // of zero can still be compared.
        QVERIFY2(std::fabs(check.area - area) <= 1e-12 * std::max(1.0, area),
                 QByteArray::number(check.area, 'g', 17));
        // Edges are stored as pairs of points, so the list is twice as long as the count.
        QCOMPARE(qint64(problems.openEdges.size()), 2 * check.openEdges);
        QCOMPARE(qint64(problems.nonManifoldEdges.size()), 2 * check.nonManifoldEdges);
        QCOMPARE(problems.flippedFacetCount(), counts[9]);

        // The figures do not depend on the facets' order, nor on whether problems are wanted.
        Mesh reversedOrder(mesh.rbegin(), mesh.rend());
        MeshCheck again;
        QVERIFY(run(reversedOrder, again));
        QCOMPARE(describeFigures(again), describeFigures(expected));
    }

    void locatesProblems()
    {
        const Mesh t = tetrahedron();
        MeshCheck check;
        MeshProblems problems;
        // The last facet missing, the first flipped, and a fin on the edge p0-p2.
        const Mesh mesh{fixtures::facet(p0, p1, p2), t[1], t[2],
                        fixtures::facet(p0, p2, QVector3D(-1, -1, 0))};
        // The edge p0-p2 has three users and passes on no orientation. The first facet is still
        // linked to the second through p0-p1, which both run the same way, and the second to the
        // third through p0-p3. That is two against one, so the first facet is the flipped one.
        QVERIFY(run(mesh, check, &problems));
        const auto pair = [](const QVector3D &a, const QVector3D &b) {
            return std::set<Point>{pointOf(a), pointOf(b)};
        };
        QCOMPARE(groupsOf(problems.openEdges, 2),
                 (PointSet{pair(p1, p2), pair(p1, p3), pair(p2, p3), pair(p0, QVector3D(-1, -1, 0)),
                           pair(p2, QVector3D(-1, -1, 0))}));
        QCOMPARE(groupsOf(problems.nonManifoldEdges, 2), (PointSet{pair(p0, p2)}));
        QCOMPARE(groupsOf(problems.flippedFacets, 3),
                 (PointSet{{pointOf(p0), pointOf(p1), pointOf(p2)}}));
    }

    // A file of real size with every kind of fault, in random order, against the plain
    // computation of the same definitions.
    void agreesWithPlainComputation()
    {
        Mesh mesh = fixtures::subdivide(fixtures::torus(120, 60));
        // A fixed seed gives the same sequence of random numbers on each run, so a failure can be
        // repeated.
        std::mt19937 random(11);
        // The range is set from the starting size. Every six rounds add two facets before removing
        // one, so the mesh never gets shorter than that and the picked index stays valid.
        std::uniform_int_distribution<size_t> pick(0, mesh.size() - 1);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int i = 0; i < 300; ++i) {
            Facet &f = mesh[pick(random)];
            switch (i % 6) {
            case 0:
                std::swap(f.b, f.c);
                break;
            case 1:
                mesh.push_back(f);
                break;
            case 2:
                f.b = f.a;
                break;
            case 3:
                f.c.setY(nan);
                break;
            case 4:
                // A fin standing on the edge a-b, which gives that edge one more user.
                mesh.push_back(fixtures::facet(f.a, f.b, f.a + QVector3D(0, 0, 1)));
                break;
            default:
                // Overwriting the picked facet with the last one and shortening the list removes a
                // facet without shifting the rest.
                f = mesh.back();
                mesh.pop_back();
                break;
            }
        }
        // Zeros of either sign where the torus has them.
        for (size_t i = 0; i < mesh.size(); i += 2) {
            for (QVector3D *v : {&mesh[i].a, &mesh[i].b, &mesh[i].c}) {
                if (v->z() == 0.0f)
                    v->setZ(-0.0f);
            }
        }
        std::shuffle(mesh.begin(), mesh.end(), random);

        QTemporaryDir dir;
        const QString name = dir.filePath("faulty.stl");
        QVERIFY(fixtures::writeStl(name, mesh));
        FileStl model;
        QVERIFY(model.load(name));
        MeshCheck check;
        MeshProblems problems;
        // Going through a file and a loaded model also tests the overload that takes a FileStl.
        QVERIFY(checkMesh(model, check, nullptr, &problems));
        const Reference plain = reference(mesh);
        QCOMPARE(describeFigures(check), describeFigures(plain.check));
        // Makes sure the random changes really produced these faults, since two results without
        // any would agree as well.
        QVERIFY(check.inconsistentEdges > 0 && check.duplicateFacets > 0 && check.openEdges > 0);
        // The two sums may round differently over so many facets, so this tolerance is wider than
        // the one for the small meshes.
        QVERIFY(std::fabs(check.area - plain.check.area) <= 1e-9 * plain.check.area);
        QVERIFY(groupsOf(problems.openEdges, 2) == plain.openEdges);
        QVERIFY(groupsOf(problems.nonManifoldEdges, 2) == plain.nonManifoldEdges);
        QVERIFY(groupsOf(problems.flippedFacets, 3) == plain.flippedFacets);
    }

    void reportsProgress()
    {
        ProgressRecorder progress;
        MeshCheck check;
        QVERIFY(run(fixtures::cube(), check, nullptr, &progress));
        QCOMPARE(progress.calls.first(), QString("running"));
        QCOMPARE(progress.calls.last(), QString("stopped"));
        QVERIFY(std::is_sorted(progress.values.begin(), progress.values.end()));
        QCOMPARE(progress.values.last(), 100);
        QVERIFY(check.closed);
    }

    void cancels_data()
    {
        QTest::addColumn<int>("stopAfter");
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("at report %d", i) << i;
    }
    void cancels()
    {
        QFETCH(int, stopAfter);
        ProgressRecorder progress(stopAfter);
        MeshCheck check;
        // The -1 and the one-element list are marks that a completed check would overwrite.
        // Finding them afterwards shows that a cancelled check leaves both results as they were.
        check.facets = -1;
        MeshProblems problems;
        problems.openEdges.resize(1);
        QVERIFY(!run(tetrahedron(), check, &problems, &progress));
        QCOMPARE(check.facets, qint64(-1));
        QCOMPARE(problems.openEdges.size(), size_t(1));
        // Nothing more may be reported once the stop has been asked for.
        QCOMPARE(progress.values.size(), stopAfter);
        QCOMPARE(progress.calls.last(), QString("stopped"));
    }

    // Reports let the user interface run, which may replace the model: nothing may be read
    // from the records after the first one.
    void readsRecordsBeforeReporting()
    {
        // The fifth facet is the first one reversed, so its three edges have three users each and
        // there is something to locate.
        QByteArray bytes = fixtures::toStl(with(tetrahedron(), {fixtures::facet(p0, p1, p2)}));
        ProgressRecorder progress;
        // Four bytes of 0xff read as a float are NaN, so a record read after the first report
        // would show up as a non-finite facet. The fill keeps the size, and the pointer passed to
        // the check stays valid.
        progress.onValue = [&bytes] { bytes.fill('\xff', bytes.size()); };
        MeshCheck check;
        MeshProblems problems;
        QVERIFY(checkMesh(reinterpret_cast<const unsigned char *>(bytes.constData()) + 84, 5, check,
                          &progress, &problems));
        QCOMPARE(check.nonFiniteFacets, qint64(0));
        QCOMPARE(check.nonManifoldEdges, qint64(3));
        // The located edges must also come from what was read before the first report, not from
        // the overwritten records.
        QCOMPARE(groupsOf(problems.nonManifoldEdges, 2).size(), size_t(3));
        QVERIFY(groupsOf(problems.nonManifoldEdges, 2).count({pointOf(p0), pointOf(p1)}) == 1);
    }
};

QTEST_APPLESS_MAIN(TestMeshCheck)
#include "tst_meshcheck.moc"
