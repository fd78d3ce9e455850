/*
 * Keeps the material, texture and drawing switches and turns them into fixed-function OpenGL
 * state. Presets, single setters and material files all write to m_record, and applyMaterial sends
 * it on. An image or a chosen material waits in a pending member until updatePending runs, while
 * applyState sets the switches for the current mode. Those two and what they call need the context
 * current; the rest makes no OpenGL calls.
 */
#include "item/QvItemGL.h"

#include "item/MaterialPreset.h"
#include "model/FileCheck.h"
#include "model/SaveFile.h"

#include <QFile>
#include <QImageReader>
#include <QOpenGLTexture>
#include <QtEndian>
#include <QtGui/qopengl.h>

#include <cstring>

QvItemGL::QvItemGL(QObject *parent)
    : QObject(parent),
      m_sliceColorList({QColor(Qt::black), QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue),
                        QColor(Qt::magenta), QColor(Qt::yellow), QColor(Qt::cyan)})
{}

// The owner destroys the item with its context current, so the texture is released there.
QvItemGL::~QvItemGL() {}

// The preset is copied now so that ambient() and the other getters give its values before any
// draw. Only the sending waits, for updatePending.
void QvItemGL::setMaterial(int index)
{
    m_material = index;
    copyPreset();
    m_materialPending = true;
    ++m_revision;
}

// target must be one of the four-float colours of m_record. The values are stored as given,
// without clamping.
void QvItemGL::setMaterialColor(float *target, float r, float g, float b, float a)
{
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
    ++m_revision;
}

void QvItemGL::setAmbient(float r, float g, float b, float a)
{
    setMaterialColor(m_record.ambient, r, g, b, a);
}

void QvItemGL::setDiffuse(float r, float g, float b, float a)
{
    setMaterialColor(m_record.diffuse, r, g, b, a);
}

void QvItemGL::setSpecular(float r, float g, float b, float a)
{
    setMaterialColor(m_record.specular, r, g, b, a);
}

void QvItemGL::setEmission(float r, float g, float b, float a)
{
    setMaterialColor(m_record.emission, r, g, b, a);
}

void QvItemGL::setShininess(float shininess)
{
    m_record.shininess = shininess;
    ++m_revision;
}

static QVector4D toVector(const float *c)
{
    return QVector4D(c[0], c[1], c[2], c[3]);
}

QVector4D QvItemGL::ambient() const
{
    return toVector(m_record.ambient);
}

QVector4D QvItemGL::diffuse() const
{
    return toVector(m_record.diffuse);
}

QVector4D QvItemGL::specular() const
{
    return toVector(m_record.specular);
}

QVector4D QvItemGL::emission() const
{
    return toVector(m_record.emission);
}

// Float i goes to byte 4 * i in the record's order: ambient at 0, diffuse at 16, specular at 32,
// emission at 48 and shininess at 64. Reordering the fields of Record would change the file
// format.
void QvItemGL::encodeRecord(unsigned char *bytes) const
{
    float fields[recordFloats];
    std::memcpy(fields, &m_record, sizeof fields);
    for (int i = 0; i < recordFloats; ++i)
        qToLittleEndian<float>(fields[i], bytes + 4 * i);
}

bool QvItemGL::loadMaterial(const QString &fileName, QString *error)
{
    // Checked before the open, which would wait for a writer on a named pipe.
    if (!checkRegularFile(fileName, error))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    unsigned char bytes[recordBytes];
    // The current record is laid down first and the file read over it, which is how a short file
    // leaves the rest alone: 20 bytes replace ambient and the red of diffuse.
    encodeRecord(bytes);
    const qint64 read = file.read(reinterpret_cast<char *>(bytes), sizeof bytes);
    if (read < 0) {
        if (error)
            *error = file.errorString();
        return false;
    }
    float fields[recordFloats];
    for (int i = 0; i < recordFloats; ++i)
        fields[i] = qFromLittleEndian<float>(bytes + 4 * i);
    // The record is written only here, after the read succeeded, so a failed load leaves the
    // material as it was.
    std::memcpy(&m_record, fields, sizeof fields);
    ++m_revision;
    return true;
}

bool QvItemGL::saveMaterial(const QString &fileName, QString *error) const
{
    unsigned char bytes[recordBytes];
    encodeRecord(bytes);
    return saveFile(
        fileName,
        [&bytes](QIODevice &device, QString *) {
            return writeAll(device, reinterpret_cast<const char *>(bytes), sizeof bytes);
        },
        error);
}

// Each call replaces the image still waiting, so of several set between two draws only the last
// becomes a texture.
bool QvItemGL::setTexture(const QImage &image)
{
    if (image.isNull())
        return false;
    m_pendingTexture = image;
    ++m_revision;
    return true;
}

bool QvItemGL::loadTexture(const QString &fileName, QString *error)
{
    // Checked before the open, which would wait for a writer on a named pipe.
    if (!checkRegularFile(fileName, error))
        return false;
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    // OpenGL takes the first row as the bottom of a texture, so the image is turned over.
    return setTexture(image.mirrored(false, true));
}

// Index 0, like any index without a preset, leaves the record alone. Presets have no emission, so
// the one set before stays.
void QvItemGL::copyPreset()
{
    const MaterialPreset *preset = materialPreset(m_material);
    if (!preset)
        return;
    std::memcpy(m_record.ambient, preset->ambient, sizeof m_record.ambient);
    std::memcpy(m_record.diffuse, preset->diffuse, sizeof m_record.diffuse);
    std::memcpy(m_record.specular, preset->specular, sizeof m_record.specular);
    m_record.shininess = preset->shininess;
}

void QvItemGL::applyMaterial()
{
    // Copied again at each sending, so while a preset is chosen it replaces ambient, diffuse,
    // specular and shininess set since. Values of the user's own last only with material 0.
    copyPreset();
    glMaterialfv(GL_FRONT, GL_AMBIENT, m_record.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m_record.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m_record.specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, m_record.emission);
    glMaterialf(GL_FRONT, GL_SHININESS, m_record.shininess);
    // Unlit drawing with colour material shows the diffuse colour.
    glColor3fv(m_record.diffuse);
    m_materialPending = false;
}

void QvItemGL::updatePending()
{
    if (!m_pendingTexture.isNull()) {
        auto texture =
            std::make_unique<QOpenGLTexture>(m_pendingTexture, QOpenGLTexture::GenerateMipMaps);
        // Dropped whether or not the texture was created, so an image that fails is not tried
        // again at every draw.
        m_pendingTexture = QImage();
        // On failure the former texture stays in use. On success the move destroys it, which also
        // needs the context current.
        if (texture->isCreated())
            m_texture = std::move(texture);
    }
    // applyState sends no material in the slice and scientific modes, so a newly chosen one gets
    // to OpenGL from here.
    if (m_materialPending)
        applyMaterial();
}

// At alpha 0.25 a pixel becomes a quarter of the new colour and three quarters of what was there,
// so the result depends on the drawing order.
void QvItemGL::applyBlending()
{
    if (m_blending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

// With colour material on, the current colour replaces material colours, so it is off for lighting
// by the record. Unlit drawing shows the current colour.
void QvItemGL::applyLighting()
{
    if (m_lighting) {
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
    } else {
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
    }
}

// Before the first texture exists nothing is bound, and the binding stays as it was.
void QvItemGL::applyTexture()
{
    if (m_texturing) {
        glEnable(GL_TEXTURE_2D);
        if (m_texture)
            m_texture->bind();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// OpenGL keeps its state between draws, so every branch sets each switch outright instead of
// relying on what the previous mode left.
void QvItemGL::applyState()
{
    switch (m_mode) {
    // Slices ignore the blending, lighting and texture settings, but the members keep their values
    // for the return to another mode.
    case ModeSlice:
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case ModeScientific:
        applyBlending();
        applyLighting();
        // Re-enabled after the lighting state so the vertex colours drive the lit material.
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    default:
        applyBlending();
        applyLighting();
        applyTexture();
        // Points and mesh are drawn as points and lines of their own, not as outlines.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Has to follow applyLighting: while colour material is on, the colours it tracks cannot
        // be set by glMaterialfv, and a mode drawn before may have left it on.
        applyMaterial();
        break;
    }
}
