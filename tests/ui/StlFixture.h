/*
 * Builds triangle meshes in memory and saves them as binary STL. The shape functions return facet
 * lists whose corner order makes the triangles face outward, and writeStl derives each normal from
 * that order, so swapping two corners in a shape would also turn its stored normal inward. The
 * functions share no state.
 */
#pragma once

#include <QFile>
#include <QVector3D>
#include <QVector>
#include <QtEndian>

#include <array>
#include <cmath>

using Facet = std::array<QVector3D, 3>;

// Writes a binary STL file with the facet normals computed from the vertex order.
inline bool writeStl(const QString &fileName, const QVector<Facet> &facets)
{
    // The 80-byte header, a 4-byte count and 50 bytes per facet: a box of 12 facets takes 684. The
    // zero fill also supplies the header and attribute bytes, which are skipped below.
    QByteArray bytes(84 + 50 * facets.size(), '\0');
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    qToLittleEndian<quint32>(quint32(facets.size()), p + 80);
    p += 84;
    auto put = [&p](const QVector3D &v) {
        qToLittleEndian<float>(v.x(), p);
        qToLittleEndian<float>(v.y(), p + 4);
        qToLittleEndian<float>(v.z(), p + 8);
        p += 12;
    };
    for (const Facet &f : facets) {
        put(QVector3D::normal(f[0], f[1], f[2]));
        put(f[0]);
        put(f[1]);
        put(f[2]);
        // Steps over the attribute bytes; without it every later facet would be misplaced by two
        // bytes.
        p += 2;
    }
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An axis-aligned box from lo to hi, counter-clockwise seen from outside.
inline QVector<Facet> box(const QVector3D &lo, const QVector3D &hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                            {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                            {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    QVector<Facet> facets;
    for (const auto &q : quads) {
        facets.append({c[q[0]], c[q[1]], c[q[2]]});
        facets.append({c[q[0]], c[q[2]], c[q[3]]});
    }
    return facets;
}

// A torus about the z axis, for pictures with curved, lit surfaces.
inline QVector<Facet> torus(float major, float minor, int around, int tube)
{
    // Index around gives the angle 2π instead of wrapping to 0, so the seam closes up to rounding,
    // not bit for bit.
    auto point = [&](int i, int j) {
        const double u = 2.0 * M_PI * i / around;
        const double v = 2.0 * M_PI * j / tube;
        const double r = major + minor * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)),
                         float(minor * std::sin(v)));
    };
    QVector<Facet> facets;
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            facets.append({a, b, c});
            facets.append({a, c, d});
        }
    }
    return facets;
}
