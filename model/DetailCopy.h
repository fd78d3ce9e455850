#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

class Progress;
struct TriangleStl;

// A simplified copy of a model, drawn in its place while the view moves. Every vertex of the
// copy is one of the model's corners, so whatever drawing takes from a corner (its position,
// smoothed normal, texture coordinate or scalar colour) is the same in the copy. Corner c is
// corner c % 3 of triangle c / 3.
//
// The model is cut into pieces of nearby triangles, simplified piece by piece with each
// piece's border kept where it is, so that the pieces still meet without gaps; the memory it
// takes meanwhile is that of one piece, and a stop is answered between pieces.
class DetailCopy
{
public:
    // Triangles simplified at once: enough that a piece's kept border is a small share of it,
    // few enough that its working memory stays small and a stop is answered within a few tens
    // of milliseconds.
    static constexpr size_t pieceTriangles = 65536;

    // Replaces the copy with one of about target triangles, from pieces of at most piece
    // triangles; false, with the copy left empty, when progress asked to stop.
    bool build(const std::vector<TriangleStl> &triangles, size_t target, Progress *progress,
               size_t piece = pieceTriangles);

    // The model corner each vertex stands at: the points first, each once, then a vertex for
    // each triangle whose three points are each the last of an earlier triangle.
    const std::vector<quint32> &vertexCorners() const { return m_vertexCorners; }
    size_t pointCount() const { return m_pointCount; }
    // Three vertices per triangle, in the turning order of the model, and the last one of
    // every triangle its own, so that flat shading can give it the triangle's normal.
    const std::vector<quint32> &triangles() const { return m_triangles; }
    size_t triangleCount() const { return m_triangles.size() / 3; }
    // Two points per edge, each edge once.
    const std::vector<quint32> &edges() const { return m_edges; }
    // What the copy keeps in memory.
    size_t bytes() const;

private:
    std::vector<quint32> m_vertexCorners;
    size_t m_pointCount = 0;
    std::vector<quint32> m_triangles;
    std::vector<quint32> m_edges;
};
