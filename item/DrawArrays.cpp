/*
 * Builds the arrays a draw reads out of the model's triangles, normals, texture coordinates,
 * colour values and slices. For points and edges with blending, prepare makes one item per
 * triangle corner; for the other looks of triangles, points and edges it lets m_shape choose
 * shared vertices, writes index lists and fills the vertex arrays through the shape's
 * vertex-to-corner table. The shape therefore has to be up to date before the edges or the
 * vertices are made. Slices take a path of their own that needs no shape. Each array carries the
 * model revision it was filled at, so a repeated call does only the missing work.
 */
#include "item/DrawArrays.h"

#include "model/FileStl.h"
#include "model/Progress.h"

#include <cmath>
#include <cstring>

namespace {

// Three floats and nothing else, so that an Array's raw memory can be written as a run of x, y, z
// triples and slice points can be copied as bytes.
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
    // vertex counts from 1, hence the + 1. Corner 7 is in triangle 7 / 3 = 2 with 7 % 3 = 1, so it
    // is vertex(2) of that triangle.
    return triangles[c / 3].vertex(int(c % 3) + 1);
}

// Without a progress the work cannot be stopped. The callers ask between arrays, so an array once
// begun is finished.
bool stopped(const Progress *progress)
{
    return progress && progress->isStopped();
}

} // namespace

bool DrawArrays::prepare(const FileStl &model, const Look &look, Progress *progress)
{
    // The shape's lists grow as vectors do; the arrays ask for their memory without throwing.
    try {
        switch (look.kind) {
        case Look::Kind::Triangles:
            // The order matters: updateVertices reads the table that updateShape builds, and &&
            // keeps it from running on a shape that failed.
            return updateShape(model) && updateVertices(model, look, false, progress);
        case Look::Kind::Points:
            // A nearer point blends over a farther one only when the farther one comes first,
            // so blending draws the corners in the order of their triangles.
            return look.blending
                       ? updateCorners(model, look, progress)
                       : updateShape(model) && updateVertices(model, look, false, progress);
        case Look::Kind::Edges:
            // A side's colour comes from the triangle that draws it first: at equal depth a
            // later one does not pass the depth test. Blending draws every side of every
            // triangle, as blended colours depend on what was drawn before; otherwise each side
            // once, half the lines, though a side drawn the other way round by its second
            // triangle may differ in a pixel at its ends.
            return look.blending
                       ? updateCorners(model, look, progress)
                       : updateShape(model) && !stopped(progress) && updateEdgeShape(model) &&
                             updateVertices(model, look, true, progress);
        case Look::Kind::Slices:
            return updateSlices(model);
        }
    } catch (const std::bad_alloc &) {
    }
    // Reached when a list could not grow. The revisions are set only after success, so the next
    // call takes up the work again.
    return false;
}

// Shares nothing between triangles: 2 triangles give 6 corners, and corner c lies at index c in
// every array made here. look.coloring is not read, so no scale coordinates are made on this path.
bool DrawArrays::updateCorners(const FileStl &model, const Look &look, Progress *progress)
{
    const auto &triangles = model.triangles();
    const size_t corners = 3 * triangles.size();
    const quint64 geometry = model.geometryRevision();
    if (stopped(progress) || !m_arrays[Positions].fill<Vec3>(
                                 geometry, corners, [&](Vec3 *out, size_t first, size_t last) {
                                     for (size_t c = first; c < last; ++c)
                                         out[c] = vec3(cornerPoint(triangles, c));
                                 }))
        return false;
    // Smooth normals follow normalRevision, so they can be made again while the positions stay.
    // Facet normals follow the geometry alone.
    const bool normals = look.smoothing
                             ? m_arrays[SmoothNormals].fill<Vec3>(
                                   model.normalRevision(), corners,
                                   [&](Vec3 *out, size_t first, size_t last) {
                                       // vertexNormal takes the corner as 0 to 2, unlike vertex in
                                       // cornerPoint, so there is no + 1.
                                       for (size_t c = first; c < last; ++c)
                                           out[c] = vec3(model.vertexNormal(c / 3, int(c % 3)));
                                   })
                             : m_arrays[FacetNormals].fill<Vec3>(
                                   geometry, corners, [&](Vec3 *out, size_t first, size_t last) {
                                       for (size_t c = first; c < last; ++c)
                                           out[c] = vec3(triangles[c / 3].shadingNormal());
                                   });
    if (!normals || stopped(progress))
        return false;
    // The coordinates are computed from the corner's position, so the geometry's revision is
    // enough to tell when they are out of date.
    return !look.texturing || m_arrays[TexCoords].fill<Vec2>(
                                  geometry, corners, [&](Vec2 *out, size_t first, size_t last) {
                                      for (size_t c = first; c < last; ++c) {
                                          const QVector2D st =
                                              model.texCoord(cornerPoint(triangles, c));
                                          out[c] = {st.x(), st.y()};
                                      }
                                  });
}

bool DrawArrays::fillIndices(Array &array, quint64 revision, const std::vector<quint32> &items)
{
    // Filled again even at the same revision: the list was made anew.
    array.revision = 0;
    return array.fill<quint32>(
        revision, items.size(), [&items](quint32 *out, size_t first, size_t last) {
            std::memcpy(out + first, items.data() + first, (last - first) * sizeof(quint32));
        });
}

bool DrawArrays::updateShape(const FileStl &model)
{
    const quint64 geometry = model.geometryRevision();
    if (m_shapeRevision == geometry)
        return true;
    m_shape.build(model.triangles());
    // Edges made earlier belonged to the shape that build has just replaced. 0 matches no loaded
    // model, so updateEdgeShape will make them anew.
    m_edgeRevision = 0;
    if (!fillIndices(m_arrays[Triangles], geometry, m_shape.triangleVertices()))
        return false;
    // Set last: if the build or the fill fails, the old revision stays and the next call builds
    // the shape again.
    m_shapeRevision = geometry;
    return true;
}

// Needs the shape built for the same geometry, so prepare calls updateShape first. The vertex
// table must also be complete before updateVertices counts it for edges.
bool DrawArrays::updateEdgeShape(const FileStl &model)
{
    const quint64 geometry = model.geometryRevision();
    if (m_edgeRevision == geometry)
        return true;
    m_shape.buildEdges();
    if (!fillIndices(m_arrays[Edges], geometry, m_shape.edges()))
        return false;
    m_edgeRevision = geometry;
    return true;
}

bool DrawArrays::updateVertices(const FileStl &model, const Look &look, bool edges,
                                Progress *progress)
{
    const auto &triangles = model.triangles();
    const quint64 geometry = model.geometryRevision();
    const std::vector<quint32> &vertexCorners = m_shape.vertexCorners();
    // The triangles' vertices come first in the table, so a draw without edges fills just that
    // leading part. With 100 such vertices and 10 more for edges, a look of edges after one of
    // triangles asks for 110 and refills the array; a later look of triangles asks for 100 and
    // keeps the longer one.
    const size_t count = edges ? vertexCorners.size() : size_t(m_shape.triangleVertexCount());
    if (stopped(progress) || !m_arrays[VertexPositions].fill<Vec3>(
                                 geometry, count, [&](Vec3 *out, size_t first, size_t last) {
                                     for (size_t v = first; v < last; ++v)
                                         out[v] = vec3(cornerPoint(triangles, vertexCorners[v]));
                                 }))
        return false;
    const bool normals =
        look.smoothing ? m_arrays[VertexSmoothNormals].fill<Vec3>(
                             model.normalRevision(), count,
                             [&](Vec3 *out, size_t first, size_t last) {
                                 for (size_t v = first; v < last; ++v) {
                                     const quint32 c = vertexCorners[v];
                                     out[v] = vec3(model.vertexNormal(c / 3, int(c % 3)));
                                 }
                             })
                       : m_arrays[VertexFacetNormals].fill<Vec3>(
                             geometry, count, [&](Vec3 *out, size_t first, size_t last) {
                                 // A facet normal belongs to the whole triangle, so only c / 3
                                 // counts here and not which of the three corners it is.
                                 for (size_t v = first; v < last; ++v)
                                     out[v] = vec3(triangles[vertexCorners[v] / 3].shadingNormal());
                             });
    if (!normals || stopped(progress))
        return false;
    if (look.texturing && !m_arrays[VertexTexCoords].fill<Vec2>(
                              geometry, count, [&](Vec2 *out, size_t first, size_t last) {
                                  for (size_t v = first; v < last; ++v) {
                                      const QVector2D st =
                                          model.texCoord(cornerPoint(triangles, vertexCorners[v]));
                                      out[v] = {st.x(), st.y()};
                                  }
                              }))
        return false;
    // Colour values have a revision of their own, so a change of colouring refills this array and
    // leaves positions and normals alone.
    return !look.coloring ||
           m_arrays[VertexScaleCoords].fill<float>(
               model.colorRevision(), count, [&](float *out, size_t first, size_t last) {
                   for (size_t v = first; v < last; ++v)
                       out[v] = scaleCoordinate(
                           model.colorValue(cornerPoint(triangles, vertexCorners[v])));
               });
}

bool DrawArrays::updateSlices(const FileStl &model)
{
    const quint64 revision = model.sliceRevision();
    Array &slicePoints = m_arrays[SlicePoints];
    // The contours are made in the same pass as the points, so this one revision answers for both.
    if (slicePoints.revision == revision)
        return true;
    // Collected in a list first, because the number of points is known only after all contours
    // were walked.
    std::vector<Vec3> points;
    m_sliceContours.clear();
    for (const auto &slice : model.slices()) {
        std::vector<Contour> contours;
        for (const auto &contour : slice->contours()) {
            // The size before this contour's points are added is where they will start: contours
            // of 4 and 3 points get first 0 and 4. Indices are resolved to points here, so each
            // contour is one unbroken run.
            contours.push_back(
                {int(points.size()), int(contour->indices().size()), contour->isClosed()});
            for (int index : contour->indices())
                points.push_back(vec3(slice->points()[size_t(index)]));
        }
        // A slice without contours still adds an empty list, which keeps positions here equal to
        // the slice's place in the model.
        m_sliceContours.push_back(std::move(contours));
    }
    return slicePoints.fill<Vec3>(
        revision, points.size(), [&](Vec3 *out, size_t first, size_t last) {
            std::memcpy(out + first, points.data() + first, (last - first) * sizeof(Vec3));
        });
}

// 0 and 1 on the middles of the end texels, which hold the scale's end colours. A value that is
// not a number takes the first colour, as the scale gives it.
float DrawArrays::scaleCoordinate(float t)
{
    if (std::isnan(t))
        t = 0.0f;
    // With 256 texels, 0 gives 0.5 / 256, 0.5 gives 128 / 256 = 0.5 and 1 gives 255.5 / 256.
    // Values outside 0 to 1 are not clamped here and fall beyond those middles.
    return (0.5f + t * (scaleTexels - 1)) / scaleTexels;
}
