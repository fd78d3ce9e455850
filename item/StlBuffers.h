#pragma once

#include <QColor>
#include <QList>
#include <QOpenGLBuffer>
#include <QVector3D>
#include <QtGlobal>

#include <vector>

class FileStl;

// The model's arrays in OpenGL buffer objects, for fixed-function drawing. Each array is
// filled when first drawn after what it is made of changed, and then stays on the GPU, so a
// frame sends no vertex data. Every call needs the view's context current.
class StlBuffers
{
public:
    StlBuffers();

    // Three corners per triangle, in file order, or farthest triangle first when eye is given.
    void drawTriangles(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                       const QVector3D *eye);
    // Each distinct point once, with the attributes of its first corner.
    void drawPoints(const FileStl &model, bool smoothing, bool texturing);
    // Each edge once as a line between distinct points.
    void drawEdges(const FileStl &model, bool smoothing, bool texturing);
    // The first shown slices; colors, when not empty, colour the contours of each in turn.
    void drawSlices(const FileStl &model, int shown, const QList<QColor> &colors);

    // Triangle numbers farthest first, as of the last blended draw.
    const std::vector<quint32> &depthOrder() const { return order_; }

private:
    // A buffer and the model revision it was filled from; 0 is never a loaded model's.
    struct Array
    {
        QOpenGLBuffer buffer;
        quint64 revision = 0;

        explicit Array(QOpenGLBuffer::Type type = QOpenGLBuffer::VertexBuffer) : buffer(type) {}
    };

    // Makes array hold count items of T, filled by fill(out, first, last) for the items
    // [first, last) in parallel parts.
    // Each returns false when a buffer cannot be had, and nothing may be drawn.
    template <typename T, typename Fill>
    static bool fill(Array &array, quint64 revision, size_t count, Fill fillPart);
    bool updateCorners(const FileStl &model, bool smoothing, bool texturing, bool coloring);
    bool updatePoints(const FileStl &model, bool smoothing, bool texturing);
    bool updateOrder(const FileStl &model, const QVector3D &eye);
    bool updateSlices(const FileStl &model);
    static void bindArrays(Array &positions, Array &normals, Array *texCoords, Array *colors);
    static void releaseArrays();

    // Per corner.
    Array positions_, facetNormals_, smoothNormals_, texCoords_, colors_;
    // Per distinct point, with the first corner of each kept to fill the arrays from.
    std::vector<quint32> firstCorners_;
    quint64 cornersRevision_ = 0;
    Array pointPositions_, pointFacetNormals_, pointSmoothNormals_, pointTexCoords_;
    Array edges_{QOpenGLBuffer::IndexBuffer};
    GLsizei edgeIndices_ = 0;
    // Blending's draw order, for the eye it was sorted for.
    std::vector<quint32> order_;
    Array orderIndices_{QOpenGLBuffer::IndexBuffer};
    QVector3D orderEye_;
    // Every contour point in order; per slice, its contours as first point, count and closed.
    Array slicePoints_;
    struct Contour
    {
        GLint first;
        GLsizei count;
        bool closed;
    };
    std::vector<std::vector<Contour>> sliceContours_;
};
