/*
 * Writes small meshes as 3MF, OBJ, PLY, OFF and STL bytes, loads them through FileStl and checks
 * the model, or the error message, that comes out. Each _data function fills a table, and the
 * function of the same stem runs once for every row of it. The bytes go through write() into one
 * temporary directory, and the path it returns goes to load(). Sound files are judged by triangle
 * count, extents, area or volume, worked out by hand or taken from an STL cube. Damaged ones are
 * judged by the message and, in damagedFiles(), by what the model still holds.
 */
#include "../MeshFormatFixture.h"
#include "../StlFixture.h"
#include "model/FileStl.h"
#include "model/MeshCheck.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace MeshFormatFixture;

namespace {

// An aggregate that figuresOf() fills by position, so the order of the fields here must follow the
// order of the values there. Swapping minimum, maximum and center would still compile, as they
// share a type.
struct Figures
{
    int triangles = 0;
    QVector3D minimum, maximum, center;
    float volume = 0;
    MeshCheck check;
};

Figures figuresOf(const FileStl &model)
{
    Figures f{model.triangleCount(), model.minimum(), model.maximum(),
              model.center(),        model.volume(),  MeshCheck()};
    // A mesh that cannot be checked gets a count of -1. Comparing it with a model whose check
    // worked then fails at the count, before the fields of check are compared.
    if (!checkMesh(model, f.check))
        f.triangles = -1;
    return f;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. The directory is shared by all of
// them and is removed with the test object, so a path is good only while the tests run.
class TestMeshFormats : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the full path of the file written, or a null string if writing failed. Callers pass
    // the result straight to load(), so a failed write shows up there as a failed load.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        return StlFixture::writeFile(path, bytes) ? path : QString();
    }

private slots:
    // Qt Test calls this once before the other slots and runs none of them if it fails, so the
    // tests can rely on the directory being there.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The cube read from every kind is the cube read from STL, down to the mesh check; the
    // header is blank and each facet normal follows its vertex order outwards.
    void cubeInEveryKind_data()
    {
        // The columns must be declared before the first row, and each row streams its values in
        // this order. QFETCH looks them up by name, so a renamed column must be renamed in
        // cubeInEveryKind() too.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("unit");
        // 3MF gets the cube in triangles because its mesh element holds nothing else; the rows of
        // the other formats can keep quads.
        QTest::newRow("3mf") << "cube.3mf" << threeMf(triangleCube()) << "3mf"
                             << "millimeter";
        // The unit is reported, not applied: this row's extents are compared with the same STL
        // cube as the millimeter row's. The extension in capitals must lead to the same kind.
        QTest::newRow("3mf in inches, upper-case extension")
            << "inch.3MF" << threeMf(triangleCube(), "inch") << "3mf"
            << "inch";
        QTest::newRow("obj quads") << "quads.obj" << obj(quadCube()) << "obj"
                                   << "";
        QTest::newRow("obj triangles") << "triangles.obj" << obj(triangleCube()) << "obj"
                                       << "";
        QTest::newRow("ply ascii") << "ascii.ply" << ply(quadCube(), PlyFormat::Ascii) << "ply"
                                   << "";
        QTest::newRow("ply little-endian")
            << "le.ply" << ply(quadCube(), PlyFormat::LittleEndian) << "ply"
            << "";
        QTest::newRow("ply big-endian")
            << "be.ply" << ply(quadCube(), PlyFormat::BigEndian) << "ply"
            << "";
        QTest::newRow("off") << "cube.off" << off(quadCube()) << "off"
                             << "";
    }
    void cubeInEveryKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, unit);
        FileStl stl;
        QVERIFY(stl.load(write(
            "cube.stl",
            StlFixture::Binary{StlFixture::paddedHeader("cube"), StlFixture::unitCube(), {}, {}}
                .bytes())));
        // The reference comes from the STL reader rather than from constants, so the readers are
        // held to agree with each other.
        const Figures expected = figuresOf(stl);

        FileStl model;
        QString error;
        const QString path = write(name, bytes);
        QVERIFY2(model.load(path, &error), qPrintable(error));
        const Figures got = figuresOf(model);
        // The quad rows hold 6 faces, and each must be cut in two to reach the 12 triangles of the
        // STL cube.
        QCOMPARE(got.triangles, expected.triangles);
        QCOMPARE(got.minimum, expected.minimum);
        QCOMPARE(got.maximum, expected.maximum);
        QCOMPARE(got.center, expected.center);
        // QCOMPARE allows a small relative difference between floats or doubles, so volume and
        // area need not match to the last bit.
        QCOMPARE(got.volume, expected.volume);
        QCOMPARE(got.check.shells, expected.check.shells);
        QCOMPARE(got.check.edges, expected.check.edges);
        QCOMPARE(got.check.openEdges, expected.check.openEdges);
        QCOMPARE(got.check.inconsistentEdges, expected.check.inconsistentEdges);
        QCOMPARE(got.check.degenerateFacets, expected.check.degenerateFacets);
        QCOMPARE(got.check.area, expected.check.area);
        // Asked on its own, because the comparisons above would also hold for two meshes that were
        // open in the same way.
        QVERIFY(got.check.closed);

        QCOMPARE(fileKindName(model.kind()), kind);
        QCOMPARE(model.unit(), unit);
        QCOMPARE(model.fileName(), path);
        // 80 bytes is the length of the header in a binary STL file.
        QCOMPARE(model.headerText(), QByteArray(80, ' '));
        // The test for outward normals works because a cube is convex. The line from its center to
        // a facet's centroid has a part of 0.5 along the outward normal, so the product is
        // positive, and a reversed facet makes it negative.
        for (const TriangleStl &t : model.triangles()) {
            const QVector3D n = t.normal();
            QVERIFY(std::fabs(n.length() - 1.0f) < 1e-6f);
            QVERIFY(QVector3D::dotProduct(n, t.centroid() - model.center()) > 0);
        }
        // A model from another kind saves as binary STL that reads back the same.
        const QString saved = dir.filePath("saved.stl");
        QVERIFY(model.write(saved, &error));
        FileStl back;
        QVERIFY(back.load(saved));
        // Reading the saved file must change the kind to STL, whatever kind the model was first
        // read from.
        QCOMPARE(back.kind(), FileKind::Stl);
        QCOMPARE(back.volume(), expected.volume);
    }

    // Polygons are split into triangles that cover them once, a concave one included, and
    // every group is part of the model.
    void objPolygonsGroupsNegativeIndices()
    {
        // OBJ indices count from 1, and negative ones count back from the latest vertex. With nine
        // vertices read, -5 is the fifth, the pentagon's first corner, and -1 is the ninth. The
        // corner at (2, 1) makes the pentagon concave: it cuts a triangle of area 6 out of a
        // square of 16, which leaves 10.
        const QByteArray text = "g square\n"
                                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                "f 1 2 3 4\n"
                                "g pentagon\n"
                                "v 0 0 2\nv 4 0 2\nv 4 4 2\nv 2 1 2\nv 0 4 2\n"
                                "f -5 -4 -3 -2 -1\n";
        FileStl model;
        QString error;
        QVERIFY2(model.load(write("groups.obj", text), &error), qPrintable(error));
        // A polygon of n corners gives n - 2 triangles: 2 for the square and 3 for the pentagon.
        QCOMPARE(model.triangleCount(), 5);
        // The square lies at z = 0 and the pentagon at z = 2, so these two extents show that both
        // groups were read.
        QCOMPARE(model.minimum(), QVector3D(0, 0, 0));
        QCOMPARE(model.maximum(), QVector3D(4, 4, 2));
        MeshCheck check;
        QVERIFY(checkMesh(model, check));
        // The square's 1 and the concave pentagon's 10; a fan from its first corner gives 14.
        QCOMPARE(check.area, 11.0);
    }

    // Build items place their objects with both transforms, the component's first; an object
    // no build item names is not part of the model.
    void threeMfBuild()
    {
        const Mesh cube = triangleCube();
        // The last three of a transform's twelve numbers are the shift. Object 2 is therefore
        // object 1 moved by 10 along x, and object 3 is the one that no item names.
        const QByteArray resources =
            "<object id=\"1\" type=\"model\">" + meshElement(cube) +
            "</object>"
            "<object id=\"2\" type=\"model\"><components><component objectid=\"1\" "
            "transform=\"1 0 0 0 1 0 0 0 1 10 0 0\"/></components></object>"
            "<object id=\"3\" type=\"model\">" +
            meshElement(cube) + "</object>";
        // The first item takes object 2, already at x 10 to 11, doubles it and lifts it by 5: x 20
        // to 22, y 0 to 2, z 5 to 7. The second puts a plain cube at y 20 to 21.
        const QByteArray build = "<item objectid=\"2\" transform=\"2 0 0 0 2 0 0 0 2 0 0 5\"/>"
                                 "<item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 0 20 0\"/>";
        FileStl model;
        QString error;
        // The fixture's model() needs its namespace here, because the local variable of the same
        // name hides it.
        QVERIFY2(model.load(write("build.3mf", package(MeshFormatFixture::model(resources, build))),
                            &error),
                 qPrintable(error));
        // Two placed cubes of 12 triangles; object 3 would make it 36.
        QCOMPARE(model.triangleCount(), 24);
        QCOMPARE(model.minimum(), QVector3D(0, 0, 0));
        // The x of 22 depends on the order of the transforms. Doubling first and shifting by 10
        // afterwards would end at 12.
        QCOMPARE(model.maximum(), QVector3D(22, 21, 7));
        // The doubled cube has a volume of 8 and the plain one of 1.
        QCOMPARE(model.volume(), 9.0f);
    }

    // A polygon of many corners is split in a time that grows with its corners, into n - 2
    // triangles that cover it once; no triangle lies flat along an edge with a corner on it.
    void largePolygons_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<double>("area");
        // On a radius of 10000 this many corners lie about 1 apart, so each corner turns the
        // outline by only about a ten-thousandth of a radian.
        const int corners = 62832;
        Mesh circle;
        // The single face must exist before the loop, which appends to faces[0].
        circle.faces << QVector<int>();
        for (int i = 0; i < corners; ++i) {
            const double angle = 2 * M_PI * i / corners;
            circle.vertices << QVector3D(float(10000 * std::cos(angle)),
                                         float(10000 * std::sin(angle)), 0);
            circle.faces[0] << i;
        }
        // The area is that of a regular polygon, n / 2 * r * r * sin(2 * pi / n), with r * r =
        // 1e8. It comes to about 3.1416e8, and the count to 62,830.
        QTest::newRow("62,832 corners on a circle")
            << obj(circle) << corners - 2 << corners / 2.0 * 1e8 * std::sin(2 * M_PI / corners);
        // Corner 1 lies halfway along the edge from corner 0 to corner 2. A fan from corner 0
        // would also give 3 triangles and an area of 1, but its first triangle, 0 1 2, would be
        // flat; the count of degenerate facets tells the two apart.
        const Mesh onEdge{{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                          {{0, 1, 2, 3, 4}}};
        QTest::newRow("square with a corner on an edge") << obj(onEdge) << 3 << 1.0;
    }
    void largePolygons()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, triangles);
        QFETCH(double, area);
        FileStl model;
        QString error;
        QVERIFY2(model.load(write("polygon.obj", bytes), &error), qPrintable(error));
        QCOMPARE(model.triangleCount(), triangles);
        MeshCheck check;
        QVERIFY(checkMesh(model, check));
        // The tolerance is relative, since the coordinates were rounded to float and the two areas
        // differ by a factor of some 3e8.
        QVERIFY2(std::fabs(check.area - area) < 1e-5 * area,
                 qPrintable(QString::number(check.area)));
        QCOMPARE(check.degenerateFacets, 0);
    }

    // Blank and comment lines before an OFF file's counts are read once each, however many.
    void offLongPreamble_data()
    {
        QTest::addColumn<QByteArray>("preamble");
        QTest::newRow("a million blank lines") << QByteArray(1000000, '\n');
        QTest::newRow("100,000 comment lines") << QByteArray("# made by hand\n").repeated(100000);
    }
    void offLongPreamble()
    {
        QFETCH(QByteArray, preamble);
        const QByteArray cube = off(quadCube());
        FileStl model;
        QString error;
        // mid(4) drops the cube's own first line, the four bytes of OFF and its line break, so
        // that the preamble lands between that line and the counts.
        QVERIFY2(model.load(write("long.off", "OFF\n" + preamble + cube.mid(4)), &error),
                 qPrintable(error));
        QCOMPARE(model.triangleCount(), 12);
        QCOMPARE(model.volume(), 1.0f);
    }

    // The library takes a PLY file cut short or with a face that holds other than the corners
    // it declares, and makes up what it could not read; each is refused with what is wrong.
    void plyCutOrLying_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QByteArray little = ply(quadCube(), PlyFormat::LittleEndian);
        const QByteArray big = ply(quadCube(), PlyFormat::BigEndian);
        const QByteArray ascii = ply(triangleCube(), PlyFormat::Ascii);
        // The offset of the first byte after the header; 11 is the length of the searched text
        // with its line break. The body is 8 vertices of 12 bytes, 96 in all, then 6 faces of 17
        // bytes.
        const int header = little.indexOf("end_header\n") + 11;
        QTest::newRow("binary whole") << little << QString();
        QTest::newRow("binary with a byte after its faces") << little + '\0' << QString();
        // A face is a byte of count and four corners of four bytes.
        for (int cut : {1, 2, 13, 16, 17})
            QTest::addRow("binary cut %d bytes short", cut)
                << little.chopped(cut) << "it is cut short, in face 6 of 6";
        // 18 bytes are the whole sixth face and one byte of the fifth, so the message must move on
        // to face 5.
        QTest::newRow("binary cut in its fifth face")
            << little.chopped(18) << "it is cut short, in face 5 of 6";
        QTest::newRow("big-endian cut a byte short")
            << big.chopped(1) << "it is cut short, in face 6 of 6";
        // Cut in its vertices, it cannot hold even a byte a face.
        QTest::newRow("binary cut in its vertices")
            << little.left(header + 50)
            << QString("it declares 8 vertices and 6 faces, more than its %1 bytes can hold")
                   .arg(header + 50);
        // Declaring the count as a signed char keeps it one byte wide, so the body still lines up.
        // The header gets a byte shorter, which is why its end is searched for again below.
        QByteArray negative = QByteArray(little).replace("list uchar", "list char");
        // 96 bytes of vertices are skipped to reach the first face's count, and 0xff read as a
        // signed byte is -1.
        negative[negative.indexOf("end_header\n") + 11 + 96] = '\xff';
        QTest::newRow("binary face of a negative count")
            << negative << "face 1 declares -1 corners";
        QTest::newRow("ascii whole") << ascii << QString();
        QTest::newRow("ascii with lines ended in CR LF")
            << QByteArray(ascii).replace("\n", "\r\n") << QString();
        // The rows from here on edit one line of the sound file. replace() does nothing when the
        // text is not found, so if the fixture writes its first face otherwise, the file stays
        // whole and the row fails for having loaded.
        QTest::newRow("ascii face declaring 255 corners, holding 3")
            << QByteArray(ascii).replace("\n3 0 2 3\n", "\n255 0 2 3\n")
            << "face 1 declares 255 corners but holds 3";
        QTest::newRow("ascii face declaring 3 corners, holding 4")
            << QByteArray(ascii).replace("\n3 0 2 3\n", "\n3 0 2 3 1\n")
            << "face 1 declares 3 corners but holds 4";
        QTest::newRow("ascii face without its count")
            << QByteArray(ascii).replace("\n3 0 2 3\n", "\nx 0 2 3\n")
            << "face 1 does not begin its list with a count of corners";
        QTest::newRow("ascii vertex of two coordinates")
            << QByteArray(ascii).replace("end_header\n0 0 0\n", "end_header\n0 0\n")
            << "vertex 1 holds 2 values where its properties take 3";
        // Searching back from -2 passes over the final line break and finds the one before the
        // last face; the + 1 keeps it. The header still announces 8 vertices and 12 faces, hence
        // 20.
        QTest::newRow("ascii without its last face")
            << ascii.left(ascii.lastIndexOf('\n', -2) + 1)
            << "it ends before the 20 elements its header announces";
    }
    void plyCutOrLying()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        FileStl model;
        QString error;
        const bool loaded = model.load(write("cube.ply", bytes), &error);
        // A row without a message stands for a file that must load whole.
        if (says.isEmpty()) {
            QVERIFY2(loaded, qPrintable(error));
            QCOMPARE(model.triangleCount(), 12);
            QCOMPARE(model.volume(), 1.0f);
            return;
        }
        QVERIFY2(!loaded, "a damaged file was taken for a whole one");
        QVERIFY2(error.contains(says), qPrintable(error));
    }

    // Every damaged file gives a message that names it and leaves the model as it was. An OBJ
    // or OFF file cut between whole faces is a smaller model and may load as one.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("mayLoadLess");
        QTest::addColumn<QString>("says");
        const QVector<std::tuple<QString, QByteArray, bool>> whole = {
            {"cube.3mf", threeMf(triangleCube()), false},
            {"cube.obj", obj(quadCube()), true},
            {"ascii.ply", ply(quadCube(), PlyFormat::Ascii), false},
            {"binary.ply", ply(quadCube(), PlyFormat::LittleEndian), false},
            {"cube.off", off(quadCube()), true},
        };
        // Multiplying before dividing keeps the tenths apart in integer arithmetic. Tenth 0 is an
        // empty file, and the loop stops at 9/10, so the whole file is not among the rows.
        for (const auto &[name, bytes, mayLoadLess] : whole)
            for (int tenth = 0; tenth < 10; ++tenth)
                QTest::addRow("%s cut at %d/10", qPrintable(name), tenth)
                    << name << bytes.left(bytes.size() * tenth / 10) << mayLoadLess << QString();

        Mesh outOfRange = quadCube();
        // The cube has vertices 0 to 7, so 8 is the first index past the end.
        outOfRange.faces[2][1] = 8;
        Mesh negative = quadCube();
        negative.faces[3][0] = -1;
        Mesh notANumber = quadCube();
        notANumber.vertices[5].setY(std::nanf(""));
        // Only the first entry spells out its type; the loop deduces the type of the others from
        // it.
        for (const auto &[what, mesh] :
             {std::pair<const char *, Mesh>{"index out of range", outOfRange},
              {"negative index", negative},
              {"NaN", notANumber}}) {
            // The faces are split first because 3MF holds only triangles.
            QTest::addRow("3mf %s", what)
                << "bad.3mf" << threeMf(triangulated(mesh)) << false << QString();
            QTest::addRow("obj %s", what) << "bad.obj" << obj(mesh) << false << QString();
            QTest::addRow("ply ascii %s", what)
                << "bad.ply" << ply(mesh, PlyFormat::Ascii) << false << QString();
            QTest::addRow("ply binary %s", what)
                << "bad.ply" << ply(mesh, PlyFormat::BigEndian) << false << QString();
            QTest::addRow("off %s", what) << "bad.off" << off(mesh) << false << QString();
        }
        QTest::newRow("obj face of missing indices")
            << "bad.obj" << QByteArray("v 0 0 0\nf\n") << false << QString();
        QTest::newRow("off announcing more faces")
            << "bad.off" << QByteArray("OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") << false
            << QString();
        QTest::newRow("ply without faces")
            << "bad.ply" << ply(Mesh{quadCube().vertices, {}}, PlyFormat::Ascii) << false
            << QString();
        // The bytes are a sound OBJ file, but under a 3MF name they must be refused, not read as
        // OBJ.
        QTest::newRow("3mf not a zip") << "bad.3mf" << obj(quadCube()) << false << QString();

        // What a file declares, or a library's words of its own workings, stood in the place
        // of what is wrong with the file.
        const QByteArray offHuge = "OFF\n3 4000000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
        // 4,000,000,000 is beyond a signed 32-bit integer, whose limit is 2,147,483,647, so the
        // message also shows that the count was read without wrapping round.
        QTest::newRow("off declaring 4e9 faces")
            << "bad.off" << offHuge << false
            << QString("it declares 3 vertices and 4000000000 faces, more than its %1 bytes can "
                       "hold")
                   .arg(offHuge.size());
        const QByteArray plyHuge = ply(quadCube(), PlyFormat::LittleEndian)
                                       .replace("element vertex 8", "element vertex 4000000000");
        QTest::newRow("ply declaring 4e9 vertices")
            << "bad.ply" << plyHuge << false
            << QString("it declares 4000000000 vertices and 6 faces, more than its %1 bytes can "
                       "hold")
                   .arg(plyHuge.size());
        QTest::newRow("off of a negative count")
            << "bad.off" << off(quadCube()).replace("\n8 6 0\n", "\n-8 6 0\n") << false
            << "it declares -8 vertices and 6 faces, and a count cannot be negative";
        QTest::newRow("ply of a negative count")
            << "bad.ply"
            << ply(quadCube(), PlyFormat::Ascii).replace("element vertex 8", "element vertex -8")
            << false << "its header declares -8 vertices, and a count cannot be negative";
        // An archive without entries and a file without bytes are told apart: each of these two
        // rows has its own message.
        QTest::newRow("3mf empty zip") << "bad.3mf" << zip({}) << false
                                       << "it is an empty zip archive, with no 3D model in it";
        QTest::newRow("3mf of no bytes") << "bad.3mf" << QByteArray() << false << "it is empty";
        // mid(39) drops the XML declaration and its line break from the fixture's text, because a
        // declaration may stand only at the very start and the document type has to follow it.
        const QByteArray entity =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE model [\n<!ENTITY outside "
            "SYSTEM \"file:///etc/hostname\">\n]>\n" +
            MeshFormatFixture::model("<object id=\"1\" type=\"model\">" +
                                         meshElement(triangleCube()) + "</object>",
                                     "<item objectid=\"1\"/>")
                .mid(39);
        QTest::newRow("3mf declaring an external entity")
            << "bad.3mf" << package(entity) << false
            << "line 2 of 3D/3dmodel.model declares a document type, which a 3MF file cannot "
               "hold";

        // The library itself keeps one of the two; the XML is not well-formed.
        const QByteArray twice =
            "<object id=\"1\" type=\"model\">" + meshElement(triangleCube()) +
            "</object><object id=\"2\" type=\"model\"><components>\n<component "
            "objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 5 0 0\" "
            "transform=\"1 0 0 0 1 0 0 0 1 0 5 0\"/></components></object>";
        // The line break written after the components tag puts the component on the third line,
        // which the message must name.
        QTest::newRow("3mf attribute given twice")
            << "bad.3mf" << package(MeshFormatFixture::model(twice, "<item objectid=\"2\"/>"))
            << false
            << "line 3 of 3D/3dmodel.model: the component element has the attribute transform "
               "twice";
    }
    void damagedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mayLoadLess);
        QFETCH(QString, says);
        FileStl model;
        const QString stl =
            write("before.stl",
                  StlFixture::Binary{StlFixture::paddedHeader("x"), StlFixture::unitCube(), {}, {}}
                      .bytes());
        // The model holds a sound cube before the damaged file is tried, so that there is
        // something to lose.
        QVERIFY(model.load(stl));
        const QString path = write(name, bytes);
        QString error;
        if (model.load(path, &error)) {
            QVERIFY2(mayLoadLess, "a damaged file was taken for a whole one");
            // Only a cut OBJ or OFF file may get here, and it must have lost triangles.
            QVERIFY(model.triangleCount() < 12);
            return;
        }
        QVERIFY2(error.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(error));
        // Rows that give no text pass this line with any message, since contains() finds an empty
        // string in every string.
        QVERIFY2(error.contains(says), qPrintable(error));
        // Refused by a reader, not by its crash (under the sanitizers, the report's first line).
        QVERIFY2(!error.contains(QLatin1String("reader stopped on it")) &&
                     !error.contains(QLatin1String("Sanitizer")),
                 qPrintable(error));
        // The path, kind and count of the first file must all survive the refused load.
        QCOMPARE(model.fileName(), stl);
        QCOMPARE(model.kind(), FileKind::Stl);
        QCOMPARE(model.triangleCount(), 12);
    }
};

// The tests need no window system, so they run on a QCoreApplication. The moc output is included
// because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestMeshFormats)
#include "tst_meshformats.moc"
