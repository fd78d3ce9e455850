#include "model/PointHash.h"

#include "model/LargePages.h"
#include "model/TriangleStl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

const float equalBound = 1e-5f;
const int minimumScaleExponent = -40;
const int maximumScaleExponent = 16;
const int initialBits = 6;
const size_t initialBuckets = size_t(1) << initialBits;

std::uint64_t bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A whole cell coordinate as an integer; far out, where no integer type holds it, its bits.
std::uint64_t cellKey(double cell)
{
    return std::fabs(cell) < 0x1p62 ? std::uint64_t(std::int64_t(cell)) : bits(cell);
}

bool isFinite(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// The cells a coordinate can have matches in: its own, and a neighbour when it lies
// within 1e-5 of that side. The comparisons err towards looking in one cell too many.
int cellsAround(double scaled, double reach, double cells[3])
{
    // Adding zero turns -0 into +0, so both zeros file into the same cell.
    const double own = std::floor(scaled) + 0.0;
    int n = 0;
    cells[n++] = own;
    if (scaled - reach <= own)
        cells[n++] = own - 1.0;
    if (scaled + reach >= own + 1.0)
        cells[n++] = own + 1.0;
    return n;
}

} // namespace

PointHash::PointHash(float cellSize)
{
    // Cells are a power of two wide, so scaling a coordinate into cell units is exact.
    int exponent = 0;
    if (std::isfinite(cellSize) && cellSize > 0.0f)
        std::frexp(double(cellSize), &exponent);
    // 2^-16 (1.5e-5) is the narrowest width that keeps every match in a neighbouring cell.
    const int scaleExponent = std::clamp(-exponent, minimumScaleExponent, maximumScaleExponent);
    m_scale = std::ldexp(1.0, scaleExponent);
    m_reach = double(equalBound) * m_scale;
    m_heads.assign(initialBuckets, -1);
    m_shift = 64 - initialBits;
}

namespace {

// Extent and edge lengths of a sample of a point set, for choosing a cell size.
class Sample
{
public:
    explicit Sample(size_t edges) { lengths.reserve(edges); }

    void addEdge(const QVector3D &a, const QVector3D &b)
    {
        const QVector3D d = a - b;
        const float length = std::max({std::fabs(d.x()), std::fabs(d.y()), std::fabs(d.z())});
        if (std::isfinite(length) && length > 0.0f)
            lengths.push_back(length);
        for (const QVector3D &v : {a, b}) {
            for (int c = 0; c < 3; ++c) {
                if (std::isfinite(v[c])) {
                    low[c] = std::min(low[c], v[c]);
                    high[c] = std::max(high[c], v[c]);
                }
            }
        }
    }

    // The median edge length, but no more than the extent spread over count points: long
    // slivers (a finely divided cylinder, say) or a scatter of large triangles have long
    // edges among closely packed points, which would put the points into a handful of cells.
    float cellSize(size_t count)
    {
        if (lengths.empty())
            return 1.0f;
        auto middle = lengths.begin() + lengths.size() / 2;
        std::nth_element(lengths.begin(), middle, lengths.end());
        const double extent = std::max(
            {double(high[0]) - low[0], double(high[1]) - low[1], double(high[2]) - low[2]});
        const double spread = extent / std::sqrt(double(std::max<size_t>(count, 1)));
        if (std::isfinite(spread) && spread > 0.0 && spread < double(*middle))
            return float(spread);
        return *middle;
    }

private:
    std::vector<float> lengths;
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

const size_t sampleSize = 1024;

} // namespace

float PointHash::cellSizeFor(const std::vector<TriangleStl> &triangles)
{
    const size_t samples = std::min(triangles.size(), sampleSize);
    Sample sample(samples * 3);
    for (size_t s = 0; s < samples; ++s) {
        const TriangleStl &t = triangles[s * triangles.size() / samples];
        const QVector3D v[3] = {t.vertex(1), t.vertex(2), t.vertex(3)};
        for (int e = 0; e < 3; ++e)
            sample.addEdge(v[e], v[(e + 1) % 3]);
    }
    return sample.cellSize(triangles.size());
}

float PointHash::cellSizeForSegments(const std::vector<QVector3D> &ends)
{
    const size_t segments = ends.size() / 2;
    const size_t samples = std::min(segments, sampleSize);
    Sample sample(samples);
    for (size_t s = 0; s < samples; ++s) {
        const size_t i = s * segments / samples;
        sample.addEdge(ends[2 * i], ends[2 * i + 1]);
    }
    return sample.cellSize(segments);
}

std::uint64_t PointHash::bucketOf(double x, double y, double z) const
{
    return mixKeys(cellKey(x), cellKey(y), cellKey(z)) >> m_shift;
}

int PointHash::find(const std::vector<QVector3D> &points, const QVector3D &p) const
{
    if (!isFinite(p))
        return -1;
    double xs[3], ys[3], zs[3];
    const int nx = cellsAround(double(p.x()) * m_scale, m_reach, xs);
    const int ny = cellsAround(double(p.y()) * m_scale, m_reach, ys);
    const int nz = cellsAround(double(p.z()) * m_scale, m_reach, zs);
    int best = -1;
    for (int ix = 0; ix < nx; ++ix) {
        for (int iy = 0; iy < ny; ++iy) {
            for (int iz = 0; iz < nz; ++iz) {
                // Buckets hold points of several cells; pointsEqual sorts them out.
                for (int i = m_heads[bucketOf(xs[ix], ys[iy], zs[iz])]; i >= 0; i = m_next[i]) {
                    if ((best < 0 || i < best) && pointsEqual(points[i], p))
                        best = i;
                }
            }
        }
    }
    return best;
}

void PointHash::prefetch(const QVector3D &p) const
{
    const Cell c = cellOf(p);
    __builtin_prefetch(&m_heads[bucketOf(c.x, c.y, c.z)]);
}

PointHash::Cell PointHash::cellOf(const QVector3D &p) const
{
    return {std::floor(double(p.x()) * m_scale) + 0.0, std::floor(double(p.y()) * m_scale) + 0.0,
            std::floor(double(p.z()) * m_scale) + 0.0};
}

void PointHash::insertNext(const std::vector<QVector3D> &points)
{
    const int index = count();
    m_next.push_back(-1);
    // A point with a coordinate that is not finite never equals anything: it is not filed.
    if (!isFinite(points[index]))
        return;
    if (size_t(m_filed) >= m_heads.size())
        grow(points, index);
    file(points, index);
    ++m_filed;
}

void PointHash::file(const std::vector<QVector3D> &points, int index)
{
    const Cell c = cellOf(points[index]);
    int &head = m_heads[bucketOf(c.x, c.y, c.z)];
    m_next[index] = head;
    head = index;
}

int PointHash::indexOf(std::vector<QVector3D> &points, const QVector3D &p)
{
    const int found = find(points, p);
    if (found >= 0)
        return found;
    points.push_back(p);
    insertNext(points);
    return int(points.size()) - 1;
}

void PointHash::reserve(size_t expected)
{
    if (m_filed > 0)
        return;
    size_t buckets = m_heads.size();
    int shift = m_shift;
    while (buckets < expected) {
        buckets *= 2;
        --shift;
    }
    std::vector<int> heads;
    reserveLarge(heads, buckets);
    heads.assign(buckets, -1);
    m_heads.swap(heads);
    m_shift = shift;
    std::vector<int> next;
    reserveLarge(next, expected);
    next = m_next;
    m_next.swap(next);
}

void PointHash::grow(const std::vector<QVector3D> &points, int end)
{
    m_heads.assign(m_heads.size() * 2, -1);
    --m_shift;
    for (int i = 0; i < end; ++i) {
        if (isFinite(points[i]))
            file(points, i);
    }
}

void PointHash::release()
{
    std::vector<int>(initialBuckets, -1).swap(m_heads);
    m_shift = 64 - initialBits;
    std::vector<int>().swap(m_next);
    m_filed = 0;
}
