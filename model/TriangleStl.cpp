#include "model/TriangleStl.h"

#include <cmath>
#include <cstring>

bool pointAtHeight(const QVector3D &a, const QVector3D &b, float z, QVector3D &out)
{
    QVector3D d = b - a;
    d.normalize();
    const float t = (z - a.z()) / d.z();
    out = QVector3D(a.x() + t * d.x(), a.y() + t * d.y(), z);
    return true;
}
