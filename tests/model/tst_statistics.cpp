/*
 * Checks the figures a model derives from its facets, such as extremes, radii, volume, texture
 * coordinates and colours, and how they follow rotation and scaling. Meshes are loaded from memory
 * or through a file on disk, and the larger ones are compared bit by bit with one plain pass over
 * the same mesh. The meshes built here aim at work split into parts: extremes at a seam, zeros of
 * both signs, an infinite corner. The transform tests also compare the raw bytes of the model
 * before and after.
 */
#include "ModelCompare.h"
#include "ReferenceModel.h"
#include "model/FileStl.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

// Enough facets for the statistics to be computed in parts on several threads.
fixtures::Mesh largeTorus()
{
    return fixtures::torus(200, 170);
}

// Maxima reached as 0 in one half of the model and as -0 in the other.
fixtures::Mesh signedZeros()
{
    fixtures::Mesh m;
    // 0 and -0 compare equal, so which of them survives as the maximum depends on the order of
    // comparing and merging. In the first half x reaches -0 and y reaches 0, in the second half
    // the reverse; z meets both signs in each facet.
    for (int i = 0; i < 70000; ++i) {
        const float zero = i < 35000 ? -0.0f : 0.0f;
        const float other = i < 35000 ? 0.0f : -0.0f;
        m.push_back({QVector3D(0, 0, 1), QVector3D(zero, -1, zero), QVector3D(-1, other, -1),
                     QVector3D(-1, -1, other)});
    }
    return m;
}

// A torus with one corner at minus infinity: no plane has a height, so nothing is sliced.
fixtures::Mesh unsliceable()
{
    fixtures::Mesh m = largeTorus();
    // The lowest z becomes minus infinity and the range in z infinite.
    m[m.size() / 2].b.setZ(-std::numeric_limits<float>::infinity());
    return m;
}

// A file large enough to be read in parts on several threads, whose extremes lie in the facet
// that begins before the middle byte and ends after it: x and y reach theirs there alone, and
// z reaches 0 as -0 there and as 0 in the facet after it.
fixtures::Mesh acrossTheMiddle()
{
    const int count = 400000;
    fixtures::Mesh m;
    m.reserve(count);
    // The integer division i / 1000 makes 400 rows of 1000 facets, with x from 0 to 1, y from 0 to
    // 0.4 and all corners at height -1.
    for (int i = 0; i < count; ++i) {
        const float x = float(i % 1000) / 1000.0f, y = float(i / 1000) / 1000.0f;
        m.push_back(fixtures::facet(QVector3D(x, y, -1), QVector3D(x + 0.001f, y, -1),
                                    QVector3D(x, y + 0.001f, -1)));
    }
    // The facets, 50 bytes each, start at byte 84. With 400000 of them the file has 20000084 bytes
    // and its middle is byte 10000042; (10000042 - 84) / 50 gives facet 199999, which fills bytes
    // 10000034 to 10000083.
    const qint64 middle = (84 + 50 * qint64(count)) / 2;
    const size_t across = size_t((middle - 84) / 50);
    // 5 and -5 lie outside the grid, so skipping this facet would show in the maximum of x and the
    // minimum of y. Its -0 and the 0 of the next facet compete for the maximum of z.
    m[across].b = QVector3D(5, -5, -0.0f);
    m[across + 1].c.setZ(0.0f);
    return m;
}

// The limit is an absolute distance, which suits coordinates around 1. A NaN in either vector
// makes the result false.
bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-6f;
}

QByteArray imageOf(const FileStl &model)
{
    // The byte array copies the data, so an image taken before a transform is not changed by it.
    return QByteArray(reinterpret_cast<const char *>(model.data()), int(model.size()));
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel()
    {
        FileStl model;
        QVERIFY(model.loadImage(nullptr, 0, "empty.stl"));
        // No facet has replaced the starting values, so the maximum lies below the minimum.
        QCOMPARE(model.maximum(), QVector3D(-FLT_MAX, -FLT_MAX, -FLT_MAX));
        QCOMPARE(model.minimum(), QVector3D(FLT_MAX, FLT_MAX, FLT_MAX));
        QCOMPARE(model.center(), QVector3D(0, 0, 0));
        // -FLT_MAX - FLT_MAX is beyond the range of a float and becomes minus infinity. In the
        // centre the two limits cancel out, which gives 0.
        QVERIFY(std::isinf(model.range().x()) && model.range().x() < 0);
        QCOMPARE(model.radiusMax(), -FLT_MAX);
        QCOMPARE(model.radiusMin(), FLT_MAX);
        QVERIFY(std::isinf(model.radiusRange()) && model.radiusRange() < 0);
        QCOMPARE(model.volume(), 0.0f);
        QCOMPARE(model.sliceCount(), 50);
    }

    void unitCube()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::cube()));
        QCOMPARE(model.volume(), 1.0f);
        QCOMPARE(model.center(), QVector3D(0.5f, 0.5f, 0.5f));
        QCOMPARE(model.range(), QVector3D(1, 1, 1));
        // A corner is 0.5 away from the centre on each axis, so its distance is sqrt(3 * 0.25).
        // This holds for all corners, hence a radius range of 0.
        QCOMPARE(model.radiusMin(), std::sqrt(0.75f));
        QCOMPARE(model.radiusMax(), std::sqrt(0.75f));
        QCOMPARE(model.radiusRange(), 0.0f);
        QCOMPARE(model.sliceCount(), 50);
        QVERIFY(!model.isSmoothed());
        QVERIFY(loadMesh(model, fixtures::reversed(fixtures::cube())));
        // The sign of the volume comes from the order of the corners, so the reversed cube counts
        // as inside out.
        QCOMPARE(model.volume(), -1.0f);
    }

    void agreesWithPlainPass_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::newRow("torus in parts") << largeTorus();
        QTest::newRow("signed zeros in parts") << signedZeros();
        QTest::newRow("awkward") << fixtures::awkward();
        QTest::newRow("nothing to slice, in parts") << unsliceable();
        QTest::newRow("subdivided torus") << fixtures::subdivide(fixtures::torus(20, 9));
    }
    void agreesWithPlainPass()
    {
        QFETCH(fixtures::Mesh, mesh);
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        const reference::Statistics s = reference::statistics(mesh);
        // Bits tell 0 from -0, which an ordinary comparison takes as equal.
        COMPARE_BITS(model.maximum(), s.maximum);
        COMPARE_BITS(model.minimum(), s.minimum);
        COMPARE_BITS(model.center(), s.center);
        COMPARE_BITS(model.range(), s.range);
        QVERIFY(sameBits(model.radiusMax(), s.radiusMax));
        QVERIFY(sameBits(model.radiusMin(), s.radiusMin));
        QVERIFY(sameBits(model.radiusRange(), s.radiusRange));
        QVERIFY(sameBits(model.volume(), s.volume));
        // Texture coordinates: a cylinder about the z axis through the origin.
        for (size_t i = 0; i < mesh.size(); ++i) {
            const QVector3D v[3] = {mesh[i].a, mesh[i].b, mesh[i].c};
            for (int k = 0; k < 3; ++k) {
                // The angle about the z axis without its sign, from 0 at positive x to 1 at
                // negative x: (0, 1) and (0, -1) both give 0.5. It is computed in double and
                // narrowed at the end, and the rounding of that order matters because bits are
                // compared.
                const float u =
                    float(std::fabs(std::atan2(double(v[k].y()), double(v[k].x()))) / M_PI);
                // TriangleStl::vertex() counts corners from 1, the loop from 0.
                const QVector2D st = model.texCoord(model.triangles()[i].vertex(k + 1));
                QVERIFY(sameBits(st.x(), u));
                QVERIFY(sameBits(st.y(), (v[k].z() - s.minimum.z()) / s.range.z()));
            }
        }
    }

    // A file read from disk is measured partly while its bytes arrive; the figures are those
    // of the same bytes loaded from memory and of one pass in order.
    void readFileAgreesWithPlainPass_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::newRow("extremes across the middle") << acrossTheMiddle();
        QTest::newRow("signed zeros in parts") << signedZeros();
        QTest::newRow("awkward") << fixtures::awkward();
    }
    void readFileAgreesWithPlainPass()
    {
        QFETCH(fixtures::Mesh, mesh);
        // The directory removes itself and the file in it when the test returns, also after a
        // failed check.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.stl"));
        QVERIFY(fixtures::writeStl(path, mesh));
        FileStl read, inMemory;
        QString error;
        QVERIFY2(read.load(path, &error), qPrintable(error));
        QVERIFY(loadMesh(inMemory, mesh));
        const reference::Statistics s = reference::statistics(mesh);
        COMPARE_BITS(read.maximum(), s.maximum);
        COMPARE_BITS(read.minimum(), s.minimum);
        // Both ways of loading must agree with each other as well as with the plain pass.
        COMPARE_BITS(read.maximum(), inMemory.maximum());
        COMPARE_BITS(read.minimum(), inMemory.minimum());
        QVERIFY(sameBits(read.radiusMax(), s.radiusMax));
        QVERIFY(sameBits(read.radiusMin(), s.radiusMin));
        QVERIFY(sameBits(read.volume(), s.volume));
    }

    void texCoords()
    {
        fixtures::Mesh flat = {
            fixtures::facet(QVector3D(0, -1, 2), QVector3D(0, 1, 2), QVector3D(-1, 0, 2))};
        FileStl model;
        QVERIFY(loadMesh(model, flat));
        const TriangleStl &t = model.triangles()[0];
        // The corners (0, -1) and (0, 1) are a quarter turn away from positive x, which gives 0.5;
        // (-1, 0) is half a turn away, which gives 1.
        QCOMPARE(model.texCoord(t.vertex(1)).x(), 0.5f);
        QCOMPARE(model.texCoord(t.vertex(2)).x(), 0.5f);
        QCOMPARE(model.texCoord(t.vertex(3)).x(), 1.0f);
        // All corners have z = 2, so the height coordinate is (2 - 2) / 0, which is NaN.
        QVERIFY(std::isnan(model.texCoord(t.vertex(1)).y()));
    }

    void colors_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("scale");
        QTest::newRow("radius, Flame") << int(FileStl::ValueRadius) << 3;
        QTest::newRow("range x, Rainbow") << int(FileStl::ValueRangeX) << 8;
        QTest::newRow("range y, Temperature") << int(FileStl::ValueRangeY) << 12;
        QTest::newRow("range z, BGR") << int(FileStl::ValueRangeZ) << 0;
        QTest::newRow("unknown mode is z") << 9 << 13;
    }
    void colors()
    {
        QFETCH(int, mode);
        QFETCH(int, scale);
        const fixtures::Mesh mesh = largeTorus();
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        // A freshly loaded model is coloured by z with scale 0.
        QCOMPARE(model.valueMode(), int(FileStl::ValueRangeZ));
        QCOMPARE(model.colorScaleIndex(), 0);
        model.setColorScale(scale);
        model.setValueMode(mode);
        QCOMPARE(model.colorScale()->name(), ColorScale(scale).name());
        const reference::Statistics s = reference::statistics(mesh);
        for (size_t i = 0; i < mesh.size(); i += 7) {
            const QVector3D v[3] = {mesh[i].a, mesh[i].b, mesh[i].c};
            for (int k = 0; k < 3; ++k) {
                float t;
                // Radii are measured from the centre of the model. For x and y the mode less 1
                // serves as the axis index, which relies on their values being 1 and 2; other
                // modes, 9 among them, use z.
                if (mode == FileStl::ValueRadius)
                    t = (s.center.distanceToPoint(v[k]) - s.radiusMin) / s.radiusRange;
                else if (mode == FileStl::ValueRangeX || mode == FileStl::ValueRangeY)
                    t = (v[k][mode - 1] - s.minimum[mode - 1]) / s.range[mode - 1];
                else
                    t = (v[k].z() - s.minimum.z()) / s.range.z();
                QCOMPARE(QColor(model.vertexColor(model.triangles()[i].vertex(k + 1))),
                         ColorScale(scale).colorAt(t));
            }
        }
        // Colours follow the stored mode and scale through a transform.
        model.rotate(30, 0);
        QCOMPARE(model.colorScaleIndex(), scale);
        QCOMPARE(model.valueMode(), mode);
        // The scales are numbered 0 to 14, so 15 is ignored and the earlier choice stays.
        model.setColorScale(15);
        QCOMPARE(model.colorScaleIndex(), scale);
    }

    void flatModelTakesTheFirstColour()
    {
        FileStl model;
        QVERIFY(loadMesh(
            model, {fixtures::facet(QVector3D(0, 0, 1), QVector3D(1, 0, 1), QVector3D(0, 1, 1))}));
        const TriangleStl &t = model.triangles()[0];
        // The range in z is 0, so the value to colour is 0 / 0. It gets the first colour of the
        // scale, blue for scale 0 and black for scale 14.
        QCOMPARE(QColor(model.vertexColor(t.vertex(1))), QColor(Qt::blue));
        model.setColorScale(14);
        QCOMPARE(QColor(model.vertexColor(t.vertex(3))), QColor(Qt::black));
        QCOMPARE(model.colorScaleCount(), 15);
        // An index out of range still yields a scale, here the one at index 0.
        QCOMPARE(model.colorScale(-1)->name(), QString("BGR"));
    }

    void rotate()
    {
        FileStl model;
        const fixtures::Mesh cube = fixtures::cube();
        QVERIFY(loadMesh(model, cube));
        const QByteArray before = imageOf(model);
        QVERIFY(model.slice(120).endsWith(" s"));
        model.rotate(90, 2);
        // The turn has cut the model anew, with 50 slices in place of the 120.
        QCOMPARE(model.sliceCount(), 50);
        // About z through the origin: (1, 0, 0) turns to (0, 1, 0).
        const TriangleStl &t = model.triangles()[1];
        QVERIFY(near(t.vertex(3), QVector3D(0, 1, 0)));
        // The cube turns about the origin, not about its own centre, so it moves from x between 0
        // and 1 to x between -1 and 0.
        QVERIFY(near(model.center(), QVector3D(-0.5f, 0.5f, 0.5f)));
        QVERIFY(qFuzzyCompare(model.volume(), 1.0f));
        // Axis 5 acts like 2, the z axis: this turn undoes the first one, without which the
        // comparison with the original cube below would fail.
        model.rotate(-90, 5);
        model.rotate(90, 0);
        // A quarter turn about x takes (0, 1, 0) to (0, 0, 1).
        QVERIFY(near(model.triangles()[0].vertex(2), QVector3D(0, 0, 1)));
        model.rotate(-90, 0);
        model.rotate(90, 1);
        // A quarter turn about y takes (1, 0, 0) to (0, 0, -1).
        QVERIFY(near(model.triangles()[1].vertex(3), QVector3D(0, 0, -1)));
        model.rotate(-90, 1);
        // The six turns cancel in pairs, but rounding remains, hence near() instead of an exact
        // comparison.
        const fixtures::Mesh back = meshOf(model);
        for (size_t i = 0; i < cube.size(); ++i) {
            QVERIFY(near(back[i].normal, cube[i].normal));
            QVERIFY(near(back[i].a, cube[i].a));
            QVERIFY(near(back[i].b, cube[i].b));
            QVERIFY(near(back[i].c, cube[i].c));
        }
        const QByteArray after = imageOf(model);
        // The first 84 bytes and the last two of each 50-byte facet are not geometry, so a turn
        // must leave them alone.
        QCOMPARE(after.left(84), before.left(84));
        for (int i = 0; i < int(cube.size()); ++i)
            QCOMPARE(after.mid(84 + 50 * i + 48, 2), before.mid(84 + 50 * i + 48, 2));
    }

    void scale()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::awkward()));
        const QByteArray before = imageOf(model);
        // Multiplying by 1 must give back the same bytes, even for the awkward mesh.
        model.scale(1, 1, 1);
        QCOMPARE(imageOf(model), before);

        QVERIFY(loadMesh(model, fixtures::cube()));
        const QByteArray cube = imageOf(model);
        const QVector3D normal = model.triangles()[2].normal();
        model.scale(2, 2, 2);
        QCOMPARE(model.volume(), 8.0f);
        QCOMPARE(model.range(), QVector3D(2, 2, 2));
        // Normals are multiplied like points and not brought back to length 1, so a factor of 2
        // doubles them.
        QCOMPARE(model.triangles()[2].normal(), normal * 2.0f);
        model.scale(-0.5f, 0.5f, 0.5f);
        // Halving undoes the doubling, but the negative factor also mirrors the cube in x. The
        // order of the corners stays as it was, so the volume turns negative.
        QCOMPARE(model.volume(), -1.0f);
        QCOMPARE(model.triangles()[2].normal(), QVector3D(-normal.x(), normal.y(), normal.z()));
        // Scaling is done from the origin: x from 0 to 2 becomes x from -1 to 0.
        QCOMPARE(model.minimum(), QVector3D(-1, 0, 0));
        const QByteArray after = imageOf(model);
        QCOMPARE(after.left(84), cube.left(84));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(after.mid(84 + 50 * i + 48, 2), cube.mid(84 + 50 * i + 48, 2));
    }

    void formatElapsed_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.000 s";
        QTest::newRow("half a second") << qint64(500) << "0.500 s";
        // 61500 ms are 1 minute, 1 second and 500 ms. Minutes and seconds are not padded with
        // zeros, milliseconds take three digits, and from a minute on the unit s is dropped.
        QTest::newRow("minutes") << qint64(61500) << "1:1.500";
        // 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4.
        QTest::newRow("hours") << qint64(3723004) << "1:2:3.004";
        QTest::newRow("days") << qint64(90061000) << "1d 1:1:1.004";
        // Once hours are shown, minutes and seconds follow even when they are 0.
        QTest::newRow("hours, no minutes") << qint64(3600000) << "1:0:0.000";
    }
    void formatElapsed()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(FileStl::formatElapsed(ms), text);
    }
};

QTEST_APPLESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
