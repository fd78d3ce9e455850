#pragma once

#include "model/CornerPoints.h"
#include "model/LargePages.h"
#include "model/Parallel.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

class FileStl;
class Progress;

// What the model is drawn from, made from the model alone in memory of our own and with no GL
// context: on the runner's thread for a model about to be shown, so that the window's thread
// only hands the arrays to OpenGL, and at a draw for what the shown model still lacks. Each
// array is made again only when what it is made of changed.
class DrawArrays
{
public:
    // What a draw shows, and so which arrays it reads.
    struct Look
    {
        enum class Kind
        {
            Triangles,
            Points,
            Edges,
            Slices
        };
        Kind kind = Kind::Triangles;
        bool smoothing = false;
        bool texturing = false;
        bool coloring = false;
        // Points and edges drawn farthest triangle first, from every corner.
        bool blending = false;
    };

    // Items of one type and the model revision they were made from; 0 is never a loaded
    // model's.
    struct Array
    {
        quint64 revision = 0;
        // What the items take; memory holds room for as much, and a refill of the same size
        // writes over it.
        size_t bytes = 0;
        // Empty once a buffer object holds the items; bytes and revision still tell what.
        std::unique_ptr<char[]> memory;

        // Makes the array hold count items of T, filled by fillPart(out, first, last) for the
        // items [first, last) in parallel parts. Items made at the same revision stay when there
        // are no more of them than there were. False when there is no room.
        template <typename T, typename Fill>
        [[nodiscard]] bool fill(quint64 newRevision, size_t count, Fill fillPart);
    };

    enum Name
    {
        // Per corner, for the points and edges of blending.
        Positions,
        FacetNormals,
        SmoothNormals,
        TexCoords,
        // Per vertex of the shape: the points first, then the triangles' own, then the edges'.
        VertexPositions,
        VertexFacetNormals,
        VertexSmoothNormals,
        VertexTexCoords,
        VertexScaleCoords,
        // Vertex indices, three per triangle and two per edge.
        Triangles,
        Edges,
        // Every contour point of every slice in order.
        SlicePoints,
        Count
    };

    // Where a slice's contour lies in SlicePoints.
    struct Contour
    {
        int first;
        int count;
        bool closed;
    };

    // Texels of a colour scale's texture: enough that the colour between two neighbours is one
    // the scale shows, to within a step of its legend.
    static constexpr int scaleTexels = 256;
    // Where a colour-scale value falls on the scale's texture.
    static float scaleCoordinate(float value);

    // Makes what a draw of look reads from model. False when memory ran out, or progress, when
    // given, asked to stop; what was made before that stays made, and the next call makes the
    // rest.
    [[nodiscard]] bool prepare(const FileStl &model, const Look &look,
                               Progress *progress = nullptr);

    Array &array(Name name) { return m_arrays[name]; }
    // The vertices and their corners; the edges once a look of edges was prepared.
    const CornerPoints &shape() const { return m_shape; }
    // Per slice, its contours.
    const std::vector<std::vector<Contour>> &sliceContours() const { return m_sliceContours; }

private:
    bool updateCorners(const FileStl &model, const Look &look, Progress *progress);
    bool updateShape(const FileStl &model);
    bool updateEdgeShape(const FileStl &model);
    // The vertices of the triangles, and those of the edges too for edges.
    bool updateVertices(const FileStl &model, const Look &look, bool edges, Progress *progress);
    bool updateSlices(const FileStl &model);
    bool fillIndices(Array &array, quint64 revision, const std::vector<quint32> &items);

    std::array<Array, Count> m_arrays;
    CornerPoints m_shape;
    quint64 m_shapeRevision = 0;
    quint64 m_edgeRevision = 0;
    std::vector<std::vector<Contour>> m_sliceContours;
};

template <typename T, typename Fill>
bool DrawArrays::Array::fill(quint64 newRevision, size_t count, Fill fillPart)
{
    const size_t needed = count * sizeof(T);
    if (revision == newRevision && bytes >= needed)
        return true;
    if (bytes != needed || !memory) {
        memory.reset();
        bytes = 0;
        memory.reset(new (std::nothrow) char[std::max<size_t>(needed, 1)]);
        if (!memory)
            return false;
        adviseLargePages(memory.get(), needed);
        bytes = needed;
    }
    T *out = reinterpret_cast<T *>(memory.get());
    forEachPartNothrow(count, partCount(count), [&](int, size_t first, size_t last) noexcept {
        fillPart(out, first, last);
    });
    revision = newRevision;
    return true;
}
