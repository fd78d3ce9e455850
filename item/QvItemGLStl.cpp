#include "item/QvItemGLStl.h"

#include "model/FileStl.h"

#include <QtGui/qopengl.h>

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
    ++revision_;
    return true;
}

quint64 QvItemGLStl::revision() const
{
    const FileStl &m = *fileStl_;
    return QvItemGL::revision() + m.geometryRevision() + m.colorRevision() + m.normalRevision() +
           m.sliceRevision();
}

void QvItemGLStl::draw(const QVector3D &eye)
{
    if (!fileStl_->isLoaded())
        return;
    updatePending();
    applyState();
    glPushMatrix();
    const FileStl &model = *fileStl_;
    const QVector3D c = model.center();
    const QVector3D s = scaleFactors_;
    glTranslatef(-s.x() * c.x(), -s.y() * c.y(), -s.z() * c.z());
    glScalef(s.x(), s.y(), s.z());
    const QVector3D *blendEye = isBlending() ? &eye : nullptr;
    switch (mode()) {
    case ModePoint:
        buffers_.drawPoints(model, isSmoothing(), isTexturing(), blendEye);
        break;
    case ModeMesh:
        buffers_.drawEdges(model, isSmoothing(), isTexturing(), blendEye);
        break;
    case ModeSlice:
        buffers_.drawSlices(model, sliceShown(),
                            sliceColors() ? sliceColorList() : QList<QColor>());
        break;
    case ModeScientific:
        buffers_.drawTriangles(model, isSmoothing(), false, true, blendEye);
        break;
    default:
        buffers_.drawTriangles(model, isSmoothing(), isTexturing(), false, blendEye);
        break;
    }
    glPopMatrix();
}
