/*
 * Feeds STL text to FileStl and checks the outcome against binary images put together with the
 * fixture's helpers. The cases sit in tables, and the test slot beside each table runs once per
 * row. Text that should load is compared as a whole image, except where the normals are not
 * numbers, so the name, the normals and even the sign of a zero count. Text that should be refused
 * is loaded over a good cube, which must still be there afterwards along with a fitting message.
 * The last table holds bytes that resemble text but must be read as binary.
 */
#include "StlFixture.h"
#include "model/FileStl.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace StlFixture;

namespace {

// Copies the whole image, header and count included, so one QCOMPARE covers everything the model
// holds.
QByteArray image(const FileStl &stl)
{
    return QByteArray(reinterpret_cast<const char *>(stl.data()), int(stl.size()));
}

const QByteArray oneFacet = "facet normal 0 0 1\n"
                            " outer loop\n"
                            "  vertex 0 0 0\n"
                            "  vertex 1 0 0\n"
                            "  vertex 0 1 0\n"
                            " endloop\n"
                            "endfacet\n";

// The image expected for oneFacet under the given name: 84 bytes of header and count plus one
// record of 50, 134 in all.
QByteArray single(const QByteArray &name)
{
    return Binary{paddedHeader(name), singleTriangle(), {}, {}}.bytes();
}

} // namespace

// Qt Test calls the private slots through the meta-object and pairs a test with its rows by the
// _data suffix, so both slots of a pair have to be renamed together.
class TestAsciiStl : public QObject
{
    Q_OBJECT

private:
    // Removed with its content when the test object is destroyed. The rows of a test reuse the
    // same file names in it.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Runs before the other slots. If it fails, Qt Test skips them, as the tests that go through
    // files could not write any.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ASCII text becomes the binary image a binary file of the same facets would have.
    void import_data()
    {
        // The column names and types have to match the QFETCH lines in import().
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("binary");
        QTest::newRow("cube") << ascii(unitCube(), "cube")
                              << Binary{paddedHeader("cube"), unitCube(), {}, {}}.bytes();
        QTest::newRow("reversed cube")
            << ascii(unitCube(true), "rev")
            << Binary{paddedHeader("rev"), unitCube(true), {}, {}}.bytes();
        QTest::newRow("single") << "solid one\n" + oneFacet + "endsolid one\n" << single("one");
        // Keywords are matched in any case, but the name keeps its own: the header must hold
        // "One", not "one".
        QTest::newRow("upper case, tabs, CRLF, one facet per line")
            << QByteArray("SOLID One\r\n\tFACET NORMAL 0 0 1 OUTER LOOP VERTEX 0 0 0 Vertex 1 0 0 "
                          "vertex 0 1 0 ENDLOOP ENDFACET\r\nENDSOLID One\r\n")
            << single("One");
        QTest::newRow("blanks before solid, none after the end")
            << "\n  \t solid one\n" + oneFacet + "endsolid" << single("one");
        QTest::newRow("missing endsolid") << "solid one\n" + oneFacet << single("one");
        QTest::newRow("mismatched endsolid") << "solid one\n" + oneFacet + "endsolid two\n"
                                             << single("one");
        // The array ends in two written zero bytes and the terminator. Taking sizeof less one
        // drops only the terminator, whereas a QByteArray made from the bare pointer would stop at
        // the first zero.
        static const char tail[] = "endsolid one\nexported by a tool\n\0\0";
        QTest::newRow("text and zero bytes after endsolid")
            << "solid one\n" + oneFacet + QByteArray(tail, sizeof tail - 1) << single("one");
        QTest::newRow("no name") << "solid\n" + oneFacet + "endsolid\n" << single("");
        // Each number here is another spelling of 0 or 1, for example 100e-2 for 1 and .0 for 0,
        // so the image must equal that of the plain facet.
        QTest::newRow("numbers in every spelling")
            << QByteArray("solid n\nfacet normal +0.0 0e0 1E+00\nouter loop\n"
                          "vertex 0.000 0 0\nvertex +1.0e0 0. 0\nvertex .0 100e-2 0\n"
                          "endloop\nendfacet\nendsolid\n")
            << single("n");
        // The words "outer loop" and "endloop" may both be absent; the three vertices alone make
        // the facet.
        QTest::newRow("no outer loop") << QByteArray("solid x\nfacet normal 0 0 1\nvertex 0 0 0\n"
                                                     "vertex 1 0 0\nvertex 0 1 0\nendfacet\n")
                                       << single("x");
        // A facet without a normal is stored with a zero one. It is not worked out from the
        // vertices, which would give 0 0 1 here.
        Facet noNormal = singleTriangle().front();
        noNormal.normal = QVector3D();
        QTest::newRow("no normal") << QByteArray("solid x\nfacet\nouter loop\nvertex 0 0 0\n"
                                                 "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n")
                                   << Binary{paddedHeader("x"), {noNormal}, {}, {}}.bytes();
        // A normal is stored as written, not scaled to unit length. A float holds 7.5 exactly, so
        // the bytes can be compared.
        Facet longNormal = noNormal;
        longNormal.normal = QVector3D(0, 0, 7.5f);
        QTest::newRow("normal not of unit length")
            << QByteArray("solid x\nfacet normal 0 0 7.5\nouter loop\nvertex 0 0 0\n"
                          "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n")
            << Binary{paddedHeader("x"), {longNormal}, {}, {}}.bytes();
        // 1e39 is above the largest float, about 3.4e38, and becomes infinity. 1e-40 is below the
        // smallest normal float but still has a subnormal value, which must not be flushed to
        // zero.
        Facet tiny = noNormal;
        tiny.v3 = QVector3D(0, 1, 1e-40f);
        tiny.normal = QVector3D(0, 0, std::numeric_limits<float>::infinity());
        QTest::newRow("numbers beyond float")
            << QByteArray("solid x\nfacet normal 0 0 1e39\nouter loop\nvertex 0 0 0\n"
                          "vertex 1 0 0\nvertex 0 1 1e-40\nendloop\nendfacet\n")
            << Binary{paddedHeader("x"), {tiny}, {}, {}}.bytes();
        // These overflow or underflow even as doubles, whose largest value is about 1.8e308. The
        // load must still succeed, giving infinities and zeros that keep their sign: -1e-400
        // becomes -0.0, which differs from 0.0 in the compared bytes.
        Facet far = noNormal;
        far.v1 = QVector3D(-0.0f, 0, 0);
        far.normal = QVector3D(-std::numeric_limits<float>::infinity(), 0,
                               std::numeric_limits<float>::infinity());
        QTest::newRow("numbers beyond double")
            << QByteArray("solid x\nfacet normal -1e309 0 1e309\nouter loop\nvertex -1e-400 0 0\n"
                          "vertex 1 0 0.0001e-400\nvertex 0 1 0\nendloop\nendfacet\n")
            << Binary{paddedHeader("x"), {far}, {}, {}}.bytes();
        // Coordinates follow the same rule as normals, whether the value is too large for a float
        // only (1e39) or for a double too (-1 followed by 400 zeros). Values too small, 1e-50 and
        // 1e-400, become zero.
        Facet huge = noNormal;
        huge.v2 = QVector3D(std::numeric_limits<float>::infinity(), 0, 0);
        huge.v3 = QVector3D(0, -std::numeric_limits<float>::infinity(), 0);
        huge.normal = QVector3D(0, 0, 1);
        QTest::newRow("coordinates beyond float and double alike")
            << QByteArray("solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                          "vertex 1e39 0 1e-50\nvertex 0 -1" +
                          QByteArray(400, '0') + " 1e-400\nendloop\nendfacet\n")
            << Binary{paddedHeader("x"), {huge}, {}, {}}.bytes();
        // No line feed is left in this text, so a lone CR has to end the name and each line.
        QByteArray cr = ascii(unitCube(), "cube");
        cr.replace('\n', '\r');
        QTest::newRow("CR line ends")
            << cr << Binary{paddedHeader("cube"), unitCube(), {}, {}}.bytes();
        // simplified() turns each run of blanks into one space, leaving no line end to close the
        // name. It has to stop at the word "facet".
        QTest::newRow("everything on one line")
            << "solid one " + oneFacet.simplified() + " endsolid one" << single("one");
        QTest::newRow("one line without a name") << "solid " + oneFacet.simplified() << single("");
        // The facets of both solids go into one model, 1 + 12 of them, and the header takes the
        // name of the first.
        QTest::newRow("two solids on one line")
            << ("solid a " + oneFacet + "endsolid a solid b " + ascii(unitCube(), "b")).simplified()
            << Binary{paddedHeader("a"), singleTriangle() + unitCube(), {}, {}}.bytes();
        // The mark must not reach the header. The hex escape ends before "solid" because "s" is
        // not a hex digit.
        QTest::newRow("UTF-8 byte-order mark")
            << "\xef\xbb\xbfsolid one\r\n" + oneFacet + "endsolid one\r\n"
            << single("one");
        // When the name has a line to itself it runs to the line end, keywords included. Compare
        // the one-line rows above, where "facet" ends it.
        QTest::newRow("name with a keyword in it")
            << "solid facet endsolid\n" + oneFacet << single("facet endsolid");
        // A solid without facets is valid and gives a bare header with a count of zero, 84 bytes.
        QTest::newRow("empty solid") << QByteArray("solid nothing\nendsolid nothing\n")
                                     << Binary{paddedHeader("nothing"), {}, {}, {}}.bytes();
        QVector<Facet> two = singleTriangle() + unitCube();
        QTest::newRow("two solids in one file")
            << "solid a\n" + oneFacet + "endsolid a\n" + ascii(unitCube(), "b")
            << Binary{paddedHeader("a"), two, {}, {}}.bytes();
        // Near misses that are all text: read as text, never as binary.
        const QByteArray cubeBody = ascii(unitCube(), "a").mid(int(qstrlen("solid a\n")));
        // cubeBody is the cube's text without its first line, so that rows can write their own
        // opening. They must all come out as this same image.
        const QByteArray cubeA = Binary{paddedHeader("a"), unitCube(), {}, {}}.bytes();
        // The second line is skipped because none of its words is an STL keyword; "solidified"
        // merely begins like one. In errors_data a comment line with the word "facet" is refused
        // instead.
        QTest::newRow("solid, a comment line, facets")
            << "solid a\nexported as a solidified mesh, units mm\n" + cubeBody << cubeA;
        QTest::newRow("solid line twice") << "solid a\nsolid a\n" + cubeBody << cubeA;
        QTest::newRow("byte-order mark twice")
            << "\xef\xbb\xbf\xef\xbb\xbf" + ascii(unitCube(), "a") << cubeA;
        QTest::newRow("comment lines between facets and before the end")
            << "solid one\n; first\n" + oneFacet + "# done\nendsolid one\n"
            << single("one");
        // replace() changes the array it is called on, so it works on a copy and leaves the shared
        // constant alone.
        QTest::newRow("words after endfacet on its line")
            << "solid one\n" + QByteArray(oneFacet).replace("endfacet", "endfacet # 1") +
                   "endsolid one\n"
            << single("one");
        // The header holds 80 bytes and this name has 82: 78 letters and two characters of two
        // bytes. The first of those fills bytes 79 and 80, the second is dropped.
        const QByteArray longName = QByteArray(78, 'n') + "\xc3\xa9\xc3\xa9";
        QTest::newRow("name longer than the header")
            << "solid " + longName + "\n" + oneFacet << single(QByteArray(78, 'n') + "\xc3\xa9");
        // Here only the first byte of the last character would fit, as byte 80. The cut must not
        // split a character, so the name ends after 79 bytes.
        QTest::newRow("name of two bytes straddling the end")
            << "solid " + QByteArray(79, 'n') + "\xc3\xa9\n" + oneFacet
            << single(QByteArray(79, 'n'));
    }
    // Goes through a real file both ways: the text is written and loaded, then the model is saved
    // and read back. The image in memory and the saved file must both equal the expected bytes.
    void import()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, binary);
        QVERIFY(writeFile(path("ascii.stl"), text));
        FileStl stl;
        QString error;
        QVERIFY2(stl.load(path("ascii.stl"), &error), qPrintable(error));
        QCOMPARE(image(stl), binary);
        // A facet takes 50 bytes after the first 84, so the cube's 684 bytes mean 12 triangles.
        QCOMPARE(stl.triangleCount(), (binary.size() - 84) / 50);
        QCOMPARE(stl.fileName(), path("ascii.stl"));
        // Save writes binary STL.
        QVERIFY(stl.write(path("ascii-out.stl"), &error));
        QCOMPARE(readFile(path("ascii-out.stl")), binary);
    }

    // Spellings of not-a-number that C libraries print. They are accepted in a normal, while
    // errors_data shows 1.#QNAN refused as a coordinate.
    void normalsThatAreNotNumbers_data()
    {
        QTest::addColumn<QByteArray>("normal");
        QTest::newRow("nan") << QByteArray("nan nan nan");
        QTest::newRow("-nan") << QByteArray("-nan NaN -NAN");
        QTest::newRow("1.#QNAN") << QByteArray("1.#QNAN -1.#IND 1.#QNAN");
        QTest::newRow("nan(ind)") << QByteArray("nan(ind) nan(ind) nan(ind)");
    }
    void normalsThatAreNotNumbers()
    {
        QFETCH(QByteArray, normal);
        FileStl stl;
        const QByteArray text = "solid x\nfacet normal " + normal +
                                "\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                "endloop\nendfacet\nendsolid x\n";
        QString error;
        QVERIFY2(stl.loadImage(reinterpret_cast<const unsigned char *>(text.constData()),
                               text.size(), "nan.stl", &error),
                 qPrintable(error));
        QCOMPARE(stl.triangleCount(), 1);
        // NaN is unequal even to itself and can have many bit patterns, so isnan is asked instead
        // of comparing images. vertex() counts from 1; finding the second vertex in place shows
        // that reading went on correctly after the odd words.
        const QVector3D n = stl.triangles().front().normal();
        QVERIFY(std::isnan(n.x()) && std::isnan(n.y()) && std::isnan(n.z()));
        QCOMPARE(stl.triangles().front().vertex(2), QVector3D(1, 0, 0));
    }

    // A structural error fails the load with the line it was found on and leaves the
    // loaded model alone.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "solid bad\nfacet normal 0 0 1\nouter loop\n";
        QTest::newRow("two vertices")
            << head + "vertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n"
            << 6 << "the facet begun on line 2 has 2 instead of three vertices";
        QTest::newRow("four vertices")
            << head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\nendloop\n"
            << 7 << "the facet begun on line 2 has more than three vertices";
        QTest::newRow("missing coordinate")
            << head + "vertex 0 0 0\nvertex 1 0\nvertex 0 1 0\nendloop\nendfacet\n"
            << 6 << "a number is missing before \"vertex\"";
        QTest::newRow("malformed coordinate")
            << head + "vertex 0 0 0\nvertex 1,5 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
            << 5 << "\"1,5\" is not a valid number";
        QTest::newRow("coordinate not a number")
            << head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1.#QNAN 0\nendloop\nendfacet\n"
            << 6 << "\"1.#QNAN\" is not a valid number";
        QTest::newRow("missing normal component")
            << QByteArray("solid bad\n\nfacet normal 0 0\nouter loop\n") << 4
            << "a number is missing before \"outer\"";
        // The reported line is 11, the last one with text, not the empty one after the final line
        // end.
        QTest::newRow("ends inside a facet")
            << "solid bad\n" + oneFacet + "facet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
            << 11 << "the file ends inside the facet begun on line 9";
        QTest::newRow("ends inside a vertex") << head + "vertex 0 0 0\nvertex 1 0" << 5
                                              << "the file ends inside the facet begun on line 2";
        QTest::newRow("outer without loop")
            << QByteArray("solid bad\nfacet normal 0 0 1\nouter\nvertex 0 0 0\n") << 4
            << "expected \"loop\" after \"outer\", found \"vertex\"";
        QTest::newRow("no endfacet")
            << head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n" + oneFacet << 8
            << "expected \"endfacet\", found \"facet\"";
        QTest::newRow("misspelt facet")
            << "solid bad\n" + oneFacet + "facets normal 0 0 1\n"
            << 9 << "expected \"facet\" or \"endsolid\", found \"facets\"";
        QTest::newRow("vertex outside a facet")
            << "solid bad\n" + oneFacet + "vertex 0 0 0\n"
            << 9 << "expected \"facet\" or \"endsolid\", found \"vertex\"";
        // Text whose lines cannot be skipped safely, or that is no STL at all, is refused.
        QTest::newRow("comment line with a word of STL")
            << "solid bad\n# 1 facet\n" + oneFacet << 2
            << "expected \"facet\" or \"endsolid\", found \"#\"";
        QTest::newRow("facets without solid")
            << oneFacet + oneFacet << 1 << "expected \"solid\", found \"facet\"";
        // With no line end and no "facet" the name never finishes, so the end of the file is what
        // gets reported.
        QTest::newRow("solid, then one line of other words")
            << "solid bad " + oneFacet.simplified().replace("facet", "facade") << 1
            << "the file ends before any \"facet\" or \"endsolid\"";
        QTest::newRow("only blanks")
            << QByteArray(100, ' ') << 1 << "the file holds nothing but blanks";
        QTest::newRow("CR line ends")
            << QByteArray("solid bad\rfacet normal 0 0 1\r\nouter loop\r\rvertex 0 0 0\n"
                          "vertex 1,5 0 0\r")
            << 6 << "\"1,5\" is not a valid number";
        // Control characters from the file are spelled out in the message, so that printing it
        // cannot drive a terminal.
        QTest::newRow("terminal controls in a word")
            << head + "vertex 0 0 0\nvertex 1 \x1b[2J\x07 0\n"
            << 5 << "\"\\x1b[2J\\x07\" is not a valid number";
        // The length is given because the text holds a zero byte: 13 bytes for the first line and
        // 14 for the second. The zero must count as part of the word, not as a blank or an end.
        QTest::newRow("word beginning with a zero byte")
            << head + QByteArray("vertex 0 0 0\nvertex 1 \0x 0\n", 27) << 5
            << "\"\\x00x\" is not a valid number";
        // The three bytes encode U+202E, which the message spells out so that it cannot reorder
        // the text shown. The literal is split because the "fa" of "facet" would otherwise be read
        // as more hex digits.
        QTest::newRow("bidirectional override in a word") << "solid bad\n" + oneFacet +
                                                                 "\xe2\x80\xae"
                                                                 "facet normal 0 0 1\n"
                                                          << 9 << "found \"\\u{202e}facet\"";
        QTest::newRow("zero byte in a number")
            << head + QByteArray("vertex 0 0 0\nvertex 1 0\0 0\n", 27) << 5
            << "is not a valid number";
    }
    void errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, reason);
        // A cube is loaded first so that a failed load has something to spoil. Its name, image and
        // count are all checked afterwards, as they must stay in step.
        const QByteArray kept = Binary{paddedHeader("kept"), unitCube(), {}, {}}.bytes();
        QVERIFY(writeFile(path("kept.stl"), kept));
        QVERIFY(writeFile(path("bad.stl"), text));
        FileStl stl;
        QVERIFY(stl.load(path("kept.stl")));
        QString error;
        QVERIFY(!stl.load(path("bad.stl"), &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path("bad.stl"))), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("line %1: ").arg(line)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(stl.fileName(), path("kept.stl"));
        QCOMPARE(image(stl), kept);
        QCOMPARE(stl.triangleCount(), 12);
    }

    // STL text in UTF-16 is refused with the encoding named, and the loaded model stays.
    void utf16IsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        const QString text = QString::fromLatin1("solid x\n" + oneFacet);
        // utf16() gives units in the byte order of the machine, low byte first on a little-endian
        // one. Each unit takes two bytes, hence the doubled size.
        const QByteArray little(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QByteArray big = little;
        // Swaps the bytes of each unit: the "s" stored as 73 00 becomes 00 73.
        for (int i = 0; i + 1 < big.size(); i += 2) {
            const char low = big[i];
            big[i] = big[i + 1];
            big[i + 1] = low;
        }
        QTest::newRow("little-endian with mark") << "\xff\xfe" + little << "UTF-16 (little-endian)";
        QTest::newRow("big-endian with mark") << "\xfe\xff" + big << "UTF-16 (big-endian)";
        QTest::newRow("little-endian without mark") << little << "UTF-16 (little-endian)";
        // A space and a line feed in big-endian form, with the length given because of the zero
        // bytes. Without a mark, the byte order has to be found from text that does not begin with
        // "solid".
        QTest::newRow("big-endian, blanks first")
            << QByteArray("\0 \0\n", 4) + big << "UTF-16 (big-endian)";
    }
    void utf16IsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const QByteArray kept = Binary{paddedHeader("kept"), unitCube(), {}, {}}.bytes();
        FileStl stl;
        // Loads from memory, so "kept.stl" and "wide.stl" need not exist; the name given is what
        // the error message must repeat.
        QVERIFY(stl.loadImage(reinterpret_cast<const unsigned char *>(kept.constData()),
                              kept.size(), "kept.stl"));
        QString error;
        QVERIFY(!stl.loadImage(reinterpret_cast<const unsigned char *>(bytes.constData()),
                               bytes.size(), "wide.stl", &error));
        QVERIFY2(error.contains("wide.stl") && error.contains(encoding), qPrintable(error));
        QCOMPARE(image(stl), kept);
    }

    // What is not all text and does not begin as ASCII STL does is read as binary.
    void notAscii_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray zero = "solid x\n" + oneFacet;
        // Overwrites the "i" of "solid", so the text no longer begins like ASCII STL.
        zero[3] = '\0';
        QTest::newRow("zero byte in the first line") << zero;
        // The header reads like the start of a text file, but the size fits the count, 84 + 12 *
        // 50 = 684 bytes, and the file must be taken as binary.
        QTest::newRow("binary, count right, header like text")
            << Binary{paddedHeader("solid x\nfacet"), unitCube(), {}, {}}.bytes();
        QTest::newRow("binary, count right, header like one-line text")
            << Binary{paddedHeader("solid x facet normal"), unitCube(), {}, {}}.bytes();
        // The mark and "solid" in UTF-16 take 12 bytes, and 68 zeros fill the header to its 80.
        QTest::newRow("binary, count right, header like UTF-16") << Binary{
            QByteArray("\xff\xfes\0o\0l\0i\0d\0", 12) + QByteArray(68, '\0'),
            unitCube(),
            {},
            {}}.bytes();
    }
    void notAscii()
    {
        QFETCH(QByteArray, bytes);
        FileStl stl;
        QVERIFY(stl.loadImage(reinterpret_cast<const unsigned char *>(bytes.constData()),
                              bytes.size(), "binary.stl"));
        QCOMPARE(image(stl), bytes);
        // The count follows from the size, whatever the bytes of the count field say. The damaged
        // text has 102 bytes, and the 18 after the first 84 make no whole facet, so it gives 0.
        QCOMPARE(stl.triangleCount(), bytes.size() < 84 ? 0 : (bytes.size() - 84) / 50);
    }
};

// Runs the tests without creating an application object. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestAsciiStl)
#include "tst_asciistl.moc"
