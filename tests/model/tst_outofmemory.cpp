// Fails the model's large allocations one after another: every load, slicing and smoothing
// that runs out of memory part way must say so and leave the model as it was.

#include "FailingNew.h"
#include "ModelCompare.h"
#include "model/FileStl.h"
#include "model/Measurement.h"
#include "tools/corvana-info/InfoReport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Enough facets for the model to split its work over threads, so that allocations fail in the
// pool's threads too.
fixtures::Mesh largeMesh()
{
    // The loops below repeat their whole work for each value of k, so a larger mesh costs time
    // many times over.
    return fixtures::torus(192, 192);
}

// Quicker where the threads are not the point.
fixtures::Mesh smallMesh()
{
    return fixtures::torus(48, 48);
}

QByteArray imageOf(const FileStl &model)
{
    // This constructor copies the bytes, so the image stays as it was when the model changes
    // later.
    return QByteArray(reinterpret_cast<const char *>(model.data()), int(model.size()));
}

// The points of every slice, which change with any change of geometry or slicing.
std::vector<size_t> slicePoints(const FileStl &model)
{
    // One entry for each slice, in order, holding how many points it has; empty when the model has
    // no slices.
    std::vector<size_t> points;
    for (const auto &slice : model.slices())
        points.push_back(slice->points().size());
    return points;
}

// A copy by value of what a model shows through its accessors, taken before a failing call and
// compared with one taken after it. Taking one allocates memory itself, so it must happen while
// allocations are not being failed.
struct Snapshot
{
    QString fileName;
    QByteArray bytes;
    quint64 revision;
    std::vector<size_t> slices;
    QVector3D minimum, maximum;
    float volume;
    std::vector<std::array<QVector3D, 3>> normals;

    explicit Snapshot(const FileStl &model)
        : fileName(model.fileName()), bytes(imageOf(model)), revision(model.revision()),
          slices(slicePoints(model)), minimum(model.minimum()), maximum(model.maximum()),
          volume(model.volume())
    {
        // Three normals for each triangle, one for each corner, read through vertexNormal(); the
        // smoothing test relies on them.
        for (size_t i = 0; i < model.triangles().size(); ++i)
            normals.push_back(
                {model.vertexNormal(i, 0), model.vertexNormal(i, 1), model.vertexNormal(i, 2)});
    }

    bool operator==(const Snapshot &o) const
    {
        // The revision is part of equality, so a failed call must not even raise it.
        return fileName == o.fileName && bytes == o.bytes && revision == o.revision &&
               slices == o.slices && minimum == o.minimum && maximum == o.maximum &&
               sameBits(volume, o.volume) && normals == o.normals;
    }
};

bool saysNotEnoughMemory(const QString &message, const QString &what)
{
    // The pattern is anchored at both ends and wants a size of at least 1 MB, so an estimate of 0
    // does not pass. The inserted text is escaped because a file path holds dots, which would
    // otherwise match any character.
    const QRegularExpression pattern(QStringLiteral("^Not enough memory to %1: it needs about "
                                                    "[1-9][0-9]* MB\\.$")
                                         .arg(QRegularExpression::escape(what)));
    return pattern.match(message).hasMatch();
}

// The first failures met must be many, or the test would not reach the work's later stages.
const int enoughFailurePoints = 8;

} // namespace

// Lets a test table hold meshes, which travel in a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(fixtures::Mesh)

class TestOutOfMemory : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }
    // Qt Test calls this after each test function and each row, even when a check has ended it
    // early, so the next one does not start with failing allocations.
    void cleanup() { failingNew::never(); }

    void loadKeepsThePreviousModel_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::newRow("binary") << false << largeMesh();
        QTest::newRow("ASCII") << true << smallMesh();
    }

    // Raises k until the load gets through, so that each round breaks it at a later allocation.
    // The k that ends the loop is then the number of failed rounds.
    void loadKeepsThePreviousModel()
    {
        QFETCH(bool, ascii);
        QFETCH(fixtures::Mesh, mesh);
        const QString previousFile = dir.filePath("cube.stl");
        const QString nextFile = dir.filePath("torus.stl");
        QVERIFY(StlFixture::writeFile(previousFile, fixtures::toStl(fixtures::cube())));
        QVERIFY(StlFixture::writeFile(nextFile,
                                      ascii ? StlFixture::ascii(fixtures::stlFacets(mesh), "torus")
                                            : fixtures::toStl(mesh)));
        FileStl reference;
        QVERIFY(reference.load(nextFile));

        FileStl model;
        QVERIFY(model.load(previousFile));
        const Snapshot previous(model);
        int k = 0;
        for (;; ++k) {
            QString error;
            // Failures are switched on for the one call only; the checks after it build strings
            // and snapshots, which need memory too.
            failingNew::failAfter(k);
            const bool loaded = model.load(nextFile, &error);
            failingNew::never();
            if (loaded)
                break;
            // Shows that the load failed because an allocation did and not for some other reason.
            // The count is read after never(), which must therefore leave it standing.
            QVERIFY(failingNew::failures() > 0);
            QVERIFY2(saysNotEnoughMemory(error, QStringLiteral("load \"%1\"").arg(nextFile)),
                     qPrintable(QStringLiteral("k = %1: %2").arg(k).arg(error)));
            QVERIFY2(Snapshot(model) == previous, qPrintable(QStringLiteral("k = %1").arg(k)));
        }
        QVERIFY2(k >= enoughFailurePoints, qPrintable(QString::number(k)));
        QVERIFY(model.revision() > previous.revision);
        // A model can stand without its slices, as after rotate() in
        // transformWithoutRoomForSlices(), so a successful load has to show that it cut them.
        QVERIFY(model.sliceError().isEmpty());
        QCOMPARE(model.triangleCount(), int(mesh.size()));
        QCOMPARE(slicePoints(model), slicePoints(reference));
    }

    void slicingKeepsTheGeometry()
    {
        FileStl model;
        QVERIFY(loadMesh(model, largeMesh()));
        FileStl reference;
        QVERIFY(loadMesh(reference, largeMesh()));
        const int count = 60;
        reference.slice(count);
        const QByteArray before = imageOf(model);
        int k = 0;
        for (;; ++k) {
            failingNew::failAfter(k);
            const QString text = model.slice(count);
            failingNew::never();
            // slice() returns a text in both cases, so success is read from sliceError().
            if (model.sliceError().isEmpty())
                break;
            QVERIFY(failingNew::failures() > 0);
            QCOMPARE(text, model.sliceError());
            QVERIFY2(saysNotEnoughMemory(text, QStringLiteral("cut %1 slices").arg(count)),
                     qPrintable(text));
            // Unlike a failed load, failed slicing does not keep the earlier slices: none are
            // left, while the triangles stay.
            QCOMPARE(model.sliceCount(), 0);
            QCOMPARE(model.triangleCount(), int(largeMesh().size()));
            QVERIFY(imageOf(model) == before);
        }
        QVERIFY2(k >= enoughFailurePoints, qPrintable(QString::number(k)));
        QCOMPARE(slicePoints(model), slicePoints(reference));
    }

    void smoothingKeepsTheNormals()
    {
        FileStl model;
        QVERIFY(loadMesh(model, largeMesh()));
        FileStl reference;
        QVERIFY(loadMesh(reference, largeMesh()));
        reference.smooth(nullptr);
        const Snapshot before(model);
        int k = 0;
        for (;; ++k) {
            failingNew::failAfter(k);
            const QString text = model.smooth(nullptr);
            failingNew::never();
            // As with slicing, the returned text does not tell success; isSmoothed() does.
            if (model.isSmoothed())
                break;
            QVERIFY(failingNew::failures() > 0);
            QVERIFY2(saysNotEnoughMemory(text, QStringLiteral("smooth")), qPrintable(text));
            QVERIFY(Snapshot(model) == before);
        }
        // Smoothing is held to fewer failure points than loading and slicing.
        QVERIFY2(k >= 3, qPrintable(QString::number(k)));
        // Two models never share a revision; everything else must agree.
        Snapshot expected(reference);
        expected.revision = model.revision();
        QVERIFY(Snapshot(model) == expected);
        QCOMPARE(model.smoothPointCount(), reference.smoothPointCount());
    }

    void transformWithoutRoomForSlices()
    {
        FileStl model;
        QVERIFY(loadMesh(model, largeMesh()));
        // With k = 0 no large allocation gets through. rotate() has to report the lack of slices
        // through sliceError(), and a later slice() must bring them back and clear the error.
        failingNew::failAfter(0);
        model.rotate(90.0f, 0);
        failingNew::never();
        QVERIFY2(
            saysNotEnoughMemory(model.sliceError(),
                                QStringLiteral("cut %1 slices").arg(FileStl::defaultSliceCount)),
            qPrintable(model.sliceError()));
        QCOMPARE(model.sliceCount(), 0);
        QVERIFY(model.slice(FileStl::defaultSliceCount).endsWith(" s"));
        QVERIFY(model.sliceError().isEmpty());
        QCOMPARE(model.sliceCount(), FileStl::defaultSliceCount);
    }

    // What corvana-info reports for each file: a message, never a crash.
    void measuringWithoutRoomPicksNothing()
    {
        FileStl model;
        QVERIFY(loadMesh(model, largeMesh()));
        const QVector3D c = model.triangles().front().centroid();
        // The ray starts 1000 above the centroid of the first triangle and points straight down
        // through it, so that the pick has something to hit.
        const Vec3d origin{c.x(), c.y(), c.z() + 1000.0};
        const Vec3d down{0.0, 0.0, -1.0};
        Measurement measurement;
        int k = 0;
        for (;; ++k) {
            failingNew::failAfter(k);
            const bool picked = measurement.pick(model, origin, down);
            failingNew::never();
            if (picked)
                break;
            QVERIFY(failingNew::failures() > 0);
            // A failed pick must leave neither a point nor a half-built preparation behind.
            QCOMPARE(measurement.pointCount(), 0);
            QVERIFY(!measurement.isPrepared(model));
        }
        QVERIFY2(k >= 1, qPrintable(QString::number(k)));
        QCOMPARE(measurement.pointCount(), 1);
    }

    void infoReportsEveryShortage()
    {
        const QString file = dir.filePath("torus.stl");
        QVERIFY(StlFixture::writeFile(file, fixtures::toStl(smallMesh())));
        InfoOptions options;
        // The options ask for rotation, slices, smoothing and the mesh check together, so that a
        // shortage can strike at each stage.
        options.files = QStringList{file};
        options.rotate = std::make_pair(2, 30.0f);
        options.slices = 200;
        options.smooth = true;
        options.check = true;
        QSet<QString> stages;
        int k = 0;
        for (;; ++k) {
            QJsonObject report;
            QString error;
            failingNew::failAfter(k);
            QStringList warnings;
            const bool described =
                describeFile(QFile::encodeName(file), options, &report, &error, &warnings);
            failingNew::never();
            if (described)
                break;
            // Both places marked %1 take the same path. The second group holds the stage, and the
            // mesh check is the one stage that gives no size.
            const QRegularExpression pattern(
                QStringLiteral("^(\"%1\": )?Not enough memory to ((load \"%1\"|cut (50|200) "
                               "slices|smooth): it needs about [1-9][0-9]* MB|check the mesh)\\.$")
                    .arg(QRegularExpression::escape(file)));
            const QRegularExpressionMatch match = pattern.match(error);
            QVERIFY2(match.hasMatch(), qPrintable(error));
            // The first word of the second group names the stage. For smoothing that word is
            // "smooth:", so the colon is removed.
            stages.insert(match.captured(2).section(' ', 0, 0).remove(':'));
        }
        // Each of the stages ran out of memory at some k.
        QCOMPARE(stages, (QSet<QString>{"load", "cut", "smooth", "check"}));
    }

private:
    QTemporaryDir dir;
};

// Runs the tests without a GUI; the moc output below is needed because the class is declared here.
QTEST_GUILESS_MAIN(TestOutOfMemory)
#include "tst_outofmemory.moc"
