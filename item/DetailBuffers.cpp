/*
 * Keeps vertex arrays for a DetailCopy, whose vertices refer to corners of the full model, and
 * draws it as triangles, points or edges from client memory. setCopy comes first; a draw call then
 * runs update, which refills the arrays it needs if they are out of date, and bind, which hands
 * them to OpenGL. Given an eye point, sortOrder also builds an index list ordered by distance. The
 * copy has to match the model's current geometry, since positions are looked up in the model's
 * triangles.
 */
#include "item/DetailBuffers.h"

#include "item/DrawArrays.h"
#include "item/StlBuffers.h"
#include "model/FileStl.h"

#include <QOpenGLBuffer>
#include <QtGui/qopengl.h>

#include <cstring>

// Takes over the copy. Clearing first matters because the arrays belong to the former copy: if the
// new one had as many vertices and the same geometry revision, fillOnce would take the old values
// for current.
void DetailBuffers::setCopy(std::unique_ptr<DetailCopy> copy, quint64 geometryRevision)
{
    clear();
    m_copy = std::move(copy);
    m_geometry = geometryRevision;
}

void DetailBuffers::clear()
{
    *this = DetailBuffers();
}

// False without a copy, or once the geometry has moved on from the revision given to setCopy. The
// draw methods use m_copy without testing it, so one must be set before they are called.
bool DetailBuffers::fits(const FileStl &model) const
{
    return m_copy && m_geometry == model.geometryRevision();
}

size_t DetailBuffers::bytes() const
{
    // Capacities are counted rather than sizes, because a vector keeps its memory when it shrinks.
    return (m_copy ? m_copy->bytes() : 0) +
           sizeof(QVector3D) * (m_positions.items.capacity() + m_facetNormals.items.capacity() +
                                m_smoothNormals.items.capacity()) +
           sizeof(QVector2D) * m_texCoords.items.capacity() +
           sizeof(float) * (m_scaleCoords.items.capacity() + m_distances.capacity()) +
           sizeof(quint32) * (3 * m_depth.order().capacity() + m_ordered.capacity());
}

namespace {

// A corner number is three times the triangle's index plus 0 to 2, while vertex counts from 1:
// corner 7 is vertex(2) of triangle 2.
QVector3D cornerPoint(const FileStl &model, quint32 c)
{
    return model.triangles()[c / 3].vertex(int(c % 3) + 1);
}

// Fills array from fill(v) for every vertex, unless it was filled for revision.
template <typename T, typename Fill>
void fillOnce(std::vector<T> &items, quint64 &filled, quint64 revision, size_t count, Fill fill)
{
    // The size is compared too, so that an array not yet filled is not taken for current because
    // the revisions happen to agree.
    if (filled == revision && items.size() == count)
        return;
    items.resize(count);
    for (size_t v = 0; v < count; ++v)
        fill(&items[v], v);
    // Set last, so that an allocation failing in resize does not leave the array marked as
    // current.
    filled = revision;
}

} // namespace

void DetailBuffers::update(const FileStl &model, bool smoothing, bool texturing, bool coloring)
{
    const std::vector<quint32> &corners = m_copy->vertexCorners();
    const size_t count = corners.size();
    // Positions come first because the facet normals, texture coordinates and scale coordinates
    // below are worked out from them.
    fillOnce(m_positions.items, m_positions.revision, m_geometry, count,
             [&](QVector3D *out, size_t v) { *out = cornerPoint(model, corners[v]); });
    if (smoothing) {
        fillOnce(m_smoothNormals.items, m_smoothNormals.revision, model.normalRevision(), count,
                 [&](QVector3D *out, size_t v) {
                     *out = model.vertexNormal(corners[v] / 3, int(corners[v] % 3));
                 });
    } else if (m_facetNormals.revision != m_geometry) {
        // A vertex no triangle ends on is lit as its corner's facet; the one a triangle ends
        // on, which flat shading takes the triangle's colour from, as the copy's triangle.
        fillOnce(m_facetNormals.items, m_facetNormals.revision, m_geometry, count,
                 [&](QVector3D *out, size_t v) {
                     *out = model.triangles()[corners[v] / 3].shadingNormal();
                 });
        const std::vector<quint32> &t = m_copy->triangles();
        const std::vector<QVector3D> &p = m_positions.items;
        // A triangle 4, 9, 6 puts its normal at vertex 6. If another triangle ended on 6 as well,
        // the later normal would replace the first, so the copy needs a separate last vertex for
        // each triangle.
        for (size_t i = 0; i < t.size(); i += 3)
            m_facetNormals.items[t[i + 2]] =
                TriangleStl::shadingNormalOf(QVector3D(), p[t[i]], p[t[i + 1]], p[t[i + 2]]);
    }
    if (texturing) {
        fillOnce(m_texCoords.items, m_texCoords.revision, m_geometry, count,
                 [&](QVector2D *out, size_t v) { *out = model.texCoord(m_positions.items[v]); });
    }
    if (coloring) {
        fillOnce(m_scaleCoords.items, m_scaleCoords.revision, model.colorRevision(), count,
                 [&](float *out, size_t v) {
                     *out = DrawArrays::scaleCoordinate(model.colorValue(m_positions.items[v]));
                 });
    }
}

void DetailBuffers::bind(bool smoothing, bool texturing, bool coloring)
{
    // Our own memory: no buffer object may be bound while the pointers are given.
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
    QOpenGLBuffer::release(QOpenGLBuffer::IndexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL gets pointers into the vectors, so these must not be resized before the draw call has
    // read them. sortOrder may run in between because it changes none of the bound arrays.
    glVertexPointer(3, GL_FLOAT, 0, m_positions.items.data());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0,
                    smoothing ? m_smoothNormals.items.data() : m_facetNormals.items.data());
    // Both kinds use the one texture coordinate array, with two numbers per vertex or one;
    // texturing wins if both are asked for.
    if (texturing) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords.items.data());
    } else if (coloring) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(1, GL_FLOAT, 0, m_scaleCoords.items.data());
    }
}

// Fills m_ordered with perTriangle indices per triangle, in the order m_depth gives for the
// centroids' distances from the eye. put writes one triangle's share: with perTriangle 6, the
// third triangle in that order takes entries 12 to 17.
template <typename Put>
void DetailBuffers::sortOrder(const QVector3D &eye, size_t perTriangle, Put put)
{
    const std::vector<quint32> &t = m_copy->triangles();
    const std::vector<QVector3D> &p = m_positions.items;
    const size_t n = m_copy->triangleCount();
    resizeExactly(m_distances, n);
    for (size_t i = 0; i < n; ++i) {
        const QVector3D centroid = (p[t[3 * i]] + p[t[3 * i + 1]] + p[t[3 * i + 2]]) / 3.0f;
        m_distances[i] = centroid.distanceToPoint(eye);
    }
    const std::vector<quint32> &order = m_depth.sort(m_distances);
    resizeExactly(m_ordered, perTriangle * n);
    for (size_t i = 0; i < n; ++i)
        put(&m_ordered[perTriangle * i], &t[3 * order[i]]);
}

void DetailBuffers::drawTriangles(const FileStl &model, bool smoothing, bool texturing,
                                  bool coloring, const QVector3D *eye, StlBuffers &full)
{
    update(model, smoothing, texturing, coloring);
    // Without the scale nothing is drawn; the return comes before flat shading and the array
    // pointers are set.
    if (coloring && !full.bindScale(model))
        return;
    if (!smoothing)
        glShadeModel(GL_FLAT);
    bind(smoothing, texturing, coloring);
    const std::vector<quint32> *indices = &m_copy->triangles();
    if (eye) {
        sortOrder(*eye, 3, [](quint32 *out, const quint32 *triangle) {
            std::memcpy(out, triangle, 3 * sizeof(quint32));
        });
        indices = &m_ordered;
    }
    glDrawElements(GL_TRIANGLES, GLsizei(indices->size()), GL_UNSIGNED_INT, indices->data());
    StlBuffers::releaseArrays();
}

void DetailBuffers::drawPoints(const FileStl &model, bool smoothing, bool texturing,
                               const QVector3D *eye)
{
    update(model, smoothing, texturing, false);
    bind(smoothing, texturing, false);
    if (eye) {
        // Every corner of the farthest triangle first.
        sortOrder(*eye, 3, [](quint32 *out, const quint32 *triangle) {
            std::memcpy(out, triangle, 3 * sizeof(quint32));
        });
        // A vertex shared by several triangles is listed, and drawn, once for each of them.
        glDrawElements(GL_POINTS, GLsizei(m_ordered.size()), GL_UNSIGNED_INT, m_ordered.data());
    } else {
        glDrawArrays(GL_POINTS, 0, GLsizei(m_copy->pointCount()));
    }
    StlBuffers::releaseArrays();
}

void DetailBuffers::drawEdges(const FileStl &model, bool smoothing, bool texturing,
                              const QVector3D *eye)
{
    update(model, smoothing, texturing, false);
    bind(smoothing, texturing, false);
    if (eye) {
        sortOrder(*eye, 6, [](quint32 *out, const quint32 *t) {
            // The three sides as pairs of vertices for GL_LINES: triangle 4, 9, 6 gives 6-4, 4-9
            // and 9-6. A side shared by two triangles is listed with both.
            const quint32 sides[6] = {t[2], t[0], t[0], t[1], t[1], t[2]};
            std::memcpy(out, sides, sizeof sides);
        });
        glDrawElements(GL_LINES, GLsizei(m_ordered.size()), GL_UNSIGNED_INT, m_ordered.data());
    } else {
        if (!smoothing)
            glShadeModel(GL_FLAT);
        glDrawElements(GL_LINES, GLsizei(m_copy->edges().size()), GL_UNSIGNED_INT,
                       m_copy->edges().data());
    }
    StlBuffers::releaseArrays();
}
