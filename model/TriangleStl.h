#pragma once

#include <QVector3D>
#include <QtEndian>
#include <cmath>

// Two points are the same vertex when every coordinate differs by less than 1e-5.
// Not transitive, and false whenever a coordinate is not a number.
inline bool pointsEqual(const QVector3D &a, const QVector3D &b)
{
    const float eps = 1e-5f;
    return std::fabs(a.x() - b.x()) < eps && std::fabs(a.y() - b.y()) < eps &&
           std::fabs(a.z() - b.z()) < eps;
}

// Where the segment a-b meets the plane at height z. The caller has checked that z lies
// between the two heights; a horizontal segment yields non-finite x and y.
bool pointAtHeight(const QVector3D &a, const QVector3D &b, float z, QVector3D &out);

// Reads the little-endian float triple at p. Inline: every pass over millions of facets
// reads through it.
inline QVector3D readVector(const unsigned char *p)
{
    return QVector3D(qFromLittleEndian<float>(p), qFromLittleEndian<float>(p + 4),
                     qFromLittleEndian<float>(p + 8));
}

inline void writeVector(unsigned char *p, const QVector3D &v)
{
    qToLittleEndian<float>(v.x(), p);
    qToLittleEndian<float>(v.y(), p + 4);
    qToLittleEndian<float>(v.z(), p + 8);
}

// One facet of the loaded file. The geometry lives in the file image and is read and
// written through `facet`, so the image always holds what Save writes. What drawing alone
// needs per corner (colours, texture coordinates, smoothed normals) the model works out when
// asked: kept here, it would triple the memory a model of millions of facets takes.
struct TriangleStl
{
    unsigned char *facet = nullptr;

    QVector3D normal() const { return readVector(facet); }
    // k is 1, 2 or 3, as in the file.
    QVector3D vertex(int k) const { return readVector(facet + 12 * k); }
    QVector3D centroid() const { return (vertex(1) + vertex(2) + vertex(3)) / 3.0f; }

    // The normal that lighting and smoothing use. Many exporters write zero normals, some
    // write garbage: a zero or non-finite one gives way to the normal of the vertex order
    // (right-hand rule), any other is scaled to unit length. A facet without area has no
    // direction and gets zero, which adds nothing to the sums of smoothing. The file, and
    // whatever shows or saves it, keeps its own normal.
    QVector3D shadingNormal() const
    {
        const QVector3D n = normal();
        // Unit normals, by far the most common, are kept bit for bit.
        if (std::fabs(n.lengthSquared() - 1.0f) < 1e-5f)
            return n;
        return shadingNormalOf(n, vertex(1), vertex(2), vertex(3));
    }

    // The rules above for a normal other than unit length, worked in double so that neither
    // tiny nor huge components lose their direction.
    static QVector3D shadingNormalOf(const QVector3D &normal, const QVector3D &v1,
                                     const QVector3D &v2, const QVector3D &v3);
};
