#include "item/QvItemGLStl.h"

#include "model/FileStl.h"

#include <QtGui/qopengl.h>

#include <algorithm>
#include <cmath>
#include <limits>

QvItemGLStl::QvItemGLStl(QObject *parent) : QvItemGL(parent), fileStl_(std::make_unique<FileStl>())
{}

QvItemGLStl::~QvItemGLStl() = default;

bool QvItemGLStl::loadFile(const QString &fileName, QString *error, Progress *progress)
{
    if (!fileStl_->load(fileName, error, progress))
        return false;
    setSliceColors(true);
    setSliceShown(fileStl_->sliceCount());
    scaleFactors_ = QVector3D(1.0f, 1.0f, 1.0f);
    return true;
}

void QvItemGLStl::draw(const QVector3D &eye)
{
    if (!fileStl_->isLoaded())
        return;
    if (isBlending())
        sortByDistance(eye);
    updatePending();
    applyState();
    glPushMatrix();
    const QVector3D c = fileStl_->center();
    const QVector3D s = scaleFactors_;
    glTranslatef(-s.x() * c.x(), -s.y() * c.y(), -s.z() * c.z());
    glScalef(s.x(), s.y(), s.z());
    switch (mode()) {
    case ModeSlice:
        drawSlices();
        break;
    case ModeScientific:
        drawColored();
        break;
    default:
        drawTriangles();
        break;
    }
    glPopMatrix();
}

void QvItemGLStl::sortByDistance(const QVector3D &eye)
{
    std::vector<TriangleStl> &triangles = fileStl_->triangles();
    for (TriangleStl &t : triangles)
        t.distance = t.centroid.distanceToPoint(eye);
    // A distance that is not a number would break the ordering the sort relies on; such
    // triangles go last.
    const auto key = [](float distance) {
        return std::isnan(distance) ? -std::numeric_limits<float>::infinity() : distance;
    };
    const auto farther = [&key](const TriangleStl &a, const TriangleStl &b) {
        return key(a.distance) > key(b.distance);
    };
    // While the camera rests, the order of the last frame still holds.
    if (std::is_sorted(triangles.begin(), triangles.end(), farther))
        return;
    // Sort small keys, then move each record once along the cycles of the permutation.
    const size_t n = triangles.size();
    order_.resize(n);
    for (size_t i = 0; i < n; ++i)
        order_[i] = {key(triangles[i].distance), quint32(i)};
    std::sort(order_.begin(), order_.end(),
              [](const std::pair<float, quint32> &a, const std::pair<float, quint32> &b) {
                  return a.first > b.first;
              });
    for (size_t start = 0; start < n; ++start) {
        if (order_[start].second == start)
            continue;
        TriangleStl held = std::move(triangles[start]);
        size_t at = start;
        while (order_[at].second != start) {
            const size_t from = order_[at].second;
            triangles[at] = std::move(triangles[from]);
            order_[at].second = quint32(at);
            at = from;
        }
        triangles[at] = std::move(held);
        order_[at].second = quint32(at);
    }
}

static void color(const QColor &c)
{
    glColor3f(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f);
}

// Triangles go to OpenGL through client-side vertex arrays, a batch at a time: the same
// vertices with the same attributes in the same order as one glBegin/glEnd would send, at a
// fraction of the calls.
static constexpr int batchTriangles = 8192;

static float *put(float *out, const QVector3D &v)
{
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
    return out + 3;
}

// Interleaved as GL_T2F_N3F_V3F.
static float *putTextured(float *out, const TriangleStl &t, bool smoothing)
{
    const QVector3D facetNormal = t.shadingNormal();
    for (int k = 0; k < 3; ++k) {
        *out++ = t.texCoords[k][0];
        *out++ = t.texCoords[k][1];
        out = put(out, smoothing ? t.normals[k] : facetNormal);
        out = put(out, t.vertex(k + 1));
    }
    return out;
}

// Interleaved as GL_C4F_N3F_V3F; the alpha of 1 is what glColor3f gives.
static float *putColored(float *out, const TriangleStl &t, bool smoothing)
{
    const QVector3D facetNormal = t.shadingNormal();
    for (int k = 0; k < 3; ++k) {
        const QRgb c = t.colors[k].rgba();
        *out++ = qRed(c) / 255.0f;
        *out++ = qGreen(c) / 255.0f;
        *out++ = qBlue(c) / 255.0f;
        *out++ = 1.0f;
        out = put(out, smoothing ? t.normals[k] : facetNormal);
        out = put(out, t.vertex(k + 1));
    }
    return out;
}

template <typename Put>
static void drawBatches(const std::vector<TriangleStl> &triangles, GLenum format, int floats,
                        std::vector<float> &buffer, Put putTriangle)
{
    buffer.resize(size_t(batchTriangles) * 3 * floats);
    for (size_t first = 0; first < triangles.size(); first += batchTriangles) {
        const size_t last = std::min(triangles.size(), first + batchTriangles);
        float *out = buffer.data();
        for (size_t i = first; i < last; ++i)
            out = putTriangle(out, triangles[i]);
        glInterleavedArrays(format, 0, buffer.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * (last - first)));
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void QvItemGLStl::drawTriangles()
{
    const bool smoothing = isSmoothing();
    drawBatches(
        fileStl_->triangles(), GL_T2F_N3F_V3F, 8, vertices_,
        [smoothing](float *out, const TriangleStl &t) { return putTextured(out, t, smoothing); });
}

void QvItemGLStl::drawColored()
{
    const bool smoothing = isSmoothing();
    drawBatches(
        fileStl_->triangles(), GL_C4F_N3F_V3F, 10, vertices_,
        [smoothing](float *out, const TriangleStl &t) { return putColored(out, t, smoothing); });
}

void QvItemGLStl::drawSlices()
{
    glColor3f(0.0f, 0.0f, 0.0f);
    const auto &slices = fileStl_->slices();
    const int shown = std::min(sliceShown(), int(slices.size()));
    const QList<QColor> &colors = sliceColorList();
    for (int i = 0; i < shown; ++i) {
        const std::vector<QVector3D> &points = slices[size_t(i)]->points();
        int counter = 0;
        for (const auto &contour : slices[size_t(i)]->contours()) {
            if (sliceColors())
                color(colors[counter++ % colors.size()]);
            glBegin(contour->isClosed() ? GL_LINE_LOOP : GL_LINE_STRIP);
            for (int index : contour->indices()) {
                const QVector3D &p = points[size_t(index)];
                glVertex3f(p.x(), p.y(), p.z());
            }
            glEnd();
        }
    }
}
