#include "view/QtWidgetGL.h"

#include "item/Scene.h"
#include "model/LargePages.h"
#include "view/ScreenRoom.h"

#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QQuaternion>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWheelEvent>

#include <GL/glu.h>

#include <algorithm>

void QtWidgetGL::prepareApplication()
{
    // Everything is drawn with fixed-function OpenGL, so ask for a compatibility context
    // before the first widget exists.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    keepFreedMemory();
}

QtWidgetGL::QtWidgetGL(QWidget *parent) : QOpenGLWidget(parent)
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &QtWidgetGL::slotTimer);
    timer->start(40);
}

// The turn that stands a Z-up scene on its Y axis: +Z goes to +Y and +Y to -Z, so the front
// view of a Y-up file looks along -Z. Its entries are 0 and 1, so turning there and back is
// exact.
static QVector3D zUpToYUp(const QVector3D &v)
{
    return QVector3D(v.x(), v.z(), -v.y());
}

static QVector3D yUpToZUp(const QVector3D &v)
{
    return QVector3D(v.x(), -v.z(), v.y());
}

void QtWidgetGL::setAxesFromZUp(const QVector3D &backward, const QVector3D &right)
{
    viewZ = chosenUp == UpY ? zUpToYUp(backward) : backward;
    viewX = chosenUp == UpY ? zUpToYUp(right) : right;
    viewY = QVector3D::crossProduct(viewZ, viewX).normalized();
}

void QtWidgetGL::resetView()
{
    panX = 0.0;
    panY = 0.0;
    setAxesFromZUp(QVector3D(1.0f, 0.0f, 0.0f), QVector3D(0.0f, 1.0f, 0.0f));
}

void QtWidgetGL::setUpAxis(UpAxis axis)
{
    if (axis == chosenUp)
        return;
    chosenUp = axis;
    const auto turn = axis == UpY ? zUpToYUp : yUpToZUp;
    viewZ = turn(viewZ);
    viewX = turn(viewX);
    viewY = turn(viewY);
    markChanged();
}

void QtWidgetGL::setStandardView(StandardView view)
{
    // With Z up, front looks along +Y, as a part standing on the XY plane is usually drawn; the
    // isometric view sees the front, the right and the top.
    struct Axes
    {
        QVector3D backward;
        QVector3D right;
    };
    static const Axes axes[] = {
        {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},  {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {{-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},   {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
        {isometricBackward(), isometricRight()},
    };
    const Axes &chosen = axes[view];
    panX = 0.0;
    panY = 0.0;
    setAxesFromZUp(chosen.backward, chosen.right);
}

QSize QtWidgetGL::sizeHint() const
{
    return QSize(8 * logicalDpiX(), 8 * logicalDpiY());
}

QSize QtWidgetGL::minimumSizeHint() const
{
    // Never so small that the projection and drag formulas would divide by zero.
    const QSize inch(logicalDpiX(), logicalDpiY());
    return (6 * inch).boundedTo(minimumRoom).expandedTo(inch);
}

bool QtWidgetGL::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Before the window is mapped, so that the window manager maximises it to fit.
        fitMinimumToScreen(true);
        break;
    case QEvent::Resize:
    case QEvent::ScreenChangeInternal:
        fitMinimumToScreen(false);
        break;
    default:
        break;
    }
    return QOpenGLWidget::event(event);
}

void QtWidgetGL::fitMinimumToScreen(bool now)
{
    const QSize before = minimumSizeHint();
    minimumRoom = roomOnScreen(*this, before);
    if (minimumSizeHint() == before)
        return;
    updateGeometry();
    QLayout *layout = window()->layout();
    if (now && layout)
        layout->activate();
}

void QtWidgetGL::initializeGL()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
}

void QtWidgetGL::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    applyProjection();
}

void QtWidgetGL::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyCamera(viewZ, viewX, distance);
}

void QtWidgetGL::paintEvent(QPaintEvent *event)
{
    painted = shown();
    changed = false;
    QOpenGLWidget::paintEvent(event);
}

bool QtWidgetGL::Shown::operator==(const Shown &o) const
{
    return viewZ == o.viewZ && viewX == o.viewX && viewY == o.viewY && distance == o.distance &&
           panX == o.panX && panY == o.panY && std::equal(colors, colors + 4, o.colors) &&
           content == o.content;
}

QtWidgetGL::Shown QtWidgetGL::shown() const
{
    return {viewZ,
            viewX,
            viewY,
            distance,
            panX,
            panY,
            {colorBackgroundTop.rgba(), colorBackgroundBottom.rgba(), colorLegendBackground.rgba(),
             colorLegendForeground.rgba()},
            contentRevision()};
}

void QtWidgetGL::slotTimer()
{
    if (changed || !(shown() == painted))
        update();
}

void QtWidgetGL::mousePressEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    if (event->buttons() == Qt::LeftButton)
        rotating = true;
    else if (event->buttons() == Qt::RightButton)
        panning = true;
    else
        return;
    lastX = event->pos().x();
    lastY = event->pos().y();
}

void QtWidgetGL::mouseReleaseEvent(QMouseEvent *)
{
    setCursor(Qt::ArrowCursor);
    rotating = false;
    panning = false;
    update();
}

void QtWidgetGL::mouseDoubleClickEvent(QMouseEvent *)
{
    resetView();
}

void QtWidgetGL::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int dx = x - lastX;
    const int dy = y - lastY;
    if (rotating) {
        setCursor(Qt::ClosedHandCursor);
        // A drag across the whole width turns the view by 250 degrees.
        const float angleH = dx * -250.0f / width();
        const float angleV = dy * -250.0f / height();
        const QQuaternion qH = QQuaternion::fromAxisAndAngle(viewY, angleH);
        const QQuaternion qV = QQuaternion::fromAxisAndAngle(viewX, angleV);
        viewZ = qV.rotatedVector(qH.rotatedVector(viewZ)).normalized();
        viewX = qV.rotatedVector(qH.rotatedVector(viewX)).normalized();
        viewY = qV.rotatedVector(viewY).normalized();
        lastX = x;
        lastY = y;
        update();
    } else if (panning) {
        setCursor(Qt::ClosedHandCursor);
        // The near window is 0.2 wide, so the picture follows the mouse.
        panX -= dx * 0.175 / width();
        panY += dy * 0.175 / height();
        update();
        lastX = x;
        lastY = y;
    }
}

void QtWidgetGL::wheelEvent(QWheelEvent *event)
{
    distance -= event->angleDelta().y() * zoomStep;
    if (!(distance > 0.0f))
        distance = 0.0f;
    event->accept();
}

void QtWidgetGL::applyProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double w = double(viewSlope) * viewNear;
    const double h = w * height() / width();
    // Spread from 0.2 to 1e10, a 24-bit depth buffer cannot tell the front of a model some
    // thousands of units across from its back. The range hugs the scene instead; the near
    // plane only ever moves out to where nothing is in front of it, and the window widens with
    // it so that every point lands on the same pixel.
    double nearPlane = viewNear;
    double farPlane = 1e10;
    const double radius = 1.01 * sceneRadius();
    if (radius > 0.0 && double(distance) + radius < farPlane) {
        nearPlane = std::max(nearPlane, double(distance) - radius);
        farPlane = double(distance) + radius;
    }
    if (orthographic) {
        // Depth is linear here, so the range may reach behind the eye; the window is the
        // perspective one at the eye's distance.
        if (radius > 0.0) {
            nearPlane = double(distance) - radius;
            farPlane = double(distance) + radius;
        }
        const double k = std::max(double(distance), 1e-6) / viewNear;
        glOrtho(k * (panX - w), k * (panX + w), k * (panY - h), k * (panY + h), nearPlane,
                farPlane);
    } else {
        const double k = nearPlane / viewNear;
        glFrustum(k * (panX - w), k * (panX + w), k * (panY - h), k * (panY + h), nearPlane,
                  farPlane);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void applyLight(GLenum light, const SceneLight &values)
{
    glLightfv(light, GL_POSITION, values.towards);
    glLightfv(light, GL_DIFFUSE, values.diffuse);
    glLightfv(light, GL_SPECULAR, values.specular);
}

void QtWidgetGL::applyLights()
{
    if (!studioLight) {
        applyLight(GL_LIGHT0, headlight);
        glDisable(GL_LIGHT1);
        return;
    }
    applyLight(GL_LIGHT0, studioKey);
    applyLight(GL_LIGHT1, studioFill);
    glEnable(GL_LIGHT1);
}

void QtWidgetGL::applyCamera(const QVector3D &backward, const QVector3D &right, float eyeDistance)
{
    glLoadIdentity();
    const QVector3D up = QVector3D::crossProduct(backward, right);
    const GLfloat m[16] = {right.x(),    up.x(), backward.x(), 0.0f,   right.y(),    up.y(),
                           backward.y(), 0.0f,   right.z(),    up.z(), backward.z(), 0.0f,
                           0.0f,         0.0f,   0.0f,         1.0f};
    glMultMatrixf(m);
    glTranslatef(-eyeDistance * backward.x(), -eyeDistance * backward.y(),
                 -eyeDistance * backward.z());
}

void QtWidgetGL::drawBackground()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glColor3f(colorBackgroundTop.red() / 255.0f, colorBackgroundTop.green() / 255.0f,
              colorBackgroundTop.blue() / 255.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glColor3f(colorBackgroundBottom.red() / 255.0f, colorBackgroundBottom.green() / 255.0f,
              colorBackgroundBottom.blue() / 255.0f);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void QtWidgetGL::drawArrow()
{
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glEnd();
    const GLfloat apex[3] = {1.4f, 0.0f, 0.0f};
    const GLfloat base[4][3] = {
        {1.0f, 0.15f, 0.0f}, {1.0f, 0.0f, 0.15f}, {1.0f, -0.15f, 0.0f}, {1.0f, 0.0f, -0.15f}};
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 4; ++i) {
        glVertex3fv(apex);
        glVertex3fv(base[i]);
        glVertex3fv(base[(i + 1) % 4]);
    }
    glEnd();
}

// OpenGL rows run bottom-up; the bytes of a 32-bit ARGB image are BGRA in memory.
static QImage pixelRows(const QImage &image)
{
    return image.mirrored(false, true);
}

static void drawImagePixels(const QImage &rows)
{
    glDrawPixels(rows.width(), rows.height(), GL_BGRA, GL_UNSIGNED_BYTE, rows.constBits());
}

// The text in the default font, or a null image when it takes no room.
static QImage labelImage(const QString &text, const QColor &color, bool bold)
{
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QFont font = QPainter(&scratch).font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    const QFontMetrics metrics(font, &scratch);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setPen(color);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignLeft, text);
    }
    return pixelRows(image);
}

void QtWidgetGL::drawLabel(const QVector3D &position, const QString &text, const QColor &color,
                           bool bold)
{
    const QString key = QStringLiteral("%1 %2 %3").arg(color.rgba()).arg(int(bold)).arg(text);
    auto found = labelImages.constFind(key);
    if (found == labelImages.constEnd()) {
        // Texts that change from frame to frame would otherwise pile up.
        if (labelImages.size() >= 64)
            labelImages.clear();
        found = labelImages.insert(key, labelImage(text, color, bold));
    }
    const QImage &image = *found;
    if (image.isNull())
        return;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Only the glyphs may take depth; the clear box around them would hide a neighbouring
    // label drawn later.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glRasterPos3d(position.x(), position.y(), position.z());
    drawImagePixels(image);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}

void QtWidgetGL::drawPanel(const QImage *content)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vw = viewport[2];
    const int vh = viewport[3];
    if (vw <= 0 || vh <= 0)
        return;
    const QString key = QStringLiteral("%1 %2 %3 %4")
                            .arg(vw)
                            .arg(vh)
                            .arg(colorLegendBackground.rgba())
                            .arg(content ? content->cacheKey() : 0);
    if (key != panelKey) {
        QImage image(vw, vh, QImage::Format_ARGB32);
        image.fill(0);
        {
            QPainter painter(&image);
            QColor fill = colorLegendBackground;
            fill.setAlpha(50);
            painter.setPen(colorLegendBackground);
            painter.setBrush(QBrush(fill, Qt::SolidPattern));
            painter.drawRect(QRect(0, 0, vw - 1, vh - 1));
            if (content)
                painter.drawImage((vw - content->width()) / 2, (vh - content->height()) / 2,
                                  *content);
        }
        panelImage = pixelRows(image);
        panelKey = key;
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    applyCamera(QVector3D(1.0f, 0.0f, 0.0f), QVector3D(0.0f, 1.0f, 0.0f), 5.0f);
    // A raster position exactly on the viewport's corner can be clipped away by rounding, so
    // place it one pixel inside and move it onto the corner.
    const QVector3D inside = unProject(viewport[0] + 1, viewport[1] + 1);
    glRasterPos3f(inside.x(), inside.y(), inside.z());
    glBitmap(0, 0, 0.0f, 0.0f, -1.0f, -1.0f, nullptr);
    drawImagePixels(panelImage);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

QVector3D QtWidgetGL::unProject(int x, int y)
{
    GLint viewport[4];
    GLdouble projection[16];
    GLdouble modelView[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    GLdouble px = 0.0;
    GLdouble py = 0.0;
    GLdouble pz = 0.0;
    gluUnProject(x, y, 0.5, modelView, projection, viewport, &px, &py, &pz);
    return QVector3D(float(px), float(py), float(pz));
}

void QtWidgetGL::drawAxis()
{
    const int dx = logicalDpiX();
    const int dy = logicalDpiY();
    glViewport(dx / 4, dy / 4, dx, dy);
    glScissor(dx / 4, dy / 4, dx, dy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double c = 0.1 * dy / dx;
    glFrustum(-0.1, 0.1, -c, c, 0.2, 1e10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawPanel(nullptr);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The inset turns with the view but ignores its pan and zoom.
    applyCamera(viewZ, viewX, 4.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const QVector3D tip(1.4f, 0.0f, 0.0f);
    glPushMatrix();
    glColor3f(1.0f, 0.0f, 0.0f);
    drawArrow();
    drawLabel(tip, QStringLiteral("X"), colorLegendForeground, true);
    glPushMatrix();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    drawArrow();
    drawLabel(tip, QStringLiteral("Y"), colorLegendForeground, true);
    glPopMatrix();
    glPushMatrix();
    glRotatef(90.0f, 0.0f, -1.0f, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    drawArrow();
    drawLabel(tip, QStringLiteral("Z"), colorLegendForeground, true);
    glPopMatrix();
    glPopMatrix();
    glDisable(GL_SCISSOR_TEST);
}
