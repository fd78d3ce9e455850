#pragma once

#include <QColor>
#include <QList>
#include <QOpenGLBuffer>
#include <QVector3D>
#include <QtGlobal>

#include "item/DrawArrays.h"
#include "model/DepthOrder.h"

#include <memory>
#include <vector>

class QOpenGLTexture;

class FileStl;

// The model's arrays handed to OpenGL for fixed-function drawing. DrawArrays makes them in our
// memory; under a software renderer they are drawn from there, otherwise each goes into a
// buffer object once made, so a frame sends no vertex data. Every call but take needs the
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

    // Makes arrays, made aside for a model about to take the shown one's place, the ones drawn
    // from, so that the frame that first shows it makes nothing. Needs no context.
    void take(DrawArrays &&arrays);
    // Hands OpenGL what the arrays hold that it does not have yet. False when the GPU had no
    // room.
    bool upload();

    // Unbinds whatever a draw bound, also after one was cut short.
    static void releaseArrays();
    // Binds the current colour scale as a one-dimensional texture, made anew for a new scale.
    bool bindScale(const FileStl &model);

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
    // A buffer object holding one of the arrays; empty under a software renderer.
    struct Buffer
    {
        QOpenGLBuffer buffer;
        size_t bytes = 0;

        explicit Buffer(QOpenGLBuffer::Type type = QOpenGLBuffer::VertexBuffer) : buffer(type) {}
    };
    // Indices in blending's order, made at every turn.
    struct Ordered
    {
        DrawArrays::Array array;
        Buffer buffer{QOpenGLBuffer::IndexBuffer};
    };

    // Makes the model's arrays for look and hands them to OpenGL; false when memory ran out.
    bool prepare(const FileStl &model, const DrawArrays::Look &look);
    // Gives buffer what array holds, unless it is drawn from our memory. False when there was
    // no room.
    bool upload(DrawArrays::Array &array, Buffer &buffer);
    // Makes array the one the next pointer call or indexed draw reads; what to pass those as
    // the array's start.
    static const void *bind(DrawArrays::Array &array, Buffer &buffer);
    const void *bind(DrawArrays::Name name);
    void sortOrder(const FileStl &model, const QVector3D &eye);
    // Fills an index array of perTriangle indices per triangle in the order of the last sort,
    // made by put(out, first corner) for each.
    template <typename Put> bool fillOrdered(Ordered &indices, size_t perTriangle, Put put);
    void bindArrays(DrawArrays::Name positions, DrawArrays::Name normals,
                    const DrawArrays::Name *texCoords, int texComponents);
    // The per-corner arrays, and the per-vertex ones.
    void bindCorners(bool smoothing, bool texturing);
    void bindVertices(bool smoothing, bool texturing, bool coloring);

    DrawArrays m_arrays;
    std::vector<Buffer> m_buffers;
    std::unique_ptr<QOpenGLTexture> m_scaleTexture;
    int m_scaleIndex = -1;
    // Blending's draw order, for the eye and geometry it was sorted for; the index arrays
    // made from it carry the count of sorts as their revision.
    DepthOrder m_depth;
    std::vector<float> m_distances;
    std::vector<QVector3D> m_centroids;
    quint64 m_centroidGeometry = 0;
    QVector3D m_orderEye;
    quint64 m_orderGeometry = 0;
    quint64 m_sorts = 0;
    Ordered m_orderTriangles, m_orderCorners, m_orderSides;
    bool m_outOfMemory = false;
    // Whether the arrays are drawn from our memory, settled at the first upload.
    Storage m_storage;
};
