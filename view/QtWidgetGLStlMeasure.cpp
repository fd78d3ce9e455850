#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// How far the pointer may slip between press and release for the two to be a click.
constexpr int clickSlack = 2;

const QColor lineColor(255, 214, 0);
const QColor outlineColor(20, 20, 20);

} // namespace

void QtWidgetGLStl::setMeasuring(const bool &_bMeasuring)
{
    measuring = _bMeasuring;
    setCursor(measuring ? Qt::CrossCursor : Qt::ArrowCursor);
    prepareMeasuring();
}

void QtWidgetGLStl::prepareMeasuring()
{
    // On a large model the index takes a moment; built ahead, the first click answers at once.
    if (measuring && fileStl()->isLoaded() && !measured.isPrepared(*fileStl())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        measured.prepare(*fileStl());
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtWidgetGLStl::clearMeasurement()
{
    measured.clear();
    measurementUpdated();
}

void QtWidgetGLStl::measurementUpdated()
{
    actionClearMeasurement->setEnabled(measured.pointCount() > 0);
    // The line and its label are drawn over the model.
    markChanged();
    emit measurementChanged(measured.text());
}

void QtWidgetGLStl::mousePressEvent(QMouseEvent *event)
{
    QtWidgetGL::mousePressEvent(event);
    pickPending = event->buttons() == Qt::LeftButton &&
                  (measuring || event->modifiers().testFlag(Qt::ShiftModifier));
    pressPos = event->pos();
}

void QtWidgetGLStl::mouseMoveEvent(QMouseEvent *event)
{
    QtWidgetGL::mouseMoveEvent(event);
    // A press that turned into a drag has turned the view; only a click picks.
    if ((event->pos() - pressPos).manhattanLength() > clickSlack)
        pickPending = false;
}

void QtWidgetGLStl::mouseReleaseEvent(QMouseEvent *event)
{
    QtWidgetGL::mouseReleaseEvent(event);
    if (pickPending && event->button() == Qt::LeftButton &&
        (event->pos() - pressPos).manhattanLength() <= clickSlack)
        pickAt(event->pos());
    pickPending = false;
    if (measuring)
        setCursor(Qt::CrossCursor);
}

bool QtWidgetGLStl::rayAt(const QPoint &pos, Vec3d *origin, Vec3d *direction)
{
    const FileStl *model = fileStl();
    const QVector3D scale = itemStl->scaleFactors();
    if (!model->isLoaded() || scale.x() == 0.0f || scale.y() == 0.0f || scale.z() == 0.0f)
        return false;
    const qreal ratio = devicePixelRatioF();
    const int w = int(std::lround(width() * ratio));
    const int h = int(std::lround(height() * ratio));
    GLint viewport[4];
    GLdouble projection[16];
    GLdouble modelView[16];
    makeCurrent();
    glViewport(0, 0, w, h);
    applyProjection();
    // The camera turned but not moved back: the unprojected point is then the ray's direction,
    // with full precision however far the eye is from the model.
    applyCamera(viewZ, viewX, 0.0f);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    doneCurrent();
    // Through the middle of the pixel; window rows run bottom-up.
    const double x = (pos.x() + 0.5) * ratio;
    const double y = h - (pos.y() + 0.5) * ratio;
    GLdouble dx = 0.0;
    GLdouble dy = 0.0;
    GLdouble dz = 0.0;
    if (gluUnProject(x, y, 0.5, modelView, projection, viewport, &dx, &dy, &dz) != GL_TRUE)
        return false;
    QVector3D eye = eyePosition();
    if (isOrthographic()) {
        // Every ray runs along the view axis, from the point under the pixel on a plane
        // behind everything the depth range lets through.
        const QVector3D towards{float(dx), float(dy), float(dz)};
        const float along = QVector3D::dotProduct(towards, viewZ);
        const float back = std::max(distance, 2.0f * float(sceneRadius()));
        eye += towards - along * viewZ + (back - distance) * viewZ;
        dx = -viewZ.x();
        dy = -viewZ.y();
        dz = -viewZ.z();
    }
    // The item draws the model centred on the origin at its scale.
    const QVector3D c = model->center();
    *origin = {double(eye.x()) / scale.x() + c.x(), double(eye.y()) / scale.y() + c.y(),
               double(eye.z()) / scale.z() + c.z()};
    *direction = {dx / scale.x(), dy / scale.y(), dz / scale.z()};
    return true;
}

void QtWidgetGLStl::pickAt(const QPoint &pos)
{
    Vec3d origin;
    Vec3d direction;
    if (rayAt(pos, &origin, &direction) && measured.pick(*fileStl(), origin, direction))
        measurementUpdated();
}

void QtWidgetGLStl::drawMeasurement()
{
    // Points picked before the model changed no longer lie on it.
    if (measured.follow(*fileStl()))
        measurementUpdated();
    if (measuring && fileStl()->isLoaded() && !measured.isPrepared(*fileStl()))
        QTimer::singleShot(0, this, &QtWidgetGLStl::prepareMeasuring);
    const int count = measured.pointCount();
    if (count == 0 || !fileStl()->isLoaded())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Drawn over the model, never hidden by it.
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    const QVector3D c = fileStl()->center();
    const QVector3D s = itemStl->scaleFactors();
    glTranslatef(-s.x() * c.x(), -s.y() * c.y(), -s.z() * c.z());
    glScalef(s.x(), s.y(), s.z());
    // A bright line on a dark one reads against any material and background.
    const auto points = [this, count](GLenum mode) {
        glBegin(mode);
        for (int i = 0; i < count; ++i) {
            const Vec3d p = measured.point(i);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    };
    for (const bool outline : {true, false}) {
        const QColor &color = outline ? outlineColor : lineColor;
        glColor3f(color.redF(), color.greenF(), color.blueF());
        glLineWidth(outline ? 5.0f : 3.0f);
        glPointSize(outline ? 11.0f : 7.0f);
        if (count == 2)
            points(GL_LINES);
        points(GL_POINTS);
    }
    glPopMatrix();
    glPopAttrib();
    drawMeasurementLabel();
}

void QtWidgetGLStl::drawMeasurementLabel()
{
    const QString text = measured.text();
    QImage scratch(1, 1, QImage::Format_ARGB32);
    const QFontMetrics metrics(QPainter(&scratch).font(), &scratch);
    const int pad = metrics.height() / 4;
    const int w = metrics.horizontalAdvance(text) + 2 * pad;
    const int h = metrics.height() + 2 * pad;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 170));
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    const QImage rows = image.mirrored(false, true);

    // A quarter inch from the top left corner.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int x = viewport[0] + logicalDpiX() / 4;
    const int y = viewport[1] + viewport[3] - logicalDpiY() / 4 - h;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The middle of the viewport is always a valid raster position; from there the bitmap
    // move reaches the corner exactly.
    glRasterPos2f(0.0f, 0.0f);
    glBitmap(0, 0, 0.0f, 0.0f, float(x - viewport[0] - viewport[2] / 2.0),
             float(y - viewport[1] - viewport[3] / 2.0), nullptr);
    glDrawPixels(rows.width(), rows.height(), GL_BGRA, GL_UNSIGNED_BYTE, rows.constBits());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
