/*
 * Runs the corvana-info program as a child process and holds its exit status, standard output and
 * standard error against known models. A test writes a model into one shared temporary folder,
 * passes the arguments to run(), and compares the parsed JSON with figures worked out by hand or
 * taken from FileStl and checkMesh in this process. The statuses form a contract: 0 for a report,
 * 1 when a file or the output cannot be dealt with, 2 when the command line itself is refused.
 * Tests that need bytes a QString cannot carry, or a closed descriptor, go through /bin/sh, and
 * those that make threads or allocations fail start the program with their own helpers.
 */
#include "../FifoProbe.h"
#include "../MeshFormatFixture.h"
#include "../model/ModelCompare.h"
#include "AllocationSweep.h"
#include "model/MeshCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// QFETCH and addColumn need a metatype for the column's type, and check_data() has a column of
// meshes. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(fixtures::Mesh)

namespace {

// What one run left behind. At most one of json and array is filled: a report on one file is an
// object, a report on several is an array, and output that is not JSON, such as the help text,
// leaves both empty.
struct Run
{
    // Stays -1 when the program does not start or does not finish in time. No test expects -1, so
    // such a run fails at its first comparison of the exit code.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json;
    QJsonArray array;
};

// stdoutFile, when given, takes the standard output instead of a pipe; program, when given,
// runs instead of corvana-info.
Run run(const QStringList &arguments, const QString &stdoutFile = QString(),
        const QString &program = QStringLiteral(CORVANA_INFO_PATH))
{
    // If the wait below times out, the destructor kills the child on the early return, so a hung
    // program does not outlive its test.
    QProcess process;
    // The redirection has to be set before start(). With it QProcess receives nothing to read, so
    // out, json and array stay empty and a test can look just at the status and standard error.
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(program, arguments);
    Run r;
    if (!process.waitForFinished(60000))
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    // Bytes that do not parse give a null document, whose object() and array() are empty. Tests
    // therefore check that json is not empty where they want r.out shown as the reason for a
    // failure.
    const QJsonDocument document = QJsonDocument::fromJson(r.out);
    r.json = document.object();
    r.array = document.array();
    return r;
}

// Bytes a terminal would act on: C0 controls, DEL, and in UTF-8 the C1 controls and the
// bidirectional overrides and isolates.
bool hasRawControls(const QByteArray &bytes)
{
    // The cast matters where char is signed: the byte 0xc2 would be -62 there, below 0x20, and
    // valid UTF-8 would count as a control. Newline is let through because the messages end in
    // one.
    for (const char c : bytes) {
        if ((uchar(c) < 0x20 && c != '\n') || uchar(c) == 0x7f)
            return true;
    }
    // The second pass needs decoded text: U+009B is the bytes c2 9b, and neither is caught above.
    // Looking at single 16-bit units is enough, since these ranges lie below the surrogates.
    const QString text = QString::fromUtf8(bytes);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x80 && u <= 0x9f) || (u >= 0x202a && u <= 0x202e) ||
            (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

// An element that is null or absent reads as 0 here, so a test that cares about null compares the
// QJsonArray itself instead of calling this.
QVector3D vectorOf(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    return QVector3D(float(a[0].toDouble()), float(a[1].toDouble()), float(a[2].toDouble()));
}

} // namespace

// Qt Test runs the slots in the order they are declared and calls a function once for each row
// that its _data partner adds. The tests share one folder and write cube.stl anew before using it,
// so none relies on a file from an earlier test. The name missing.stl must stay unused, because
// two tests need it to be absent.
class TestCorvanaInfo : public QObject
{
    Q_OBJECT

private slots:
    // When this fails, Qt Test runs none of the test functions, so the others can use the folder
    // without checking it again.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The unit cube makes the figures easy to work out. The distance from its center to a corner
    // is sqrt(3 * 0.5 * 0.5) = sqrt(0.75). A slice cuts the four sides, two triangles each, which
    // gives one closed contour of 8 points, so 50 slices hold 50 contours and 400 points.
    void plainRun()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const Run r = run({cube});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.json.isEmpty(), r.out);
        QCOMPARE(r.json["file"].toString(), cube);
        // A binary STL is an 80-byte header, a 4-byte count and 50 bytes a facet: 84 + 600 = 684.
        // The tests that measure a saved cube expect the same 684.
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
        // The time for recompute may not exceed that for load. Slices are reported even without
        // --slices, yet the slice and smooth timings belong to runs that ask for those steps, as
        // everyOption() checks.
        QVERIFY(timings["load"].toDouble() >= timings["recompute"].toDouble());
        QVERIFY(!timings.contains("slice") && !timings.contains("smooth"));
    }

    // A cube in every other kind gives the figures of the cube as STL, the mesh check's too,
    // and names its kind; the header of a model from another kind is blank.
    void everyKind_data()
    {
        using namespace MeshFormatFixture;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::newRow("3mf") << "cube.3mf" << threeMf(triangleCube()) << "3mf";
        QTest::newRow("obj") << "cube.obj" << obj(quadCube()) << "obj";
        QTest::newRow("ply") << "cube.ply" << ply(quadCube(), PlyFormat::BigEndian) << "ply";
        QTest::newRow("off") << "cube.off" << off(quadCube()) << "off";
    }
    void everyKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const QString other = dir.filePath(name);
        QVERIFY(StlFixture::writeFile(other, bytes));
        Run stl = run({"--check", cube});
        Run r = run({"--check", other});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(stl.json["kind"].toString(), QString("stl"));
        QCOMPARE(r.json["kind"].toString(), kind);
        QCOMPARE(r.json["header"].toString(), QString(80, QLatin1Char(' ')));
        // These keys differ by nature between the two runs. Whatever is left is compared as a
        // whole, so a new key that depends on the kind of file fails here until it is added to the
        // list. The key bytes stays in: it has to match the STL's value whatever size the other
        // file has on disk.
        for (const char *key : {"file", "kind", "header", "timings"}) {
            stl.json.remove(key);
            r.json.remove(key);
        }
        QCOMPARE(r.json, stl.json);
    }

    // Options apply in the documented order whatever their order on the command line:
    // rotate, scale, slices, smooth, header, output.
    void everyOption()
    {
        const QString cube = dir.filePath("cube.stl");
        const QString out = dir.filePath("out.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        // The options stand in the reverse of the order they apply in, with the file in their
        // midst. A quarter turn about z takes (x, y) to (-y, x), so x spans -1 to 0, and doubling
        // gives the minimum (-2, 0, 0). The tolerance is for a rotation that floats do not hold
        // exactly.
        const Run r = run({"--output", out, "--header", "renamed \"cube\"", "--smooth", cube,
                           "--slices", "10", "--scale", "2", "2", "2", "--rotate", "z", "90"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.json.isEmpty(), r.out + r.err);
        QCOMPARE(r.json["header"].toString(), QString("renamed \"cube\""));
        QVERIFY((vectorOf(r.json["minimum"]) - QVector3D(-2, 0, 0)).length() < 1e-5f);
        QCOMPARE(r.json["slices"].toObject()["count"].toInt(), 10);
        // The 12 facets have 36 corners, which fall on the 8 corners of the cube.
        QCOMPARE(r.json["smoothing"].toObject()["uniquePoints"].toInt(), 8);
        QVERIFY(r.json["timings"].toObject().contains("slice"));
        QVERIFY(r.json["timings"].toObject().contains("smooth"));
        // Loading the output again shows that the file received the new header and the transformed
        // shape, though --output came first on the command line.
        FileStl saved;
        QVERIFY(saved.load(out));
        QCOMPARE(saved.header(), QString("renamed \"cube\""));
        QCOMPARE(saved.volume(), float(r.json["volume"].toDouble()));
    }

    // Floats read back as the very float, in no more than the nine digits a float takes.
    void numbers()
    {
        const QString torus = dir.filePath("torus.stl");
        QVERIFY(fixtures::writeStl(torus, fixtures::torus(37, 11, 2.3f, 0.7f)));
        FileStl model;
        QVERIFY(model.load(torus));
        MeshCheck check;
        // The expected figures come from the same model loaded in this process. The JSON number is
        // narrowed to float before the comparison, so its text needs just the digits that lead
        // back to that float, not those of a double.
        QVERIFY(checkMesh(model, check));
        const Run r = run({torus, "--check"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(sameBits(float(r.json["volume"].toDouble()), model.volume()));
        QVERIFY(sameBits(float(r.json["radiusMax"].toDouble()), model.radiusMax()));
        COMPARE_BITS(vectorOf(r.json["range"]), model.range());
        QVERIFY(sameBits(float(r.json["check"]["area"].toDouble()), float(check.area)));
        for (const char *key : {"volume", "radiusMax", "area"}) {
            // The digits are counted in the raw output, since parsing would lose them. The pattern
            // expects no space after the colon and takes the first match of the key.
            const QRegularExpression number(QStringLiteral("\"%1\":-?([0-9.]+)").arg(key));
            const QString text = number.match(QString::fromUtf8(r.out)).captured(1);
            QVERIFY2(!text.isEmpty(), key);
            // The point and the leading zeros are not significant digits: 0.01234 becomes 001234
            // and then 1234, which counts as four.
            QVERIFY2(QString(text).remove('.').remove(QRegularExpression("^0+")).size() <= 9,
                     qPrintable(key + QStringLiteral(": ") + text));
        }
    }

    // JSON has no NaN or infinity: such a value is null, so a key never changes type.
    void nonFiniteIsNull()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        fixtures::Mesh mesh = fixtures::cube();
        // One corner is enough: the volume sums over the facets, so a single NaN spreads to the
        // whole sum. The check on model.volume() below confirms this before the program is asked
        // for the same figure.
        mesh[0].a.setX(nan);
        const QString file = dir.filePath("corner.stl");
        QVERIFY(fixtures::writeStl(file, mesh));
        FileStl model;
        QVERIFY(model.load(file));
        QVERIFY(std::isnan(model.volume()));
        const Run r = run({file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.json.isEmpty(), r.out + r.err);
        QVERIFY(r.json["volume"].isNull());
        for (const char *key : {"minimum", "maximum", "center", "range"}) {
            const QJsonArray v = r.json[key].toArray();
            QCOMPARE(v.size(), 3);
            for (const QJsonValue &x : v)
                QVERIFY2(x.isDouble() || x.isNull(), key);
        }
        // The path and the header are free text, and a random folder name could hold "nan" or
        // "inf" by chance. Without them a match can come from the figures alone.
        QJsonObject numbers = r.json;
        numbers.remove("file");
        numbers.remove("header");
        const QByteArray text = QJsonDocument(numbers).toJson();
        QVERIFY2(!text.contains("nan") && !text.contains("inf"), text);
    }

    // Reports come in the order of the files on the command line, and an option between two files
    // holds for both. A torus of 8 by 6 has 48 quads of two triangles, hence 96.
    void severalFiles()
    {
        const QString cube = dir.filePath("cube.stl");
        const QString torus = dir.filePath("torus.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        QVERIFY(fixtures::writeStl(torus, fixtures::torus(8, 6)));
        const Run r = run({torus, "--slices", "5", cube});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.array.size(), 2);
        QCOMPARE(r.array[0].toObject()["file"].toString(), torus);
        QCOMPARE(r.array[0].toObject()["triangles"].toInt(), 2 * 8 * 6);
        QCOMPARE(r.array[1].toObject()["file"].toString(), cube);
        QCOMPARE(r.array[1].toObject()["triangles"].toInt(), 12);
        for (const QJsonValue &report : r.array)
            QCOMPARE(report.toObject()["slices"].toObject()["count"].toInt(), 5);

        // One file that fails fails the run, and nothing half-done reaches the output.
        const Run f = run({cube, dir.filePath("missing.stl")});
        // The first file is sound, yet standard output stays empty, so a script sees either the
        // whole array or nothing.
        QCOMPARE(f.exitCode, 1);
        QVERIFY(f.out.isEmpty());
        QVERIFY(f.err.contains("missing.stl"));
    }

    // Each file that holds no model has a message of its own, naming the file.
    void fileErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory")
            << "folder.stl" << QByteArray() << "Cannot load \"%1\": it is a directory.";
        QTest::newRow("missing file")
            << "missing.stl" << QByteArray() << "Cannot load \"%1\": there is no such file.";
    }
    void fileErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = dir.filePath(name);
        // The row's name decides what is put on disk: a folder, nothing at all, or a file with the
        // row's bytes. A new row with any other name needs no change here.
        if (name == "folder.stl")
            QVERIFY(QDir().mkpath(path));
        else if (name != "missing.stl")
            QVERIFY(StlFixture::writeFile(path, bytes));
        const Run r = run({path});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // The whole of standard error is compared, so an extra line fails the test as a changed
        // message does.
        QCOMPARE(QString::fromUtf8(r.err), "corvana-info: " + message.arg(path) + "\n");
    }

    // What the window opens as a model without triangles is one here too, with a warning a
    // script can look for.
    void emptyModels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no bytes") << QByteArray();
        // One byte short of the 84 that a binary header and count take. The next row has exactly
        // 84, with a count of zero.
        QTest::newRow("83 bytes") << QByteArray(83, '\0');
        QTest::newRow("header and no facets") << QByteArray(84, '\0');
        QTest::newRow("ASCII without facets") << QByteArray("solid empty\nendsolid empty\n");
        QTest::newRow("ASCII without facets, CR LF")
            << QByteArray("solid empty\r\nendsolid empty\r\n");
        QTest::newRow("exported empty model")
            << QByteArray("solid OpenSCAD_Model\nendsolid OpenSCAD_Model\n");
    }
    void emptyModels()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath("empty.stl");
        QVERIFY(StlFixture::writeFile(path, bytes));
        const Run r = run({path});
        QCOMPARE(r.exitCode, 0);
        // The default of -1 keeps a missing key from passing as zero triangles; the volume below
        // is read the same way. That volume is a true 0, not null, because a sum over no facets is
        // defined where an extent is not.
        QCOMPARE(r.json["triangles"].toInt(-1), 0);
        QCOMPARE(QString::fromUtf8(r.err),
                 QString("corvana-info: \"%1\": the model is empty (0 triangles).\n").arg(path));
        // No corner, no extent: null in every figure taken from it, each key still an array.
        for (const char *key : {"minimum", "maximum", "center", "range"})
            QCOMPARE(r.json[key].toArray(), (QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()}));
        QVERIFY(r.json["radiusMin"].isNull() && r.json["radiusMax"].isNull());
        QCOMPARE(r.json["volume"].toDouble(-1), 0.0);
    }

    // Corners whose x is never finite give no extent along x, where y and z keep theirs.
    void axisWithoutFiniteCorner()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        fixtures::Mesh mesh = fixtures::cube();
        for (fixtures::Facet &f : mesh) {
            f.a.setX(nan);
            f.b.setX(nan);
            f.c.setX(nan);
        }
        const QString file = dir.filePath("no-x.stl");
        QVERIFY(fixtures::writeStl(file, mesh));
        const Run r = run({file});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json["minimum"].toArray(), (QJsonArray{QJsonValue(), 0, 0}));
        QCOMPARE(r.json["maximum"].toArray(), (QJsonArray{QJsonValue(), 1, 1}));
        QCOMPARE(r.json["center"].toArray(), (QJsonArray{QJsonValue(), 0.5, 0.5}));
        QCOMPARE(r.json["range"].toArray(), (QJsonArray{QJsonValue(), 1, 1}));
        // A radius draws on x, y and z together, so losing one axis makes both radii null, while
        // the arrays above lose a single element.
        QVERIFY(r.json["radiusMin"].isNull() && r.json["radiusMax"].isNull());
    }

    // Work that no thread could be started for runs on the threads there are: no run waits
    // for it, and every figure is what an unhindered run gives.
    void threadsThatCannotStart_data()
    {
        QTest::addColumn<QString>("rule");
        // Creations count from 1. "1" stops them from the start, "1:1" stops call 1 alone, "2"
        // lets one through and stops the rest, and "2:1" stops call 2 alone, as 2 <= call < 2 + 1.
        QTest::newRow("none starts") << "1";
        QTest::newRow("the first fails") << "1:1";
        QTest::newRow("all after the first fail") << "2";
        QTest::newRow("the second fails") << "2:1";
    }
    void threadsThatCannotStart()
    {
        QFETCH(QString, rule);
        // Enough facets for every pass, the file read among them, to be split between threads.
        const QString file = dir.filePath("threads.stl");
        // Two triangles a quad give 2 * 600 * 300 = 360000 facets, a file of about 18 MB. A much
        // smaller mesh could be handled without a second thread, and the rules would then have
        // nothing to stop.
        QVERIFY(StlFixture::writeFile(file, fixtures::toStl(fixtures::torus(600, 300))));
        const QStringList arguments{file, "--slices", "20", "--smooth", "--check"};
        const Run plain = run(arguments);
        QCOMPARE(plain.exitCode, 0);

        // run() cannot change the environment, so the process is set up here. It starts from the
        // system environment so that the program still finds what it needs, and the preload
        // touches the child alone, not this test.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", CORVANA_FAIL_THREADS_PATH);
        environment.insert("CORVANA_FAIL_THREADS", rule);
        // The sanitizers' runtime would otherwise insist on being loaded first.
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        process.setProcessEnvironment(environment);
        process.start(CORVANA_INFO_PATH, arguments);
        const bool finished = process.waitForFinished(120000);
        // The process is ended before the check, because a failing QVERIFY2 returns from the
        // function at once.
        if (!finished)
            process.kill();
        QVERIFY2(finished, "the run waited for work that never started");
        QCOMPARE(process.exitCode(), 0);
        QJsonObject hindered = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        QJsonObject expected = plain.json;
        // Timings differ from run to run. The rest has to be equal, so work that was skipped for
        // want of a thread would show up as a changed figure.
        hindered.remove("timings");
        expected.remove("timings");
        QCOMPARE(hindered, expected);
    }

    // From Qt's start-up to its teardown, an allocation that fails (alone, or with every one
    // after it) ends the run with the reason, exit status 1 and no JSON, or is made up for and
    // changes no figure: never an abort or a crash, whichever thread, pass or kind of file it
    // hits.
    void allocationsThatFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Facets enough for the passes to be split between threads.
        QTest::newRow("STL") << "torus.stl" << fixtures::toStl(fixtures::torus(300, 200));
        QTest::newRow("3MF") << "cube.3mf"
                             << MeshFormatFixture::threeMf(MeshFormatFixture::triangleCube());
    }
    void allocationsThatFail()
    {
#ifdef CORVANA_ADDRESS_SANITIZER
        QSKIP("the sanitizer's allocator cannot be replaced by a preloaded one");
#endif
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString file = dir.filePath(name);
        QVERIFY(StlFixture::writeFile(file, bytes));
        const QStringList arguments{file, "--slices", "20", "--smooth", "--check"};
        QJsonObject plain = run(arguments).json;
        plain.remove("timings");
        // A first run counts the allocations, and the rules are drawn up for 1 to that count. A
        // count of 0 would mean that none was seen and that the sweep had nothing to fail, hence
        // the check below.
        const long made = allocationSweep::count(CORVANA_INFO_PATH, arguments);
        QVERIFY(made > 0);
        for (const QString &rule : allocationSweep::rules(1, made)) {
            const allocationSweep::Run r = allocationSweep::run(CORVANA_INFO_PATH, arguments, rule);
            // Shown when a check fails: it names the rule, so the one failing run of the sweep can
            // be repeated by itself.
            const QByteArray seen = rule.toUtf8() + ": " + r.err;
            // There are two permitted endings. Status 0 demands the same figures as the plain run.
            // Anything else, a hang or a crash included, falls to the other branch and has to pass
            // as a report of too little memory with no output.
            if (r.finished && r.status == QProcess::NormalExit && r.exitCode == 0) {
                QJsonObject json = QJsonDocument::fromJson(r.out).object();
                json.remove("timings");
                QVERIFY2(json == plain, seen.constData());
            } else {
                QVERIFY2(allocationSweep::saidNotEnoughMemory(r), seen.constData());
                QVERIFY2(r.out.isEmpty(), seen.constData());
            }
        }
    }

    // Text from a file and file names are escaped in the JSON and in messages alike.
    void controlCharacters()
    {
        // The literal is split because a hex escape takes in all the hex digits that follow: \x9b2
        // and \xaee would each be one escape too large for a char. The bytes c2 9b are U+009B, e2
        // 80 ae are U+202E, and ff is not valid UTF-8.
        const QByteArray header = "\x1b]0;owned\x07red\x10\x7f\xc2\x9b"
                                  "2J\xe2\x80\xae"
                                  "end\xff";
        const QString name = QString::fromUtf8("cube\x1b[2J.stl");
        const QString file = dir.filePath(name);
        QVERIFY(StlFixture::writeFile(file, fixtures::toStl(fixtures::cube(), header)));
        const Run r = run({file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!hasRawControls(r.out), r.out);
        QCOMPARE(r.json["header"].toString(),
                 QString("\\x1b]0;owned\\x07red\\x10\\x7f\\u{9b}2J\\u{202e}end\\xff"));
        QCOMPARE(r.json["file"].toString(), dir.filePath("cube\\x1b[2J.stl"));

        const Run missing = run({dir.filePath(QString::fromUtf8("gone\x07\xe2\x80\xae.stl"))});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(!hasRawControls(missing.err), missing.err);
        QVERIFY(missing.err.contains("gone\\x07\\u{202e}.stl"));

        const Run option = run({file, QString::fromUtf8("--\x1b[31m")});
        QCOMPARE(option.exitCode, 2);
        QVERIFY2(!hasRawControls(option.err), option.err);
    }

    // A name that is not valid UTF-8 reaches the program as bytes that open the file, and is
    // shown with those bytes escaped.
    void nameThatIsNotUtf8()
    {
        const QByteArray bytes = fixtures::toStl(fixtures::cube());
        // The name is built as bytes and opened with fopen, because a QString would turn 0xff into
        // the replacement character and name another file.
        const QByteArray name = QFile::encodeName(dir.path()) + "/cube\xff.stl";
        std::FILE *file = std::fopen(name.constData(), "wb");
        QVERIFY(file);
        const bool written =
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
        QVERIFY(std::fclose(file) == 0 && written);
        // The shell passes the bytes, which QProcess would encode as UTF-8 from a QString.
        const auto runWithName = [](const QString &octalEscapedName) {
            // After -c and its command, sh takes the next argument as $0, here the program. printf
            // turns the octal escape into the byte, \377 into 0xff and \376 into 0xfe, and exec
            // replaces the shell, so the status is the program's own. The path is printf's format
            // inside single quotes, so it must hold neither a quote nor a percent sign.
            return run({"-c",
                        QStringLiteral("exec \"$0\" \"$(printf '%1')\"").arg(octalEscapedName),
                        QStringLiteral(CORVANA_INFO_PATH)},
                       QString(), QStringLiteral("/bin/sh"));
        };
        const Run r = runWithName(dir.filePath("cube\\377.stl"));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json["file"].toString(), dir.filePath("cube\\xff.stl"));
        QCOMPARE(r.json["triangles"].toInt(), 12);

        const Run missing = runWithName(dir.filePath("gone\\376.stl"));
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(QString::fromUtf8(missing.err),
                 QStringLiteral("corvana-info: Cannot load \"%1\": there is no such file.\n")
                     .arg(dir.filePath("gone\\xfe.stl")));
        QVERIFY(std::remove(name.constData()) == 0);
    }

    // An output name that is not valid UTF-8 is written under its own bytes, in either form of
    // the option.
    void outputNameThatIsNotUtf8()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const QByteArray folder = QFile::encodeName(dir.path());
        // The two forms hand the name over as an argument of its own and joined to the option by
        // an equals sign. \351 is the byte 0xe9.
        for (const QString &form : {QStringLiteral("--output \"$(printf '%1')\""),
                                    QStringLiteral("\"--output=$(printf '%1')\"")}) {
            const QString option = form.arg(dir.filePath("out\\351.stl"));
            const Run r = run({"-c", QStringLiteral("exec \"$0\" \"$1\" %1").arg(option),
                               QStringLiteral(CORVANA_INFO_PATH), cube},
                              QString(), QStringLiteral("/bin/sh"));
            QCOMPARE(r.exitCode, 0);
            // ef bf bd is the replacement character in UTF-8, which 0xe9 would become on a trip
            // through a QString. A file under that name means the bytes were decoded on the way.
            QVERIFY2(!QFile::exists(QFile::decodeName(folder + "/out\xef\xbf\xbd.stl")),
                     "the name was changed on the way");
            const QByteArray written = folder + "/out\xe9.stl";
            struct stat info;
            QCOMPARE(::stat(written.constData(), &info), 0);
            QCOMPARE(qint64(info.st_size), qint64(684));
            // Removing the file here keeps the second form from passing on the file that the first
            // one wrote.
            QCOMPARE(std::remove(written.constData()), 0);
        }
    }

    // A named pipe as the output gets the model and stays a pipe; standard output as the
    // output would mix the model with the JSON and is refused.
    void outputThatIsNoFile()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const QString fifo = dir.filePath("out-pipe");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        {
            // Opening a pipe for writing waits for a reader, so the reader has to be there before
            // the program starts.
            FifoReader reader(QFile::encodeName(fifo));
            const Run r = run({cube, "--output", fifo});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.json["triangles"].toInt(), 12);
            QCOMPARE(reader.readAvailable().size(), 684);
        }
        // Saving to a new file and renaming it over the name would leave a regular file here,
        // which isFile() would report.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        QVERIFY(QFile::remove(fifo));

        const Run r = run({cube, "--output", "/dev/stdout"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("corvana-info: --output names standard output"), r.err);
    }

    // Links that lead round in a circle name no file to write: the run fails and leaves the
    // links as they were.
    void outputThatIsALinkLoop()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        const QString a = dir.filePath("loopa.stl");
        const QString b = dir.filePath("loopb.stl");
        // The targets are relative and resolve against the folder of the links. symLinkTarget()
        // gives absolute paths, which is why the checks at the end compare with the full names a
        // and b.
        QVERIFY(QFile::link("loopb.stl", a) && QFile::link("loopa.stl", b));
        const Run r = run({cube, "--output", a});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("corvana-info: Cannot save \"%1\": %2. The file was left as it "
                                "was.\n")
                     .arg(a, QString::fromLocal8Bit(std::strerror(ELOOP))));
        QCOMPARE(QFileInfo(a).symLinkTarget(), b);
        QCOMPARE(QFileInfo(b).symLinkTarget(), a);
        QVERIFY(QFile::remove(a) && QFile::remove(b));
    }

    // With standard output closed the JSON has nowhere to go, and the message says so.
    void closedStandardOutput()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        // The shell closes descriptor 1 before exec, so the program starts without it. As the
        // system hands out the lowest free number, a file opened later could become descriptor 1
        // and receive the JSON unless the program notices the state.
        const Run r = run({"-c", "exec \"$0\" \"$1\" >&-", QStringLiteral(CORVANA_INFO_PATH), cube},
                          QString(), QStringLiteral("/bin/sh"));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QByteArray("corvana-info: cannot write the output: standard output is "
                                   "closed\n"));
    }

    // A binary file cut short loads what it holds, with a warning on standard error.
    void cutFile()
    {
        const QString cut = dir.filePath("cut.stl");
        QByteArray bytes = fixtures::toStl(fixtures::cube());
        // This takes off 270 of the 684 bytes and leaves 414. Past the first 84 there are 330,
        // which is 6 whole facets and 30 bytes of a seventh, while the count in the file still
        // says 12.
        bytes.chop(5 * 50 + 20);
        QVERIFY(StlFixture::writeFile(cut, bytes));
        const Run r = run({cut});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json["triangles"].toInt(), 6);
        QCOMPARE(
            QString::fromUtf8(r.err),
            QStringLiteral("corvana-info: The file \"%1\" ends after 6 of 12 facets.\n").arg(cut));
    }

    // A script must not take a cut-off result for a whole one.
    void unwritableStandardOutput()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("this system has no /dev/full");
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        // Writes to /dev/full fail as on a disk without space. The help text is tried as well as
        // the JSON, as both have to report a failed write.
        for (const QStringList &arguments : {QStringList{cube}, QStringList{"--help"}}) {
            const Run r = run(arguments, "/dev/full");
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("cannot write the output: No space left on device"), r.err);
        }
    }

    // In a closed mesh each edge belongs to two facets, so the cube's 12 facets have 12 * 3 / 2 =
    // 18 edges.
    void check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<fixtures::Mesh>("mesh");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("closed cube")
            << "cube.stl" << fixtures::cube()
            << QJsonObject{
                   {"facets", 12},          {"shells", 1},           {"edges", 18},
                   {"openEdges", 0},        {"nonManifoldEdges", 0}, {"inconsistentEdges", 0},
                   {"degenerateFacets", 0}, {"duplicateFacets", 0},  {"nonFiniteFacets", 0},
                   {"area", 6.0},           {"closed", true}};
        // The cube gets one fault at a time: a facet removed (three open edges), one with its
        // winding reversed (three inconsistent edges), one repeated (three edges with too many
        // facets), one with two equal corners, and one with a NaN. That makes 11 + 3 = 14 facets.
        fixtures::Mesh broken = fixtures::cube();
        broken.pop_back();
        std::swap(broken[0].b, broken[0].c);
        broken.push_back(broken[3]);
        broken.push_back(
            fixtures::facet(QVector3D(0, 0, 0), QVector3D(0, 0, 0), QVector3D(1, 0, 0)));
        broken.push_back(
            {QVector3D(), QVector3D(NAN, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0)});
        // The area is 6 again by arithmetic: the 11 remaining facets of 0.5 give 5.5, the
        // duplicate adds 0.5, the degenerate one adds 0, and the one with NaN is left out. The
        // last two add no edges either, so 18 stays.
        QTest::newRow("broken cube")
            << "broken.stl" << broken
            << QJsonObject{
                   {"facets", 14},          {"shells", 1},           {"edges", 18},
                   {"openEdges", 3},        {"nonManifoldEdges", 3}, {"inconsistentEdges", 3},
                   {"degenerateFacets", 1}, {"duplicateFacets", 1},  {"nonFiniteFacets", 1},
                   {"area", 6.0},           {"closed", false}};
    }
    void check()
    {
        QFETCH(QString, name);
        QFETCH(fixtures::Mesh, mesh);
        QFETCH(QJsonObject, expected);
        const QString file = dir.filePath(name);
        QVERIFY(fixtures::writeStl(file, mesh));
        const Run r = run({file, "--check"});
        QCOMPARE(r.exitCode, 0);
        // Comparing whole objects also fails on a key the row does not list, so a new figure in
        // the check has to be added to both rows.
        QCOMPARE(r.json["check"].toObject(), expected);
        QVERIFY(r.json["timings"].toObject().contains("check"));
        QVERIFY(!run({file}).json.contains("check"));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QStringList options = {"FILE...", "--rotate", "--scale",  "--slices", "--smooth",
                                     "--check", "--header", "--output", "--help",   "--version"};
        QTest::newRow("-h") << QStringList{"-h"} << options;
        // The file does not have to exist: --help decides the run wherever it stands, and the
        // status is 0.
        QTest::newRow("--help after a file") << QStringList{"some.stl", "--help"} << options;
        QTest::newRow("--version")
            << QStringList{"--version"} << QStringList{"corvana-info " CORVANA_VERSION "\n"};
    }
    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        for (const QString &text : expected)
            QVERIFY2(r.out.contains(text.toUtf8()), qPrintable(text));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Rows that pair this absent file with a faulty option expect 2 and not 1. They show that
        // the command line is judged before a file is opened.
        const QString missing = QDir::temp().filePath("corvana-info-no-such-file.stl");
        QTest::newRow("missing file") << QStringList{missing} << 1;
        QTest::newRow("no arguments") << QStringList{} << 2;
        QTest::newRow("unknown option") << QStringList{missing, "--fast"} << 2;
        QTest::newRow("bad axis") << QStringList{missing, "--rotate", "w", "10"} << 2;
        QTest::newRow("bad angle") << QStringList{missing, "--rotate", "x", "ten"} << 2;
        QTest::newRow("short scale") << QStringList{missing, "--scale", "1", "2"} << 2;
        QTest::newRow("negative slices") << QStringList{missing, "--slices", "-4"} << 2;
        QTest::newRow("two missing files") << QStringList{missing, missing} << 1;
        QTest::newRow("output for two files")
            << QStringList{missing, missing, "--output", "out.stl"} << 2;
        QTest::newRow("no value for slices") << QStringList{missing, "--slices"} << 2;
        QTest::newRow("no values for rotate") << QStringList{missing, "--rotate"} << 2;
        // The limit is taken from FileStl, so the row keeps testing the first count that is too
        // large if the limit changes.
        QTest::newRow("too many slices")
            << QStringList{missing, "--slices", QString::number(FileStl::maximumSliceCount + 1)}
            << 2;
        QTest::newRow("slices not a number") << QStringList{missing, "--slices", "many"} << 2;
        QTest::newRow("single dash") << QStringList{missing, "-smooth"} << 2;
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
        // This checks both directions: the usage text comes with status 2 and stays away with
        // status 1, where the command line was fine.
        QCOMPARE(r.err.contains("usage: corvana-info FILE"), exitCode == 2);
    }

    void unwritableOutput()
    {
        const QString cube = dir.filePath("cube.stl");
        QVERIFY(fixtures::writeStl(cube, fixtures::cube()));
        // The missing folders are not created for the user. The command line is well formed, so
        // the status is 1 and not 2.
        const Run r = run({cube, "--output", dir.filePath("no/such/folder/out.stl")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
    }

private:
    // Created with the test object and deleted along with its contents when that object goes, so
    // what the tests leave in it needs no cleaning up.
    QTemporaryDir dir;
};

// Starts a QCoreApplication, which needs no display. The moc output is included below because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCorvanaInfo)
#include "tst_corvanainfo.moc"
