/*
 * Checks measuring between two points picked on a model's surface. Most slots load two level
 * floors at different heights, shoot rays straight down through pickDown and compare the resulting
 * points, distance or text with values worked out by hand. The later slots change the model
 * between picks, to see that old points are dropped and new ones come from the new geometry.
 */
#include "ModelCompare.h"
#include "model/FileStl.h"
#include "model/Measurement.h"

#include <QLocale>
#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(Vec3d)

namespace {

// Two floors seen from above: z = 0 where x > 0 and z = high where x < 0, both reaching far
// out, so a ray straight down at (x, y) picks (x, y, 0) or (x, y, high).
fixtures::Mesh floors(float high, float far = 100.0f)
{
    const auto quad = [](const QVector3D &a, const QVector3D &b, const QVector3D &c,
                         const QVector3D &d) {
        // The quad is split along the diagonal a-c, and both halves keep its winding.
        return fixtures::Mesh{fixtures::facet(a, b, c), fixtures::facet(a, c, d)};
    };
    fixtures::Mesh mesh = quad(QVector3D(0, -far, 0), QVector3D(far, -far, 0),
                               QVector3D(far, far, 0), QVector3D(0, far, 0));
    const fixtures::Mesh upper = quad(QVector3D(-far, -far, high), QVector3D(0, -far, high),
                                      QVector3D(0, far, high), QVector3D(-far, far, high));
    mesh.insert(mesh.end(), upper.begin(), upper.end());
    return mesh;
}

bool pickDown(Measurement &m, const FileStl &model, double x, double y)
{
    // The ray starts far above the floors, so x and y choose the point and the floor's height
    // gives z.
    return m.pick(model, {x, y, 1e7}, {0, 0, -1});
}

} // namespace

class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<float>("high");
        QTest::addColumn<float>("far");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");

        // The first point is (1, 2, 0) and the second (-2, 6, 12), so the distance is the root of
        // 9 + 16 + 144 = 169, which is 13.
        QTest::newRow("whole numbers") << 12.0f << 10.0f << QPointF(1, 2) << QPointF(-2, 6) << "C"
                                       << "Distance 13 (dx -3, dy 4, dz 12)";
        // The numbers keep their decimal point even where the default locale writes a comma.
        QTest::newRow("decimal comma locale")
            << 0.5f << 10.0f << QPointF(0.25, 0) << QPointF(-0.25, 0) << "de_DE"
            << "Distance 0.707107 (dx -0.5, dy 0, dz 0.5)";
        // The true dx is 1234567, which six digits shorten to 1.23457e+06. The floor reaches out
        // to 2e6 so that the ray still meets it.
        QTest::newRow("six significant digits")
            << 0.0f << 2e6f << QPointF(0.5, 0) << QPointF(1234567.5, 3) << "C"
            << "Distance 1.23457e+06 (dx 1.23457e+06, dy 3, dz 0)";
        // Near 1, floats are about 1.2e-7 apart, so points kept as floats would give 0.000123501
        // here; the picked coordinates need double precision.
        QTest::newRow("small") << 0.0f << 10.0f << QPointF(1, 1) << QPointF(1.000123456, 1) << "C"
                               << "Distance 0.000123456 (dx 0.000123456, dy 0, dz 0)";
        // Picking the same spot again counts as a second point and is not rejected.
        QTest::newRow("same point") << 0.0f << 10.0f << QPointF(3, 4) << QPointF(3, 4) << "C"
                                    << "Distance 0 (dx 0, dy 0, dz 0)";
    }

    void text()
    {
        QFETCH(float, high);
        QFETCH(float, far);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        FileStl model;
        QVERIFY(loadMesh(model, floors(high, far)));
        Measurement m;
        QVERIFY(m.text().isEmpty());
        QVERIFY(pickDown(m, model, first.x(), first.y()));
        QCOMPARE(m.pointCount(), 1);
        QVERIFY2(m.text().startsWith("First point ("), qPrintable(m.text()));
        QVERIFY(pickDown(m, model, second.x(), second.y()));
        QCOMPARE(m.pointCount(), 2);
        // The text is taken while the row's locale is in force, and the locale is put back before
        // QCOMPARE, which leaves the function when it fails.
        const QString shown = m.text();
        QLocale::setDefault(before);
        QCOMPARE(shown, text);
    }

    void firstPointText()
    {
        FileStl model;
        QVERIFY(loadMesh(model, floors(-2.5f)));
        Measurement m;
        QVERIFY(pickDown(m, model, -0.125, 7));
        QCOMPARE(m.text(), QStringLiteral("First point (-0.125, 7, -2.5)"));
    }

    void thirdPickStartsAgain()
    {
        FileStl model;
        QVERIFY(loadMesh(model, floors(1)));
        Measurement m;
        QVERIFY(pickDown(m, model, 1, 0));
        QVERIFY(pickDown(m, model, 2, 0));
        // With two points set, the next pick becomes a new first point instead of being refused or
        // replacing the second.
        QVERIFY(pickDown(m, model, -3, 0));
        QCOMPARE(m.pointCount(), 1);
        QCOMPARE(m.point(0).x, -3.0);
        QCOMPARE(m.point(0).z, 1.0);
        QVERIFY(pickDown(m, model, 5, 0));
        // From (-3, 0, 1) to (5, 0, 0), dx is 8 and dz is -1.
        QCOMPARE(m.distance(), std::sqrt(8.0 * 8.0 + 1.0));
    }

    void missChangesNothing()
    {
        FileStl model;
        QVERIFY(loadMesh(model, floors(1)));
        Measurement m;
        QVERIFY(pickDown(m, model, 1, 0));
        // This ray starts above the floors and points away from them.
        QVERIFY(!m.pick(model, {1, 0, 1e7}, {0, 0, 1}));
        // The floors end at 100, so x = 200 is a miss, with one point set here and with two
        // further down.
        QVERIFY(!pickDown(m, model, 200, 0));
        QCOMPARE(m.pointCount(), 1);
        QVERIFY(pickDown(m, model, 4, 0));
        QVERIFY(!pickDown(m, model, 0, 300));
        QCOMPARE(m.pointCount(), 2);
        QCOMPARE(m.distance(), 3.0);
    }

    void clearDropsThePoints()
    {
        FileStl model;
        QVERIFY(loadMesh(model, floors(1)));
        Measurement m;
        QVERIFY(pickDown(m, model, 1, 0));
        QVERIFY(pickDown(m, model, 2, 0));
        m.clear();
        QCOMPARE(m.pointCount(), 0);
        QVERIFY(m.text().isEmpty());
        // One point after this pick shows that clear() also reset the place in the sequence.
        QVERIFY(pickDown(m, model, 2, 0));
        QCOMPARE(m.pointCount(), 1);
    }

    // After a transform or a new file the points no longer lie on the surface, and picks must
    // run against the new geometry.
    void geometryChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("rotate") << 0;
        QTest::newRow("scale") << 1;
        QTest::newRow("open") << 2;
    }

    void geometryChange()
    {
        QFETCH(int, change);
        FileStl model;
        QVERIFY(loadMesh(model, floors(1)));
        Measurement m;
        // Meeting a model for the first time does not count as a change.
        QVERIFY(!m.follow(model));
        QVERIFY(pickDown(m, model, 1, 0));
        QVERIFY(!m.follow(model));
        QCOMPARE(m.pointCount(), 1);
        switch (change) {
        case 0:
            model.rotate(90, 0); // the floors now stand upright in the plane y = 0 or y = -1
            break;
        case 1:
            model.scale(1, 1, 3);
            break;
        default:
            QVERIFY(loadMesh(model, floors(4)));
            break;
        }
        QVERIFY(m.follow(model));
        QCOMPARE(m.pointCount(), 0);
        // A change is reported once; after that the measurement is in step with the model again.
        QVERIFY(!m.follow(model));
        const bool upright = change == 0;
        // Once upright, the floors are parallel to a downward ray, and y = 0.5 lies in neither of
        // their planes, so the pick must miss.
        QCOMPARE(pickDown(m, model, -1, 0.5), !upright);
        if (upright) {
            // The upper floor, once at z = 1, now stands at y = -1, and a ray along -y meets it
            // there. Rotation rounds, hence the tolerance.
            QVERIFY(m.pick(model, {-1, 5, 0.5}, {0, -1, 0}));
            QVERIFY2(std::fabs(m.point(0).y + 1.0) < 1e-4, QByteArray::number(m.point(0).y));
        } else {
            QCOMPARE(m.point(0).z, change == 1 ? 3.0 : 4.0);
        }
    }

    void pickFollowsWithoutBeingAsked()
    {
        FileStl model;
        QVERIFY(loadMesh(model, floors(1)));
        Measurement m;
        // Preparing ahead must not tie later picks to the geometry of that moment.
        m.prepare(model);
        QVERIFY(pickDown(m, model, -1, 0));
        model.scale(1, 1, 2);
        // No follow() comes between the scaling and this pick. The pick has to notice the change
        // itself, drop the old point, leaving one and not two, and find z = 1 * 2 = 2.
        QVERIFY(pickDown(m, model, -1, 0));
        QCOMPARE(m.pointCount(), 1);
        QCOMPARE(m.point(0).z, 2.0);
    }
};

QTEST_APPLESS_MAIN(TestMeasurement)
#include "tst_measurement.moc"
