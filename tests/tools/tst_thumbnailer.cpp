// corvana-thumbnailer as a file manager runs it: no display, no session bus, a home it cannot
// write to.

#include "../FifoProbe.h"
#include "../MeshFormatFixture.h"
#include "../StlFixture.h"
#include "AllocationSweep.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray err;
};

// What a file manager leaves a thumbnailer: no display of either kind, no session bus, and a
// home that not even root can write to.
QProcessEnvironment thumbnailerEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/proc"));
    return environment;
}

// setup, when given, is a shell command run before the thumbnailer starts with the arguments
// it leaves in "$@": to set a limit, or to add a name that is not valid UTF-8.
Run run(const QStringList &arguments, const QString &setup = QString())
{
    QProcess process;
    process.setProcessEnvironment(thumbnailerEnvironment());
    if (!setup.isEmpty())
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"),
                                  setup + QStringLiteral(" && exec \"$0\" \"$@\""),
                                  QStringLiteral(CORVANA_THUMBNAILER_PATH)} +
                          arguments);
    else
        process.start(QStringLiteral(CORVANA_THUMBNAILER_PATH), arguments);
    Run r;
    if (!process.waitForFinished(60000))
        return r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.err = process.readAllStandardError();
    return r;
}

// The smallest rectangle holding every pixel the model covers at all.
QRect covered(const QImage &image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

QVector<StlFixture::Facet> box(const QVector3D &size)
{
    QVector<StlFixture::Facet> facets = StlFixture::unitCube();
    for (StlFixture::Facet &f : facets) {
        f.v1 *= size;
        f.v2 *= size;
        f.v3 *= size;
    }
    return facets;
}

// A ramp of n by n quads rising along x, 2 n^2 triangles.
QVector<StlFixture::Facet> ramp(int n)
{
    QVector<StlFixture::Facet> facets;
    facets.reserve(2 * n * n);
    const auto at = [](int x, int y) { return QVector3D(x, y, 0.1f * x); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const QVector3D a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
            facets << StlFixture::Facet{a, b, c, {}, 0} << StlFixture::Facet{a, c, d, {}, 0};
        }
    return facets;
}

// The same ramp as an indexed mesh of quads, for the kinds corvana-reader reads.
MeshFormatFixture::Mesh rampMesh(int n)
{
    MeshFormatFixture::Mesh m;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            m.vertices << QVector3D(x, y, 0.1f * x);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x;
            m.faces << QVector<int>{a, a + 1, a + n + 2, a + n + 1};
        }
    return m;
}

} // namespace

class TestThumbnailer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs on a model that must give a picture and reads it.
    QImage thumbnail(const QString &input, int size, const QString &name = "out.png")
    {
        const Run r = run({"-s", QString::number(size), input, path(name)});
        if (r.exitCode != 0) {
            qWarning("exit %d: %s", r.exitCode, r.err.constData());
            return QImage();
        }
        return QImage(path(name)).convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    // Every run here goes without a display, a session bus or a home to write to; this one
    // makes sure of that first.
    void drawsWithoutDisplay()
    {
        const QProcessEnvironment environment = thumbnailerEnvironment();
        QVERIFY(!environment.contains("DISPLAY"));
        QVERIFY(!environment.contains("WAYLAND_DISPLAY"));
        QVERIFY(!environment.contains("DBUS_SESSION_BUS_ADDRESS"));
        QVERIFY(!QDir(environment.value("HOME")).mkdir(QStringLiteral("corvana")));
        QVERIFY(StlFixture::writeStl(path("cube.stl"), StlFixture::unitCube()));
        const Run r = run({"-s", "128", path("cube.stl"), path("nodisplay.png")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(QImage(path("nodisplay.png")).height(), 128);
    }

    // The model opaque in the middle, the background transparent in the corners, the longer
    // side as asked and the model reaching across it up to the margin.
    void cubeFillsThePicture_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("64") << 64;
        QTest::newRow("256") << 256;
        QTest::newRow("1024") << 1024;
    }

    void cubeFillsThePicture()
    {
        QFETCH(int, size);
        const QString input = path("cube.stl");
        QVERIFY(StlFixture::writeStl(input, StlFixture::unitCube()));
        const QImage image = thumbnail(input, size);
        QVERIFY(!image.isNull());
        QCOMPARE(std::max(image.width(), image.height()), size);
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        for (const QPoint &corner :
             {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
              QPoint(image.width() - 1, image.height() - 1)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        const int margin = size / 32;
        const QRect model = covered(image);
        QVERIFY2(std::abs(model.top() - margin) <= 1 &&
                     std::abs(image.height() - 1 - model.bottom() - margin) <= 1,
                 qPrintable(QStringLiteral("the model covers rows %1 to %2 of %3")
                                .arg(model.top())
                                .arg(model.bottom())
                                .arg(image.height())));
    }

    // A long box lying along x makes a wide picture, one standing along z a tall one.
    void pictureTakesTheModelsShape_data()
    {
        QTest::addColumn<QVector3D>("size");
        QTest::addColumn<bool>("wide");
        QTest::newRow("lying") << QVector3D(6, 1, 1) << true;
        QTest::newRow("standing") << QVector3D(1, 1, 6) << false;
    }

    void pictureTakesTheModelsShape()
    {
        QFETCH(QVector3D, size);
        QFETCH(bool, wide);
        const QString input = path("box.stl");
        QVERIFY(StlFixture::writeStl(input, box(size)));
        const QImage image = thumbnail(input, 128);
        QVERIFY(!image.isNull());
        QCOMPARE(wide ? image.width() : image.height(), 128);
        QVERIFY2((wide ? image.height() : image.width()) < 100,
                 qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    }

    // Every kind the program opens gives the same picture of the same cube.
    void everyKindGivesTheSamePicture_data()
    {
        using namespace MeshFormatFixture;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii stl") << "cube.stl" << StlFixture::ascii(StlFixture::unitCube());
        QTest::newRow("3mf") << "cube.3mf" << threeMf(triangleCube());
        QTest::newRow("obj") << "cube.obj" << obj(quadCube());
        QTest::newRow("ply") << "cube.ply" << ply(quadCube(), PlyFormat::LittleEndian);
        QTest::newRow("off") << "cube.off" << off(quadCube());
    }

    void everyKindGivesTheSamePicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(StlFixture::writeStl(path("binary.stl"), StlFixture::unitCube()));
        const QImage expected = thumbnail(path("binary.stl"), 96, "binary.png");
        QVERIFY(!expected.isNull());
        QVERIFY(StlFixture::writeFile(path(name), bytes));
        const QImage image = thumbnail(path(name), 96);
        QVERIFY(!image.isNull());
        QCOMPARE(image, expected);
    }

    // A file that gives no picture fails with one line that says why, and leaves no output
    // file behind, nor a half-written one.
    void refusedInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reason");
        StlFixture::Binary none;
        StlFixture::Binary notANumber;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        notANumber.facets << StlFixture::Facet{QVector3D(nan, nan, nan), QVector3D(nan, 0, 0),
                                               QVector3D(0, nan, 0), QVector3D(0, 0, 1), 0};
        QTest::newRow("missing") << "missing.stl" << QByteArray() << QByteArray("No such file");
        QTest::newRow("empty") << "empty.stl" << QByteArray("") << QByteArray("empty");
        QTest::newRow("folder") << "folder.stl" << QByteArray() << QByteArray("folder");
        QTest::newRow("named pipe") << "pipe.stl" << QByteArray() << QByteArray("regular");
        QTest::newRow("shorter than a header")
            << "short.stl" << QByteArray(40, 'x') << QByteArray("short.stl");
        QTest::newRow("ascii with a bad number")
            << "bad.stl" << QByteArray("solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 two 3\n")
            << QByteArray("not a valid number");
        QTest::newRow("no triangles") << "none.stl" << none.bytes() << QByteArray("no triangles");
        QTest::newRow("no corner that is a number")
            << "nan.stl" << notANumber.bytes() << QByteArray("no extent");
        QTest::newRow("3mf that is no zip")
            << "broken.3mf" << QByteArray("PK\x03\x04 not really a zip")
            << QByteArray("broken.3mf");
    }

    void refusedInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reason);
        const QString input = path(name);
        if (name == "folder.stl")
            QVERIFY(QDir().mkpath(input));
        else if (name == "pipe.stl")
            QVERIFY(::mkfifo(QFile::encodeName(input).constData(), 0600) == 0);
        else if (!bytes.isNull())
            QVERIFY(StlFixture::writeFile(input, bytes));
        const QString output = path("refused.png");
        bool opened = false;
        Run r;
        if (name == "pipe.stl")
            opened = actionOpensFifo(QFile::encodeName(input), [&] {
                r = run({"-s", "64", input, output});
            });
        else
            r = run({"-s", "64", input, output});
        QVERIFY(!opened);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(reason), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(output));
        QCOMPARE(QDir(dir.path()).entryList({"refused*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // What was at the output's name before a failed run is still there, whole.
    void failureKeepsAnEarlierOutput()
    {
        const QString output = path("earlier.png");
        QVERIFY(StlFixture::writeFile(output, "an earlier picture"));
        const Run r = run({"-s", "64", path("missing.stl"), output});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(StlFixture::readFile(output), QByteArray("an earlier picture"));
    }

    void unwritableOutputFails_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("missing folder") << "no/such/folder/out.png";
        QTest::newRow("a folder") << "existing-folder";
    }

    void unwritableOutputFails()
    {
        QFETCH(QString, output);
        QVERIFY(QDir().mkpath(path("existing-folder")));
        QVERIFY(StlFixture::writeStl(path("cube.stl"), StlFixture::unitCube()));
        const Run r = run({"-s", "64", path("cube.stl"), path(output)});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Cannot write"), r.err.constData());
        QVERIFY(QFileInfo(path("existing-folder")).isDir());
    }

    // The output keeps its kind: a pipe or a device is written through and never replaced, a
    // full one fails with the system's reason; a file is replaced whole or not at all; a link
    // is followed and stays, and links that lead round in a circle are refused as they are.
    void outputKeepsItsKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
        QTest::newRow("named pipe with a reader") << "pipe" << QString();
        QTest::newRow("named pipe that nobody reads") << "unread pipe"
                                                      << "it is a named pipe that no program reads";
        QTest::newRow("null device") << "null" << QString();
        QTest::newRow("full device") << "full" << system(ENOSPC);
        QTest::newRow("file, no room to write") << "file" << system(EFBIG);
        QTest::newRow("link to a file") << "link" << QString();
        QTest::newRow("links in a circle") << "loop" << system(ELOOP);
    }

    void outputKeepsItsKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QVERIFY(StlFixture::writeStl(path("cube.stl"), StlFixture::unitCube()));
        QTemporaryDir folder(path("target-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString output = folder.filePath("out.png");
        const QByteArray local = QFile::encodeName(output);
        const QByteArray earlier("an earlier picture");
        QStringList names{"out.png"};
        QString setup;
        mode_t type = S_IFREG;
        if (kind == "pipe" || kind == "unread pipe") {
            type = S_IFIFO;
            QCOMPARE(::mkfifo(local.constData(), 0600), 0);
        } else if (kind == "null" || kind == "full") {
            // The numbers of /dev/null and /dev/full, in a folder of the test's own.
            type = S_IFCHR;
            if (::mknod(local.constData(), S_IFCHR | 0600, makedev(1, kind == "null" ? 3 : 7)) != 0)
                QSKIP("this process may not make a device node");
        } else if (kind == "file") {
            QVERIFY(StlFixture::writeFile(output, earlier));
            // Every write fails as on a full disk; ignored, the signal leaves that to errno.
            setup = QStringLiteral("trap '' XFSZ && ulimit -f 0");
        } else {
            type = S_IFLNK;
            const QString to =
                kind == "link" ? QStringLiteral("real.png") : QStringLiteral("loop.png");
            names << to;
            QVERIFY(QFile::link(to, output));
            if (kind == "link")
                QVERIFY(StlFixture::writeFile(folder.filePath(to), earlier));
            else
                QVERIFY(QFile::link("out.png", folder.filePath(to)));
        }

        FifoReader reader(kind == "pipe" ? local : QByteArray());
        const Run r = run({"-s", "32", path("cube.stl"), output}, setup);
        if (reason.isEmpty()) {
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.err, QByteArray());
        } else {
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(QString::fromUtf8(r.err),
                     QStringLiteral("corvana-thumbnailer: Cannot write \"%1\": %2.\n")
                         .arg(output, reason));
        }
        struct stat info;
        QCOMPARE(::lstat(local.constData(), &info), 0);
        QCOMPARE(info.st_mode & S_IFMT, type);
        if (kind == "pipe") {
            QImage picture;
            QVERIFY(picture.loadFromData(reader.readAvailable(), "PNG"));
            QCOMPARE(picture.height(), 32);
        } else if (kind == "file") {
            QCOMPARE(StlFixture::readFile(output), earlier);
        } else if (kind == "link") {
            QCOMPARE(QImage(folder.filePath("real.png")).height(), 32);
        }
        if (type == S_IFLNK)
            QCOMPARE(QFileInfo(output).symLinkTarget(), folder.filePath(names[1]));
        names.sort();
        QCOMPARE(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDir::Name),
            names);
    }

    // An output name that is not valid UTF-8 is written under its own bytes.
    void outputNameThatIsNotUtf8()
    {
        QVERIFY(StlFixture::writeStl(path("cube.stl"), StlFixture::unitCube()));
        const QByteArray folder = QFile::encodeName(dir.path());
        const Run r = run(
            {"-s", "32", path("cube.stl")},
            QStringLiteral("set -- \"$@\" \"$(printf '%s/caf\\351.png' '%1')\"").arg(dir.path()));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!QFile::exists(QFile::decodeName(folder + "/caf\xef\xbf\xbd.png")),
                 "the name was changed on the way");
        FILE *handle = std::fopen((folder + "/caf\xe9.png").constData(), "rb");
        QVERIFY(handle);
        QFile written;
        QVERIFY(written.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QImage picture;
        QVERIFY(picture.loadFromData(written.readAll(), "PNG"));
        QCOMPARE(picture.height(), 32);
    }

    // A model that needs more memory than the limit fails with a message, as a hostile file
    // in a file manager's folder would; the same model fits a limit a few times its size.
    void memoryLimit_data()
    {
        QTest::addColumn<int>("memoryKiB");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("too little") << 8 * 1024 << 1;
        QTest::newRow("enough") << 64 * 1024 << 0;
    }

    void memoryLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory does not fit a data limit");
#endif
        QFETCH(int, memoryKiB);
        QFETCH(int, exitCode);
        // 200,000 triangles: 10 MB of binary STL.
        const QString input = path("ramp.stl");
        if (!QFile::exists(input))
            QVERIFY(StlFixture::writeStl(input, ramp(316)));
        const QString output = path("limited.png");
        QFile::remove(output);
        const Run r =
            run({"-s", "64", input, output}, QStringLiteral("ulimit -d %1").arg(memoryKiB));
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(QFile::exists(output), exitCode == 0);
        if (exitCode != 0)
            QVERIFY2(r.err.contains("Not enough memory"), r.err.constData());
    }

    // corvana-reader, which reads the other kinds, inherits the limit; when it runs out, the
    // message gives the memory it had, not the machine's. The limit leaves room for the reader
    // to start; a million triangles of OBJ need half as much again.
    void readerMemoryLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory does not fit a data limit");
#endif
        const qint64 memoryKiB = 96 * 1024;
        const QString input = path("ramp.obj");
        QVERIFY(StlFixture::writeFile(input, MeshFormatFixture::obj(rampMesh(700))));
        const QString output = path("reader-limited.png");
        const Run r =
            run({"-s", "64", input, output}, QStringLiteral("ulimit -d %1").arg(memoryKiB));
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(output));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^corvana-thumbnailer: Not enough memory to load "
                                              "\".*\": it needs about ([0-9]+) MB\\.\n$"))
                .match(QString::fromUtf8(r.err));
        QVERIFY2(match.hasMatch(), r.err.constData());
        // Whole megabytes, rounded up as every such message rounds them.
        QCOMPARE(match.captured(1).toLongLong(), (memoryKiB * 1024 + 999999) / 1000000);
    }

    // From Qt's start-up to its teardown, an allocation that fails (alone, or with every one
    // after it) ends the run with the reason, exit status 1 and no picture, or is made up for
    // and changes no pixel: never an abort or a crash, whether it hits the load, the drawing
    // or the PNG's encoding.
    void allocationsThatFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Facets enough for the drawing to be split between threads.
        StlFixture::Binary stl;
        stl.facets = ramp(200);
        QTest::newRow("STL") << "sweep.stl" << stl.bytes();
        QTest::newRow("3MF") << "sweep.3mf"
                             << MeshFormatFixture::threeMf(MeshFormatFixture::triangleCube());
    }
    void allocationsThatFail()
    {
#ifdef CORVANA_ADDRESS_SANITIZER
        QSKIP("the sanitizer's allocator cannot be replaced by a preloaded one");
#endif
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString input = path(name);
        QVERIFY(StlFixture::writeFile(input, bytes));
        const QString output = path("sweep.png");
        const QStringList arguments{"-s", "64", input, output};
        const QImage plain = thumbnail(input, 64, "sweep.png");
        QVERIFY(!plain.isNull());
        const long made = allocationSweep::count(CORVANA_THUMBNAILER_PATH, arguments);
        QVERIFY(made > 0);
        for (const QString &rule : allocationSweep::rules(1, made)) {
            QVERIFY(!QFile::exists(output) || QFile::remove(output));
            const allocationSweep::Run r =
                allocationSweep::run(CORVANA_THUMBNAILER_PATH, arguments, rule);
            const QByteArray seen = rule.toUtf8() + ": " + r.err;
            if (r.finished && r.status == QProcess::NormalExit && r.exitCode == 0) {
                QVERIFY2(QImage(output).convertToFormat(QImage::Format_ARGB32) == plain,
                         seen.constData());
            } else {
                QVERIFY2(allocationSweep::saidNotEnoughMemory(r), seen.constData());
                QVERIFY2(!QFile::exists(output), seen.constData());
            }
        }
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("no size") << QStringList{"in.stl", "usage.png"};
        QTest::newRow("size without value") << QStringList{"in.stl", "usage.png", "-s"};
        QTest::newRow("size 0") << QStringList{"-s", "0", "in.stl", "usage.png"};
        QTest::newRow("size too large") << QStringList{"-s", "1025", "in.stl", "usage.png"};
        QTest::newRow("size not a number") << QStringList{"--size=big", "in.stl", "usage.png"};
        QTest::newRow("no output") << QStringList{"-s", "64", "in.stl"};
        QTest::newRow("two outputs") << QStringList{"-s", "64", "in.stl", "a.png", "b.png"};
        QTest::newRow("unknown option") << QStringList{"-s", "64", "-x", "in.stl", "usage.png"};
    }

    void wrongUsage()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(StlFixture::writeStl(path("in.stl"), StlFixture::unitCube()));
        QDir::setCurrent(dir.path());
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("Usage: corvana-thumbnailer -s SIZE INPUT OUTPUT"),
                 r.err.constData());
        QVERIFY(!QFile::exists(path("usage.png")));
    }

    // The size may be given in every way the usage allows.
    void sizeSpellings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-s N") << QStringList{"-s", "40"};
        QTest::newRow("-sN") << QStringList{"-s40"};
        QTest::newRow("--size N") << QStringList{"--size", "40"};
        QTest::newRow("--size=N") << QStringList{"--size=40"};
    }

    void sizeSpellings()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(StlFixture::writeStl(path("cube.stl"), StlFixture::unitCube()));
        const Run r = run(arguments + QStringList{path("cube.stl"), path("sized.png")});
        QCOMPARE(r.exitCode, 0);
        const QImage image(path("sized.png"));
        QCOMPARE(std::max(image.width(), image.height()), 40);
    }
};

QTEST_GUILESS_MAIN(TestThumbnailer)
#include "tst_thumbnailer.moc"
