/*
 * Builds each file as bytes in memory; putting them on disk is left to the caller. A Mesh goes
 * straight into obj(), off() or ply(), while threeMf() passes it through meshElement() and model()
 * to package(), which has zip() wrap the finished part together with the two parts that lead to
 * it. The functions share no state and take nothing from the clock, so the same mesh gives the
 * same bytes on every run.
 */
#pragma once

// Writes small 3MF, OBJ, PLY and OFF files for tests: an indexed mesh in each kind, and the
// zip archive a 3MF file is, with its entries stored.

#include <QByteArray>
#include <QVector3D>
#include <QVector>
#include <QtEndian>
#include <utility>

namespace MeshFormatFixture {

struct Mesh
{
    QVector<QVector3D> vertices;
    // Corner indices from 0, counter-clockwise seen from outside.
    QVector<QVector<int>> faces;
};

// The cube from (0,0,0) to (1,1,1) as six quads.
inline Mesh quadCube()
{
    Mesh m;
    // Bit 0 of i gives x, bit 1 y and bit 2 z, so vertex 5 (binary 101) is (1,0,1). The face list
    // below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        m.vertices << QVector3D(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    m.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return m;
}

// The mesh with each quad split along its first diagonal, for a kind that holds triangles only.
inline Mesh triangulated(Mesh m)
{
    QVector<QVector<int>> triangles;
    for (const QVector<int> &f : m.faces) {
        // Both halves start at f[0] and follow the face's own order, so the winding is kept: {0,
        // 2, 3, 1} becomes {0, 2, 3} and {0, 3, 1}. A triangle passes through unchanged.
        triangles << QVector<int>{f[0], f[1], f[2]};
        if (f.size() == 4)
            triangles << QVector<int>{f[0], f[2], f[3]};
    }
    m.faces = triangles;
    return m;
}

inline Mesh triangleCube()
{
    return triangulated(quadCube());
}

// Nine significant digits are enough for a finite float to be read back exactly: 0.1f is written
// as 0.100000001.
inline QByteArray number(float v)
{
    return QByteArray::number(double(v), 'g', 9);
}

inline QByteArray point(const QVector3D &v)
{
    return number(v.x()) + ' ' + number(v.y()) + ' ' + number(v.z());
}

inline QByteArray obj(const Mesh &m)
{
    QByteArray out = "# cube\n";
    for (const QVector3D &v : m.vertices)
        out += "v " + point(v) + "\n";
    for (const QVector<int> &f : m.faces) {
        out += "f";
        // OBJ counts vertices from 1 and Mesh from 0, so the face {0, 2, 3, 1} is written as "f 1
        // 3 4 2".
        for (int i : f)
            out += ' ' + QByteArray::number(i + 1);
        out += "\n";
    }
    return out;
}

inline QByteArray off(const Mesh &m)
{
    // The three numbers are vertices, faces and edges, "8 6 0" for quadCube(). The format lets
    // readers ignore the edge count, so it stays 0.
    QByteArray out = "OFF\n" + QByteArray::number(m.vertices.size()) + ' ' +
                     QByteArray::number(m.faces.size()) + " 0\n";
    for (const QVector3D &v : m.vertices)
        out += point(v) + "\n";
    for (const QVector<int> &f : m.faces) {
        out += QByteArray::number(f.size());
        for (int i : f)
            out += ' ' + QByteArray::number(i);
        out += "\n";
    }
    return out;
}

enum class PlyFormat
{
    Ascii,
    LittleEndian,
    BigEndian
};

inline QByteArray ply(const Mesh &m, PlyFormat format)
{
    // Indexed by the value of PlyFormat, so the two must keep the same order.
    const char *names[] = {"ascii", "binary_little_endian", "binary_big_endian"};
    QByteArray out = QByteArray("ply\nformat ") + names[int(format)] + " 1.0\nelement vertex " +
                     QByteArray::number(m.vertices.size()) +
                     "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                     QByteArray::number(m.faces.size()) +
                     "\nproperty list uchar int vertex_indices\nend_header\n";
    // Writes as many bytes as the argument's type has, so each call must pass exactly the type the
    // header declares: float for a coordinate, qint32 for a corner index.
    auto put = [&](auto value) {
        char bytes[sizeof value];
        if (format == PlyFormat::BigEndian)
            qToBigEndian(value, bytes);
        else
            qToLittleEndian(value, bytes);
        out.append(bytes, int(sizeof value));
    };
    for (const QVector3D &v : m.vertices) {
        if (format == PlyFormat::Ascii) {
            out += point(v) + "\n";
            continue;
        }
        for (int k = 0; k < 3; ++k)
            put(v[k]);
    }
    for (const QVector<int> &f : m.faces) {
        if (format == PlyFormat::Ascii) {
            out += QByteArray::number(f.size());
            for (int i : f)
                out += ' ' + QByteArray::number(i);
            out += "\n";
            continue;
        }
        // The list length is declared uchar, a single byte, which limits a face to 255 corners. A
        // quad takes 1 + 4 * 4 = 17 bytes.
        out.append(char(f.size()));
        for (int i : f)
            put(qint32(i));
    }
    return out;
}

// A 3MF object's mesh element.
inline QByteArray meshElement(const Mesh &m)
{
    QByteArray out = "<mesh><vertices>";
    for (const QVector3D &v : m.vertices)
        out += "<vertex x=\"" + number(v.x()) + "\" y=\"" + number(v.y()) + "\" z=\"" +
               number(v.z()) + "\"/>";
    out += "</vertices><triangles>";
    // Just the first three corners of a face are written, so a mesh with quads has to go through
    // triangulated() first.
    for (const QVector<int> &f : m.faces)
        out += "<triangle v1=\"" + QByteArray::number(f[0]) + "\" v2=\"" +
               QByteArray::number(f[1]) + "\" v3=\"" + QByteArray::number(f[2]) + "\"/>";
    return out + "</triangles></mesh>";
}

// A 3D model part from what goes inside resources and build.
inline QByteArray model(const QByteArray &resources, const QByteArray &build,
                        const QByteArray &unit = "millimeter")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"" + unit +
           "\" xml:lang=\"en-US\" "
           "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources>" +
           resources + "</resources><build>" + build + "</build></model>\n";
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        // Without the cast a negative char would be sign-extended and disturb the upper 24 bits as
        // well.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive of the entries, stored without compression.
inline QByteArray zip(const QVector<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray out;
    // The central directory grows alongside the entries and is appended after the last one, as it
    // repeats each entry's sizes and checksum and adds its offset.
    QByteArray directory;
    auto put16 = [](QByteArray &to, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        to.append(b, 2);
    };
    auto put32 = [](QByteArray &to, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        to.append(b, 4);
    };
    for (const auto &[name, data] : entries) {
        // Taken before the local header is written, because the directory must point at the
        // header's signature and not at the data.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        put32(out, 0x04034b50);
        // Version needed, flags, method 0 (stored), time and date. The date 0x21 is month 1, day 1
        // of 1980, the earliest a zip can express; a plain 0 would have no valid month or day.
        for (quint16 v : {20, 0, 0, 0, 0x21})
            put16(out, v);
        // Stored data has the same compressed and uncompressed size, hence the size twice.
        for (quint32 v : {crc, quint32(data.size()), quint32(data.size())})
            put32(out, v);
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name + data;

        put32(directory, 0x02014b50);
        for (quint16 v : {20, 20, 0, 0, 0, 0x21})
            put16(directory, v);
        for (quint32 v : {crc, quint32(data.size()), quint32(data.size())})
            put32(directory, v);
        for (int v : {int(name.size()), 0, 0, 0, 0})
            put16(directory, quint16(v));
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, since the end record gives the place where it
    // starts.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    for (quint16 v : {0, 0, int(entries.size()), int(entries.size())})
        put16(out, quint16(v));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// A 3MF package around one 3D model part.
inline QByteArray package(const QByteArray &modelPart)
{
    // The relationship's target has to name the model entry, with a leading slash that the zip
    // entry itself lacks.
    return zip(
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"model\" "
          "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
          "</Types>"},
         {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
                         "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
                         "</Relationships>"},
         {"3D/3dmodel.model", modelPart}});
}

inline QByteArray threeMf(const Mesh &m, const QByteArray &unit = "millimeter")
{
    return package(model("<object id=\"1\" type=\"model\">" + meshElement(m) + "</object>",
                         "<item objectid=\"1\"/>", unit));
}

} // namespace MeshFormatFixture
