/*
 * Draws a model's triangles, points, edges or slices with fixed-function OpenGL. Each draw starts
 * with prepare, which has m_arrays make what the look needs and then uploads it to buffer objects,
 * or leaves it in memory under a software renderer. The arrays are then bound, drawn from and
 * released. Given an eye, a draw also sorts the triangles by distance and draws through indices
 * written in that order, which stay good until the eye or the geometry changes. When memory for
 * arrays or buffers is refused, m_outOfMemory is set and that draw is left out; prepare clears the
 * flag for the next one.
 */
#include "item/StlBuffers.h"

#include "model/CornerPoints.h"
#include "model/DepthOrder.h"
#include "model/FileStl.h"
#include "model/LargePages.h"
#include "model/Parallel.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>
#include <QtGui/qopengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// One value for the whole program. Each StlBuffers copies it when constructed, so setStorage does
// not affect those that exist already.
StlBuffers::Storage &chosenStorage()
{
    static StlBuffers::Storage storage = StlBuffers::Storage::Automatic;
    return storage;
}

} // namespace

StlBuffers::StlBuffers() : m_storage(chosenStorage()) {}

void StlBuffers::setStorage(Storage storage)
{
    chosenStorage() = storage;
}

// The owner destroys the buffers with its context current, so the texture is released there.
StlBuffers::~StlBuffers() = default;

namespace {

// Renderers that draw on the CPU from the memory the arrays are in.
bool rendersInSoftware()
{
    // Without a current context this is null, which counts as not software.
    const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "swrast"));
}

} // namespace

void StlBuffers::take(DrawArrays &&arrays)
{
    m_arrays = std::move(arrays);
}

bool StlBuffers::upload()
{
    // Asked here and not in the constructor because the renderer's name needs a current context.
    // The answer replaces Automatic, so it is asked once.
    if (m_storage == Storage::Automatic)
        m_storage = rendersInSoftware() ? Storage::Memory : Storage::Buffers;
    // Made under Memory storage too, since bind looks a buffer up by the array's name and reads
    // its type even when it draws from memory.
    if (m_buffers.empty()) {
        // Added in the order of the names, so that an array's name is also its buffer's index.
        for (int name = 0; name < DrawArrays::Count; ++name)
            m_buffers.emplace_back(name == DrawArrays::Triangles || name == DrawArrays::Edges
                                       ? QOpenGLBuffer::IndexBuffer
                                       : QOpenGLBuffer::VertexBuffer);
    }
    bool ok = true;
    // Goes on after a failure, so the other arrays are still handed over and the next draw has
    // less left to do.
    for (int name = 0; name < DrawArrays::Count; ++name)
        ok &= upload(m_arrays.array(DrawArrays::Name(name)), m_buffers[size_t(name)]);
    return ok;
}

bool StlBuffers::upload(DrawArrays::Array &array, Buffer &buffer)
{
    // An array without memory is either in its buffer already or was not made, so there is nothing
    // to send.
    if (m_storage == Storage::Memory || !array.memory)
        return true;
    if (!buffer.buffer.isCreated() && !buffer.buffer.create()) {
        m_outOfMemory = true;
        return false;
    }
    buffer.buffer.bind();
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    // Must be the target the buffer was just bound to, as the raw calls below act on the target
    // and not on the buffer.
    const GLenum target = buffer.buffer.type() == QOpenGLBuffer::IndexBuffer
                              ? GL_ELEMENT_ARRAY_BUFFER
                              : GL_ARRAY_BUFFER;
    // Errors left by earlier calls are not this upload's; a lost context repeats its error
    // forever, so the count is bounded.
    for (int i = 0; i < 8 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    // Sized in full rather than through allocate(), whose int would cap a buffer at 2 GiB.
    // New storage only for a new size: blending refills its indices every time the view turns.
    const size_t bytes = array.bytes;
    if (buffer.bytes != bytes) {
        // Stays 0 if the allocation fails, so that the next try allocates again and does not write
        // into storage that was never made.
        buffer.bytes = 0;
        gl->glBufferData(target, GLsizeiptr(bytes), array.memory.get(), GL_STATIC_DRAW);
    } else {
        gl->glBufferSubData(target, 0, GLsizeiptr(bytes), array.memory.get());
    }
    // On failure the array keeps its memory, which is what lets a later upload try again.
    const bool stored = gl->glGetError() != GL_OUT_OF_MEMORY;
    buffer.buffer.release();
    if (!stored) {
        m_outOfMemory = true;
        return false;
    }
    buffer.bytes = bytes;
    // The buffer holds it now.
    array.memory.reset();
    return true;
}

const void *StlBuffers::bind(DrawArrays::Array &array, Buffer &buffer)
{
    if (array.memory) {
        // While a buffer is bound, OpenGL reads a pointer as an offset into it. An address in our
        // memory therefore needs the target unbound.
        QOpenGLBuffer::release(buffer.buffer.type());
        return array.memory.get();
    }
    buffer.buffer.bind();
    // With the buffer bound this is an offset of 0, the start of the array.
    return nullptr;
}

const void *StlBuffers::bind(DrawArrays::Name name)
{
    return bind(m_arrays.array(name), m_buffers[size_t(name)]);
}

bool StlBuffers::prepare(const FileStl &model, const DrawArrays::Look &look)
{
    m_outOfMemory = false;
    if (!m_arrays.prepare(model, look)) {
        m_outOfMemory = true;
        return false;
    }
    // Also retries arrays left in memory by an upload that failed earlier.
    return upload();
}

namespace {

// The three corners of the triangle whose first corner is c, as blending draws them.
void putCorners(quint32 *out, quint32 c)
{
    // Corners are numbered three to a triangle, so triangle 5 has c = 15 and gives 15, 16 and 17.
    out[0] = c;
    out[1] = c + 1;
    out[2] = c + 2;
}

} // namespace

void StlBuffers::bindArrays(DrawArrays::Name positions, DrawArrays::Name normals,
                            const DrawArrays::Name *texCoords, int texComponents)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    // The argument is evaluated first, so the right buffer is bound by the time the pointer call
    // records it. The calls below rely on the same order.
    glVertexPointer(3, GL_FLOAT, 0, bind(positions));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, bind(normals));
    if (texCoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(texComponents, GL_FLOAT, 0, bind(*texCoords));
    }
    // Each pointer call has recorded its buffer, so unbinding now takes nothing from the draw.
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
}

void StlBuffers::bindCorners(bool smoothing, bool texturing)
{
    // Per-corner arrays have three entries for each triangle and share none, so corner c of the
    // file is entry c. The ordered points and sides depend on this.
    const DrawArrays::Name texCoords = DrawArrays::TexCoords;
    bindArrays(DrawArrays::Positions,
               smoothing ? DrawArrays::SmoothNormals : DrawArrays::FacetNormals,
               texturing ? &texCoords : nullptr, 2);
}

void StlBuffers::bindVertices(bool smoothing, bool texturing, bool coloring)
{
    const DrawArrays::Name normals =
        smoothing ? DrawArrays::VertexSmoothNormals : DrawArrays::VertexFacetNormals;
    const DrawArrays::Name texCoords = DrawArrays::VertexTexCoords;
    const DrawArrays::Name scaleCoords = DrawArrays::VertexScaleCoords;
    // Just one set of texture coordinates is bound, and texturing wins if both are asked for.
    // Scale coordinates have a single component because they look up a one-dimensional texture.
    if (texturing)
        bindArrays(DrawArrays::VertexPositions, normals, &texCoords, 2);
    else if (coloring)
        bindArrays(DrawArrays::VertexPositions, normals, &scaleCoords, 1);
    else
        bindArrays(DrawArrays::VertexPositions, normals, nullptr, 0);
}

bool StlBuffers::bindScale(const FileStl &model)
{
    const int index = model.colorScaleIndex();
    if (!m_scaleTexture || m_scaleIndex != index) {
        constexpr int texels = DrawArrays::scaleTexels;
        const ColorScale &scale = *model.colorScale();
        QImage image(texels, 1, QImage::Format_RGBA8888);
        // Dividing by texels - 1 puts both ends of the scale in the texture: five texels would
        // sample 0, 0.25, 0.5, 0.75 and 1.
        for (int i = 0; i < texels; ++i)
            image.setPixel(i, 0, scale.rgbAt(float(i) / (texels - 1)));
        auto texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target1D);
        texture->setSize(texels);
        texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
        texture->setMipLevels(1);
        texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
        if (!texture->isStorageAllocated()) {
            m_outOfMemory = true;
            return false;
        }
        texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, image.constBits());
        texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
        // Keeps the two ends of the scale from blending into each other under linear filtering.
        texture->setWrapMode(QOpenGLTexture::ClampToEdge);
        // Replaced only once the new texture is complete. After a failure the old index stays, so
        // the next call sees the difference and tries again.
        m_scaleTexture = std::move(texture);
        m_scaleIndex = index;
    }
    m_scaleTexture->bind();
    // Stays enabled for the draw; releaseArrays turns it off.
    glEnable(GL_TEXTURE_1D);
    // The texel's colour, lit as a white surface would be.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

void StlBuffers::releaseArrays()
{
    // Undoes the flat shading that drawTriangles and drawEdges set. Disabling what was never
    // enabled does no harm, so this can follow any of the draws, finished or not.
    glShadeModel(GL_SMOOTH);
    glDisable(GL_TEXTURE_1D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
    QOpenGLBuffer::release(QOpenGLBuffer::IndexBuffer);
}

void StlBuffers::sortOrder(const FileStl &model, const QVector3D &eye)
{
    const quint64 geometry = model.geometryRevision();
    // The order holds while the eye rests.
    if (m_orderGeometry == geometry && m_orderEye == eye)
        return;
    const auto &triangles = model.triangles();
    const size_t n = triangles.size();
    // Kept while the geometry holds: every turn of a blended view needs them all.
    if (m_centroidGeometry != geometry) {
        // Memory is taken before the parts run, because their bodies are noexcept and an exception
        // thrown inside one would end the program.
        m_centroids = std::vector<QVector3D>(n);
        forEachPartNothrow(n, partCount(n), [&](int, size_t first, size_t last) noexcept {
            for (size_t i = first; i < last; ++i)
                m_centroids[i] = triangles[i].centroid();
        });
        m_centroidGeometry = geometry;
    }
    resizeExactly(m_distances, n);
    forEachPartNothrow(n, partCount(n), [&](int, size_t first, size_t last) noexcept {
        for (size_t i = first; i < last; ++i)
            m_distances[i] = m_centroids[i].distanceToPoint(eye);
    });
    m_depth.sort(m_distances);
    // Recorded after the sort, so that one cut short by an exception does not pass as done for
    // this eye.
    m_orderGeometry = geometry;
    m_orderEye = eye;
    // Serves as the revision of the ordered index arrays, so a new sort marks all three as out of
    // date, and each is refilled when its mode next draws.
    ++m_sorts;
}

template <typename Put> bool StlBuffers::fillOrdered(Ordered &indices, size_t perTriangle, Put put)
{
    const std::vector<quint32> &order = m_depth.order();
    // out is the start of the whole array, not of the part, so i counts triangles from 0. With 3
    // indices per triangle and parts 0 to 10 and 10 to 18, the first writes triangles 0 to 2 and
    // the second 3 to 5, so triangle 3, cut at 10, is written once.
    const bool filled = indices.array.fill<quint32>(
        m_sorts, perTriangle * order.size(), [&](quint32 *out, size_t first, size_t last) {
            // A triangle cut by a part's start belongs to that part.
            for (size_t i = first / perTriangle; i < last / perTriangle; ++i)
                put(out + perTriangle * i, 3 * order[i]);
        });
    if (!filled)
        m_outOfMemory = true;
    // A failed fill is not uploaded, and false tells the caller to leave out its draw call.
    return filled && upload(indices.array, indices.buffer);
}

void StlBuffers::drawTriangles(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                               const QVector3D *eye)
{
    using Kind = DrawArrays::Look::Kind;
    // Blending is false in the look even with an eye, as triangles use the shared vertices either
    // way and blending changes just the indices.
    if (!prepare(model, {Kind::Triangles, smoothing, texturing, coloring, false}) ||
        (coloring && !bindScale(model)))
        return;
    // A triangle's vertices other than its last may be another triangle's, with another
    // facet's normal; the lights are directional and the viewer at infinity, so the last
    // vertex's colour is the one its three corners would each have had.
    if (!smoothing)
        glShadeModel(GL_FLAT);
    bindVertices(smoothing, texturing, coloring);
    const std::vector<quint32> &triangleVertices = m_arrays.shape().triangleVertices();
    const GLsizei count = GLsizei(triangleVertices.size());
    if (eye) {
        sortOrder(model, *eye);
        // Copies the triangle's vertices in their own order, since flat shading takes the colour
        // of the last. If triangle 2 is farthest, c is 6 and entries 6, 7 and 8 come first.
        if (fillOrdered(m_orderTriangles, 3, [&](quint32 *out, quint32 c) {
                std::memcpy(out, triangleVertices.data() + c, 3 * sizeof(quint32));
            }))
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           bind(m_orderTriangles.array, m_orderTriangles.buffer));
    } else {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, bind(DrawArrays::Triangles));
    }
    // Also reached when fillOrdered failed and nothing was drawn, as the arrays are bound by then.
    releaseArrays();
}

void StlBuffers::drawPoints(const FileStl &model, bool smoothing, bool texturing,
                            const QVector3D *eye)
{
    using Kind = DrawArrays::Look::Kind;
    if (!prepare(model, {Kind::Points, smoothing, texturing, false, eye != nullptr}))
        return;
    // Blending draws each corner with its own triangle's attributes, so it needs the per-corner
    // arrays and three indices per triangle.
    if (eye) {
        sortOrder(model, *eye);
        bindCorners(smoothing, texturing);
        if (fillOrdered(m_orderCorners, 3, putCorners))
            glDrawElements(GL_POINTS, GLsizei(3 * m_depth.order().size()), GL_UNSIGNED_INT,
                           bind(m_orderCorners.array, m_orderCorners.buffer));
        releaseArrays();
        return;
    }
    // The points are the first vertices.
    bindVertices(smoothing, texturing, false);
    glDrawArrays(GL_POINTS, 0, GLsizei(m_arrays.shape().pointCount()));
    releaseArrays();
}

void StlBuffers::drawEdges(const FileStl &model, bool smoothing, bool texturing,
                           const QVector3D *eye)
{
    using Kind = DrawArrays::Look::Kind;
    if (!prepare(model, {Kind::Edges, smoothing, texturing, false, eye != nullptr}))
        return;
    if (eye) {
        bindCorners(smoothing, texturing);
        sortOrder(model, *eye);
        // Three lines of two indices each: for c = 6 they run 8 to 6, 6 to 7 and 7 to 8. A side
        // shared by two triangles is drawn with both.
        if (fillOrdered(m_orderSides, 6, [](quint32 *out, quint32 c) {
                const quint32 sides[6] = {c + 2, c, c, c + 1, c + 1, c + 2};
                std::memcpy(out, sides, sizeof sides);
            }))
            glDrawElements(GL_LINES, GLsizei(6 * m_depth.order().size()), GL_UNSIGNED_INT,
                           bind(m_orderSides.array, m_orderSides.buffer));
        releaseArrays();
        return;
    }
    // A line's second vertex has its first triangle's facet normal, as its first may not.
    if (!smoothing)
        glShadeModel(GL_FLAT);
    bindVertices(smoothing, texturing, false);
    // The edge array holds two vertex numbers per line, so its size is already the index count.
    glDrawElements(GL_LINES, GLsizei(m_arrays.shape().edges().size()), GL_UNSIGNED_INT,
                   bind(DrawArrays::Edges));
    releaseArrays();
}

void StlBuffers::drawSlices(const FileStl &model, int shown, const QList<QColor> &colors)
{
    if (!prepare(model, {DrawArrays::Look::Kind::Slices, false, false, false, false}))
        return;
    const std::vector<std::vector<DrawArrays::Contour>> &sliceContours = m_arrays.sliceContours();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bind(DrawArrays::SlicePoints));
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
    // The colour of all contours when colors is empty.
    glColor3f(0.0f, 0.0f, 0.0f);
    // Asking for more slices than there are draws them all, and zero or less draws none.
    const int slices = std::min(shown, int(sliceContours.size()));
    for (int i = 0; i < slices; ++i) {
        // Starts again for each slice, so the same place in the list gets the same colour. With
        // three colours, five contours take colours 0, 1, 2, 0 and 1.
        int counter = 0;
        for (const DrawArrays::Contour &contour : sliceContours[size_t(i)]) {
            if (!colors.isEmpty()) {
                const QColor &c = colors[counter++ % colors.size()];
                glColor3f(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f);
            }
            // A line loop joins the last point to the first by itself, while an open contour stays
            // open as a strip.
            glDrawArrays(contour.closed ? GL_LINE_LOOP : GL_LINE_STRIP, GLint(contour.first),
                         GLsizei(contour.count));
        }
    }
    // Nothing else needs undoing: slices enable no other array, and the buffer was unbound above.
    glDisableClientState(GL_VERTEX_ARRAY);
}
