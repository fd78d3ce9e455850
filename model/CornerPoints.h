#pragma once

#include <QtGlobal>
#include <vector>

struct TriangleStl;

// The distinct points of a mesh, where corners with the same coordinate bits are one point,
// and the distinct edges between them. Corner c is corner c % 3 of triangle c / 3. Points and
// edges are numbered in the order the triangles first meet them, so drawing them in that order
// gives each the attributes of its first triangle, as outlining every triangle would.
class CornerPoints
{
public:
    void build(const std::vector<TriangleStl> &triangles);

    // The first corner of each point.
    const std::vector<quint32> &firstCorners() const { return m_firstCorners; }
    // The two corners of each edge in the first triangle that has it, edge after edge; an edge
    // between corners that are one point is left out.
    const std::vector<quint32> &edges() const { return m_edges; }
    int pointCount() const { return int(m_firstCorners.size()); }

private:
    std::vector<quint32> m_firstCorners;
    std::vector<quint32> m_edges;
};
