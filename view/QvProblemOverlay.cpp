/*
 * Draws the found mesh problems as coloured marks with fixed-function OpenGL. draw leaves at once
 * when the marks are hidden or there are none; otherwise it saves the state, sets up its own and
 * passes over the same three point lists for tint, rims and coloured lines before restoring.
 */
#include "view/QvProblemOverlay.h"

#include <QtGui/qopengl.h>

namespace {

void color(const QColor &c, float alpha = 1.0f)
{
    glColor4f(float(c.redF()), float(c.greenF()), float(c.blueF()), alpha);
}

// Reads the points straight from the vector, three floats each, so the vertex array must already
// be enabled. GL_LINES takes them in pairs, GL_TRIANGLES in threes.
void drawArray(const std::vector<QVector3D> &points, GLenum mode)
{
    if (points.empty())
        return;
    glVertexPointer(3, GL_FLOAT, sizeof(QVector3D), points.data());
    glDrawArrays(mode, 0, GLsizei(points.size()));
}

} // namespace

void QvProblemOverlay::draw(float pixelRatio) const
{
    const auto &open = m_problems.openEdges;
    const auto &nonManifold = m_problems.nonManifoldEdges;
    const auto &flipped = m_problems.flippedFacets;
    if (!m_shown || (open.empty() && nonManifold.empty() && flipped.empty()))
        return;
    // Server state and client array state live on separate stacks, so both are pushed. A return
    // between here and the two pops would leave them unbalanced.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT |
                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Whatever the display mode left switched on would tint, texture, hide or thin the marks.
    for (GLenum capability : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_CULL_FACE,
                              GL_COLOR_MATERIAL, GL_LINE_SMOOTH, GL_LINE_STIPPLE,
                              GL_POLYGON_STIPPLE, GL_POLYGON_OFFSET_FILL, GL_FOG, GL_SCISSOR_TEST})
        glDisable(capability);
    glDepthMask(GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);
    // An array left enabled would be read by glDrawArrays too, through a pointer that was set for
    // other data.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    // Flipped facets are tinted, then every mark is drawn wide in the rim colour and narrow in
    // its own over all rims.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    color(flippedFacetColor(), 0.4f);
    drawArray(flipped, GL_TRIANGLES);
    glDisable(GL_BLEND);

    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(rimWidth * pixelRatio);
    color(rimColor());
    drawArray(flipped, GL_TRIANGLES);
    drawArray(open, GL_LINES);
    drawArray(nonManifold, GL_LINES);
    // At ratio 1 the widths 7 and 3 leave 2 pixels of rim on each side. Without depth test the
    // later pass wins where marks overlap, so non-manifold edges end up on top.
    glLineWidth(lineWidth * pixelRatio);
    color(flippedFacetColor());
    drawArray(flipped, GL_TRIANGLES);
    color(openEdgeColor());
    drawArray(open, GL_LINES);
    color(nonManifoldEdgeColor());
    drawArray(nonManifold, GL_LINES);

    glPopClientAttrib();
    glPopAttrib();
}
