/*
 * Keeps one STL model and draws it in the item's current mode. loadFile and showLoaded both
 * replace the model's content and then call startAfresh, so the slices shown and the scale are set
 * for the model now held. draw centres and scales that model, then passes it to m_buffers, or to
 * m_detail when a fitting copy stands in while the view moves. Running out of memory reaches draw
 * as a flag or as std::bad_alloc, and both end as one message in m_drawError.
 */
#include "item/QvItemGLStl.h"

#include "model/FileStl.h"

#include <QtGui/qopengl.h>

QvItemGLStl::QvItemGLStl(QObject *parent) : QvItemGL(parent), m_fileStl(std::make_unique<FileStl>())
{}

QvItemGLStl::~QvItemGLStl() = default;

bool QvItemGLStl::loadFile(const QString &fileName, QString *error, Progress *progress)
{
    if (!m_fileStl->load(fileName, error, progress))
        return false;
    startAfresh();
    return true;
}

DrawArrays::Look QvItemGLStl::look() const
{
    using Kind = DrawArrays::Look::Kind;
    // A mode without a case below keeps the kind a new Look starts with.
    DrawArrays::Look look;
    look.smoothing = isSmoothing();
    look.texturing = isTexturing();
    look.blending = isBlending();
    switch (mode()) {
    case ModePoint:
        look.kind = Kind::Points;
        break;
    case ModeMesh:
        look.kind = Kind::Edges;
        break;
    case ModeSlice:
        look.kind = Kind::Slices;
        break;
    case ModeScientific:
        // Scale colours and texture share one set of texture coordinates, so drawModel also passes
        // texturing off and coloring on in this mode.
        look.texturing = false;
        look.coloring = true;
        break;
    default:
        break;
    }
    return look;
}

void QvItemGLStl::takeArrays(DrawArrays &&arrays, bool contextCurrent)
{
    m_buffers.take(std::move(arrays));
    // Running out of room here is no failure: the first draw tries again and says so.
    if (contextCurrent) {
        m_buffers.upload();
        StlBuffers::releaseArrays();
    }
}

void QvItemGLStl::showLoaded(FileStl &&loaded)
{
    m_fileStl->takeLoaded(std::move(loaded));
    // Comes after the move because the number of slices shown is read from the new model.
    startAfresh();
}

void QvItemGLStl::setDetailCopy(std::unique_ptr<DetailCopy> copy, quint64 geometryRevision)
{
    m_detail.setCopy(std::move(copy), geometryRevision);
}

bool QvItemGLStl::hasDetailCopy() const
{
    return m_detail.fits(*m_fileStl);
}

void QvItemGLStl::startAfresh()
{
    setSliceColors(true);
    setSliceShown(m_fileStl->sliceCount());
    m_scaleFactors = QVector3D(1.0f, 1.0f, 1.0f);
    ++m_revision;
}

quint64 QvItemGLStl::revision() const
{
    const FileStl &m = *m_fileStl;
    // As long as the parts only count up, the sum changes whenever one of them does: 4 + 2 + 1 + 1
    // + 0 is 8, and one more colour revision makes it 9.
    return QvItemGL::revision() + m.geometryRevision() + m.colorRevision() + m.normalRevision() +
           m.sliceRevision();
}

void QvItemGLStl::drawModel(const FileStl &model, const QVector3D *blendEye)
{
    switch (mode()) {
    case ModePoint:
        m_buffers.drawPoints(model, isSmoothing(), isTexturing(), blendEye);
        break;
    case ModeMesh:
        m_buffers.drawEdges(model, isSmoothing(), isTexturing(), blendEye);
        break;
    case ModeSlice:
        // With slice colours off the list is empty, which makes drawSlices draw each contour in
        // black.
        m_buffers.drawSlices(model, sliceShown(),
                             sliceColors() ? sliceColorList() : QList<QColor>());
        break;
    case ModeScientific:
        m_buffers.drawTriangles(model, isSmoothing(), false, true, blendEye);
        break;
    default:
        m_buffers.drawTriangles(model, isSmoothing(), isTexturing(), false, blendEye);
        break;
    }
}

// Has no case for slices, as draw never comes here in that mode. A slice mode would fall to the
// default and draw triangles.
void QvItemGLStl::drawDetail(const FileStl &model, const QVector3D *blendEye)
{
    switch (mode()) {
    case ModePoint:
        m_detail.drawPoints(model, isSmoothing(), isTexturing(), blendEye);
        break;
    case ModeMesh:
        m_detail.drawEdges(model, isSmoothing(), isTexturing(), blendEye);
        break;
    case ModeScientific:
        m_detail.drawTriangles(model, isSmoothing(), false, true, blendEye, m_buffers);
        break;
    default:
        m_detail.drawTriangles(model, isSmoothing(), isTexturing(), false, blendEye, m_buffers);
        break;
    }
}

void QvItemGLStl::draw(const QVector3D &eye)
{
    if (!m_fileStl->isLoaded())
        return;
    updatePending();
    applyState();
    glPushMatrix();
    const FileStl &model = *m_fileStl;
    const QVector3D c = model.center();
    const QVector3D s = m_scaleFactors;
    // OpenGL applies the later call first, so a point is scaled and then shifted by the scaled
    // centre. With a scale of 2 and a centre at 5, the centre goes to 10 and then to 0.
    glTranslatef(-s.x() * c.x(), -s.y() * c.y(), -s.z() * c.z());
    glScalef(s.x(), s.y(), s.z());
    // A null eye tells the drawing methods to skip the sort by depth.
    const QVector3D *blendEye = isBlending() ? &eye : nullptr;
    m_drawError.clear();
    bool outOfMemory = false;
    // A copy of a model since changed is of no more use.
    if (!m_detail.fits(model))
        m_detail.clear();
    // Settled before drawing starts, as the catch below needs to know which of the two ran out of
    // memory.
    m_drewDetail = m_moving && mode() != ModeSlice && m_detail.fits(model);
    try {
        if (m_drewDetail)
            drawDetail(model, blendEye);
        else
            drawModel(model, blendEye);
        outOfMemory = m_buffers.outOfMemory();
    } catch (const std::bad_alloc &) {
        // The exception may have skipped the release at the end of a draw, which would leave
        // client arrays enabled for whatever is drawn next.
        StlBuffers::releaseArrays();
        // Without room for the copy's arrays the model is drawn in full, as before it had one.
        outOfMemory = !m_drewDetail;
        m_detail.clear();
    }
    if (outOfMemory) {
        // About what the largest mode keeps per triangle: corners, normals, texture
        // coordinates, an order and its indices.
        const qint64 perTriangle = 3 * (12 + 12 + 8 + 4) + 4 + 12 + 4 + 12;
        // The count is widened to 64 bits before multiplying: at 140 bytes a triangle, 20 million
        // triangles take 2.8 billion bytes, more than a 32-bit int holds.
        m_drawError = FileStl::notEnoughMemory(QStringLiteral("draw the model"),
                                               qint64(model.triangleCount()) * perTriangle);
    }
    // Reached after a caught bad_alloc too, so the push above stays matched.
    glPopMatrix();
}
