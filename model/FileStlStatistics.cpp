#include "model/FileStl.h"
#include "model/Parallel.h"

#include <cfloat>
#include <cmath>

namespace {

// Raising and lowering keep the first of equal values (0 before -0 or the reverse), so
// parts combined in order give what one pass in vector order gives.
void raise(float &to, float v)
{
    if (v > to)
        to = v;
}

void lower(float &to, float v)
{
    if (v < to)
        to = v;
}

struct Box
{
    float max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};

    void include(const QVector3D &v)
    {
        for (int c = 0; c < 3; ++c) {
            raise(max[c], v[c]);
            lower(min[c], v[c]);
        }
    }
};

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

void FileStl::computeStatistics()
{
    // The volume is one running total in vector order, a pass no other thread can share:
    // it runs beside the parallel passes instead of after them.
    float volume = 0.0f;
    SideTask summing([this, &volume]() noexcept { volume = volumeOf(m_triangles); });
    computeBox();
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
        raise(m_radiusMax, float(std::sqrt(r.max)));
        lower(m_radiusMin, float(std::sqrt(r.min)));
    }
    m_radiusRange = m_radiusMax - m_radiusMin;
    summing.join();
    m_volume = volume;
}

void FileStl::computeBox()
{
    const int parts = partCount(m_triangles.size());
    std::vector<Box> boxes(static_cast<size_t>(parts));
    forEachPartNothrow(m_triangles.size(), parts, [&](int part, size_t begin, size_t end) noexcept {
        Box &box = boxes[size_t(part)];
        for (size_t i = begin; i < end; ++i) {
            for (int k = 1; k <= 3; ++k)
                box.include(m_triangles[i].vertex(k));
        }
    });
    Box all;
    for (const Box &box : boxes) {
        for (int c = 0; c < 3; ++c) {
            raise(all.max[c], box.max[c]);
            lower(all.min[c], box.min[c]);
        }
    }
    m_maximum = QVector3D(all.max[0], all.max[1], all.max[2]);
    m_minimum = QVector3D(all.min[0], all.min[1], all.min[2]);
    m_center = (m_maximum + m_minimum) * 0.5f;
    m_range = m_maximum - m_minimum;
}
