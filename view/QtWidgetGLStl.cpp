#include "view/QtWidgetGLStl.h"

#include "item/QvItemGLStl.h"
#include "item/Scene.h"
#include "model/ColorScale.h"
#include "model/DetailCopy.h"
#include "model/FileStl.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QtWidgetGLStl::QtWidgetGLStl(QWidget *parent)
    : QtWidgetGL(parent), itemStl(new QvItemGLStl(this)), restTimer(new QTimer(this))
{
    restTimer->setSingleShot(true);
    restTimer->setInterval(restMilliseconds);
    connect(restTimer, &QTimer::timeout, this, [this] {
        moving = false;
        if (itemStl->drewDetail())
            markChanged();
    });

    actionClearMeasurement = new QAction(tr("Clear measurement"), this);
    actionClearMeasurement->setShortcut(Qt::Key_Escape);
    actionClearMeasurement->setShortcutContext(Qt::WindowShortcut);
    // Enabled only while there is something to clear, so Escape stays free otherwise.
    actionClearMeasurement->setEnabled(false);
    connect(actionClearMeasurement, &QAction::triggered, this, &QtWidgetGLStl::clearMeasurement);
    addAction(actionClearMeasurement);

    // An empty view says how to begin.
    startHint = new QLabel(tr("Open a model with File > Open... or drop an STL file here"), this);
    startHint->setObjectName(QStringLiteral("startHint"));
    startHint->setAlignment(Qt::AlignCenter);
    startHint->setWordWrap(true);
    startHint->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
    startHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(startHint);
}

QtWidgetGLStl::~QtWidgetGLStl()
{
    // The item's texture belongs to this widget's context.
    makeCurrent();
    QvItemGLStl *item = itemStl;
    itemStl = nullptr;
    delete item;
    doneCurrent();
}

FileStl *QtWidgetGLStl::fileStl() const
{
    return itemStl->fileStl();
}

quint64 QtWidgetGLStl::contentRevision() const
{
    return (itemStl ? itemStl->revision() : 0) + overlayProblems.revision();
}

void QtWidgetGLStl::prepareModel(DrawArrays &&arrays)
{
    // A view never shown has no context yet; its first frame hands the arrays over.
    if (!context()) {
        itemStl->takeArrays(std::move(arrays), false);
        return;
    }
    makeCurrent();
    itemStl->takeArrays(std::move(arrays), true);
    doneCurrent();
}

void QtWidgetGLStl::showLoaded(FileStl &&loaded)
{
    itemStl->showLoaded(std::move(loaded));
    startHint->setHidden(fileStl()->isLoaded());
    update();
}

void QtWidgetGLStl::fitToModel()
{
    const FileStl *model = fileStl();
    const QVector3D r = model->range();
    // An empty, flat or broken extent keeps the camera the user already had.
    if (model->triangleCount() == 0 || !std::isfinite(r.x()) || !std::isfinite(r.y()) ||
        !std::isfinite(r.z()))
        return;
    const float fitDistance = 2.5f * std::max({r.x(), r.y(), r.z()});
    if (std::isfinite(fitDistance) && fitDistance > 0.0f)
        distance = fitDistance;
    const float fitStep = 0.0025f * std::min(r.x(), r.y());
    if (std::isfinite(fitStep) && fitStep > 0.0f)
        zoomStep = fitStep;
}

void QtWidgetGLStl::fitView()
{
    panX = 0.0;
    panY = 0.0;
    const FileStl *model = fileStl();
    if (model->triangleCount() == 0 || width() <= 0 || height() <= 0)
        return;
    // The model is drawn centred on the origin and scaled by the item's factors.
    const QVector3D centre = model->center();
    const QVector3D scale = itemStl->scaleFactors();
    const QVector3D up = QVector3D::crossProduct(viewZ, viewX);
    const float slopeX = fitSlope;
    const float slopeY = slopeX * float(height()) / float(width());
    const float nearPlane = float(viewNear);
    float fitted = 0.0f;
    for (const TriangleStl &t : model->triangles()) {
        for (int k = 1; k <= 3; ++k) {
            const QVector3D p = scale * (t.vertex(k) - centre);
            const float towardsEye = QVector3D::dotProduct(p, viewZ);
            // Written so that a coordinate that is not a number leaves fitted alone.
            // A parallel view's window does not grow with depth, and its near plane may lie
            // behind the eye.
            const float depth = isOrthographic() ? 0.0f : towardsEye;
            const float need = std::max({depth + nearPlane,
                                         depth + std::abs(QVector3D::dotProduct(p, viewX)) / slopeX,
                                         depth + std::abs(QVector3D::dotProduct(p, up)) / slopeY});
            if (need > fitted)
                fitted = need;
        }
    }
    if (std::isfinite(fitted) && fitted > 0.0f)
        distance = fitted;
}

double QtWidgetGLStl::sceneRadius() const
{
    const FileStl *model = fileStl();
    if (model->triangleCount() == 0)
        return 0.0;
    // The item draws the model centred on the origin at its scale.
    const QVector3D r = itemStl->scaleFactors() * model->range();
    return 0.5 * std::sqrt(double(r.x()) * r.x() + double(r.y()) * r.y() + double(r.z()) * r.z());
}

void QtWidgetGLStl::initializeGL()
{
    QtWidgetGL::initializeGL();
    itemStl->setTexture(QImage(QStringLiteral(":/texture/bone.jpg")));
}

void QtWidgetGLStl::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The model and the background use the far nine tenths of the depth range, the overlays
    // the near tenth, so the model never hides them.
    glDepthRange(0.1, 1.0);
    drawBackground();
    applyProjection();
    applyLights();
    applyCamera(viewZ, viewX, distance);
    drawModel();
    // A model loaded in place, not through showLoaded, shows the hint for one frame.
    if (startHint->isHidden() != fileStl()->isLoaded())
        QMetaObject::invokeMethod(
            startHint, [this] { startHint->setHidden(fileStl()->isLoaded()); },
            Qt::QueuedConnection);
    const QString drawError = itemStl->drawError();
    if (drawError != lastDrawError) {
        lastDrawError = drawError;
        if (!drawError.isEmpty())
            emit drawFailed(drawError);
    }
    drawProblems();
    glDepthRange(0.0, 0.1);
    drawMeasurement();
    if (axisShown)
        drawAxis();
    if (colorScaleShown && itemStl->mode() == QvItemGL::ModeScientific)
        drawColorScale();
    glFlush();
}

bool QtWidgetGLStl::Camera::operator==(const Camera &o) const
{
    return viewZ == o.viewZ && viewX == o.viewX && distance == o.distance && panX == o.panX &&
           panY == o.panY && orthographic == o.orthographic;
}

void QtWidgetGLStl::drawModel()
{
    const Camera camera{viewZ, viewX, distance, panX, panY, isOrthographic()};
    if (!(camera == lastCamera)) {
        moving = true;
        restTimer->start();
    }
    lastCamera = camera;
    const quint64 content = contentRevision();
    const bool filled = content == lastContent;
    lastContent = content;
    itemStl->setMoving(moving && !atRest);
    const FileStl &model = *fileStl();
    const bool timed = filled && model.isLoaded() &&
                       detailChoice.wantsFrames(model.geometryRevision(), model.triangleCount());
    QElapsedTimer timer;
    timer.start();
    // Blending sorts by the distance from the eye; a parallel view's depth runs along its
    // axis, which distances from a point far back along it follow.
    // At a thousand radii away, the distances' spread across the model and their float
    // rounding both stay near a two-thousandth of the radius.
    const float far = 1000.0f * std::max(distance, float(sceneRadius()));
    itemStl->draw(isOrthographic() ? far * viewZ : eyePosition());
    if (timed && !itemStl->drewDetail()) {
        // The renderer draws when asked to finish; only a few frames of a model are timed.
        glFinish();
        const size_t wanted = detailChoice.fullFrame(
            model.geometryRevision(), model.triangleCount(), double(timer.nsecsElapsed()) / 1e6);
        if (wanted > 0)
            emit detailWanted(qint64(wanted));
    }
    emit framePainted(itemStl->drewDetail());
}

void QtWidgetGLStl::setDetailCopy(std::unique_ptr<DetailCopy> copy, quint64 geometryRevision)
{
    if (!copy) {
        detailChoice.forget();
        return;
    }
    itemStl->setDetailCopy(std::move(copy), geometryRevision);
}

QImage QtWidgetGLStl::pictureAtRest()
{
    atRest = true;
    const QImage picture = grabFramebuffer();
    atRest = false;
    return picture;
}

void QtWidgetGLStl::drawProblems()
{
    if (!overlayProblems.isShown() || !fileStl()->isLoaded())
        return;
    // The item's own placement: centred on the origin at its draw scale.
    glPushMatrix();
    const QVector3D c = fileStl()->center();
    const QVector3D s = itemStl->scaleFactors();
    glTranslatef(-s.x() * c.x(), -s.y() * c.y(), -s.z() * c.z());
    glScalef(s.x(), s.y(), s.z());
    overlayProblems.draw(float(devicePixelRatioF()));
    glPopMatrix();
}

void QtWidgetGLStl::drawColorScale()
{
    // Two inches by one, a quarter inch from the right and bottom edges.
    const int dx = logicalDpiX();
    const int dy = logicalDpiY();
    const int x = width() - 2 * dx - dx / 4;
    glViewport(x, dy / 4, 2 * dx, dy);
    glScissor(x, dy / 4, 2 * dx, dy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double c = 0.1 * dy / (2.0 * dx);
    glFrustum(-0.1, 0.1, -c, c, 0.2, 1e10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    const int cw = 2 * dx - dx / 3;
    const int ch = dy - dy / 3;
    drawPanel(&colorScaleImage(cw, ch));
    glDisable(GL_SCISSOR_TEST);
}

QString QtWidgetGLStl::legendNumber(double value, double range)
{
    if (std::isfinite(value) && std::isfinite(range) && range > 0.0) {
        const double quantum = std::pow(10.0, std::floor(std::log10(range)) - 5.0);
        // Adding zero turns a rounded -0 into 0.
        value = std::round(value / quantum) * quantum + 0.0;
    }
    return QStringLiteral("%1").arg(value);
}

const QImage &QtWidgetGLStl::colorScaleImage(int cw, int ch)
{
    const FileStl *model = fileStl();
    QString title;
    double low = 0.0;
    double high = 0.0;
    switch (model->valueMode()) {
    case FileStl::ValueRadius:
        title = tr("Radius");
        low = model->radiusMin();
        high = model->radiusMax();
        break;
    case FileStl::ValueRangeX:
        title = tr("Range X");
        low = model->minimum().x();
        high = model->maximum().x();
        break;
    case FileStl::ValueRangeY:
        title = tr("Range Y");
        low = model->minimum().y();
        high = model->maximum().y();
        break;
    default:
        title = tr("Range Z");
        low = model->minimum().z();
        high = model->maximum().z();
        break;
    }
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                            .arg(cw)
                            .arg(ch)
                            .arg(colorLegendForeground.rgba())
                            .arg(model->colorScaleIndex())
                            .arg(low)
                            .arg(high)
                            .arg(title);
    if (key == legendKey)
        return legendImage;
    QImage content(cw, ch, QImage::Format_ARGB32);
    content.fill(0);
    {
        QPainter painter(&content);
        const int lh = painter.fontMetrics().height() * 12 / 10;
        // The bar leaves one line of text above and one below.
        painter.setBrush(model->colorScale()->gradientFor(QRect(QPoint(0, 0), QPoint(cw - 1, -1))));
        painter.setPen(colorLegendForeground);
        painter.drawRect(QRect(QPoint(0, lh), QPoint(cw - 2, ch - 1 - lh)));
        painter.drawText(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, title);
        painter.drawText(QRect(0, ch, 0, 0), Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip,
                         legendNumber(low, high - low));
        painter.drawText(QRect(cw, ch, 0, 0), Qt::AlignRight | Qt::AlignBottom | Qt::TextDontClip,
                         legendNumber(high, high - low));
    }
    legendImage = content;
    legendKey = key;
    return legendImage;
}
