#include "model/DetailCopy.h"

#include "model/Progress.h"
#include "model/TriangleStl.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// How far the surface may move, as a share of a piece's extent: the triangle count, not the
// error, is what the copy is made to.
constexpr float pieceError = 0.02f;

// Where the triangles' centres lie, in cells of about equal area of the surface, each cell a
// piece; a cell of more triangles than a piece takes is cut into runs of them.
struct Grid
{
    QVector3D low;
    float side = 0.0f;
    int cells[3] = {1, 1, 1};

    size_t cellOf(const QVector3D &p) const
    {
        size_t index = 0;
        for (int axis = 2; axis >= 0; --axis) {
            const float at = side > 0.0f ? (p[axis] - low[axis]) / side : 0.0f;
            // Written so that a coordinate that is not a number lands in the first cell.
            const int cell = at > 0.0f ? std::min(int(at), cells[axis] - 1) : 0;
            index = index * size_t(cells[axis]) + size_t(cell);
        }
        return index;
    }
    size_t cellCount() const { return size_t(cells[0]) * size_t(cells[1]) * size_t(cells[2]); }
};

Grid gridFor(const std::vector<TriangleStl> &triangles, size_t piece)
{
    Grid grid;
    QVector3D low(INFINITY, INFINITY, INFINITY);
    QVector3D high(-INFINITY, -INFINITY, -INFINITY);
    for (const TriangleStl &t : triangles) {
        const QVector3D c = t.centroid();
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], c[axis]);
            high[axis] = std::max(high[axis], c[axis]);
        }
    }
    const QVector3D size = high - low;
    // A surface of a box's proportions crosses about as many cells as half the box's faces
    // hold.
    const double area =
        double(size.x()) * size.y() + double(size.y()) * size.z() + double(size.z()) * size.x();
    const double pieces = std::max(1.0, double(triangles.size()) / double(piece));
    const double side = std::sqrt(area / pieces);
    if (!std::isfinite(side) || !(side > 0.0))
        return grid;
    grid.low = low;
    grid.side = float(side);
    for (int axis = 0; axis < 3; ++axis)
        grid.cells[axis] = int(std::clamp(std::ceil(size[axis] / side), 1.0, 256.0));
    return grid;
}

// The triangle numbers grouped by cell, and where each cell's begin.
void sortIntoCells(const std::vector<TriangleStl> &triangles, const Grid &grid,
                   std::vector<quint32> *order, std::vector<size_t> *starts)
{
    starts->assign(grid.cellCount() + 1, 0);
    for (const TriangleStl &t : triangles)
        ++(*starts)[grid.cellOf(t.centroid()) + 1];
    for (size_t i = 1; i < starts->size(); ++i)
        (*starts)[i] += (*starts)[i - 1];
    std::vector<size_t> next(starts->begin(), starts->end() - 1);
    order->resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        (*order)[next[grid.cellOf(triangles[i].centroid())]++] = quint32(i);
}

} // namespace

bool DetailCopy::build(const std::vector<TriangleStl> &triangles, size_t target, Progress *progress,
                       size_t piece)
{
    *this = DetailCopy();
    const size_t total = triangles.size();
    if (total == 0)
        return true;
    std::vector<quint32> order;
    std::vector<size_t> starts;
    sortIntoCells(triangles, gridFor(triangles, piece), &order, &starts);

    // Reused from piece to piece.
    std::vector<float> corners;
    std::vector<unsigned int> remap, simplified;
    std::vector<float> positions;
    std::vector<quint32> pieceCorners, pieceVertex;
    size_t done = 0;
    for (size_t cell = 0; cell + 1 < starts.size(); ++cell) {
        for (size_t first = starts[cell]; first < starts[cell + 1]; first += piece) {
            if (progress && progress->isStopped()) {
                *this = DetailCopy();
                return false;
            }
            const size_t count = std::min(piece, starts[cell + 1] - first);
            const size_t cornerCount = 3 * count;
            corners.resize(3 * cornerCount);
            for (size_t i = 0; i < count; ++i) {
                const TriangleStl &t = triangles[order[first + i]];
                for (int k = 0; k < 3; ++k) {
                    const QVector3D p = t.vertex(k + 1);
                    float *out = &corners[3 * (3 * i + size_t(k))];
                    out[0] = p.x();
                    out[1] = p.y();
                    out[2] = p.z();
                }
            }
            // Corners with the same coordinate bits are one vertex, as in the drawn model; the
            // map from corners to vertices is the piece's index list.
            remap.resize(cornerCount);
            const size_t vertexCount = meshopt_generateVertexRemap(
                remap.data(), nullptr, cornerCount, corners.data(), cornerCount, 3 * sizeof(float));
            positions.resize(3 * vertexCount);
            pieceCorners.resize(vertexCount);
            for (size_t c = cornerCount; c-- > 0;) {
                // Backwards, so each vertex ends with its first corner.
                const unsigned int v = remap[c];
                std::copy_n(&corners[3 * c], 3, &positions[3 * v]);
                pieceCorners[v] = 3 * order[first + c / 3] + quint32(c % 3);
            }
            simplified.resize(cornerCount);
            const size_t wanted = std::max<size_t>(1, count * target / total);
            const size_t kept = meshopt_simplify(
                simplified.data(), remap.data(), cornerCount, positions.data(), vertexCount,
                3 * sizeof(float), 3 * wanted, pieceError, meshopt_SimplifyLockBorder, nullptr);
            // The piece's vertices the copy keeps become points in the order they are met.
            pieceVertex.assign(vertexCount, UINT32_MAX);
            for (size_t i = 0; i < kept; ++i) {
                quint32 &point = pieceVertex[simplified[i]];
                if (point == UINT32_MAX) {
                    point = quint32(m_vertexCorners.size());
                    m_vertexCorners.push_back(pieceCorners[simplified[i]]);
                }
                m_triangles.push_back(point);
            }
            done += count;
            if (progress)
                progress->setValue(int(100 * done / total));
        }
    }
    m_pointCount = m_vertexCorners.size();

    // Each side once, between points.
    std::vector<std::uint64_t> sides;
    sides.reserve(m_triangles.size());
    for (size_t i = 0; i < m_triangles.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t a = m_triangles[i + size_t(k)];
            const std::uint64_t b = m_triangles[i + size_t(k + 1) % 3];
            sides.push_back(a < b ? a << 32 | b : b << 32 | a);
        }
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    m_edges.reserve(2 * sides.size());
    for (const std::uint64_t side : sides) {
        m_edges.push_back(quint32(side >> 32));
        m_edges.push_back(quint32(side));
    }

    // Turned so that the last vertex is one no earlier triangle ends on, or else one of its
    // own.
    std::vector<bool> ended(m_pointCount, false);
    for (size_t i = 0; i < m_triangles.size(); i += 3) {
        quint32 *t = &m_triangles[i];
        if (ended[t[2]]) {
            if (!ended[t[0]])
                std::rotate(t, t + 1, t + 3);
            else if (!ended[t[1]])
                std::rotate(t, t + 2, t + 3);
        }
        if (ended[t[2]]) {
            const quint32 corner = m_vertexCorners[t[2]];
            t[2] = quint32(m_vertexCorners.size());
            m_vertexCorners.push_back(corner);
        } else {
            ended[t[2]] = true;
        }
    }
    m_vertexCorners.shrink_to_fit();
    m_triangles.shrink_to_fit();
    return true;
}

size_t DetailCopy::bytes() const
{
    return sizeof(quint32) *
           (m_vertexCorners.capacity() + m_triangles.capacity() + m_edges.capacity());
}
