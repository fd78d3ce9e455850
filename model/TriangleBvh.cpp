#include "model/TriangleBvh.h"

#include "model/LargePages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Few enough to test one by one, enough to keep the tree small.
constexpr quint32 leafSize = 8;
// Cells per axis of the grid the triangles' centres are ordered along.
constexpr int gridBits = 10;

Vec3d sub(const Vec3d &a, const Vec3d &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3d cross(const Vec3d &a, const Vec3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vec3d &a, const Vec3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool isFinite(const Vec3d &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3d corner(const float *v)
{
    return {v[0], v[1], v[2]};
}

// Vertex k (1 to 3) of the facet record.
Vec3d vertexOf(const unsigned char *facet, int k)
{
    const QVector3D p = readVector(facet + 12 * k);
    return {p.x(), p.y(), p.z()};
}

// Twice the centre of the triangle's box on one axis; only compared, never shown.
float centre(const float *v, int axis)
{
    return std::min({v[axis], v[3 + axis], v[6 + axis]}) +
           std::max({v[axis], v[3 + axis], v[6 + axis]});
}

// The ten low bits of v spread to every third bit.
quint32 spread(quint32 v)
{
    v = (v | (v << 16)) & 0x030000FFu;
    v = (v | (v << 8)) & 0x0300F00Fu;
    v = (v | (v << 4)) & 0x030C30C3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
}

// Sorts keys by their upper 32 bits, keeping the order of equal ones: three passes of ten
// bits over the 30 bits a cell number has.
void sortByCell(std::vector<quint64> &keys)
{
    std::vector<quint64> other;
    reserveLarge(other, keys.size());
    other.resize(keys.size());
    for (int shift = 32; shift < 32 + 3 * gridBits; shift += gridBits) {
        std::vector<size_t> start(size_t(1) << gridBits, 0);
        for (const quint64 k : keys)
            ++start[(k >> shift) & ((1u << gridBits) - 1)];
        size_t sum = 0;
        for (size_t &s : start)
            sum += std::exchange(s, sum);
        for (const quint64 k : keys)
            other[start[(k >> shift) & ((1u << gridBits) - 1)]++] = k;
        keys.swap(other);
    }
}

} // namespace

void TriangleBvh::clear()
{
    // Assigning empty vectors, not clear(): an index of millions of facets gives its memory back.
    m_nodes = std::vector<Node>();
    m_facets = std::vector<const unsigned char *>();
}

// The triangles are ordered along a space-filling curve through a grid over their centres,
// so that neighbours in space are neighbours in the order; the tree then splits that order
// where the cells' numbers change in their highest bit. Both take time linear in the count.
void TriangleBvh::build(const std::vector<TriangleStl> &triangles)
{
    clear();
    const auto load = [&triangles](quint64 key, float *v) {
        const TriangleStl &t = triangles[size_t(key & 0xFFFFFFFFu)];
        for (int k = 0; k < 3; ++k) {
            const QVector3D p = t.vertex(k + 1);
            v[3 * k] = p.x();
            v[3 * k + 1] = p.y();
            v[3 * k + 2] = p.z();
        }
    };
    // Cell number above, the triangle's position below; the cells are filled in once the
    // centres' box is known.
    std::vector<quint64> keys;
    reserveLarge(keys, triangles.size());
    float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    float hi[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < triangles.size(); ++i) {
        float v[9];
        load(i, v);
        if (!std::all_of(v, v + 9, [](float f) { return std::isfinite(f); }))
            continue;
        const Vec3d a = corner(v);
        const Vec3d n = cross(sub(corner(v + 3), a), sub(corner(v + 6), a));
        const double area2 = dot(n, n);
        if (!(area2 > 0.0) || !std::isfinite(area2))
            continue;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], centre(v, k));
            hi[k] = std::max(hi[k], centre(v, k));
        }
        keys.push_back(i);
    }
    const size_t count = keys.size();
    if (count == 0)
        return;

    double scale[3];
    for (int k = 0; k < 3; ++k) {
        const double extent = double(hi[k]) - double(lo[k]);
        scale[k] = extent > 0.0 ? ((1 << gridBits) - 1) / extent : 0.0;
    }
    for (quint64 &key : keys) {
        float v[9];
        load(key, v);
        quint32 cell = 0;
        for (int k = 0; k < 3; ++k)
            cell |= spread(quint32((double(centre(v, k)) - lo[k]) * scale[k])) << k;
        key |= quint64(cell) << 32;
    }
    sortByCell(keys);

    const auto centreOf = [&load](quint64 key, int axis) {
        float v[9];
        load(key, v);
        return centre(v, axis);
    };
    struct Task
    {
        quint32 node;
        quint32 begin;
        quint32 end;
    };
    // Every leaf holds a triangle, so there are fewer than twice as many nodes.
    reserveLarge(m_nodes, 2 * count);
    m_nodes.push_back(Node{{}, {}, 0, quint32(count)});
    std::vector<Task> tasks{{0, 0, quint32(count)}};
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        if (task.end - task.begin <= leafSize)
            continue;
        quint32 mid = 0;
        const quint32 first = quint32(keys[task.begin] >> 32);
        const quint32 last = quint32(keys[task.end - 1] >> 32);
        if (first != last) {
            // The first key with the highest differing bit set.
            const quint32 bit = 1u << (31 - __builtin_clz(first ^ last));
            mid = quint32(
                std::partition_point(keys.begin() + task.begin, keys.begin() + task.end,
                                     [bit](quint64 k) { return !(quint32(k >> 32) & bit); }) -
                keys.begin());
        } else {
            // One cell holds them all: split at the median of their centres on the longest
            // side of the centres' box.
            float clo[3];
            float chi[3];
            for (int k = 0; k < 3; ++k)
                clo[k] = chi[k] = centreOf(keys[task.begin], k);
            for (quint32 i = task.begin + 1; i < task.end; ++i) {
                for (int k = 0; k < 3; ++k) {
                    clo[k] = std::min(clo[k], centreOf(keys[i], k));
                    chi[k] = std::max(chi[k], centreOf(keys[i], k));
                }
            }
            int axis = 0;
            for (int k = 1; k < 3; ++k) {
                if (chi[k] - clo[k] > chi[axis] - clo[axis])
                    axis = k;
            }
            mid = task.begin + (task.end - task.begin) / 2;
            std::nth_element(keys.begin() + task.begin, keys.begin() + mid, keys.begin() + task.end,
                             [&centreOf, axis](quint64 a, quint64 b) {
                                 return centreOf(a, axis) < centreOf(b, axis);
                             });
        }
        const quint32 child = quint32(m_nodes.size());
        m_nodes[task.node].first = child;
        m_nodes[task.node].count = 0;
        m_nodes.push_back(Node{{}, {}, task.begin, mid - task.begin});
        m_nodes.push_back(Node{{}, {}, mid, task.end - mid});
        tasks.push_back({child, task.begin, mid});
        tasks.push_back({child + 1, mid, task.end});
    }

    reserveLarge(m_facets, count);
    for (const quint64 key : keys)
        m_facets.push_back(triangles[size_t(key & 0xFFFFFFFFu)].facet);
    // Children come after their parent, so going backwards every box is known before the
    // parent's is made from it.
    for (size_t n = m_nodes.size(); n-- > 0;) {
        Node &node = m_nodes[n];
        std::fill(node.lo, node.lo + 3, std::numeric_limits<float>::infinity());
        std::fill(node.hi, node.hi + 3, -std::numeric_limits<float>::infinity());
        const auto grow = [&node](const float *l, const float *h) {
            for (int k = 0; k < 3; ++k) {
                node.lo[k] = std::min(node.lo[k], l[k]);
                node.hi[k] = std::max(node.hi[k], h[k]);
            }
        };
        if (node.count == 0) {
            grow(m_nodes[node.first].lo, m_nodes[node.first].hi);
            grow(m_nodes[node.first + 1].lo, m_nodes[node.first + 1].hi);
            continue;
        }
        for (quint32 i = node.first; i < node.first + node.count; ++i) {
            for (int k = 1; k <= 3; ++k) {
                const QVector3D p = readVector(m_facets[i] + 12 * k);
                const float c[3] = {p.x(), p.y(), p.z()};
                grow(c, c);
            }
        }
    }
}

RayHit TriangleBvh::nearestHit(const Vec3d &origin, const Vec3d &direction) const
{
    RayHit best;
    if (m_nodes.empty() || !isFinite(origin) || !isFinite(direction) ||
        !(dot(direction, direction) > 0.0))
        return best;
    const double o[3] = {origin.x, origin.y, origin.z};
    // A zero component gives an infinite inverse: the slab test then keeps or drops the whole
    // line, as it should.
    const double inverse[3] = {1.0 / direction.x, 1.0 / direction.y, 1.0 / direction.z};
    double bestT = std::numeric_limits<double>::infinity();

    // Where the ray enters the node's box, or infinity when it misses it or enters beyond the
    // best hit so far.
    const auto enter = [&](const Node &node) {
        double near = 0.0;
        double far = bestT;
        for (int k = 0; k < 3; ++k) {
            double t0 = (double(node.lo[k]) - o[k]) * inverse[k];
            double t1 = (double(node.hi[k]) - o[k]) * inverse[k];
            if (t0 > t1)
                std::swap(t0, t1);
            // NaN (an origin on the slab's plane, parallel to it) restricts nothing.
            if (t0 > near)
                near = t0;
            if (t1 < far)
                far = t1;
        }
        // A little slack: a hit computed on a triangle may land a rounding step outside its
        // box.
        return near <= far * (1.0 + 1e-9) ? near : std::numeric_limits<double>::infinity();
    };

    // Nodes still to visit with the distance at which the ray enters them; the nearer child
    // goes on top, and a node entered beyond a hit found meanwhile is skipped.
    std::vector<std::pair<quint32, double>> stack;
    stack.reserve(64);
    stack.emplace_back(0, enter(m_nodes[0]));
    while (!stack.empty()) {
        const std::pair<quint32, double> top = stack.back();
        stack.pop_back();
        if (!(top.second < bestT))
            continue;
        const Node &node = m_nodes[top.first];
        if (node.count == 0) {
            const double t0 = enter(m_nodes[node.first]);
            const double t1 = enter(m_nodes[node.first + 1]);
            if (t0 <= t1) {
                stack.emplace_back(node.first + 1, t1);
                stack.emplace_back(node.first, t0);
            } else {
                stack.emplace_back(node.first, t0);
                stack.emplace_back(node.first + 1, t1);
            }
            continue;
        }
        for (quint32 i = node.first; i < node.first + node.count; ++i) {
            const Vec3d a = vertexOf(m_facets[i], 1);
            const Vec3d e1 = sub(vertexOf(m_facets[i], 2), a);
            const Vec3d e2 = sub(vertexOf(m_facets[i], 3), a);
            const Vec3d p = cross(direction, e2);
            const double det = dot(e1, p);
            if (!(std::fabs(det) > 0.0))
                continue;
            const double inv = 1.0 / det;
            const Vec3d s = sub(origin, a);
            const double u = dot(s, p) * inv;
            if (!(u >= 0.0 && u <= 1.0))
                continue;
            const Vec3d q = cross(s, e1);
            const double w = dot(direction, q) * inv;
            if (!(w >= 0.0 && u + w <= 1.0))
                continue;
            const double t = dot(e2, q) * inv;
            if (!(t > 0.0 && t < bestT))
                continue;
            bestT = t;
            best.hit = true;
            best.t = t;
            // From the facet's own corners, so the point lies on the facet.
            best.point = {a.x + u * e1.x + w * e2.x, a.y + u * e1.y + w * e2.y,
                          a.z + u * e1.z + w * e2.z};
        }
    }
    return best;
}
