#include "model/FileStl.h"
#include "model/Parallel.h"

#include <QQuaternion>

void FileStl::rotate(float angle, int axis)
{
    const QVector3D direction = axis == 0   ? QVector3D(1, 0, 0)
                                : axis == 1 ? QVector3D(0, 1, 0)
                                            : QVector3D(0, 0, 1);
    const QQuaternion q = QQuaternion::fromAxisAndAngle(direction, angle);
    // Every facet is rewritten on its own, so the parts are independent.
    forEachPartNothrow(m_triangles.size(), partCount(m_triangles.size()),
                       [&](int, size_t begin, size_t end) noexcept {
                           for (size_t i = begin; i < end; ++i) {
                               unsigned char *facet = m_triangles[i].facet;
                               for (int offset : {0, 12, 24, 36})
                                   writeVector(facet + offset,
                                               q.rotatedVector(readVector(facet + offset)));
                           }
                       });
    recompute();
}

void FileStl::scale(float sx, float sy, float sz)
{
    // Multiplying by one would still quieten a signalling NaN; leave the bytes alone.
    if (sx != 1.0f || sy != 1.0f || sz != 1.0f) {
        const QVector3D factors(sx, sy, sz);
        forEachPartNothrow(m_triangles.size(), partCount(m_triangles.size()),
                           [&](int, size_t begin, size_t end) noexcept {
                               for (size_t i = begin; i < end; ++i) {
                                   unsigned char *facet = m_triangles[i].facet;
                                   for (int offset : {0, 12, 24, 36})
                                       writeVector(facet + offset,
                                                   readVector(facet + offset) * factors);
                               }
                           });
    }
    recompute();
}
