#include "model/FileStl.h"
#include "model/Parallel.h"

#include <QQuaternion>

namespace {

// Rewrites the normal and the three vertices of every facet as map gives them. Every facet is
// rewritten on its own, so the parts are independent.
template <typename Map> void mapFacetVectors(const std::vector<TriangleStl> &triangles, Map map)
{
    forEachPartNothrow(triangles.size(), partCount(triangles.size()),
                       [&](int, size_t begin, size_t end) noexcept {
                           for (size_t i = begin; i < end; ++i) {
                               unsigned char *facet = triangles[i].facet;
                               for (int offset : {0, 12, 24, 36})
                                   writeVector(facet + offset, map(readVector(facet + offset)));
                           }
                       });
}

} // namespace

void FileStl::rotate(float angle, int axis)
{
    const QVector3D direction = axis == 0   ? QVector3D(1, 0, 0)
                                : axis == 1 ? QVector3D(0, 1, 0)
                                            : QVector3D(0, 0, 1);
    const QQuaternion q = QQuaternion::fromAxisAndAngle(direction, angle);
    mapFacetVectors(m_triangles, [&q](const QVector3D &v) { return q.rotatedVector(v); });
    recompute();
}

void FileStl::scale(float sx, float sy, float sz)
{
    // Multiplying by one would still quieten a signalling NaN; leave the bytes alone.
    if (sx != 1.0f || sy != 1.0f || sz != 1.0f) {
        const QVector3D factors(sx, sy, sz);
        mapFacetVectors(m_triangles, [&factors](const QVector3D &v) { return v * factors; });
    }
    recompute();
}
