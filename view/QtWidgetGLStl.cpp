#include "view/QtWidgetGLStl.h"

#include "item/QvItemGLStl.h"
#include "model/FileStl.h"

#include <QImage>

#include <algorithm>
#include <cmath>

QtWidgetGLStl::QtWidgetGLStl(QWidget *parent) : QtWidgetGL(parent), itemStl(new QvItemGLStl(this))
{}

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
    applyCamera(viewZ, viewX, distance);
    itemStl->draw(eyePosition());
    glDepthRange(0.0, 0.1);
    if (axisShown)
        drawAxis();
    glFlush();
}
