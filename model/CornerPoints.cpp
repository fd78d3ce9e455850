#include "model/CornerPoints.h"

#include "model/LargePages.h"
#include "model/Parallel.h"
#include "model/PointKey.h"
#include "model/TriangleStl.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace {

// Open addressing over a power-of-two table, at most three quarters full: searches stay short,
// and the table is no larger than it must be, as fresh memory is slow to come by.
bool tableFull(size_t entries, size_t size)
{
    return 4 * entries >= 3 * size;
}

size_t tableSizeFor(size_t entries)
{
    size_t size = 1024;
    while (tableFull(entries, size))
        size *= 2;
    return size;
}

// Zeroed tables of millions of slots: faulted in on large pages, which here costs a fraction
// of page by page.
template <typename T> std::vector<T> zeroedLarge(size_t count)
{
    std::vector<T> items;
    reserveLarge(items, count);
    items.resize(count);
    return items;
}

// A point's key and its number plus one, 0 in an empty slot: a search reads one slot of 16
// bytes, never the list of points.
struct PointSlot
{
    PointKey key;
    std::uint32_t point;
};

// How many searches to run ahead of the one being answered, fetching their slots: the tables
// are far larger than the caches, so each search would otherwise wait for memory in turn.
const size_t ahead = 16;

inline void prefetch(const void *address)
{
    __builtin_prefetch(address, 1);
}

void insertPoint(std::vector<PointSlot> &table, const PointSlot &slot)
{
    const size_t mask = table.size() - 1;
    size_t at = slot.key.hash() & mask;
    while (table[at].point)
        at = (at + 1) & mask;
    table[at] = slot;
}

} // namespace

void CornerPoints::build(const std::vector<TriangleStl> &triangles)
{
    const size_t n = triangles.size();
    std::vector<quint32>().swap(m_vertexCorners);
    std::vector<quint32>().swap(m_triangleVertices);
    std::vector<quint32>().swap(m_edges);
    std::vector<quint32>().swap(m_cornerPoints);
    m_edgesBuilt = false;
    m_triangleVertexCount = 0;
    // A closed mesh has about half as many points as triangles and half as many again edges.
    reserveLarge(m_vertexCorners, n + 16);
    std::vector<PointSlot> points = zeroedLarge<PointSlot>(tableSizeFor(n / 2 + 16));
    size_t pointCount = 0;
    m_cornerPoints = zeroedLarge<quint32>(3 * n);
    std::vector<quint32> &corner = m_cornerPoints;
    const auto keyAt = [&triangles](size_t c) {
        return PointKey::ofStored(triangles[c / 3].facet + 12 * (c % 3 + 1));
    };
    std::uint64_t hashes[ahead];
    const size_t corners = 3 * n;
    for (size_t c = 0; c < std::min(ahead, corners); ++c) {
        hashes[c] = keyAt(c).hash();
        prefetch(&points[hashes[c] & (points.size() - 1)]);
    }
    for (size_t c = 0; c < corners; ++c) {
        const PointKey key = keyAt(c);
        const std::uint64_t hash = hashes[c % ahead];
        if (c + ahead < corners) {
            const std::uint64_t later = keyAt(c + ahead).hash();
            hashes[c % ahead] = later;
            prefetch(&points[later & (points.size() - 1)]);
        }
        if (tableFull(pointCount, points.size())) {
            std::vector<PointSlot> grown = zeroedLarge<PointSlot>(2 * points.size());
            for (const PointSlot &slot : points) {
                if (slot.point)
                    insertPoint(grown, slot);
            }
            points.swap(grown);
        }
        const size_t mask = points.size() - 1;
        size_t at = hash & mask;
        while (points[at].point && !(points[at].key == key))
            at = (at + 1) & mask;
        if (!points[at].point) {
            m_vertexCorners.push_back(quint32(c));
            points[at] = {key, quint32(++pointCount)};
        }
        corner[c] = points[at].point - 1;
    }
    std::vector<PointSlot>().swap(points);
    m_pointCount = int(m_vertexCorners.size());

    // Before the edges, which end at a triangle's own vertices where they can.
    reserveLarge(m_triangleVertices, 3 * n);
    m_triangleVertices.resize(3 * n);
    for (size_t i = 0; i < n; ++i) {
        const quint32 *points = corner.data() + 3 * i;
        const quint32 own = quint32(3 * i);
        // The last corner when it will do, so that most triangles keep their corners' order.
        int last = -1;
        for (const int k : {2, 1, 0}) {
            if (m_vertexCorners[points[k]] == own + quint32(k)) {
                last = k;
                break;
            }
        }
        quint32 lastVertex;
        if (last < 0) {
            last = 2;
            lastVertex = quint32(m_vertexCorners.size());
            m_vertexCorners.push_back(own + 2);
        } else {
            lastVertex = points[last];
        }
        quint32 *vertices = m_triangleVertices.data() + 3 * i;
        vertices[0] = points[(last + 1) % 3];
        vertices[1] = points[(last + 2) % 3];
        vertices[2] = lastVertex;
    }
    m_triangleVertexCount = int(m_vertexCorners.size());
}

void CornerPoints::buildEdges()
{
    if (m_edgesBuilt)
        return;
    // From the start again after running out of memory part way.
    m_vertexCorners.resize(size_t(m_triangleVertexCount));
    m_edges.clear();
    const std::vector<quint32> &corner = m_cornerPoints;
    const size_t n = corner.size() / 3;

    // A side is a new edge unless an earlier triangle has both its points. Such a triangle
    // is among those at its smaller point, listed here in order: the search stays among the
    // triangles near this one in the file, where a table of every edge would be read at random.
    std::vector<quint32> firstAt = zeroedLarge<quint32>(size_t(m_pointCount) + 1);
    for (size_t c = 0; c < 3 * n; ++c)
        ++firstAt[corner[c] + 1];
    for (size_t p = 1; p < firstAt.size(); ++p)
        firstAt[p] += firstAt[p - 1];
    std::vector<quint32> trianglesAt;
    reserveLarge(trianglesAt, 3 * n);
    trianglesAt.resize(3 * n);
    {
        std::vector<quint32> next = firstAt;
        for (size_t c = 0; c < 3 * n; ++c)
            trianglesAt[next[corner[c]]++] = quint32(c / 3);
    }
    const auto hasPoint = [&corner](size_t triangle, quint32 point) {
        const quint32 *points = corner.data() + 3 * triangle;
        return points[0] == point || points[1] == point || points[2] == point;
    };
    const auto trianglesAtPoint = [&firstAt](quint32 point) {
        return firstAt[point + 1] - firstAt[point];
    };
    // Sides between two points that each have many triangles, as many triangles on one edge
    // or a broken file's repeated points give, are looked up instead: searching their lists
    // would take as long as the square of their length. Each such edge keeps its first side,
    // numbered three a triangle in the order the sides are drawn.
    const quint32 longList = 64;
    const auto key = [](quint32 a, quint32 b) {
        return (std::uint64_t(std::min(a, b)) << 32) | std::max(a, b);
    };
    std::unordered_map<std::uint64_t, size_t> firstSides;
    // The closing side first, as the line polygon mode outlines a triangle.
    const int sideStarts[3] = {2, 0, 1};
    for (size_t i = 0; i < n; ++i) {
        for (size_t s = 0; s < 3; ++s) {
            const int k = sideStarts[s];
            const quint32 a = corner[3 * i + size_t(k)];
            const quint32 b = corner[3 * i + size_t((k + 1) % 3)];
            if (a != b && std::min(trianglesAtPoint(a), trianglesAtPoint(b)) > longList)
                firstSides.emplace(key(a, b), 3 * i + s);
        }
    }
    const auto metBefore = [&](size_t triangle, size_t side, quint32 a, quint32 b) {
        const quint32 at = trianglesAtPoint(a) <= trianglesAtPoint(b) ? a : b;
        const quint32 other = at == a ? b : a;
        if (trianglesAtPoint(other) > longList && trianglesAtPoint(at) > longList)
            return firstSides.find(key(a, b))->second != 3 * triangle + side;
        for (quint32 t = firstAt[at]; t < firstAt[at + 1] && trianglesAt[t] < triangle; ++t) {
            if (hasPoint(trianglesAt[t], other))
                return true;
        }
        return false;
    };

    // Which of each triangle's sides are new edges, bit k for the side from corner k, found
    // in parallel: the searches only read.
    std::vector<unsigned char> newSides;
    reserveLarge(newSides, n);
    newSides.resize(n);
    forEachPartNothrow(n, partCount(n), [&](int, size_t begin, size_t end) noexcept {
        for (size_t i = begin; i < end; ++i) {
            const quint32 *points = corner.data() + 3 * i;
            // A triangle with two corners at one point has one edge, on both its other sides.
            const bool oneEdge =
                points[0] == points[1] || points[1] == points[2] || points[2] == points[0];
            unsigned char sides = 0;
            for (size_t side = 0; side < 3; ++side) {
                const int k = sideStarts[side];
                const quint32 a = points[k];
                const quint32 b = points[(k + 1) % 3];
                if (a == b || (oneEdge && sides) || metBefore(i, side, a, b))
                    continue;
                sides |= (1u << k);
            }
            newSides[i] = sides;
        }
    });
    std::vector<quint32>().swap(trianglesAt);

    reserveLarge(m_edges, 3 * n + 32);
    // Edges that end at a corner no vertex is made from yet need one, up to one a triangle
    // on a closed mesh.
    m_vertexCorners.reserve(m_vertexCorners.size() + n + 16);
    for (size_t i = 0; i < n; ++i) {
        if (!newSides[i])
            continue;
        for (const int k : sideStarts) {
            if (!(newSides[i] & (1u << k)))
                continue;
            const quint32 first = quint32(3 * i + size_t(k));
            const quint32 second = quint32(3 * i + size_t((k + 1) % 3));
            // Lines take the colour of their second end under flat shading: a vertex made
            // from this very corner, the triangle's own or one of its own.
            const quint32 own = m_triangleVertices[3 * i + 2];
            quint32 end = corner[second];
            if (m_vertexCorners[end] != second) {
                end = own;
                if (m_vertexCorners[own] != second) {
                    end = quint32(m_vertexCorners.size());
                    m_vertexCorners.push_back(second);
                }
            }
            m_edges.push_back(corner[first]);
            m_edges.push_back(end);
        }
    }
    // Edges are built once, from these.
    std::vector<quint32>().swap(m_cornerPoints);
    m_edgesBuilt = true;
}
