#include "StlFixture.h"
#include "model/CornerPoints.h"
#include "model/DepthOrder.h"
#include "model/FileStl.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace StlFixture;

Q_DECLARE_METATYPE(QVector<StlFixture::Facet>)
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// A flat grid of size by size squares, two triangles each.
QVector<Facet> grid(int size)
{
    QVector<Facet> facets;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const QVector3D a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, 0), d(i, j + 1, 0);
            facets << Facet{a, b, c, {}, 0} << Facet{a, c, d, {}, 0};
        }
    }
    return facets;
}

// A corner's coordinate bits, -0 taken as +0.
QByteArray cornerBits(const FileStl &stl, quint32 corner)
{
    const TriangleStl &t = stl.triangles()[corner / 3];
    const QVector3D p = t.vertex(int(corner % 3) + 1) + QVector3D(0.0f, 0.0f, 0.0f);
    const float v[3] = {p.x(), p.y(), p.z()};
    return QByteArray(reinterpret_cast<const char *>(v), sizeof v);
}

} // namespace

class TestDrawData : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Points and edges against a plain search over every corner and every triangle side.
    void cornerPointsMatchAPlainSearch_data()
    {
        QTest::addColumn<QVector<Facet>>("facets");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("edges");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("one triangle") << singleTriangle() << 3 << 3;
        QTest::newRow("cube") << unitCube() << 8 << 18;
        QTest::newRow("cube turned inside out") << unitCube(true) << 8 << 18;
        QTest::newRow("two corners the same")
            << QVector<Facet>{{QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(1, 0, 0), {}, 0}}
            << 2 << 1;
        // One point, as the mesh check has it.
        QTest::newRow("zero and negative zero")
            << QVector<Facet>{{QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0), {}, 0},
                              {QVector3D(-0.0f, 0, 0),
                               QVector3D(1, 0, 0),
                               QVector3D(0, 1, 0),
                               {},
                               0}}
            << 3 << 3;
        QTest::newRow("not a number")
            << QVector<Facet>{{QVector3D(nan, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0), {}, 0},
                              {QVector3D(nan, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 0, 1), {}, 0}}
            << 4 << 5;
        // Sides met again after a triangle that has one edge on two of its sides, and a
        // triangle given twice.
        const QVector3D o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), w(1, 1, 1);
        QTest::newRow("edges met again")
            << QVector<Facet>{{o, x, o, {}, 0}, {x, o, y, {}, 0}, {y, x, x, {}, 0},
                              {o, y, z, {}, 0}, {o, y, z, {}, 0}, {z, x, o, {}, 0},
                              {z, w, z, {}, 0}}
            << 5 << 7;
        // Two points with more triangles than a list is searched for: pages of a book on one
        // edge, then that edge given again by triangles with two corners at one point.
        QVector<Facet> book;
        for (int i = 0; i < 200; ++i)
            book.push_back({o, x, QVector3D(0, 1, float(i)), {}, 0});
        for (int i = 0; i < 100; ++i)
            book.push_back({x, o, x, {}, 0});
        QTest::newRow("many triangles on one edge") << book << 202 << 401;
        // Enough points and edges for the tables to grow several times.
        QTest::newRow("grid") << grid(100) << 101 * 101 << 3 * 100 * 100 + 2 * 100;
    }

    void cornerPointsMatchAPlainSearch()
    {
        QFETCH(QVector<Facet>, facets);
        QFETCH(int, points);
        QFETCH(int, edges);
        const QString path = m_dir.filePath(QStringLiteral("mesh.stl"));
        QVERIFY(writeFile(path, Binary{paddedHeader("mesh"), facets, {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path));
        CornerPoints corners;
        corners.build(stl.triangles());
        QVERIFY(corners.edges().empty());
        corners.buildEdges();
        QCOMPARE(corners.pointCount(), points);
        QCOMPARE(int(corners.edges().size()), 2 * edges);

        // Each point is its bits' first corner, in the order corners first meet them.
        QHash<QByteArray, quint32> first;
        QVector<quint32> expectedFirst;
        const quint32 cornerCount = quint32(3 * stl.triangleCount());
        for (quint32 c = 0; c < cornerCount; ++c) {
            if (!first.contains(cornerBits(stl, c))) {
                first.insert(cornerBits(stl, c), quint32(expectedFirst.size()));
                expectedFirst << c;
            }
        }
        const std::vector<quint32> &vertexCorners = corners.vertexCorners();
        QCOMPARE(QVector<quint32>(vertexCorners.begin(), vertexCorners.begin() + points),
                 expectedFirst);

        // Each triangle's vertices are its corners' points turned round, the last lit with
        // its own facet: its own corner, and a vertex of its own only where it is no point's
        // first triangle.
        const std::vector<quint32> &vertices = corners.triangleVertices();
        QCOMPARE(vertices.size(), size_t(cornerCount));
        quint32 ownVertices = 0;
        for (quint32 t = 0; t < cornerCount; t += 3) {
            QVERIFY(vertices[t + 2] < vertexCorners.size());
            const quint32 last = vertexCorners[vertices[t + 2]];
            QCOMPARE(last / 3, t / 3);
            const bool firstSomewhere = std::any_of(expectedFirst.begin(), expectedFirst.end(),
                                                    [&](quint32 c) { return c / 3 == t / 3; });
            if (!firstSomewhere) {
                QCOMPARE(vertices[t + 2], quint32(points) + ownVertices);
                ++ownVertices;
            }
            for (quint32 k = 0; k < 3; ++k) {
                QVERIFY(vertices[t + k] < vertexCorners.size());
                const quint32 corner = t + (last % 3 + 1 + k) % 3;
                QCOMPARE(cornerBits(stl, vertexCorners[vertices[t + k]]), cornerBits(stl, corner));
                if (k < 2)
                    QVERIFY(vertices[t + k] < quint32(points));
            }
        }
        QCOMPARE(corners.triangleVertexCount(), points + int(ownVertices));

        // Each side once, at the corners of the triangle that first has it, in the direction
        // that triangle runs, the second vertex made from that corner; a triangle's closing
        // side comes first.
        std::set<std::pair<quint32, quint32>> seen;
        std::vector<quint32> expectedEdges;
        for (quint32 t = 0; t < cornerCount; t += 3) {
            for (const quint32 k : {2u, 0u, 1u}) {
                const quint32 from = t + k;
                const quint32 to = t + (k + 1) % 3;
                const quint32 a = first.value(cornerBits(stl, from));
                const quint32 b = first.value(cornerBits(stl, to));
                if (a != b && seen.insert({std::min(a, b), std::max(a, b)}).second) {
                    expectedEdges.push_back(from);
                    expectedEdges.push_back(to);
                }
            }
        }
        const std::vector<quint32> &edgeVertices = corners.edges();
        QCOMPARE(edgeVertices.size(), expectedEdges.size());
        for (size_t e = 0; e < edgeVertices.size(); e += 2) {
            QVERIFY(edgeVertices[e] < quint32(points));
            QCOMPARE(cornerBits(stl, vertexCorners[edgeVertices[e]]),
                     cornerBits(stl, expectedEdges[e]));
            QVERIFY(edgeVertices[e + 1] < vertexCorners.size());
            QCOMPARE(vertexCorners[edgeVertices[e + 1]], expectedEdges[e + 1]);
        }
    }

    // Against a stable comparison sort: farthest first, ties in order, NaN last.
    void depthOrderMatchesAStableSort_data()
    {
        QTest::addColumn<std::vector<float>>("distances");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("none") << std::vector<float>{};
        QTest::newRow("one") << std::vector<float>{2.5f};
        QTest::newRow("ties keep their order") << std::vector<float>{1, 3, 1, 3, 2, 1};
        QTest::newRow("zeros, tiny and huge")
            << std::vector<float>{0.0f, 1e-40f, 3e38f, -0.0f, 1e-45f, 0.0f, inf};
        QTest::newRow("not a number last") << std::vector<float>{nan, 4, -nan, 0, inf, nan, 7};
        // Enough distances for several parts, spread over every digit of the key.
        std::vector<float> many(200000);
        QRandomGenerator random(7);
        for (float &d : many)
            d = float(std::ldexp(random.generateDouble(), int(random.bounded(-60, 60))));
        for (size_t i = 0; i < many.size(); i += 97)
            many[i] = many[i / 2];
        many[1234] = nan;
        QTest::newRow("many") << many;
    }

    void depthOrderMatchesAStableSort()
    {
        QFETCH(std::vector<float>, distances);
        std::vector<quint32> expected(distances.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = quint32(i);
        std::stable_sort(expected.begin(), expected.end(), [&](quint32 a, quint32 b) {
            const float da = distances[a];
            const float db = distances[b];
            if (std::isnan(db))
                return !std::isnan(da);
            return !std::isnan(da) && da > db;
        });
        DepthOrder depth;
        QVERIFY(depth.sort(distances) == expected);
        // Again in the memory of that sort, and after a sort of another size.
        QVERIFY(depth.sort(distances) == expected);
        depth.sort(std::vector<float>(distances.size() + 3, 1.0f));
        QVERIFY(depth.sort(distances) == expected);
        QVERIFY(depth.order() == expected);
    }
};

QTEST_APPLESS_MAIN(TestDrawData)
#include "tst_drawdata.moc"
