#include "MeshFixtures.h"
#include "model/DetailCopy.h"
#include "model/FileStl.h"
#include "model/Progress.h"

#include <QtTest>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace fixtures;

Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

// A sheet over the unit square, n by n squares, bent so that no two neighbours lie in one
// plane: open all round.
Mesh sheet(int n)
{
    const auto at = [n](int i, int j) {
        const float x = float(i) / n;
        const float y = float(j) / n;
        return QVector3D(x, y, 0.2f * std::sin(6.0f * x) * std::cos(5.0f * y));
    };
    Mesh mesh;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mesh.push_back(facet(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            mesh.push_back(facet(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
    return mesh;
}

// Says stop once it has been asked `answers` times.
class StopAfter : public Progress
{
public:
    explicit StopAfter(int answers) : answers(answers) {}
    void setRunning(bool) override {}
    void setText(const QString &) override {}
    void setValue(int) override {}
    bool isStopped() const override { return ++asked > answers; }

    const int answers;
    mutable int asked = 0;
};

using Bits = std::array<quint32, 3>;

Bits bitsAt(const FileStl &model, quint32 corner)
{
    Bits bits;
    std::memcpy(bits.data(), model.triangles()[corner / 3].facet + 12 * (corner % 3 + 1), 12);
    return bits;
}

bool load(FileStl &model, const Mesh &mesh)
{
    const QByteArray stl = toStl(mesh);
    return model.loadImage(reinterpret_cast<const unsigned char *>(stl.constData()), stl.size(),
                           QStringLiteral("mesh.stl"));
}

QVector3D pointAt(const FileStl &model, quint32 corner)
{
    return model.triangles()[corner / 3].vertex(int(corner % 3) + 1);
}

// Six times the volume the triangles enclose, signed by their turning.
double volume6(const FileStl &model, const std::vector<quint32> &corners)
{
    double sum = 0.0;
    for (size_t i = 0; i < corners.size(); i += 3) {
        const QVector3D a = pointAt(model, corners[i]);
        const QVector3D b = pointAt(model, corners[i + 1]);
        const QVector3D c = pointAt(model, corners[i + 2]);
        sum += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)));
    }
    return sum;
}

} // namespace

class TestDetailCopy : public QObject
{
    Q_OBJECT

private slots:
    // The copy's shape against the model's: as many triangles as asked for, near enough, the
    // same enclosed volume turned the same way, the same open border and no gap between
    // pieces; and what drawing relies on: every triangle ends on a vertex of its own, each
    // edge is a side of a triangle and listed once.
    void keepsTheShape_data()
    {
        QTest::addColumn<Mesh>("mesh");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("closed");
        QTest::newRow("torus, one piece") << torus(128, 64) << 2000 << 65536 << true;
        QTest::newRow("torus, pieces") << torus(128, 64) << 3000 << 4096 << true;
        QTest::newRow("torus turned inside out, pieces")
            << reversed(torus(128, 64)) << 3000 << 4096 << true;
        QTest::newRow("open sheet, pieces") << sheet(100) << 2000 << 4096 << false;
    }
    void keepsTheShape()
    {
        QFETCH(Mesh, mesh);
        QFETCH(int, target);
        QFETCH(int, piece);
        QFETCH(bool, closed);
        FileStl model;
        QVERIFY(load(model, mesh));
        DetailCopy copy;
        QVERIFY(copy.build(model.triangles(), size_t(target), nullptr, size_t(piece)));

        QVERIFY2(copy.triangleCount() <= size_t(target) * 3 / 2 &&
                     copy.triangleCount() >= size_t(target) / 4,
                 qPrintable(QString::number(copy.triangleCount())));
        const auto &vertexCorners = copy.vertexCorners();
        for (const quint32 c : vertexCorners)
            QVERIFY(c < 3 * size_t(model.triangleCount()));

        // The triangles as model corners.
        std::vector<quint32> corners;
        for (const quint32 v : copy.triangles()) {
            QVERIFY(v < vertexCorners.size());
            corners.push_back(vertexCorners[v]);
        }
        std::vector<quint32> modelCorners(3 * size_t(model.triangleCount()));
        for (size_t c = 0; c < modelCorners.size(); ++c)
            modelCorners[c] = quint32(c);
        const double full = volume6(model, modelCorners);
        const double simplified = volume6(model, corners);
        if (closed)
            QVERIFY2(std::abs(simplified - full) < 0.03 * std::abs(full),
                     qPrintable(QStringLiteral("%1 against %2").arg(simplified).arg(full)));

        // Sides by the bits of their ends: a closed model's copy has no side once (no crack
        // between pieces, no hole), an open one's border lies on the model's border.
        std::map<std::pair<Bits, Bits>, int> sides;
        for (size_t i = 0; i < corners.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                Bits a = bitsAt(model, corners[i + size_t(k)]);
                Bits b = bitsAt(model, corners[i + size_t(k + 1) % 3]);
                if (b < a)
                    std::swap(a, b);
                ++sides[{a, b}];
            }
        }
        for (const auto &side : sides) {
            if (closed) {
                QCOMPARE(side.second % 2, 0);
            } else if (side.second == 1) {
                const auto onBorder = [](const Bits &bits) {
                    float p[3];
                    std::memcpy(p, bits.data(), sizeof p);
                    return p[0] == 0.0f || p[0] == 1.0f || p[1] == 0.0f || p[1] == 1.0f;
                };
                QVERIFY(onBorder(side.first.first) && onBorder(side.first.second));
            }
        }

        // Flat shading gives each triangle the normal of its last vertex.
        std::set<quint32> lasts;
        for (size_t i = 2; i < copy.triangles().size(); i += 3)
            QVERIFY(lasts.insert(copy.triangles()[i]).second);

        std::set<std::pair<quint32, quint32>> pointSides;
        for (size_t i = 0; i < copy.triangles().size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                const auto point = [&](quint32 v) {
                    // A triangle's own vertex stands where a point does.
                    if (v < copy.pointCount())
                        return v;
                    for (quint32 p = 0; p < copy.pointCount(); ++p) {
                        if (vertexCorners[p] == vertexCorners[v])
                            return p;
                    }
                    return quint32(UINT32_MAX);
                };
                quint32 a = point(copy.triangles()[i + size_t(k)]);
                quint32 b = point(copy.triangles()[i + size_t(k + 1) % 3]);
                QVERIFY(a < copy.pointCount() && b < copy.pointCount());
                pointSides.insert({std::min(a, b), std::max(a, b)});
            }
        }
        std::set<std::pair<quint32, quint32>> edges;
        for (size_t i = 0; i < copy.edges().size(); i += 2) {
            const quint32 a = copy.edges()[i];
            const quint32 b = copy.edges()[i + 1];
            QVERIFY(edges.insert({std::min(a, b), std::max(a, b)}).second);
        }
        QCOMPARE(edges, pointSides);
        QVERIFY(copy.bytes() >= 4 * (vertexCorners.size() + copy.triangles().size()));
    }

    // A stop is answered between pieces and leaves nothing.
    void stopsBetweenPieces_data()
    {
        QTest::addColumn<int>("answers");
        QTest::newRow("before the first piece") << 0;
        QTest::newRow("after the first piece") << 1;
        QTest::newRow("after the third piece") << 3;
    }
    void stopsBetweenPieces()
    {
        QFETCH(int, answers);
        FileStl model;
        QVERIFY(load(model, torus(128, 64)));
        DetailCopy copy;
        QVERIFY(copy.build(model.triangles(), 1000, nullptr, 2048));
        StopAfter stop(answers);
        QVERIFY(!copy.build(model.triangles(), 1000, &stop, 2048));
        QCOMPARE(stop.asked, answers + 1);
        QCOMPARE(copy.triangleCount(), size_t(0));
        QVERIFY(copy.vertexCorners().empty());
        QVERIFY(copy.edges().empty());
    }

    // Coordinates that are not numbers or not finite, repeated and degenerate facets, and no
    // facets at all: a copy whose vertices are corners of the model, and no crash.
    void takesAwkwardModels_data()
    {
        QTest::addColumn<Mesh>("mesh");
        QTest::newRow("awkward") << awkward();
        QTest::newRow("empty") << Mesh();
    }
    void takesAwkwardModels()
    {
        QFETCH(Mesh, mesh);
        FileStl model;
        QVERIFY(load(model, mesh));
        DetailCopy copy;
        QVERIFY(copy.build(model.triangles(), 10, nullptr, 16));
        QVERIFY(copy.triangleCount() <= size_t(model.triangleCount()));
        for (const quint32 c : copy.vertexCorners())
            QVERIFY(c < 3 * size_t(model.triangleCount()));
        for (const quint32 v : copy.triangles())
            QVERIFY(v < copy.vertexCorners().size());
    }
};

QTEST_GUILESS_MAIN(TestDetailCopy)
#include "tst_detailcopy.moc"
