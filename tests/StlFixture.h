#pragma once

// Writes small STL files for tests: binary images built from vertex lists, with any header,
// count field and trailing bytes, and the same facets as ASCII text.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector3D>
#include <QVector>
#include <QtEndian>
#include <optional>

namespace StlFixture {

struct Facet
{
    QVector3D v1, v2, v3;
    // The right-hand normal of v1, v2, v3 unless given.
    std::optional<QVector3D> normal;
    quint16 attribute = 0;

    QVector3D facetNormal() const
    {
        return normal ? *normal : QVector3D::crossProduct(v2 - v1, v3 - v1).normalized();
    }
};

inline QVector<Facet> singleTriangle()
{
    return {{QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0), {}, 0}};
}

// The cube from (0,0,0) to (1,1,1): twelve facets counter-clockwise seen from outside, so the
// computed normals point outwards. reversed flips every facet's vertex order (not the normal).
inline QVector<Facet> unitCube(bool reversed = false)
{
    // Each face as four corners counter-clockwise from outside.
    const float faces[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    };
    QVector<Facet> facets;
    for (const auto &f : faces) {
        const QVector3D a(f[0][0], f[0][1], f[0][2]), b(f[1][0], f[1][1], f[1][2]),
            c(f[2][0], f[2][1], f[2][2]), d(f[3][0], f[3][1], f[3][2]);
        for (Facet t : {Facet{a, b, c, {}, 0}, Facet{a, c, d, {}, 0}}) {
            t.normal = t.facetNormal();
            if (reversed)
                std::swap(t.v2, t.v3);
            facets << t;
        }
    }
    return facets;
}

// 80 header bytes: text, then zero bytes (or nothing else when text fills them).
inline QByteArray paddedHeader(const QByteArray &text)
{
    QByteArray h = text.left(80);
    h.append(QByteArray(80 - h.size(), '\0'));
    return h;
}

struct Binary
{
    QByteArray headerBytes = paddedHeader("corvana test");
    QVector<Facet> facets;
    // The count field as written; the number of facets unless set.
    std::optional<quint32> count;
    QByteArray trailing;

    QByteArray bytes() const
    {
        QByteArray out = headerBytes;
        char word[4];
        qToLittleEndian<quint32>(count ? *count : quint32(facets.size()), word);
        out.append(word, 4);
        for (const Facet &f : facets) {
            for (const QVector3D &v : {f.facetNormal(), f.v1, f.v2, f.v3}) {
                for (int k = 0; k < 3; ++k) {
                    qToLittleEndian<float>(v[k], word);
                    out.append(word, 4);
                }
            }
            qToLittleEndian<quint16>(f.attribute, word);
            out.append(word, 2);
        }
        return out + trailing;
    }
};

// A height field of squares unit squares, each two facets, a thousand to a row: open all round.
inline Binary heightField(int squares)
{
    Binary field;
    field.facets.reserve(2 * squares);
    const auto at = [](int x, int y) {
        return QVector3D(float(x), float(y), float((x * 7 + y * 3) % 5));
    };
    for (int i = 0; i < squares; ++i) {
        const int x = i % 1000, y = i / 1000;
        const QVector3D a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
        field.facets.append({a, b, c, QVector3D(0, 0, 1), 0});
        field.facets.append({a, c, d, QVector3D(0, 0, 1), 0});
    }
    return field;
}

inline QByteArray ascii(const QVector<Facet> &facets, const QByteArray &name = "cube")
{
    QByteArray out = "solid " + name + "\n";
    const auto vec = [](const QVector3D &v) {
        return QByteArray::number(double(v.x()), 'g', 9) + ' ' +
               QByteArray::number(double(v.y()), 'g', 9) + ' ' +
               QByteArray::number(double(v.z()), 'g', 9);
    };
    for (const Facet &f : facets) {
        out += "  facet normal " + vec(f.facetNormal()) + "\n    outer loop\n";
        for (const QVector3D &v : {f.v1, f.v2, f.v3})
            out += "      vertex " + vec(v) + "\n";
        out += "    endloop\n  endfacet\n";
    }
    return out + "endsolid " + name + "\n";
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeStl(const QString &path, const QVector<Facet> &facets)
{
    Binary file;
    file.facets = facets;
    return writeFile(path, file.bytes());
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace StlFixture
