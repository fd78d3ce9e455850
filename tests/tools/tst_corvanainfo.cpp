#include "../model/ModelCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json;
};

Run run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(CORVANA_INFO_PATH), arguments);
    Run r;
    if (!process.waitForFinished(60000))
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    r.json = QJsonDocument::fromJson(r.out).object();
    return r;
}

QVector3D vectorOf(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    return QVector3D(float(a[0].toDouble()), float(a[1].toDouble()), float(a[2].toDouble()));
}

} // namespace

class TestCorvanaInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void plainRun()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const Run r = run({cube});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.json.isEmpty(), r.out);
        QCOMPARE(r.json["file"].toString(), cube);
        QCOMPARE(r.json["bytes"].toInt(), 84 + 12 * 50);
        QCOMPARE(r.json["triangles"].toInt(), 12);
        QCOMPARE(r.json["header"].toString(), QString("generated"));
        QCOMPARE(vectorOf(r.json["minimum"]), QVector3D(0, 0, 0));
        QCOMPARE(vectorOf(r.json["maximum"]), QVector3D(1, 1, 1));
        QCOMPARE(vectorOf(r.json["center"]), QVector3D(0.5f, 0.5f, 0.5f));
        QCOMPARE(vectorOf(r.json["range"]), QVector3D(1, 1, 1));
        QCOMPARE(float(r.json["radiusMin"].toDouble()), std::sqrt(0.75f));
        QCOMPARE(r.json["volume"].toDouble(), 1.0);
        const QJsonObject slices = r.json["slices"].toObject();
        QCOMPARE(slices["count"].toInt(), 50);
        QCOMPARE(slices["contours"].toInt(), 50);
        QCOMPARE(slices["closed"].toInt(), 50);
        QCOMPARE(slices["points"].toInt(), 400);
        QCOMPARE(slices["perSlice"].toArray().size(), 50);
        QCOMPARE(slices["perSlice"].toArray()[49].toArray(), (QJsonArray{1, 1, 8}));
        QVERIFY(!r.json.contains("smoothing"));
        const QJsonObject timings = r.json["timings"].toObject();
        QVERIFY(timings["load"].toDouble() >= timings["recompute"].toDouble());
        QVERIFY(!timings.contains("slice") && !timings.contains("smooth"));
    }

    // Options apply in the documented order whatever their order on the command line:
    // rotate, scale, slices, smooth, header, output.
    void everyOption()
    {
        const QString cube = dir.filePath("cube.stl");
        const QString out = dir.filePath("out.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const Run r = run({"--output", out, "--header", "renamed \"cube\"", "--smooth", cube,
                           "--slices", "10", "--scale", "2", "2", "2", "--rotate", "z", "90"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.json.isEmpty(), r.out + r.err);
        QCOMPARE(r.json["header"].toString(), QString("renamed \"cube\""));
        QVERIFY((vectorOf(r.json["minimum"]) - QVector3D(-2, 0, 0)).length() < 1e-5f);
        QCOMPARE(r.json["slices"].toObject()["count"].toInt(), 10);
        QCOMPARE(r.json["smoothing"].toObject()["uniquePoints"].toInt(), 8);
        QVERIFY(r.json["timings"].toObject().contains("slice"));
        QVERIFY(r.json["timings"].toObject().contains("smooth"));
        FileStl saved;
        QVERIFY(saved.load(out));
        QCOMPARE(saved.header(), QString("renamed \"cube\""));
        QCOMPARE(saved.volume(), float(r.json["volume"].toDouble()));
    }

    // Nine significant digits read back as the very float; non-finite numbers as strings.
    void numbers()
    {
        const QString torus = dir.filePath("torus.stl");
        QVERIFY(fixtures::writeStl(torus, fixtures::torus(37, 11, 2.3f, 0.7f)));
        FileStl model;
        QVERIFY(model.load(torus));
        const Run r = run({torus});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(sameBits(float(r.json["volume"].toDouble()), model.volume()));
        QVERIFY(sameBits(float(r.json["radiusMax"].toDouble()), model.radiusMax()));
        COMPARE_BITS(vectorOf(r.json["range"]), model.range());

        const QString empty = dir.filePath("empty.stl");
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Run e = run({empty});
        QCOMPARE(e.exitCode, 0);
        QCOMPARE(e.json["triangles"].toInt(), 0);
        QCOMPARE(e.json["range"].toArray(), (QJsonArray{"-inf", "-inf", "-inf"}));
        QVERIFY(e.out.contains("\"maximum\": [-3.40282347e+38, -3.40282347e+38"));
        QCOMPARE(e.json["slices"].toObject()["points"].toInt(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        const QString missing = QDir::temp().filePath("corvana-info-no-such-file.stl");
        QTest::newRow("missing file") << QStringList{missing} << 1;
        QTest::newRow("no arguments") << QStringList{} << 2;
        QTest::newRow("unknown option") << QStringList{missing, "--fast"} << 2;
        QTest::newRow("bad axis") << QStringList{missing, "--rotate", "w", "10"} << 2;
        QTest::newRow("bad angle") << QStringList{missing, "--rotate", "x", "ten"} << 2;
        QTest::newRow("short scale") << QStringList{missing, "--scale", "1", "2"} << 2;
        QTest::newRow("negative slices") << QStringList{missing, "--slices", "-4"} << 2;
        QTest::newRow("two files") << QStringList{missing, missing} << 2;
        QTest::newRow("repeated option") << QStringList{missing, "--smooth", "--smooth"} << 2;
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(r.err.contains("usage: corvana-info FILE"), exitCode == 2);
    }

    void unwritableOutput()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const Run r = run({cube, "--output", dir.filePath("no/such/folder/out.stl")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestCorvanaInfo)
#include "tst_corvanainfo.moc"
