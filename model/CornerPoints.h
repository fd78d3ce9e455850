#pragma once

#include <QtGlobal>
#include <vector>

struct TriangleStl;

// The distinct points of a mesh, where corners with the same PointKey are one point,
// and the distinct edges between them. Corner c is corner c % 3 of triangle c / 3. Points and
// edges are numbered in the order the triangles first meet them, so drawing them in that order
// gives each the attributes of its first triangle, as outlining every triangle would.
//
// Also vertices for drawing the triangles and edges indexed with flat shading, where a
// triangle or a line takes the colour of its last vertex: every point is a vertex with the
// attributes of its first corner, and a triangle that is no point's first gets a vertex of
// its own. So each triangle has a last vertex that is one of its own corners, and there are
// about as many vertices as triangles rather than three times as many.
class CornerPoints
{
public:
    // The points and the triangles' vertices; what was built before goes.
    void build(const std::vector<TriangleStl> &triangles);
    // The edges of what build saw, and the vertices they need, once: a view showing only
    // the triangles never needs them.
    void buildEdges();

    // The corner whose attributes each vertex has: the first corner of each point, then one
    // corner of each triangle that needs a vertex of its own, then those the edges need.
    const std::vector<quint32> &vertexCorners() const { return m_vertexCorners; }
    int pointCount() const { return m_pointCount; }
    // The vertices the triangles use, the points and their own.
    int triangleVertexCount() const { return m_triangleVertexCount; }
    // Three vertices per triangle, each at its corner's point, in the triangle's turning
    // order, starting where the last one is a vertex made from one of its own corners.
    const std::vector<quint32> &triangleVertices() const { return m_triangleVertices; }
    // Two vertices per edge, at the two corners of the first triangle that has it in the
    // direction that triangle runs, the second made from that very corner, so that it has
    // that triangle's attributes for flat shading; an edge between corners that are one point
    // is left out. Empty until buildEdges.
    const std::vector<quint32> &edges() const { return m_edges; }

private:
    std::vector<quint32> m_vertexCorners;
    int m_pointCount = 0;
    int m_triangleVertexCount = 0;
    std::vector<quint32> m_triangleVertices;
    std::vector<quint32> m_edges;
    // Each corner's point, from build until the edges are made from it.
    std::vector<quint32> m_cornerPoints;
    bool m_edgesBuilt = false;
};
