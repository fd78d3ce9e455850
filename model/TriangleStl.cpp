#include "model/TriangleStl.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

bool pointsEqual(const QVector3D &a, const QVector3D &b)
{
    const float eps = 1e-5f;
    return std::fabs(a.x() - b.x()) < eps && std::fabs(a.y() - b.y()) < eps &&
           std::fabs(a.z() - b.z()) < eps;
}

bool pointAtHeight(const QVector3D &a, const QVector3D &b, float z, QVector3D &out)
{
    QVector3D d = b - a;
    d.normalize();
    const float t = (z - a.z()) / d.z();
    out = QVector3D(a.x() + t * d.x(), a.y() + t * d.y(), z);
    return true;
}

QVector3D readVector(const unsigned char *p)
{
    return QVector3D(qFromLittleEndian<float>(p), qFromLittleEndian<float>(p + 4),
                     qFromLittleEndian<float>(p + 8));
}

void writeVector(unsigned char *p, const QVector3D &v)
{
    qToLittleEndian<float>(v.x(), p);
    qToLittleEndian<float>(v.y(), p + 4);
    qToLittleEndian<float>(v.z(), p + 8);
}
