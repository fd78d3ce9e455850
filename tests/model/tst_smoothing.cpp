/*
 * Checks smoothing, which merges nearly equal corners into shared points and gives each corner the
 * sum of the unit normals of the facets meeting there. Small meshes have their sums written out,
 * and larger ones are compared bit by bit with a plain linear search. The remaining tests watch
 * the run itself: the calls made on the progress object, a cancelled run, and a model that is
 * rotated from within a progress call. They share the rule that a run which does not finish must
 * leave neither new normals nor the smoothed flag behind.
 */
#include "ModelCompare.h"
#include "ProgressRecorder.h"
#include "ReferenceModel.h"
#include "model/FileStl.h"

#include <QtTest>
#include <algorithm>
#include <limits>
#include <random>

Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

// Collects three normals per triangle, in triangle and corner order, so that two models, or one
// model at two moments, can be compared with ==.
std::vector<std::array<QVector3D, 3>> normalsOf(const FileStl &model)
{
    std::vector<std::array<QVector3D, 3>> normals;
    for (size_t i = 0; i < model.triangles().size(); ++i)
        normals.push_back(
            {model.vertexNormal(i, 0), model.vertexNormal(i, 1), model.vertexNormal(i, 2)});
    return normals;
}

// Rotates the model when told the given call, as a Rotate pressed in a dialog that the
// progress dialog's event processing serves would.
class RotatingProgress : public ProgressRecorder
{
public:
    RotatingProgress(FileStl *model, const QString &when) : m_model(model), m_when(when) {}

    void setRunning(bool running) override
    {
        // The call has to be recorded first, because rotateAt() looks at the last entry of calls.
        ProgressRecorder::setRunning(running);
        rotateAt(calls.constLast());
    }
    void setValue(int percent) override
    {
        ProgressRecorder::setValue(percent);
        rotateAt(calls.constLast());
    }

private:
    void rotateAt(const QString &call)
    {
        // The match is on the recorded text, such as "running" or "value 100". The rotation then
        // happens inside smooth(), on the very model being smoothed.
        if (call == m_when)
            m_model->rotate(90, 0);
    }

    // Borrowed, not owned: the model has to outlive this object.
    FileStl *m_model;
    QString m_when;
};

} // namespace

class TestSmoothing : public QObject
{
    Q_OBJECT

private slots:
    void sharedEdge()
    {
        const fixtures::Facet first =
            fixtures::facet(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0));
        const fixtures::Facet second =
            fixtures::facet(QVector3D(1, 0, 0), QVector3D(0, 0, 0), QVector3D(0.5f, 0, 1));
        FileStl model;
        QVERIFY(loadMesh(model, {first, second}));
        QVERIFY(model.smooth(nullptr).startsWith("Smoothing: "));
        QVERIFY(model.isSmoothed());
        // Of the six corners, the two at (0, 0, 0) merge and so do the two at (1, 0, 0), which
        // leaves four points.
        QCOMPARE(model.smoothPointCount(), 4);
        // Sums are not brought back to length 1: (0, 0, 1) + (0, 1, 0) stays (0, 1, 1).
        QCOMPARE(model.vertexNormal(0, 0), first.normal + second.normal);
        QCOMPARE(model.vertexNormal(0, 1), first.normal + second.normal);
        QCOMPARE(model.vertexNormal(0, 2), first.normal);
        QCOMPARE(model.vertexNormal(1, 2), second.normal);
    }

    // Two facets meeting along the edge from (0, 0, 0) to (1, 0, 0), with unit normals
    // (0, 0, 1) and (0, 1, 0) by their vertex order, however their files spell them.
    void brokenNormalsSmoothLikeTrueOnes_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0.5f, 0, 1);
        // The second facet runs from b to a, against the first, so the shared edge is walked in
        // opposite directions as on a closed surface.
        const auto pair = [&](const QVector3D &first, const QVector3D &second) {
            return fixtures::Mesh{{first, a, b, c}, {second, b, a, d}};
        };
        // Takes the mesh by value, so truth stays as it is. The extra facet comes third, behind
        // the two that are checked.
        const auto with = [](fixtures::Mesh m, const fixtures::Facet &f) {
            m.push_back(f);
            return m;
        };
        const fixtures::Mesh truth = pair(QVector3D(0, 0, 1), QVector3D(0, 1, 0));
        QTest::newRow("true") << truth;
        QTest::newRow("zero") << pair(QVector3D(), QVector3D());
        QTest::newRow("not finite") << pair(QVector3D(nan, 0, 0), QVector3D(0, inf, 0));
        // Length must not act as a weight: normals of length 7 and 0.25 have to count like unit
        // ones.
        QTest::newRow("long and short") << pair(QVector3D(0, 0, 7), QVector3D(0, 0.25f, 0));
        // A sliver along the shared edge, as meshing tools leave behind.
        const QVector3D middle(0.5f, 0, 0);
        QTest::newRow("zero-area neighbour, zero normal")
            << with(truth, {QVector3D(), a, middle, b});
        QTest::newRow("zero-area neighbour, broken normal")
            << with(truth, {QVector3D(nan, nan, nan), b, middle, a});
        QTest::newRow("zero-area neighbour, one point")
            << with(truth, {QVector3D(inf, 0, 0), a, a, a});
    }
    void brokenNormalsSmoothLikeTrueOnes()
    {
        QFETCH(fixtures::Mesh, mesh);
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        QVERIFY(!model.smooth(nullptr).isEmpty());
        const QVector3D shared(0, 1, 1);
        const auto normals = normalsOf(model);
        // Corners on the shared edge get both unit normals, the third corner of each facet just
        // its own.
        const QVector3D expected[2][3] = {{shared, shared, QVector3D(0, 0, 1)},
                                          {shared, shared, QVector3D(0, 1, 0)}};
        // Only the first two facets are checked. A sliver, where there is one, has no area and
        // must not change their sums.
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k)
                QVERIFY2((normals[size_t(i)][size_t(k)] - expected[i][k]).length() < 1e-6f,
                         describe(normals[size_t(i)][size_t(k)]));
        }
        // The file keeps the normals it came with.
        const fixtures::Mesh kept = meshOf(model);
        // Some rows hold NaN in their normals, so == would fail even on an unchanged value.
        for (size_t i = 0; i < mesh.size(); ++i)
            COMPARE_BITS(kept[i].normal, mesh[i].normal);
    }

    void closeness_data()
    {
        // The facets have two corners in common exactly, so the moved one decides between 3 and 4
        // points. The limit for merging thus lies between 5e-6 and 2e-5.
        QTest::addColumn<float>("offset");
        QTest::addColumn<int>("points");
        QTest::newRow("5e-6 apart merge") << 5e-6f << 3;
        QTest::newRow("2e-5 apart stay apart") << 2e-5f << 4;
    }
    void closeness()
    {
        QFETCH(float, offset);
        QFETCH(int, points);
        FileStl model;
        QVERIFY(loadMesh(
            model,
            {fixtures::facet(QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0)),
             fixtures::facet(QVector3D(offset, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0))}));
        QVERIFY(!model.smooth(nullptr).isEmpty());
        QCOMPARE(model.smoothPointCount(), points);
    }

    // The hash must find the very points, and add the very sums in the very order, that
    // searching all points from the first does.
    void agreesWithLinearSearch_data()
    {
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::newRow("subdivided torus") << fixtures::subdivide(fixtures::torus(30, 12));
        QTest::newRow("awkward") << fixtures::awkward();
        // More corners than any cache of recent ones holds, far apart in facet order, with
        // nearly equal copies among them.
        QTest::newRow("large torus, shuffled, near copies") << [] {
            fixtures::Mesh m = fixtures::subdivide(fixtures::subdivide(fixtures::torus(30, 12)));
            std::mt19937 random(7);
            std::shuffle(m.begin(), m.end(), random);
            // This shift is 0.9e-5 long, between the distance that merges and the one that does
            // not in closeness().
            const QVector3D nudge(0.6e-5f, -0.6e-5f, 0.3e-5f);
            // The mesh grows inside the loop and its size is read again on each turn, so late
            // turns copy earlier copies, whose corners a and c then move twice. With 100 facets, i
            // = 100 copies the copy of facet 0, and the loop ends at i = 125 with 125 facets. The
            // new facet is built before push_back() can move the storage.
            for (size_t i = 0; i < m.size(); i += 5)
                m.push_back({m[i].normal, m[i].a + nudge, m[i].b, m[i].c - nudge});
            return m;
        }();
        QTest::newRow("cube twice, one reversed") << [] {
            fixtures::Mesh m = fixtures::cube();
            const fixtures::Mesh r = fixtures::reversed(fixtures::cube());
            m.insert(m.end(), r.begin(), r.end());
            return m;
        }();
    }
    void agreesWithLinearSearch()
    {
        QFETCH(fixtures::Mesh, mesh);
        FileStl model;
        QVERIFY(loadMesh(model, mesh));
        QVERIFY(!model.smooth(nullptr).isEmpty());
        // The expected result is computed from the mesh itself, not from the loaded model.
        const reference::Smoothing plain = reference::smooth(mesh);
        QCOMPARE(model.smoothPointCount(), int(plain.points.size()));
        const auto normals = normalsOf(model);
        for (size_t i = 0; i < mesh.size(); ++i) {
            // Float sums depend on the order of adding, as (x + y) + z can differ from x + (y +
            // z). Equal bits therefore show that the facets were added in the same order.
            for (size_t k = 0; k < 3; ++k)
                COMPARE_BITS(normals[i][k], plain.normals[i][k]);
        }
    }

    void reportsProgress()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::cube()));
        ProgressRecorder progress;
        const QString text = model.smooth(&progress);
        QVERIFY(text.startsWith("Smoothing: ") && text.endsWith(" s"));
        QCOMPARE(progress.calls, (QStringList{"running", "value 100", "stopped"}));

        // A model without triangles goes through the same calls and counts as smoothed afterwards.
        FileStl empty;
        ProgressRecorder none;
        QVERIFY(empty.smooth(&none).startsWith("Smoothing: "));
        QCOMPARE(none.calls, (QStringList{"running", "value 100", "stopped"}));
        QVERIFY(empty.isSmoothed());
    }

    void cancelLeavesNormalsAlone()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::torus(10, 6)));
        const auto before = normalsOf(model);
        // This recorder cancels the run partway, so no final value is reported and the text begins
        // with "Smoothing... " instead of "Smoothing: ".
        ProgressRecorder progress(3);
        QVERIFY(model.smooth(&progress).startsWith("Smoothing... "));
        QCOMPARE(progress.calls, (QStringList{"running", "stopped"}));
        QVERIFY(!model.isSmoothed());
        // No half-made sums may remain, so the sums must not reach the model before the run is
        // complete.
        QVERIFY(normalsOf(model) == before);

        // A fresh run completes; a rotation clears the flag but keeps the normals.
        ProgressRecorder again;
        QVERIFY(model.smooth(&again).startsWith("Smoothing: "));
        QVERIFY(model.isSmoothed());
        const auto smoothed = normalsOf(model);
        // Shows that the run did change the normals, so that the last check can tell kept normals
        // from reset ones.
        QVERIFY(smoothed != before);
        model.rotate(45, 1);
        QVERIFY(!model.isSmoothed());
        // The normals are not turned along with the shape and no longer fit it, which is why the
        // flag has to drop.
        QVERIFY(normalsOf(model) == smoothed);
    }

    // A change before the first triangle is read is smoothed; one after it was read stops
    // the run, which must not mark the changed model smoothed with the old shape's normals.
    void changeWhileRunning_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("smoothed");
        QTest::newRow("at the start") << "running" << true;
        QTest::newRow("at the end") << "value 100" << false;
    }

    void changeWhileRunning()
    {
        QFETCH(QString, when);
        QFETCH(bool, smoothed);
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::torus(10, 6)));
        RotatingProgress progress(&model, when);
        const QString text = model.smooth(&progress);
        // The progress has to be stopped on both paths, also when the run is given up.
        QCOMPARE(progress.calls.constLast(), QString("stopped"));
        FileStl rotated;
        QVERIFY(loadMesh(rotated, fixtures::torus(10, 6)));
        // A second model gets the same turn outside a run and serves as the expected result.
        rotated.rotate(90, 0);
        if (smoothed) {
            QVERIFY(text.startsWith("Smoothing: "));
            QVERIFY(model.isSmoothed());
            QVERIFY(model.smoothError().isEmpty());
            // Smoothing follows the turn here. In the other case this model stays unsmoothed, so
            // the interrupted one must hold the normals of a turned model that was not smoothed.
            QVERIFY(!rotated.smooth(nullptr).isEmpty());
        } else {
            QCOMPARE(text, QString("Smoothing stopped: the model changed while it ran."));
            QVERIFY(!model.isSmoothed());
            // The reason stays available from the model after smooth() has returned.
            QCOMPARE(model.smoothError(), text);
        }
        QVERIFY(normalsOf(model) == normalsOf(rotated));
    }
};

QTEST_APPLESS_MAIN(TestSmoothing)
#include "tst_smoothing.moc"
