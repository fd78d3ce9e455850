#include "ModelCompare.h"
#include "ReferenceModel.h"
#include "model/FileStl.h"

#include <QtTest>
#include <algorithm>
#include <random>

Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

// Records what smoothing reports and asks it to stop once isStopped was asked stopAfter times.
class RecordingProgress : public Progress
{
public:
    explicit RecordingProgress(int stopAfter = -1) : m_stopAfter(stopAfter) {}

    void setRunning(bool running) override { calls << (running ? "running" : "stopped"); }
    void setText(const QString &text) override { calls << "text " + text; }
    void setValue(int percent) override { calls << QString("value %1").arg(percent); }
    bool isStopped() const override { return ++m_asked == m_stopAfter; }

    QStringList calls;

private:
    int m_stopAfter;
    mutable int m_asked = 0;
};

std::vector<std::array<QVector3D, 3>> normalsOf(const FileStl &model)
{
    std::vector<std::array<QVector3D, 3>> normals;
    for (const TriangleStl &t : model.triangles())
        normals.push_back({t.normals[0], t.normals[1], t.normals[2]});
    return normals;
}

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
        QCOMPARE(model.smoothPointCount(), 4);
        const TriangleStl &t = model.triangles()[0];
        QCOMPARE(t.normals[0], first.normal + second.normal);
        QCOMPARE(t.normals[1], first.normal + second.normal);
        QCOMPARE(t.normals[2], first.normal);
        QCOMPARE(model.triangles()[1].normals[2], second.normal);
    }

    void closeness_data()
    {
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
            const QVector3D nudge(0.6e-5f, -0.6e-5f, 0.3e-5f);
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
        const reference::Smoothing plain = reference::smooth(mesh);
        QCOMPARE(model.smoothPointCount(), int(plain.points.size()));
        const auto normals = normalsOf(model);
        for (size_t i = 0; i < mesh.size(); ++i) {
            for (size_t k = 0; k < 3; ++k)
                COMPARE_BITS(normals[i][k], plain.normals[i][k]);
        }
    }

    void reportsProgress()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::cube()));
        RecordingProgress progress;
        const QString text = model.smooth(&progress);
        QVERIFY(text.startsWith("Smoothing: ") && text.endsWith(" s"));
        QCOMPARE(progress.calls, (QStringList{"running", "value 100", "stopped"}));

        FileStl empty;
        RecordingProgress none;
        QVERIFY(empty.smooth(&none).startsWith("Smoothing: "));
        QCOMPARE(none.calls, (QStringList{"running", "value 100", "stopped"}));
        QVERIFY(empty.isSmoothed());
    }

    void cancelLeavesNormalsAlone()
    {
        FileStl model;
        QVERIFY(loadMesh(model, fixtures::torus(10, 6)));
        const auto before = normalsOf(model);
        RecordingProgress progress(3);
        QVERIFY(model.smooth(&progress).startsWith("Smoothing... "));
        QCOMPARE(progress.calls, (QStringList{"running", "stopped"}));
        QVERIFY(!model.isSmoothed());
        QVERIFY(normalsOf(model) == before);

        // A fresh run completes; a rotation clears the flag but keeps the normals.
        RecordingProgress again;
        QVERIFY(model.smooth(&again).startsWith("Smoothing: "));
        QVERIFY(model.isSmoothed());
        const auto smoothed = normalsOf(model);
        QVERIFY(smoothed != before);
        model.rotate(45, 1);
        QVERIFY(!model.isSmoothed());
        QVERIFY(normalsOf(model) == smoothed);
    }
};

QTEST_APPLESS_MAIN(TestSmoothing)
#include "tst_smoothing.moc"
