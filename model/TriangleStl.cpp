/*
 * Geometry helpers for facets: one cuts a segment at a height, the other finds a facet's direction
 * from its stored normal or, failing that, from its corners. Both are plain functions of their
 * arguments and keep no state.
 */
#include "model/TriangleStl.h"

#include <cmath>
#include <cstring>

bool pointAtHeight(const QVector3D &a, const QVector3D &b, float z, QVector3D &out)
{
    QVector3D d = b - a;
    d.normalize();
    // With d at unit length, t is a distance along the segment: from (0,0,0) to (3,0,4) at z = 2,
    // d.z is 0.8, t is 2.5 and x is 1.5.
    const float t = (z - a.z()) / d.z();
    out = QVector3D(a.x() + t * d.x(), a.y() + t * d.y(), z);
    return true;
}

namespace {

// Zero when the direction is zero or not finite.
QVector3D unitOrZero(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length also ends here.
    if (!(length > 0.0) || !std::isfinite(length))
        return QVector3D();
    return QVector3D(float(x / length), float(y / length), float(z / length));
}

} // namespace

QVector3D TriangleStl::shadingNormalOf(const QVector3D &normal, const QVector3D &v1,
                                       const QVector3D &v2, const QVector3D &v3)
{
    const QVector3D n = unitOrZero(normal.x(), normal.y(), normal.z());
    if (!n.isNull())
        return n;
    const double ax = double(v2.x()) - v1.x(), ay = double(v2.y()) - v1.y(),
                 az = double(v2.z()) - v1.z();
    const double bx = double(v3.x()) - v1.x(), by = double(v3.y()) - v1.y(),
                 bz = double(v3.z()) - v1.z();
    return unitOrZero(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}
