#include "item/QvItemGLStl.h"

#include "model/FileStl.h"

#include <QtGui/qopengl.h>

#include <algorithm>
#include <cmath>

QvItemGLStl::QvItemGLStl(QObject *parent) : QvItemGL(parent), fileStl_(std::make_unique<FileStl>())
{}

QvItemGLStl::~QvItemGLStl() = default;

bool QvItemGLStl::loadFile(const QString &fileName, QString *error)
{
    if (!fileStl_->load(fileName, error))
        return false;
    setSliceColors(true);
    // Every load slices the model into 50.
    setSliceShown(50);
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
    std::sort(triangles.begin(), triangles.end(), [](const TriangleStl &a, const TriangleStl &b) {
        return a.distance > b.distance || (std::isnan(b.distance) && !std::isnan(a.distance));
    });
}

static void vertex(const TriangleStl &t, int k)
{
    const QVector3D v = t.vertex(k);
    glVertex3f(v.x(), v.y(), v.z());
}

static void normal(const QVector3D &n)
{
    glNormal3f(n.x(), n.y(), n.z());
}

static void color(const QColor &c)
{
    glColor3f(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f);
}

void QvItemGLStl::drawTriangles()
{
    const bool smoothing = isSmoothing();
    glBegin(GL_TRIANGLES);
    for (const TriangleStl &t : fileStl_->triangles()) {
        if (!smoothing)
            normal(t.normal());
        for (int k = 0; k < 3; ++k) {
            if (smoothing)
                normal(t.normals[k]);
            glTexCoord2fv(t.texCoords[k]);
            vertex(t, k + 1);
        }
    }
    glEnd();
}

void QvItemGLStl::drawColored()
{
    const bool smoothing = isSmoothing();
    glBegin(GL_TRIANGLES);
    for (const TriangleStl &t : fileStl_->triangles()) {
        if (!smoothing)
            normal(t.normal());
        for (int k = 0; k < 3; ++k) {
            color(t.colors[k]);
            if (smoothing)
                normal(t.normals[k]);
            vertex(t, k + 1);
        }
    }
    glEnd();
}

void QvItemGLStl::drawSlices() {}
