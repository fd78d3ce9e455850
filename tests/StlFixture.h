#pragma once

// The one writer of STL files for tests and benchmarks: binary images built from facets, with
// any header, count field and trailing bytes; images of any size built facet by facet; and the
// same facets as ASCII text.

#include "model/StlLayout.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector3D>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <vector>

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

// One facet record: the normal, the corners and the attribute word, little-endian.
inline void putFacet(unsigned char *record, const QVector3D &normal, const QVector3D &a,
                     const QVector3D &b, const QVector3D &c, quint16 attribute = 0)
{
    for (const QVector3D *v : {&normal, &a, &b, &c}) {
        for (int k = 0; k < 3; ++k, record += 4)
            qToLittleEndian<float>((*v)[k], record);
    }
    qToLittleEndian<quint16>(attribute, record);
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
        const int first = out.size();
        out.resize(first + int(StlLayout::facetBytes) * facets.size());
        auto *record = reinterpret_cast<unsigned char *>(out.data()) + first;
        for (const Facet &f : facets) {
            putFacet(record, f.facetNormal(), f.v1, f.v2, f.v3, f.attribute);
            record += StlLayout::facetBytes;
        }
        return out + trailing;
    }
};

// A binary image of a known number of facets, filled facet by facet: for models of any size,
// such as the benchmarks' millions of facets.
class Image
{
public:
    explicit Image(qint64 count, const QByteArray &header = QByteArray())
        : m_bytes(size_t(StlLayout::fileSize(count)), 0)
    {
        const QByteArray head = paddedHeader(header);
        std::copy(head.begin(), head.end(), m_bytes.begin());
        qToLittleEndian<quint32>(quint32(count), m_bytes.data() + StlLayout::countOffset);
    }

    void add(const QVector3D &normal, const QVector3D &a, const QVector3D &b, const QVector3D &c,
             quint16 attribute = 0)
    {
        putFacet(m_bytes.data() + m_at, normal, a, b, c, attribute);
        m_at += size_t(StlLayout::facetBytes);
    }
    // With the normal from the order of the corners.
    void add(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        add(QVector3D::normal(a, b, c), a, b, c);
    }

    QByteArray bytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), int(m_bytes.size()));
    }

    bool write(const QString &path) const
    {
        QFile file(path);
        const qint64 size = qint64(m_bytes.size());
        return file.open(QIODevice::WriteOnly) &&
               file.write(reinterpret_cast<const char *>(m_bytes.data()), size) == size &&
               file.flush();
    }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_at = size_t(StlLayout::firstFacet);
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

// One facet as ASCII text, its numbers in the given QByteArray::number format.
inline QByteArray asciiFacet(const QVector3D &normal, const QVector3D &a, const QVector3D &b,
                             const QVector3D &c, char format = 'g', int precision = 9)
{
    const auto vec = [&](const QVector3D &v) {
        return QByteArray::number(double(v.x()), format, precision) + ' ' +
               QByteArray::number(double(v.y()), format, precision) + ' ' +
               QByteArray::number(double(v.z()), format, precision);
    };
    QByteArray out = "  facet normal " + vec(normal) + "\n    outer loop\n";
    for (const QVector3D *v : {&a, &b, &c})
        out += "      vertex " + vec(*v) + "\n";
    return out + "    endloop\n  endfacet\n";
}

inline QByteArray ascii(const QVector<Facet> &facets, const QByteArray &name = "cube")
{
    QByteArray out = "solid " + name + "\n";
    for (const Facet &f : facets)
        out += asciiFacet(f.facetNormal(), f.v1, f.v2, f.v3);
    return out + "endsolid " + name + "\n";
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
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
