#include "model/FileStl.h"
#include "model/Parallel.h"
#include "model/PointHash.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace {

// Where the plane at z cuts the triangle a, b, c, if it does; the edges are tested and
// chosen in a fixed order, so a plane through a vertex joins what the first rule finds.
bool cut(const QVector3D &a, const QVector3D &b, const QVector3D &c, float z, QVector3D &p,
         QVector3D &q)
{
    const auto hits = [z](const QVector3D &u, const QVector3D &v) {
        return z <= qMax(u.z(), v.z()) && z >= qMin(u.z(), v.z());
    };
    const bool hitAB = hits(a, b);
    const bool hitAC = hits(a, c);
    const bool hitBC = hits(b, c);
    if (hitAB && hitAC) {
        pointAtHeight(a, b, z, p);
        pointAtHeight(a, c, z, q);
    } else if (hitAB && hitBC) {
        pointAtHeight(a, b, z, p);
        pointAtHeight(b, c, z, q);
    } else if (hitAC && hitBC) {
        pointAtHeight(a, c, z, p);
        pointAtHeight(b, c, z, q);
    } else {
        return false;
    }
    return true;
}

} // namespace

QString FileStl::slice(int count)
{
    QElapsedTimer timer;
    timer.start();
    const size_t planes = size_t(std::max(count, 0));
    const float cellSize = PointHash::cellSizeFor(m_triangles);
    m_slices.clear();
    m_slices.reserve(planes);
    for (size_t i = 0; i < planes; ++i)
        m_slices.push_back(std::make_shared<SliceStl>(cellSize));
    if (!isLoaded() || planes == 0)
        return formatElapsed(timer.elapsed());

    // The heights, accumulated in single precision from plane to plane exactly as a walk
    // up the planes would; they never decrease, or are all NaN, so each triangle needs
    // only the planes within its own height span.
    const float step = m_range.z() / float(count);
    std::vector<float> heights(planes);
    float z = m_minimum.z() + 0.5f * step;
    for (size_t i = 0; i < planes; ++i) {
        heights[i] = z;
        z = z + step;
    }
    // Each thread takes every parts-th slice and walks all triangles in order for them, so
    // every slice receives its segments in triangle order.
    const int parts = std::min(partCount(m_triangles.size()), int(planes));
    forEachPart(size_t(parts), parts, [&](int part, size_t, size_t) {
        for (const TriangleStl &t : m_triangles) {
            const QVector3D a = t.vertex(1);
            const QVector3D b = t.vertex(2);
            const QVector3D c = t.vertex(3);
            // An edge with a NaN height is never hit; the span covers the other edges.
            float low = INFINITY, high = -INFINITY;
            int heightsKnown = 0;
            for (float h : {a.z(), b.z(), c.z()}) {
                if (!std::isnan(h)) {
                    low = std::min(low, h);
                    high = std::max(high, h);
                    ++heightsKnown;
                }
            }
            if (heightsKnown < 2)
                continue;
            const size_t first =
                size_t(std::lower_bound(heights.begin(), heights.end(), low) - heights.begin());
            size_t i =
                first + (size_t(part) + size_t(parts) - first % size_t(parts)) % size_t(parts);
            for (; i < planes && heights[i] <= high; i += size_t(parts)) {
                QVector3D p, q;
                if (cut(a, b, c, heights[i], p, q))
                    m_slices[i]->addSegment(p, q);
            }
        }
        for (size_t i = size_t(part); i < planes; i += size_t(parts))
            m_slices[i]->buildContours();
    });
    return formatElapsed(timer.elapsed());
}
