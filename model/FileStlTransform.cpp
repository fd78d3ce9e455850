/*
 * Changes a model's geometry in place and makes independent copies of it. rotate() and scale()
 * pass each facet's normal and vertices through one map, writing back into the image bytes that
 * the triangles point to, then call recompute() because values derived from the geometry may no
 * longer fit. copyTo() duplicates those bytes and aims the new triangles at the duplicate, so
 * moving one model does not move the other.
 */
#include "model/FileStl.h"
#include "model/LargePages.h"
#include "model/Parallel.h"

#include <QQuaternion>
#include <cstring>
#include <new>

namespace {

// Rewrites the normal and the three vertices of every facet as map gives them. Every facet is
// rewritten on its own, so the parts are independent.
template <typename Map> void mapFacetVectors(const std::vector<TriangleStl> &triangles, Map map)
{
    forEachPartNothrow(triangles.size(), partCount(triangles.size()),
                       [&](int, size_t begin, size_t end) noexcept {
                           for (size_t i = begin; i < end; ++i) {
                               unsigned char *facet = triangles[i].facet;
                               // Byte offsets of four 12-byte vectors, the normal and then the
                               // vertices; bytes from 48 on are left as they were.
                               for (int offset : {0, 12, 24, 36})
                                   writeVector(facet + offset, map(readVector(facet + offset)));
                           }
                       });
}

} // namespace

void FileStl::rotate(float angle, int axis)
{
    // Any axis other than 0 or 1 means z. The angle is in degrees, and the turn is about the
    // coordinate origin, not m_center.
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

bool FileStl::copyTo(FileStl &copy, QString *error) const
{
    const qint64 needed = size() + qint64(m_triangles.size() * sizeof(TriangleStl)) +
                          qint64(m_vertexNormals.size() * sizeof(QVector3D));
    try {
        // Built aside and moved into copy only at the end, so running out of memory on the way
        // leaves copy untouched.
        FileStl next;
        if (isLoaded()) {
            Image image;
            image.bytes = allocate(size());
            if (!image.bytes) {
                if (error)
                    *error = notEnoughMemory(QStringLiteral("change the model"), needed);
                return false;
            }
            image.size = size();
            std::memcpy(image.bytes.get(), data(), size_t(size()));
            reserveLarge(next.m_triangles, m_triangles.size());
            // Each pointer keeps its offset: a facet 134 bytes into data() is placed 134 bytes
            // into the new block.
            for (const TriangleStl &t : m_triangles)
                next.m_triangles.push_back({image.bytes.get() + (t.facet - data())});
            next.adopt(image, fileName());
        }
        // Assigned after adopt(), so the source's values stand whatever that call set.
        next.m_vertexNormals = m_vertexNormals;
        next.m_smoothed = m_smoothed;
        next.m_radiusMax = m_radiusMax;
        next.m_radiusMin = m_radiusMin;
        next.m_radiusRange = m_radiusRange;
        next.m_volume = m_volume;
        next.m_center = m_center;
        next.m_maximum = m_maximum;
        next.m_minimum = m_minimum;
        next.m_range = m_range;
        next.m_kind = m_kind;
        next.m_unit = m_unit;
        next.m_smoothPointCount = m_smoothPointCount;
        next.m_recomputeMilliseconds = m_recomputeMilliseconds;
        // Revisions are carried over rather than renewed, so a Smoothing made on the copy passes
        // the source's revision test in takeSmoothing() while neither geometry has changed.
        next.m_revision = m_revision;
        next.m_geometryRevision = m_geometryRevision;
        next.m_colorRevision = m_colorRevision;
        next.m_normalRevision = m_normalRevision;
        next.m_sliceRevision = m_sliceRevision;
        next.m_slices = m_slices;
        next.m_sliceError = m_sliceError;
        next.m_loadWarning = m_loadWarning;
        next.m_smoothError = m_smoothError;
        next.keepColoringOf(*this);
        copy = std::move(next);
        return true;
    } catch (const std::bad_alloc &) {
    }
    if (error)
        *error = notEnoughMemory(QStringLiteral("change the model"), needed);
    return false;
}
