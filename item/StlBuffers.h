#pragma once

#include <QColor>
#include <QList>
#include <QOpenGLBuffer>
#include <QVector3D>
#include <QtGlobal>

#include "model/CornerPoints.h"
#include "model/DepthOrder.h"

#include <memory>
#include <vector>

class QOpenGLTexture;

class FileStl;

// The model's arrays in OpenGL buffer objects, for fixed-function drawing. Each array is
// filled when first drawn after what it is made of changed, and then stays on the GPU, or in
// our memory under a software renderer, so a frame sends no vertex data. Every call needs the
// view's context current.
class StlBuffers
{
public:
    StlBuffers();
    ~StlBuffers();

    // Each triangle in file order, or farthest first when eye is given. Coloring looks every
    // pixel's colour up in the model's colour scale from the value interpolated between the
    // corners, so that only the scale's own colours show.
    void drawTriangles(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                       const QVector3D *eye);
    // Each distinct point once, with the attributes of its first corner; every corner of the
    // farthest triangle first when eye is given.
    void drawPoints(const FileStl &model, bool smoothing, bool texturing, const QVector3D *eye);
    // Each edge once as a line between the corners of the first triangle that has it, with
    // that triangle's attributes; every side of the farthest triangle first when eye is given.
    void drawEdges(const FileStl &model, bool smoothing, bool texturing, const QVector3D *eye);
    // The first shown slices; colors, when not empty, colour the contours of each in turn.
    void drawSlices(const FileStl &model, int shown, const QList<QColor> &colors);

    // What each draw fills before it draws, filled without drawing, so that a model about to
    // take the shown one's place has its buffers before it does. blending tells whether the
    // draw will be given an eye. False when the GPU had no room.
    bool prepareTriangles(const FileStl &model, bool smoothing, bool texturing, bool coloring);
    bool preparePoints(const FileStl &model, bool smoothing, bool texturing, bool blending);
    bool prepareEdges(const FileStl &model, bool smoothing, bool texturing, bool blending);
    bool prepareSlices(const FileStl &model);

    // Unbinds whatever a draw bound, also after one was cut short.
    static void releaseArrays();
    // Binds the current colour scale as a one-dimensional texture, made anew for a new scale.
    bool bindScale(const FileStl &model);
    // Where a colour-scale value falls on that texture.
    static float scaleCoordinate(float value);

    // Where the arrays of buffers made from now on live: Automatic keeps them in our memory
    // under a software renderer and in buffer objects otherwise; the others force one, to
    // compare the two.
    enum class Storage
    {
        Automatic,
        Buffers,
        Memory
    };
    static void setStorage(Storage storage);

    // Whether the last draw drew nothing because the GPU had no room for a buffer; the next
    // draw tries again.
    bool outOfMemory() const { return m_outOfMemory; }

    // Triangle numbers farthest first, as of the last blended draw.
    const std::vector<quint32> &depthOrder() const { return m_depth.order(); }

private:
    // A buffer and the model revision it was filled from; 0 is never a loaded model's.
    // A software renderer's buffers are memory of this process like any other: there the
    // array stays in memory of our own on large pages and is drawn from, which spares the
    // driver a copy of every array and faulting its pages in one by one.
    struct Array
    {
        QOpenGLBuffer buffer;
        quint64 revision = 0;
        // What the buffer holds room for; a refill of the same size writes over it.
        size_t bytes = 0;
        std::unique_ptr<char[]> memory;

        explicit Array(QOpenGLBuffer::Type type = QOpenGLBuffer::VertexBuffer) : buffer(type) {}
        // Makes the array the one the next pointer call or indexed draw reads; what to pass
        // those as the array's start.
        const void *bind();
    };

    // Makes array hold count items of T, filled by fill(out, first, last) for the items
    // [first, last) in parallel parts.
    // Each returns false when a buffer cannot be had, and nothing may be drawn.
    template <typename T, typename Fill>
    bool fill(Array &array, quint64 revision, size_t count, Fill fillPart);
    bool fillIndices(Array &array, quint64 revision, const std::vector<quint32> &items);
    bool updateCorners(const FileStl &model, bool smoothing, bool texturing);
    bool updateShape(const FileStl &model);
    bool updateEdgeShape(const FileStl &model);
    // The vertices of the triangles, and those of the edges too when edges is given.
    bool updateVertices(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                        bool edges);
    void sortOrder(const FileStl &model, const QVector3D &eye);
    // Fills an index buffer of perTriangle indices per triangle in the order of the last
    // sort, made by put(out, first corner) for each.
    template <typename Put> bool fillOrdered(Array &indices, size_t perTriangle, Put put);
    bool updateSlices(const FileStl &model);
    static void bindArrays(Array &positions, Array &normals, Array *texCoords, int texComponents);
    // The arrays that updateCorners and updateVertices filled.
    void bindCorners(bool smoothing, bool texturing);
    void bindVertices(bool smoothing, bool texturing, bool coloring);

    // Per corner, for the points and edges of blending.
    Array m_positions, m_facetNormals, m_smoothNormals, m_texCoords;
    std::unique_ptr<QOpenGLTexture> m_scaleTexture;
    int m_scaleIndex = -1;
    // The vertices, each with the corner to fill the arrays from, the points first; and the
    // triangles' vertices, also kept for blending to put in its order. The edges are made
    // when first drawn, with the revision they were made for.
    CornerPoints m_shape;
    quint64 m_shapeRevision = 0;
    quint64 m_edgeRevision = 0;
    Array m_vertexPositions, m_vertexFacetNormals, m_vertexSmoothNormals, m_vertexTexCoords,
        m_vertexScaleCoords;
    Array m_triangles{QOpenGLBuffer::IndexBuffer};
    // Vertex pairs, one per edge.
    Array m_edges{QOpenGLBuffer::IndexBuffer};
    // Blending's draw order, for the eye and geometry it was sorted for; the index buffers
    // made from it carry the count of sorts as their revision.
    DepthOrder m_depth;
    std::vector<float> m_distances;
    std::vector<QVector3D> m_centroids;
    quint64 m_centroidGeometry = 0;
    QVector3D m_orderEye;
    quint64 m_orderGeometry = 0;
    quint64 m_sorts = 0;
    Array m_orderTriangles{QOpenGLBuffer::IndexBuffer};
    Array m_orderCorners{QOpenGLBuffer::IndexBuffer};
    Array m_orderSides{QOpenGLBuffer::IndexBuffer};
    // Every contour point in order; per slice, its contours as first point, count and closed.
    Array m_slicePoints;
    struct Contour
    {
        GLint first;
        GLsizei count;
        bool closed;
    };
    std::vector<std::vector<Contour>> m_sliceContours;
    bool m_outOfMemory = false;
    // Whether the arrays are drawn from our memory, settled at the first fill.
    Storage m_storage;
};
