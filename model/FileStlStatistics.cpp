#include "model/FileStl.h"
#include "model/Parallel.h"
#include "model/PointExtent.h"

#include <cfloat>
#include <cmath>

namespace {

// Squared distances, in double as QVector3D::distanceToPoint sums them: the root is monotonic,
// so the extreme distances are the roots of the extreme squares, taken once at the end.
struct Radii
{
    double max = -INFINITY;
    double min = INFINITY;
};

double squaredDistance(const QVector3D &a, const QVector3D &b)
{
    const QVector3D d = a - b;
    return double(d.x()) * double(d.x()) + double(d.y()) * double(d.y()) +
           double(d.z()) * double(d.z());
}

// One running float total in vector order: summing in parts would round differently.
float volumeOf(const std::vector<TriangleStl> &triangles)
{
    float volume = 0.0f;
    for (const TriangleStl &t : triangles) {
        const QVector3D a = t.vertex(1);
        const QVector3D b = t.vertex(2);
        const QVector3D c = t.vertex(3);
        const double ax = a.x(), ay = a.y(), az = a.z();
        const double bx = b.x(), by = b.y(), bz = b.z();
        const double cx = c.x(), cy = c.y(), cz = c.z();
        volume +=
            (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
    }
    return volume;
}

} // namespace

void FileStl::computeStatistics(const PointExtent *extent)
{
    // The volume is one running total in vector order, a pass no other thread can share:
    // it runs beside the parallel passes instead of after them.
    float volume = 0.0f;
    SideTask summing([this, &volume]() noexcept { volume = volumeOf(m_triangles); });
    computeBox(extent);
    const size_t n = m_triangles.size();
    const int parts = partCount(n);
    std::vector<Radii> radii(static_cast<size_t>(parts));
    std::vector<size_t> measured(static_cast<size_t>(parts), 0);
    const auto measure = [&](int part, size_t begin, size_t end) noexcept {
        Radii &r = radii[size_t(part)];
        for (size_t i = begin; i < end; ++i) {
            for (int k = 1; k <= 3; ++k) {
                const double d = squaredDistance(m_triangles[i].vertex(k), m_center);
                if (d > r.max)
                    r.max = d;
                if (d < r.min)
                    r.min = d;
            }
        }
        measured[size_t(part)] += end - begin;
    };
    // The distances are measured in the slicing's pass over the facets, which a model
    // without a finite height or short of memory may not finish.
    slice(defaultSliceCount, measure);
    size_t all = 0;
    for (size_t m : measured)
        all += m;
    if (all != n) {
        radii.assign(radii.size(), Radii());
        forEachPartNothrow(n, parts, measure);
    }
    m_radiusMax = -FLT_MAX;
    m_radiusMin = FLT_MAX;
    for (const Radii &r : radii) {
        PointExtent::raise(m_radiusMax, float(std::sqrt(r.max)));
        PointExtent::lower(m_radiusMin, float(std::sqrt(r.min)));
    }
    m_radiusRange = m_radiusMax - m_radiusMin;
    summing.join();
    m_volume = volume;
}

void FileStl::computeBox(const PointExtent *extent)
{
    PointExtent all;
    if (extent) {
        all = *extent;
    } else {
        const int parts = partCount(m_triangles.size());
        std::vector<PointExtent> extents(static_cast<size_t>(parts));
        forEachPartNothrow(m_triangles.size(), parts,
                           [&](int part, size_t begin, size_t end) noexcept {
                               PointExtent &e = extents[size_t(part)];
                               for (size_t i = begin; i < end; ++i)
                                   e.includeFacet(m_triangles[i].facet);
                           });
        for (const PointExtent &e : extents)
            all.include(e);
    }
    m_maximum = QVector3D(all.max[0], all.max[1], all.max[2]);
    m_minimum = QVector3D(all.min[0], all.min[1], all.min[2]);
    m_center = (m_maximum + m_minimum) * 0.5f;
    m_range = m_maximum - m_minimum;
}
