/*
 * Checks FileStl through real files in one temporary directory: what it reads, the triangle
 * records it lays over the bytes, its edits and what it writes back. A test typically builds an
 * image with Binary, puts it on disk with writeFile, loads it into a fresh FileStl and compares
 * the model, or the file it saves, with the bytes it started from. Slots with a matching _data
 * slot run once for each row of that table. Where a load or save is made to fail after a good
 * load, the test checks that the earlier state survived. The failures are real ones from the
 * system, such as missing paths, a file size limit or a full tmpfs, so the code needs POSIX calls
 * and, for the mount, Linux.
 */
#include "FifoProbe.h"
#include "FileSizeLimit.h"
#include "StlFixture.h"
#include "model/FileStl.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StlFixture;

namespace {

// A deep copy of the model's bytes, so an image taken before a change can still be compared after
// it. The size goes through int, which limits this to models below 2 GiB.
QByteArray image(const FileStl &stl)
{
    return QByteArray(reinterpret_cast<const char *>(stl.data()), int(stl.size()));
}

} // namespace

class TestFileStl : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and emptied only when the test object goes away. Names such as cube.stl
    // and kept.stl are used by several tests, so each one writes its input again before loading
    // it.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // QtTest runs this before the other slots and runs none of them if it fails, so they can take
    // the directory for granted.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void emptyModel()
    {
        // A model that never loaded anything differs from one that loaded a file of zero bytes:
        // the latter counts as loaded and can be saved, as the "empty file" row of layout shows.
        FileStl stl;
        QVERIFY(!stl.isLoaded());
        QCOMPARE(stl.triangleCount(), 0);
        QCOMPARE(stl.header(), QString());
        QCOMPARE(stl.valueMode(), 3);
        QString error;
        QVERIFY(!stl.write(path("nothing.stl"), &error));
        QVERIFY(!error.isEmpty());
        // The refusal has to come before the target is created, or a failed save would leave an
        // empty file behind.
        QVERIFY(!QFile::exists(path("nothing.stl")));
    }

    // The facet count comes from the size alone, and Save gives back every byte loaded.
    void layout_data()
    {
        // Expected counts are the whole 50-byte facets after the 84 bytes of header and count. The
        // cube is 84 + 12 * 50 = 684 bytes; with 17 more it is 701, and (701 - 84) / 50 still
        // rounds down to 12. A file shorter than 84 bytes has no facets but is no error.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("triangles");
        Binary cube{paddedHeader("cube"), unitCube(), {}, {}};
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("shorter than the header") << paddedHeader("cut").left(50) << 0;
        QTest::newRow("header and count only") << Binary().bytes() << 0;
        // 84 + 49 = 133 bytes, one less than the smallest file with a facet in it.
        QTest::newRow("one short of a facet")
            << Binary{paddedHeader("t"), {}, {}, QByteArray(49, 7)}.bytes() << 0;
        QTest::newRow("single triangle")
            << Binary{paddedHeader("t"), singleTriangle(), {}, {}}.bytes() << 1;
        QTest::newRow("cube") << cube.bytes() << 12;
        Binary trailing = cube;
        trailing.trailing = QByteArray("seventeen bytes!!");
        QTest::newRow("17 trailing bytes") << trailing.bytes() << 12;
        Binary wrongCount = cube;
        wrongCount.count = 7;
        QTest::newRow("count field too small") << wrongCount.bytes() << 12;
        // 50 * count overflows 32 bits.
        wrongCount.count = 0x40000000u;
        // In 32 bits, 50 * 0x40000000 wraps to 0x80000000, so a size check done in that width
        // would compare the file with a wrong number.
        QTest::newRow("count field overflowing") << wrongCount.bytes() << 12;
        // ASCII STL files start with the word "solid", so these rows make sure that the word alone
        // does not send a binary file to the text reader, even when the count field cannot confirm
        // the format.
        Binary solid{paddedHeader("solid cube"), unitCube(), {}, {}};
        QTest::newRow("binary header starting with solid") << solid.bytes() << 12;
        solid.count = 99;
        QTest::newRow("binary, solid header, wrong count") << solid.bytes() << 12;
        Binary spaces{QByteArray("solid cube").leftJustified(80, ' '), unitCube(), 5, {}};
        QTest::newRow("binary, blank-padded solid header, wrong count") << spaces.bytes() << 12;
    }
    void layout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, triangles);
        const QString in = path("layout.stl");
        const QString out = path("layout-out.stl");
        QVERIFY(writeFile(in, bytes));
        FileStl stl;
        QString error;
        QVERIFY2(stl.load(in, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(stl.isLoaded());
        QCOMPARE(stl.fileName(), in);
        QCOMPARE(stl.triangleCount(), triangles);
        // Compared in memory as well as on disk, so that a difference can be put down to the load
        // or to the save. A wrong count field and trailing bytes have to come through unchanged
        // too.
        QCOMPARE(image(stl), bytes);
        QVERIFY2(stl.write(out, &error), qPrintable(error));
        QCOMPARE(readFile(out), bytes);
    }

    // A binary file with fewer facets than its count field promises loads what it holds and
    // says how much that is; the next whole file says nothing.
    void cutFileSaysHowMuchIsThere_data()
    {
        // The warning depends on the count field being greater than the number of whole facets
        // present. With 4 facets and 20 extra bytes, (4 * 50 + 20) / 50 gives 4 of the promised
        // 10, and the partial facet is not counted. A count of 3 with 10 facets present gives no
        // warning.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("facets");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("warning");
        QTest::newRow("cut between facets") << 10 << 5 << 0 << "ends after 5 of 10 facets";
        QTest::newRow("cut inside a facet") << 10 << 4 << 20 << "ends after 4 of 10 facets";
        // Both numbers are grouped by thousands with a comma in the message.
        QTest::newRow("thousands") << 69451 << 34725 << 0 << "ends after 34,725 of 69,451 facets";
        QTest::newRow("whole") << 10 << 10 << 0 << QString();
        QTest::newRow("trailing bytes") << 10 << 10 << 17 << QString();
        QTest::newRow("count field too small") << 3 << 10 << 0 << QString();
    }
    void cutFileSaysHowMuchIsThere()
    {
        QFETCH(int, count);
        QFETCH(int, facets);
        QFETCH(int, extra);
        QFETCH(QString, warning);
        Binary file{paddedHeader("cut"), {}, quint32(count), QByteArray(extra, '\x07')};
        file.facets.fill(singleTriangle().front(), facets);
        QVERIFY(writeFile(path("cut.stl"), file.bytes()));
        FileStl stl;
        QString error;
        QVERIFY2(stl.load(path("cut.stl"), &error), qPrintable(error));
        QCOMPARE(stl.triangleCount(), facets);
        // The two-argument arg() replaces both places in one pass, so a percent sign and digit in
        // the path would not be taken for a place to fill.
        QCOMPARE(stl.loadWarning(),
                 warning.isEmpty()
                     ? QString()
                     : QStringLiteral("The file \"%1\" %2.").arg(path("cut.stl"), warning));
        // The same object is used again on purpose: a warning left over from the cut file would
        // show up here.
        QVERIFY(writeStl(path("whole.stl"), unitCube()));
        QVERIFY(stl.load(path("whole.stl")));
        QCOMPARE(stl.loadWarning(), QString());
    }

    void triangleRecords()
    {
        const QVector<Facet> cube = unitCube();
        QVERIFY(writeFile(path("cube.stl"), Binary{paddedHeader("cube"), cube, {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("cube.stl")));
        QCOMPARE(stl.triangleCount(), cube.size());
        for (int i = 0; i < cube.size(); ++i) {
            const TriangleStl &t = stl.triangles()[size_t(i)];
            // The record points into the model's own buffer and holds no copy, so the pointer
            // itself is compared. Facet 0 starts at byte 84 and facet 11 of the cube at 84 + 550 =
            // 634. Vertices are numbered from 1, while the corners of vertexNormal() count from 0.
            QCOMPARE(t.facet, stl.data() + 84 + 50 * i);
            QCOMPARE(t.vertex(1), cube[i].v1);
            QCOMPARE(t.vertex(2), cube[i].v2);
            QCOMPARE(t.vertex(3), cube[i].v3);
            QCOMPARE(t.normal(), cube[i].facetNormal());
            // Before any smoothing the corners are lit with the facet's normal.
            for (int k = 0; k < 3; ++k)
                QCOMPARE(stl.vertexNormal(size_t(i), k), cube[i].facetNormal());
        }
        QVERIFY(!stl.isSmoothed());
    }

    // A drawing made from the model is redrawn only when a counter moves, so each change must
    // move the counters of what it alters and leave the others alone.
    void revisionsFollowChanges_data()
    {
        // A change of geometry moves all four counters, because colours, normals and slices are
        // derived from the shape. The other changes move only their own counter, and a new header
        // moves none. The number in the first column picks the case in the switch of
        // revisionsFollowChanges().
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("geometry");
        QTest::addColumn<bool>("colors");
        QTest::addColumn<bool>("normals");
        QTest::addColumn<bool>("slices");
        QTest::newRow("load") << 0 << true << true << true << true;
        QTest::newRow("rotate") << 1 << true << true << true << true;
        QTest::newRow("scale") << 2 << true << true << true << true;
        QTest::newRow("colour scale") << 3 << false << true << false << false;
        QTest::newRow("value mode") << 4 << false << true << false << false;
        QTest::newRow("slice") << 5 << false << false << false << true;
        QTest::newRow("smooth") << 6 << false << false << true << false;
        QTest::newRow("header") << 7 << false << false << false << false;
    }

    void revisionsFollowChanges()
    {
        QFETCH(int, change);
        QFETCH(bool, geometry);
        QFETCH(bool, colors);
        QFETCH(bool, normals);
        QFETCH(bool, slices);
        QVERIFY(
            writeFile(path("cube.stl"), Binary{paddedHeader("cube"), unitCube(), {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("cube.stl")));
        // Read after the first load, since that load moves the counters as well. The order here is
        // the one the indices at the end of the test rely on.
        const quint64 before[4] = {stl.geometryRevision(), stl.colorRevision(),
                                   stl.normalRevision(), stl.sliceRevision()};
        switch (change) {
        case 0:
            QVERIFY(stl.load(path("cube.stl")));
            break;
        case 1:
            stl.rotate(30.0f, 2);
            break;
        case 2:
            stl.scale(2.0f, 1.0f, 1.0f);
            break;
        case 3:
            stl.setColorScale(1);
            break;
        case 4:
            stl.setValueMode(FileStl::ValueRadius);
            break;
        case 5:
            stl.slice(3);
            break;
        case 6:
            stl.smooth(nullptr);
            break;
        default:
            stl.setHeader(QStringLiteral("renamed"));
            break;
        }
        // Only whether a counter moved is checked, not by how much, so a change may step it more
        // than once.
        QCOMPARE(stl.geometryRevision() != before[0], geometry);
        QCOMPARE(stl.colorRevision() != before[1], colors);
        QCOMPARE(stl.normalRevision() != before[2], normals);
        QCOMPARE(stl.sliceRevision() != before[3], slices);
    }

    // Chunk boundaries fall everywhere, also where there are more readers than bytes.
    void chunking_data()
    {
        QTest::addColumn<int>("size");
        // The sizes sit around the places where the layout changes: 83 to 85 around the end of the
        // count field, and 133 and 134 around the end of the first facet. The odd large sizes do
        // not divide evenly among readers.
        for (int size : {1, 2, 3, 5, 83, 84, 85, 133, 134, 4099, 1000003})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void chunking()
    {
        QFETCH(int, size);
        QByteArray bytes(size, '\0');
        // A pattern in which misplaced chunks show. The product alone repeats every 256 bytes, and
        // the second term shifts it by one every 251: byte 0 is 0 but byte 256 is 1. The first
        // byte is zero at each size, so no file here is all text.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 131 + i / 251);
        QVERIFY(writeFile(path("chunks.stl"), bytes));
        FileStl stl;
        QVERIFY(stl.load(path("chunks.stl")));
        QCOMPARE(stl.size(), qint64(size));
        QVERIFY(image(stl) == bytes);
    }

    void header_data()
    {
        QTest::addColumn<QByteArray>("headerBytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("seven letters then zeros") << paddedHeader("Corvana") << "Corvana";
        const QByteArray full = QByteArray("0123456789").repeated(8);
        // All 80 bytes are text with no terminator, so reading has to stop at the header's end and
        // not run on into the count field.
        QTest::newRow("no zero byte") << full << QString::fromLatin1(full);
        QTest::newRow("all zero") << paddedHeader("") << "";
        // The length is passed because the constructor taking only a pointer would stop at the
        // zero byte and lose "cd".
        QTest::newRow("text after the zero byte") << paddedHeader(QByteArray("ab\0cd", 5)) << "ab";
        QTest::newRow("utf-8") << paddedHeader("K\xc3\xb6rper \xe2\x82\xac")
                               << QString::fromUtf8("K\xc3\xb6rper \xe2\x82\xac");
    }
    void header()
    {
        QFETCH(QByteArray, headerBytes);
        QFETCH(QString, text);
        QVERIFY(
            writeFile(path("header.stl"), Binary{headerBytes, singleTriangle(), {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("header.stl")));
        QCOMPARE(stl.header(), text);
    }

    void setHeader_data()
    {
        // The limit is 80 bytes of UTF-8, not 80 characters, and the text is cut only between
        // characters. 78 letters and a three-byte character make 81 bytes, so the character goes
        // and two zero bytes fill its place; with 77 letters the sum is exactly 80 and it stays.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("headerBytes");
        QTest::newRow("three letters") << "abc" << paddedHeader("abc");
        QTest::newRow("empty") << "" << paddedHeader("");
        const QString eighty = QString(80, QLatin1Char('x'));
        QTest::newRow("longer than 80") << eighty + "yz" << eighty.toLatin1();
        // A two-byte character would straddle byte 80: it is left out whole.
        const QString straddling = QString(79, QLatin1Char('x')) + QString::fromUtf8("\xc3\xa9");
        QTest::newRow("two-byte character at the end")
            << straddling << paddedHeader(QByteArray(79, 'x'));
        const QString euro = QString(78, QLatin1Char('x')) + QString::fromUtf8("\xe2\x82\xac");
        QTest::newRow("three-byte character at the end")
            << euro << paddedHeader(QByteArray(78, 'x'));
        const QString fits = QString(77, QLatin1Char('x')) + QString::fromUtf8("\xe2\x82\xac");
        QTest::newRow("three-byte character just fitting")
            << fits << QByteArray(77, 'x') + "\xe2\x82\xac";
    }
    void setHeader()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, headerBytes);
        // The old header is longer than "abc", so leftovers of it would show if the rest were not
        // zeroed. The count of 3 for 12 facets and the tail are there to be found unchanged after
        // byte 80.
        const QByteArray before =
            Binary{paddedHeader("old header text"), unitCube(), 3, "tail"}.bytes();
        QVERIFY(writeFile(path("sethdr.stl"), before));
        FileStl stl;
        QVERIFY(stl.load(path("sethdr.stl")));
        stl.setHeader(text);
        const QByteArray after = image(stl);
        QCOMPARE(after.left(80), headerBytes);
        QCOMPARE(after.mid(80), before.mid(80));
        // Read back, the header is the given text or a shorter beginning of it, with no broken
        // character at the cut.
        QVERIFY(text.startsWith(stl.header()));
    }

    void setHeaderOnShortFiles()
    {
        FileStl stl;
        // With nothing loaded there are no bytes to hold a header, so the call changes nothing and
        // does not turn the model into a loaded one.
        stl.setHeader("ignored");
        QCOMPARE(stl.header(), QString());
        QVERIFY(!stl.isLoaded());

        // Not all text, which would be read as ASCII STL.
        QVERIFY(writeFile(path("short.stl"), QByteArray("ab\0def", 6)));
        QVERIFY(stl.load(path("short.stl")));
        QCOMPARE(stl.header(), "ab");
        // The header has only the file's 6 bytes to go into, so the text is cut to "longer" and
        // the size stays as it was.
        stl.setHeader("longer than the file");
        QCOMPARE(stl.size(), qint64(6));
        QCOMPARE(image(stl), QByteArray("longer"));
    }

    // Nothing of a loaded model changes when another load fails.
    void failedLoadKeepsModel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "does-not-exist.stl";
        QTest::newRow("directory") << ".";
        QTest::newRow("in a missing folder") << "nowhere/x.stl";
    }
    void failedLoadKeepsModel()
    {
        QFETCH(QString, name);
        const QByteArray bytes = Binary{paddedHeader("kept"), unitCube(), {}, {}}.bytes();
        QVERIFY(writeFile(path("kept.stl"), bytes));
        FileStl stl;
        QVERIFY(stl.load(path("kept.stl")));
        // Addresses are kept as well as contents: the records point into the buffer, so a failed
        // load must neither move the buffer nor leave the records pointing at another one.
        const unsigned char *data = stl.data();
        const unsigned char *firstFacet = stl.triangles().front().facet;

        QString error;
        QVERIFY(!stl.load(path(name), &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path(name))), qPrintable(error));
        QVERIFY(stl.isLoaded());
        QCOMPARE(stl.fileName(), path("kept.stl"));
        QCOMPARE(stl.data(), data);
        QCOMPARE(image(stl), bytes);
        QCOMPARE(stl.triangleCount(), 12);
        QCOMPARE(stl.triangles().front().facet, firstFacet);
        // The model has to remain usable after the failure, not merely look unchanged.
        QVERIFY(stl.write(path("kept-out.stl")));
        QCOMPARE(readFile(path("kept-out.stl")), bytes);
    }

    // A named pipe is refused before it is opened: the open would wait for a writer.
    void namedPipeIsNotOpened()
    {
        const QString fifo = path("pipe.stl");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QByteArray bytes = Binary{paddedHeader("kept"), unitCube(), {}, {}}.bytes();
        QVERIFY(writeFile(path("kept.stl"), bytes));
        FileStl stl;
        QVERIFY(stl.load(path("kept.stl")));
        QString error;
        // Starts as true so that the check for false below also proves that the load ran and
        // returned.
        bool loaded = true;
        QVERIFY(
            !actionOpensFifo(QFile::encodeName(fifo), [&] { loaded = stl.load(fifo, &error); }));
        QVERIFY(!loaded);
        QVERIFY2(error.contains("not a regular file"), qPrintable(error));
        QCOMPARE(image(stl), bytes);
        QVERIFY(QFile::remove(fifo));
    }

    // Saving to a named pipe writes through it and leaves it a pipe.
    void writeGoesThroughNamedPipe()
    {
        const QString fifo = path("out-pipe.stl");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QByteArray bytes = Binary{paddedHeader("piped"), unitCube(), {}, {}}.bytes();
        QVERIFY(writeFile(path("piped.stl"), bytes));
        FileStl stl;
        QVERIFY(stl.load(path("piped.stl")));
        // The reader has to exist before the save, because opening a pipe for writing waits, or
        // fails, while nobody has it open for reading. The 684 bytes fit in a Linux pipe's default
        // buffer, so the save can finish before anything is read.
        FifoReader reader(QFile::encodeName(fifo));
        QString error;
        QVERIFY2(stl.write(fifo, &error), qPrintable(error));
        QCOMPARE(reader.readAvailable(), bytes);
        // A save that put a new file in place of the target would leave a regular file under this
        // name.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        QVERIFY(QFile::remove(fifo));
    }

    // Control characters and bidirectional overrides in a name reach a message escaped.
    void fileNameIsEscapedInMessages()
    {
        FileStl stl;
        QString error;
        QVERIFY(!stl.load(path(QStringLiteral("ring\a\x1b[2J\u202egnp.stl")), &error));
        QVERIFY2(error.contains(QStringLiteral("ring\\x07\\x1b[2J\\u{202e}gnp.stl")),
                 qPrintable(error));
        // Checks the whole message, since isPrint() is false for control characters as well as for
        // format characters such as the override.
        for (const QChar c : error)
            QVERIFY2(c.isPrint(), qPrintable(error));
    }

    // A name that is not valid UTF-8 has no QString that names the file; its bytes open it.
    void nameThatIsNotUtf8()
    {
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/cube\xff.stl";
        const QByteArray bytes = Binary{paddedHeader("bytes"), unitCube(), {}, {}}.bytes();
        // QFile takes its name as a QString, which cannot carry the byte 0xff here, so the file is
        // made and later removed through the C library.
        std::FILE *file = std::fopen(name.constData(), "wb");
        QVERIFY(file);
        const bool written =
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
        // fclose comes first in the condition so that the file is closed even after a short write,
        // and so that an error met while flushing is noticed.
        QVERIFY(std::fclose(file) == 0 && written);
        FileStl stl;
        QString error;
        QVERIFY2(stl.loadLocal(name, &error), qPrintable(error));
        QCOMPARE(stl.triangleCount(), 12);
        QCOMPARE(image(stl), bytes);

        // The message has to show the bad byte as an escape, and the failed load must leave the
        // cube in place, as with load().
        QVERIFY(!stl.loadLocal(QFile::encodeName(m_dir.path()) + "/gone\xfe.stl", &error));
        QCOMPARE(error, QStringLiteral("Cannot open \"%1/gone\\xfe.stl\": No such file or "
                                       "directory.")
                            .arg(m_dir.path()));
        QCOMPARE(image(stl), bytes);
        QVERIFY(std::remove(name.constData()) == 0);
    }

    void failedFirstLoadLeavesEmptyModel()
    {
        FileStl stl;
        QString error;
        QVERIFY(!stl.load(path("does-not-exist.stl"), &error));
        QVERIFY(error.contains("No such file"));
        QVERIFY(!stl.isLoaded());
        QCOMPARE(stl.fileName(), QString());
        QCOMPARE(stl.data(), nullptr);
    }

    // A sparse file with more facets than an int can index fails before taking any memory.
    void tooManyFacets()
    {
        QFile big(path("huge.stl"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // INT_MAX + 1 facets is 2147483648, which makes a file of 107,374,182,484 bytes. The cast
        // comes before the addition, which would overflow in int. Resizing leaves a hole instead
        // of writing data, so hardly any disk space is used.
        if (!big.resize(84 + 50 * (qint64(INT_MAX) + 1)))
            QSKIP("the file system holds no sparse file this large");
        big.close();
        QVERIFY(writeFile(path("kept.stl"), Binary().bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("kept.stl")));
        QString error;
        QVERIFY(!stl.load(big.fileName(), &error));
        QVERIFY2(error.contains("larger than"), qPrintable(error));
        QCOMPARE(stl.fileName(), path("kept.stl"));
        big.remove();
    }

    void writeReplacesFile()
    {
        QVERIFY(writeFile(path("old.stl"), "previous contents"));
        QVERIFY(writeFile(path("new.stl"), Binary{paddedHeader("n"), unitCube(), {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("new.stl")));
        QString error;
        QVERIFY2(stl.write(path("old.stl"), &error), qPrintable(error));
        QCOMPARE(readFile(path("old.stl")), readFile(path("new.stl")));
    }

    // A write cut short (here by the file size limit, as a full disk would) leaves the
    // previous file as it was and no temporary file behind, whether the image fits in the
    // write buffer or not.
    void failedWriteKeepsOldFile_data()
    {
        // 326 facets give 84 + 326 * 50 = 16384 bytes, the size of the write buffer, so that image
        // may not reach the disk before the final flush. One facet (134 bytes) and one cube (684)
        // stay below that, while 4800 facets (240084 bytes) fill the buffer many times and fail
        // midway.
        QTest::addColumn<int>("facets");
        QTest::addColumn<int>("limit");
        QTest::newRow("one facet, nothing fits") << 1 << 0;
        QTest::newRow("one cube, header fits") << 12 << 100;
        QTest::newRow("exactly one write buffer") << 326 << 4096;
        QTest::newRow("one byte short of the image") << 326 << 16383;
        QTest::newRow("many write buffers") << 4800 << 4096;
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(int, facets);
        QFETCH(int, limit);
        QVERIFY(writeFile(path("target.stl"), "the old file"));
        Binary model{paddedHeader("model"), {}, {}, {}};
        // Whole cubes are added until there are enough facets, then the surplus is cut: 326 needs
        // 28 cubes, or 336 facets, of which 10 are dropped.
        while (model.facets.size() < facets)
            model.facets << unitCube();
        model.facets.resize(facets);
        QVERIFY(writeFile(path("model.stl"), model.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("model.stl")));

        // Earlier tests may have left files here, so the listing is compared with itself before
        // and after rather than with a fixed list.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        QString error;
        bool written;
        {
            // The inner block ends the limit before the checks, because the last save of this test
            // goes to the same target and has to succeed.
            const FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isActive());
            written = stl.write(path("target.stl"), &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(QDir::toNativeSeparators(path("target.stl"))), qPrintable(error));
        // EFBIG is what a write beyond the file size limit reports, so the message must carry the
        // cause and not just say that saving failed.
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QCOMPARE(readFile(path("target.stl")), QByteArray("the old file"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        // Nothing about the failed attempt may linger: the same model saves in full to the same
        // path once there is room.
        QVERIFY(stl.write(path("target.stl")));
        QCOMPARE(readFile(path("target.stl")), model.bytes());
    }

    void writeToMissingFolderFails()
    {
        QVERIFY(writeFile(path("cube.stl"), Binary{paddedHeader("c"), unitCube(), {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("cube.stl")));
        QString error;
        QVERIFY(!stl.write(path("nowhere/target.stl"), &error));
        QVERIFY2(error.contains("nowhere"), qPrintable(error));
    }

    // The same on a real file system that is full: a small tmpfs, which only root can mount.
    void saveOntoFullFileSystemKeepsOldFile()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root; the file size limit covers the rest");
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        if (mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0,
                  "size=64k") != 0)
            QSKIP("this machine lets no tmpfs be mounted here");
        // Declared after mountPoint, so it runs first on the way out and the directory is no
        // longer a mount point when QTemporaryDir removes it. MNT_DETACH detaches the file system
        // even if something still has it open. The guard also covers a check that fails and
        // returns early.
        const auto unmount = qScopeGuard(
            [&] { umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH); });

        QVERIFY(writeFile(path("cube.stl"), Binary{paddedHeader("c"), unitCube(), {}, {}}.bytes()));
        FileStl stl;
        QVERIFY(stl.load(path("cube.stl")));
        stl.rotate(90.0f, 0);
        const QString target = mountPoint.filePath("target.stl");
        QVERIFY(stl.write(target));
        const QByteArray old = readFile(target);
        // Turned once more so that the model no longer matches the saved file; otherwise a save
        // that wrongly replaced the file could go unnoticed.
        stl.rotate(90.0f, 0);

        QFile filler(mountPoint.filePath("filler"));
        // Unbuffered, so that each write reaches the file system and the loop sees it fill up;
        // with a buffer, the lack of space would show only at a later flush.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        // Ends at the first write that is short or fails, which means no space is left. This has
        // to come after the first save, which needs room of its own.
        while (filler.write(block) == block.size()) {
        }
        filler.close();

        QString error;
        QVERIFY(!stl.write(target, &error));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
        QCOMPARE(readFile(target), old);
        // Just the two known files may remain, so a temporary file left by the failed save would
        // be found here.
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files),
                 QStringList({"filler", "target.stl"}));
    }
};

// No application object is created, as none of these tests needs an event loop. The class is
// defined in this source file, so the moc output has to be included after it.
QTEST_APPLESS_MAIN(TestFileStl)
#include "tst_filestl.moc"
