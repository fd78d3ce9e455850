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
    const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "swrast"));
}

} // namespace

const void *StlBuffers::Array::bind()
{
    if (memory) {
        QOpenGLBuffer::release(buffer.type());
        return memory.get();
    }
    buffer.bind();
    return nullptr;
}

template <typename T, typename Fill>
bool StlBuffers::fill(Array &array, quint64 revision, size_t count, Fill fillPart)
{
    // Vertices for the triangles are the first of those for the edges too.
    if (array.revision == revision && array.bytes >= count * sizeof(T))
        return true;
    if (m_storage == Storage::Automatic)
        m_storage = rendersInSoftware() ? Storage::Memory : Storage::Buffers;
    const size_t bytes = count * sizeof(T);
    if (m_storage == Storage::Memory) {
        if (array.bytes != bytes || !array.memory) {
            array.memory.reset();
            array.bytes = 0;
            array.memory.reset(new (std::nothrow) char[std::max<size_t>(bytes, 1)]);
            if (!array.memory) {
                m_outOfMemory = true;
                return false;
            }
            adviseLargePages(array.memory.get(), bytes);
            array.bytes = bytes;
        }
        T *out = reinterpret_cast<T *>(array.memory.get());
        forEachPartNothrow(count, partCount(count), [&](int, size_t first, size_t last) noexcept {
            fillPart(out, first, last);
        });
        array.revision = revision;
        return true;
    }
    if (!array.buffer.isCreated() && !array.buffer.create()) {
        m_outOfMemory = true;
        return false;
    }
    array.buffer.bind();
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    const GLenum target = array.buffer.type() == QOpenGLBuffer::IndexBuffer
                              ? GL_ELEMENT_ARRAY_BUFFER
                              : GL_ARRAY_BUFFER;
    // Errors left by earlier calls are not this fill's; a lost context repeats its error
    // forever, so the count is bounded.
    for (int i = 0; i < 8 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    // Sized in full rather than through allocate(), whose int would cap a buffer at 2 GiB.
    // New storage only for a new size: the driver zeroes all of it, and blending refills its
    // indices every time the view turns.
    if (array.bytes != bytes) {
        array.bytes = 0;
        gl->glBufferData(target, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
        if (gl->glGetError() == GL_OUT_OF_MEMORY) {
            array.buffer.release();
            m_outOfMemory = true;
            return false;
        }
        array.bytes = bytes;
    }
    // Written in place where the buffer can be mapped, through a copy where it cannot.
    T *out = bytes ? static_cast<T *>(array.buffer.map(QOpenGLBuffer::WriteOnly)) : nullptr;
    std::vector<T> copy;
    if (!out && bytes) {
        copy.resize(count);
        out = copy.data();
    }
    forEachPartNothrow(count, partCount(count), [&](int, size_t first, size_t last) noexcept {
        fillPart(out, first, last);
    });
    // An unmap that fails has lost what was written, and a copy may find no room.
    bool stored = true;
    if (!copy.empty()) {
        gl->glBufferSubData(target, 0, GLsizeiptr(bytes), copy.data());
        stored = gl->glGetError() != GL_OUT_OF_MEMORY;
    } else if (bytes) {
        stored = array.buffer.unmap();
    }
    array.buffer.release();
    if (!stored) {
        m_outOfMemory = true;
        return false;
    }
    array.revision = revision;
    return true;
}

namespace {

struct Vec3
{
    float x, y, z;
};

Vec3 vec3(const QVector3D &v)
{
    return {v.x(), v.y(), v.z()};
}

struct Vec2
{
    float s, t;
};

// Corner c of the model: corner c % 3 of triangle c / 3.
QVector3D cornerPoint(const std::vector<TriangleStl> &triangles, size_t c)
{
    return triangles[c / 3].vertex(int(c % 3) + 1);
}

// The three corners of the triangle whose first corner is c, as blending draws them.
void putCorners(quint32 *out, quint32 c)
{
    out[0] = c;
    out[1] = c + 1;
    out[2] = c + 2;
}

// Texels of a colour scale's texture: enough that the colour between two neighbours is one
// the scale shows, to within a step of its legend.
constexpr int scaleTexels = 256;

} // namespace

// 0 and 1 on the middles of the end texels, which hold the scale's end colours. A value that is
// not a number takes the first colour, as the scale gives it.
float StlBuffers::scaleCoordinate(float t)
{
    if (std::isnan(t))
        t = 0.0f;
    return (0.5f + t * (scaleTexels - 1)) / scaleTexels;
}

bool StlBuffers::updateCorners(const FileStl &model, bool smoothing, bool texturing)
{
    bool ok = true;
    const auto &triangles = model.triangles();
    const size_t corners = 3 * triangles.size();
    const quint64 geometry = model.geometryRevision();
    ok &= fill<Vec3>(m_positions, geometry, corners, [&](Vec3 *out, size_t first, size_t last) {
        for (size_t c = first; c < last; ++c)
            out[c] = vec3(cornerPoint(triangles, c));
    });
    if (smoothing) {
        ok &= fill<Vec3>(m_smoothNormals, model.normalRevision(), corners,
                         [&](Vec3 *out, size_t first, size_t last) {
                             for (size_t c = first; c < last; ++c)
                                 out[c] = vec3(model.vertexNormal(c / 3, int(c % 3)));
                         });
    } else {
        ok &= fill<Vec3>(m_facetNormals, geometry, corners,
                         [&](Vec3 *out, size_t first, size_t last) {
                             for (size_t c = first; c < last; ++c)
                                 out[c] = vec3(triangles[c / 3].shadingNormal());
                         });
    }
    if (texturing) {
        ok &= fill<Vec2>(m_texCoords, geometry, corners, [&](Vec2 *out, size_t first, size_t last) {
            for (size_t c = first; c < last; ++c) {
                const QVector2D st = model.texCoord(cornerPoint(triangles, c));
                out[c] = {st.x(), st.y()};
            }
        });
    }
    return ok;
}

void StlBuffers::bindArrays(Array &positions, Array &normals, Array *texCoords, int texComponents)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.bind());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals.bind());
    if (texCoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(texComponents, GL_FLOAT, 0, texCoords->bind());
    }
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
}

void StlBuffers::bindCorners(bool smoothing, bool texturing)
{
    bindArrays(m_positions, smoothing ? m_smoothNormals : m_facetNormals,
               texturing ? &m_texCoords : nullptr, 2);
}

void StlBuffers::bindVertices(bool smoothing, bool texturing, bool coloring)
{
    Array &normals = smoothing ? m_vertexSmoothNormals : m_vertexFacetNormals;
    if (texturing)
        bindArrays(m_vertexPositions, normals, &m_vertexTexCoords, 2);
    else if (coloring)
        bindArrays(m_vertexPositions, normals, &m_vertexScaleCoords, 1);
    else
        bindArrays(m_vertexPositions, normals, nullptr, 0);
}

bool StlBuffers::bindScale(const FileStl &model)
{
    const int index = model.colorScaleIndex();
    if (!m_scaleTexture || m_scaleIndex != index) {
        const ColorScale &scale = *model.colorScale();
        QImage texels(scaleTexels, 1, QImage::Format_RGBA8888);
        for (int i = 0; i < scaleTexels; ++i)
            texels.setPixel(i, 0, scale.rgbAt(float(i) / (scaleTexels - 1)));
        auto texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target1D);
        texture->setSize(scaleTexels);
        texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
        texture->setMipLevels(1);
        texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
        if (!texture->isStorageAllocated()) {
            m_outOfMemory = true;
            return false;
        }
        texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, texels.constBits());
        texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
        texture->setWrapMode(QOpenGLTexture::ClampToEdge);
        m_scaleTexture = std::move(texture);
        m_scaleIndex = index;
    }
    m_scaleTexture->bind();
    glEnable(GL_TEXTURE_1D);
    // The texel's colour, lit as a white surface would be.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

void StlBuffers::releaseArrays()
{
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
    m_orderGeometry = geometry;
    m_orderEye = eye;
    ++m_sorts;
}

template <typename Put> bool StlBuffers::fillOrdered(Array &indices, size_t perTriangle, Put put)
{
    const std::vector<quint32> &order = m_depth.order();
    return fill<quint32>(indices, m_sorts, perTriangle * order.size(),
                         [&](quint32 *out, size_t first, size_t last) {
                             // A triangle cut by a part's start belongs to that part.
                             for (size_t i = first / perTriangle; i < last / perTriangle; ++i)
                                 put(out + perTriangle * i, 3 * order[i]);
                         });
}

bool StlBuffers::prepareTriangles(const FileStl &model, bool smoothing, bool texturing,
                                  bool coloring)
{
    m_outOfMemory = false;
    return updateShape(model) && updateVertices(model, smoothing, texturing, coloring, false);
}

void StlBuffers::drawTriangles(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                               const QVector3D *eye)
{
    if (!prepareTriangles(model, smoothing, texturing, coloring) || (coloring && !bindScale(model)))
        return;
    // A triangle's vertices other than its last may be another triangle's, with another
    // facet's normal; the lights are directional and the viewer at infinity, so the last
    // vertex's colour is the one its three corners would each have had.
    if (!smoothing)
        glShadeModel(GL_FLAT);
    bindVertices(smoothing, texturing, coloring);
    const std::vector<quint32> &triangleVertices = m_shape.triangleVertices();
    const GLsizei count = GLsizei(triangleVertices.size());
    if (eye) {
        sortOrder(model, *eye);
        if (fillOrdered(m_orderTriangles, 3, [&](quint32 *out, quint32 c) {
                std::memcpy(out, triangleVertices.data() + c, 3 * sizeof(quint32));
            }))
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, m_orderTriangles.bind());
    } else {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, m_triangles.bind());
    }
    releaseArrays();
}

bool StlBuffers::fillIndices(Array &array, quint64 revision, const std::vector<quint32> &items)
{
    // Refilled even at the same revision: the list was made anew.
    array.revision = 0;
    return fill<quint32>(
        array, revision, items.size(), [&items](quint32 *out, size_t first, size_t last) {
            std::memcpy(out + first, items.data() + first, (last - first) * sizeof(quint32));
        });
}

bool StlBuffers::updateShape(const FileStl &model)
{
    const quint64 geometry = model.geometryRevision();
    if (m_shapeRevision == geometry)
        return true;
    m_shape.build(model.triangles());
    m_edgeRevision = 0;
    if (!fillIndices(m_triangles, geometry, m_shape.triangleVertices()))
        return false;
    m_shapeRevision = geometry;
    return true;
}

bool StlBuffers::updateEdgeShape(const FileStl &model)
{
    const quint64 geometry = model.geometryRevision();
    if (m_edgeRevision == geometry)
        return true;
    m_shape.buildEdges();
    if (!fillIndices(m_edges, geometry, m_shape.edges()))
        return false;
    m_edgeRevision = geometry;
    return true;
}

bool StlBuffers::updateVertices(const FileStl &model, bool smoothing, bool texturing, bool coloring,
                                bool edges)
{
    bool ok = true;
    const auto &triangles = model.triangles();
    const quint64 geometry = model.geometryRevision();
    const std::vector<quint32> &vertexCorners = m_shape.vertexCorners();
    const size_t count = edges ? vertexCorners.size() : size_t(m_shape.triangleVertexCount());
    ok &= fill<Vec3>(m_vertexPositions, geometry, count, [&](Vec3 *out, size_t first, size_t last) {
        for (size_t v = first; v < last; ++v)
            out[v] = vec3(cornerPoint(triangles, vertexCorners[v]));
    });
    if (smoothing) {
        ok &= fill<Vec3>(m_vertexSmoothNormals, model.normalRevision(), count,
                         [&](Vec3 *out, size_t first, size_t last) {
                             for (size_t v = first; v < last; ++v) {
                                 const quint32 c = vertexCorners[v];
                                 out[v] = vec3(model.vertexNormal(c / 3, int(c % 3)));
                             }
                         });
    } else {
        ok &= fill<Vec3>(m_vertexFacetNormals, geometry, count,
                         [&](Vec3 *out, size_t first, size_t last) {
                             for (size_t v = first; v < last; ++v)
                                 out[v] = vec3(triangles[vertexCorners[v] / 3].shadingNormal());
                         });
    }
    if (texturing) {
        ok &= fill<Vec2>(
            m_vertexTexCoords, geometry, count, [&](Vec2 *out, size_t first, size_t last) {
                for (size_t v = first; v < last; ++v) {
                    const QVector2D st = model.texCoord(cornerPoint(triangles, vertexCorners[v]));
                    out[v] = {st.x(), st.y()};
                }
            });
    }
    if (coloring) {
        ok &= fill<float>(m_vertexScaleCoords, model.colorRevision(), count,
                          [&](float *out, size_t first, size_t last) {
                              for (size_t v = first; v < last; ++v)
                                  out[v] = scaleCoordinate(
                                      model.colorValue(cornerPoint(triangles, vertexCorners[v])));
                          });
    }
    return ok;
}

bool StlBuffers::preparePoints(const FileStl &model, bool smoothing, bool texturing, bool blending)
{
    m_outOfMemory = false;
    // A nearer point blends over a farther one only when the farther one comes first, so
    // blending draws the corners in the order of their triangles.
    return blending
               ? updateCorners(model, smoothing, texturing)
               : updateShape(model) && updateVertices(model, smoothing, texturing, false, false);
}

void StlBuffers::drawPoints(const FileStl &model, bool smoothing, bool texturing,
                            const QVector3D *eye)
{
    if (!preparePoints(model, smoothing, texturing, eye != nullptr))
        return;
    if (eye) {
        sortOrder(model, *eye);
        bindCorners(smoothing, texturing);
        if (fillOrdered(m_orderCorners, 3, putCorners))
            glDrawElements(GL_POINTS, GLsizei(3 * m_depth.order().size()), GL_UNSIGNED_INT,
                           m_orderCorners.bind());
        releaseArrays();
        return;
    }
    // The points are the first vertices.
    bindVertices(smoothing, texturing, false);
    glDrawArrays(GL_POINTS, 0, GLsizei(m_shape.pointCount()));
    releaseArrays();
}

bool StlBuffers::prepareEdges(const FileStl &model, bool smoothing, bool texturing, bool blending)
{
    m_outOfMemory = false;
    // A side's colour comes from the triangle that draws it first: at equal depth a later
    // one does not pass the depth test. Blending draws every side of every triangle, as
    // blended colours depend on what was drawn before; otherwise each side once, half the
    // lines, though a side drawn the other way round by its second triangle may differ in a
    // pixel at its ends.
    return blending ? updateCorners(model, smoothing, texturing)
                    : updateShape(model) && updateEdgeShape(model) &&
                          updateVertices(model, smoothing, texturing, false, true);
}

void StlBuffers::drawEdges(const FileStl &model, bool smoothing, bool texturing,
                           const QVector3D *eye)
{
    if (!prepareEdges(model, smoothing, texturing, eye != nullptr))
        return;
    if (eye) {
        bindCorners(smoothing, texturing);
        sortOrder(model, *eye);
        if (fillOrdered(m_orderSides, 6, [](quint32 *out, quint32 c) {
                const quint32 sides[6] = {c + 2, c, c, c + 1, c + 1, c + 2};
                std::memcpy(out, sides, sizeof sides);
            }))
            glDrawElements(GL_LINES, GLsizei(6 * m_depth.order().size()), GL_UNSIGNED_INT,
                           m_orderSides.bind());
        releaseArrays();
        return;
    }
    // A line's second vertex has its first triangle's facet normal, as its first may not.
    if (!smoothing)
        glShadeModel(GL_FLAT);
    bindVertices(smoothing, texturing, false);
    glDrawElements(GL_LINES, GLsizei(m_shape.edges().size()), GL_UNSIGNED_INT, m_edges.bind());
    releaseArrays();
}

bool StlBuffers::updateSlices(const FileStl &model)
{
    bool ok = true;
    const quint64 revision = model.sliceRevision();
    if (m_slicePoints.revision == revision)
        return true;
    std::vector<Vec3> points;
    m_sliceContours.clear();
    for (const auto &slice : model.slices()) {
        std::vector<Contour> contours;
        for (const auto &contour : slice->contours()) {
            contours.push_back(
                {GLint(points.size()), GLsizei(contour->indices().size()), contour->isClosed()});
            for (int index : contour->indices())
                points.push_back(vec3(slice->points()[size_t(index)]));
        }
        m_sliceContours.push_back(std::move(contours));
    }
    ok &= fill<Vec3>(
        m_slicePoints, revision, points.size(), [&](Vec3 *out, size_t first, size_t last) {
            std::memcpy(out + first, points.data() + first, (last - first) * sizeof(Vec3));
        });
    return ok;
}

bool StlBuffers::prepareSlices(const FileStl &model)
{
    m_outOfMemory = false;
    return updateSlices(model);
}

void StlBuffers::drawSlices(const FileStl &model, int shown, const QList<QColor> &colors)
{
    if (!prepareSlices(model))
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_slicePoints.bind());
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
    glColor3f(0.0f, 0.0f, 0.0f);
    const int slices = std::min(shown, int(m_sliceContours.size()));
    for (int i = 0; i < slices; ++i) {
        int counter = 0;
        for (const Contour &contour : m_sliceContours[size_t(i)]) {
            if (!colors.isEmpty()) {
                const QColor &c = colors[counter++ % colors.size()];
                glColor3f(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f);
            }
            glDrawArrays(contour.closed ? GL_LINE_LOOP : GL_LINE_STRIP, contour.first,
                         contour.count);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
