#include "model/FileStl.h"
#include "model/Parallel.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <new>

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

// Facets whose bytes stay in the cache between the slicing's look at them and the work
// alongside it.
const size_t alongsideFacets = 2048;

// The first of the rising heights at or above a value, as std::lower_bound finds it, but
// started where even spacing puts it: a binary search mispredicts a branch at nearly every
// step, and most triangles of a large model need one.
class PlaneSearch
{
public:
    explicit PlaneSearch(const std::vector<float> &heights)
        : m_heights(heights), m_count(int(heights.size())), m_perUnit(perUnit(heights))
    {}

    int firstAtOrAbove(float value) const
    {
        // Any start gives the same answer; a good one only saves steps.
        const float guess = (value - m_heights.front()) * m_perUnit;
        int i = guess >= 0.0f ? int(std::min(guess, float(m_count))) : 0;
        while (i > 0 && m_heights[size_t(i) - 1] >= value)
            --i;
        while (i < m_count && m_heights[size_t(i)] < value)
            ++i;
        return i;
    }

private:
    // Planes per unit of height; 0 when they do not spread, as all of a flat model's lie at
    // its one height, so that every search starts at the bottom.
    static float perUnit(const std::vector<float> &heights)
    {
        if (heights.size() < 2)
            return 0.0f;
        const float rate = float(heights.size() - 1) / (heights.back() - heights.front());
        return std::isfinite(rate) ? rate : 0.0f;
    }

    const std::vector<float> &m_heights;
    const int m_count;
    const float m_perUnit;
};

} // namespace

QString FileStl::slice(int count)
{
    return slice(count, nullptr);
}

QString FileStl::slice(int count, const Alongside &alongside)
{
    return takeSlicing(slicing(count, alongside));
}

FileStl::Slicing FileStl::slicing(int count) const
{
    return slicing(count, nullptr);
}

FileStl::Slicing FileStl::slicing(int count, const Alongside &alongside) const
{
    QElapsedTimer timer;
    timer.start();
    Slicing result;
    result.geometryRevision = m_geometryRevision;
    qint64 needed = 0;
    bool cut = false;
    try {
        cut = cutSlices(count, needed, alongside, result.slices);
    } catch (const std::bad_alloc &) {
    }
    if (!cut) {
        std::vector<std::shared_ptr<SliceStl>>().swap(result.slices);
        result.error = notEnoughMemory(QStringLiteral("cut %1 slices").arg(count), needed);
        return result;
    }
    result.elapsed = formatElapsed(timer.elapsed());
    return result;
}

QString FileStl::takeSlicing(Slicing &&result)
{
    if (result.geometryRevision != m_geometryRevision)
        return QString();
    m_slices = std::move(result.slices);
    m_sliceRevision = nextRevision();
    m_sliceError = result.error;
    return result.error.isEmpty() ? result.elapsed : result.error;
}

bool FileStl::cutSlices(int count, qint64 &needed, const Alongside &alongside,
                        std::vector<std::shared_ptr<SliceStl>> &slices) const
{
    const size_t planes = size_t(std::max(count, 0));
    slices.clear();
    slices.reserve(planes);
    for (size_t i = 0; i < planes; ++i)
        slices.push_back(std::make_shared<SliceStl>());
    if (!isLoaded() || planes == 0)
        return true;

    // The heights, accumulated in single precision from plane to plane exactly as a walk
    // up the planes would; they never decrease, or are all NaN, so each triangle needs
    // only the planes within its own height span. Planes at one height, as all of a flat
    // model's are, each cut everything they meet.
    const float step = m_range.z() / float(count);
    std::vector<float> heights(planes);
    float z = m_minimum.z() + 0.5f * step;
    for (size_t i = 0; i < planes; ++i) {
        heights[i] = z;
        z = z + step;
    }
    if (std::isnan(heights.front()))
        return true;

    // The planes each triangle spans, first to last, kept only for the triangles that span
    // one: most of a large model lies between two planes. An edge with a NaN height is never
    // hit, so the span covers the other edges only.
    struct Span
    {
        int triangle;
        int first;
        int last;
    };
    const PlaneSearch search(heights);
    const size_t n = m_triangles.size();
    const int spanParts = partCount(n);
    needed = qint64(n) * qint64(sizeof(Span));
    std::vector<std::vector<Span>> spanned(static_cast<size_t>(spanParts));
    const bool found = forEachPart(n, spanParts, [&](int part, size_t begin, size_t end) {
        std::vector<Span> &mine = spanned[size_t(part)];
        for (size_t chunk = begin; chunk < end; chunk += alongsideFacets) {
            const size_t chunkEnd = std::min(end, chunk + alongsideFacets);
            for (size_t t = chunk; t < chunkEnd; ++t) {
                const unsigned char *facet = m_triangles[t].facet;
                float low = INFINITY, high = -INFINITY;
                int known = 0;
                for (int k = 1; k <= 3; ++k) {
                    const float h = readVector(facet + 12 * k).z();
                    if (!std::isnan(h)) {
                        low = std::min(low, h);
                        high = std::max(high, h);
                        ++known;
                    }
                }
                if (known < 2)
                    continue;
                const int first = search.firstAtOrAbove(low);
                if (first == int(planes) || heights[size_t(first)] > high)
                    continue;
                int last = first;
                while (size_t(last) + 1 < planes && heights[size_t(last) + 1] <= high)
                    ++last;
                mine.push_back({int(t), first, last});
            }
            if (alongside)
                alongside(part, chunk, chunkEnd);
        }
    });
    if (!found)
        return false;
    // Spans by first plane, in vector order within each plane.
    std::vector<int> start(planes + 1, 0);
    qint64 crossings = 0;
    for (const std::vector<Span> &part : spanned) {
        for (const Span &s : part) {
            ++start[size_t(s.first) + 1];
            crossings += s.last - s.first + 1;
        }
    }
    // A crossing leaves a segment in its slice: its ends, about one point, their search and
    // the contour's indices.
    needed += crossings * 64;
    for (size_t i = 0; i < planes; ++i)
        start[i + 1] += start[i];
    std::vector<Span> byFirst(static_cast<size_t>(start[planes]));
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (std::vector<Span> &part : spanned) {
            for (const Span &s : part)
                byFirst[size_t(fill[size_t(s.first)]++)] = s;
            std::vector<Span>().swap(part);
        }
    }
    // Each thread sweeps a run of planes from the bottom up, keeping the triangles that
    // cross the current plane in vector order: every slice then gets its segments in
    // triangle order, and is filled in one go while its points are in the cache.
    const int parts = std::min(partCount(byFirst.size()), int(planes));
    // The active triangles carry their corners, so a sweep reads each facet once, not once
    // per plane.
    struct Crossing
    {
        int triangle;
        int last;
        QVector3D a, b, c;
    };
    const auto crossing = [&](const Span &s) {
        const unsigned char *facet = m_triangles[size_t(s.triangle)].facet;
        return Crossing{s.triangle, s.last, readVector(facet + 12), readVector(facet + 24),
                        readVector(facet + 36)};
    };
    return forEachPart(planes, parts, [&](int, size_t begin, size_t end) {
        std::vector<Crossing> active, next;
        std::vector<QVector3D> ends;
        std::vector<Span> earlier;
        for (size_t f = 0; f < begin; ++f) {
            for (int j = start[f]; j < start[f + 1]; ++j) {
                if (size_t(byFirst[size_t(j)].last) >= begin)
                    earlier.push_back(byFirst[size_t(j)]);
            }
        }
        std::sort(earlier.begin(), earlier.end(),
                  [](const Span &x, const Span &y) { return x.triangle < y.triangle; });
        for (const Span &s : earlier)
            active.push_back(crossing(s));
        for (size_t i = begin; i < end; ++i) {
            next.clear();
            // Once to its full size: the first plane of a part may take a whole model.
            next.reserve(active.size() + size_t(start[i + 1] - start[i]));
            auto fresh = byFirst.begin() + start[i];
            const auto freshEnd = byFirst.begin() + start[i + 1];
            for (const Crossing &c : active) {
                if (size_t(c.last) < i)
                    continue;
                for (; fresh != freshEnd && fresh->triangle < c.triangle; ++fresh)
                    next.push_back(crossing(*fresh));
                next.push_back(c);
            }
            for (; fresh != freshEnd; ++fresh)
                next.push_back(crossing(*fresh));
            active.swap(next);
            const float z = heights[i];
            ends.clear();
            for (const Crossing &c : active) {
                QVector3D p, q;
                if (cut(c.a, c.b, c.c, z, p, q)) {
                    ends.push_back(p);
                    ends.push_back(q);
                }
            }
            SliceStl &slice = *slices[i];
            slice.addSegments(ends);
            slice.buildContours();
        }
    });
}
