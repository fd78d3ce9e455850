#include "model/CornerPoints.h"

#include "model/LargePages.h"
#include "model/TriangleStl.h"

#include <cstdint>
#include <cstring>

namespace {

// Open addressing over a power-of-two table; a slot holds its entry plus one, 0 when empty.
size_t tableSizeFor(size_t entries)
{
    size_t size = 1024;
    while (size < 2 * entries)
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

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

struct Bits
{
    std::uint32_t v[3];

    bool operator==(const Bits &o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

Bits bitsOf(const unsigned char *p)
{
    Bits b;
    std::memcpy(b.v, p, sizeof b.v);
    return b;
}

std::uint64_t hashOf(const Bits &b)
{
    return mix((b.v[0] * 0x9e3779b97f4a7c15ULL) ^ (b.v[1] * 0xc2b2ae3d27d4eb4fULL) ^
               (b.v[2] * 0x165667b19e3779f9ULL));
}

} // namespace

void CornerPoints::build(const std::vector<TriangleStl> &triangles)
{
    const size_t n = triangles.size();
    std::vector<quint32>().swap(m_vertexCorners);
    std::vector<quint32>().swap(m_triangleVertices);
    std::vector<quint32>().swap(m_edges);
    m_triangleVertexCount = 0;
    // A closed mesh has about half as many points as triangles and half as many again edges.
    reserveLarge(m_vertexCorners, n + 16);
    std::vector<quint32> points = zeroedLarge<quint32>(tableSizeFor(n / 2 + 16));
    std::vector<Bits> bits;
    reserveLarge(bits, n / 2 + 16);
    std::vector<quint32> corner = zeroedLarge<quint32>(3 * n);
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            // The file stores each corner's coordinates as they are, so equal bits mean
            // equal stored points.
            const Bits b = bitsOf(triangles[i].facet + 12 * (k + 1));
            if (2 * bits.size() >= points.size()) {
                std::vector<quint32> grown = zeroedLarge<quint32>(2 * points.size());
                const size_t mask = grown.size() - 1;
                for (size_t p = 0; p < bits.size(); ++p) {
                    size_t at = hashOf(bits[p]) & mask;
                    while (grown[at])
                        at = (at + 1) & mask;
                    grown[at] = quint32(p + 1);
                }
                points.swap(grown);
            }
            const size_t mask = points.size() - 1;
            size_t at = hashOf(b) & mask;
            while (points[at] && !(bits[points[at] - 1] == b))
                at = (at + 1) & mask;
            if (!points[at]) {
                bits.push_back(b);
                m_vertexCorners.push_back(quint32(3 * i + size_t(k)));
                points[at] = quint32(bits.size());
            }
            corner[3 * i + size_t(k)] = points[at] - 1;
        }
    }
    std::vector<quint32>().swap(points);
    std::vector<Bits>().swap(bits);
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

    // Edges by their two points, the smaller first, in a 64-bit key.
    std::vector<std::uint64_t> edges = zeroedLarge<std::uint64_t>(tableSizeFor(3 * n / 2 + 16));
    size_t edgeCount = 0;
    reserveLarge(m_edges, 3 * n + 32);
    for (size_t i = 0; i < n; ++i) {
        // The closing side first, as the line polygon mode outlines a triangle.
        for (const int k : {2, 0, 1}) {
            const quint32 first = quint32(3 * i + size_t(k));
            const quint32 second = quint32(3 * i + size_t((k + 1) % 3));
            quint32 a = corner[first];
            quint32 b = corner[second];
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            // Stored plus one in both halves so that no key is 0.
            const std::uint64_t key = (std::uint64_t(a + 1) << 32) | std::uint64_t(b + 1);
            if (2 * edgeCount >= edges.size()) {
                std::vector<std::uint64_t> grown = zeroedLarge<std::uint64_t>(2 * edges.size());
                const size_t mask = grown.size() - 1;
                for (std::uint64_t e : edges) {
                    if (!e)
                        continue;
                    size_t at = mix(e) & mask;
                    while (grown[at])
                        at = (at + 1) & mask;
                    grown[at] = e;
                }
                edges.swap(grown);
            }
            const size_t mask = edges.size() - 1;
            size_t at = mix(key) & mask;
            while (edges[at] && edges[at] != key)
                at = (at + 1) & mask;
            if (!edges[at]) {
                edges[at] = key;
                ++edgeCount;
                // Lines take the colour of their second end under flat shading: a vertex
                // made from this very corner, the triangle's own or one of its own.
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
    }
}
