#include "item/QvItemGL.h"

#include "item/MaterialPreset.h"
#include "model/FileCheck.h"
#include "model/SaveFile.h"

#include <QFile>
#include <QOpenGLTexture>
#include <QtEndian>
#include <QtGui/qopengl.h>

#include <cstring>

QvItemGL::QvItemGL(QObject *parent)
    : QObject(parent),
      sliceColorList_({QColor(Qt::black), QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue),
                       QColor(Qt::magenta), QColor(Qt::yellow), QColor(Qt::cyan)})
{}

// The owner destroys the item with its context current, so the texture is released there.
QvItemGL::~QvItemGL() {}

void QvItemGL::setMaterial(int index)
{
    material_ = index;
    copyPreset();
    materialPending_ = true;
    ++revision_;
}

static void setColor(float *target, float r, float g, float b, float a)
{
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
}

void QvItemGL::setAmbient(float r, float g, float b, float a)
{
    setColor(record_.ambient, r, g, b, a);
    ++revision_;
}

void QvItemGL::setDiffuse(float r, float g, float b, float a)
{
    setColor(record_.diffuse, r, g, b, a);
    ++revision_;
}

void QvItemGL::setSpecular(float r, float g, float b, float a)
{
    setColor(record_.specular, r, g, b, a);
    ++revision_;
}

void QvItemGL::setEmission(float r, float g, float b, float a)
{
    setColor(record_.emission, r, g, b, a);
    ++revision_;
}

void QvItemGL::setShininess(float shininess)
{
    record_.shininess = shininess;
    ++revision_;
}

static QVector4D toVector(const float *c)
{
    return QVector4D(c[0], c[1], c[2], c[3]);
}

QVector4D QvItemGL::ambient() const
{
    return toVector(record_.ambient);
}

QVector4D QvItemGL::diffuse() const
{
    return toVector(record_.diffuse);
}

QVector4D QvItemGL::specular() const
{
    return toVector(record_.specular);
}

QVector4D QvItemGL::emission() const
{
    return toVector(record_.emission);
}

void QvItemGL::encodeRecord(unsigned char *bytes) const
{
    float fields[recordFloats];
    std::memcpy(fields, &record_, sizeof fields);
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
    std::memcpy(&record_, fields, sizeof fields);
    ++revision_;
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

bool QvItemGL::setTexture(const QImage &image)
{
    if (image.isNull())
        return false;
    pendingTexture_ = image;
    ++revision_;
    return true;
}

void QvItemGL::copyPreset()
{
    const MaterialPreset *preset = materialPreset(material_);
    if (!preset)
        return;
    std::memcpy(record_.ambient, preset->ambient, sizeof record_.ambient);
    std::memcpy(record_.diffuse, preset->diffuse, sizeof record_.diffuse);
    std::memcpy(record_.specular, preset->specular, sizeof record_.specular);
    record_.shininess = preset->shininess;
}

void QvItemGL::applyMaterial()
{
    copyPreset();
    glMaterialfv(GL_FRONT, GL_AMBIENT, record_.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, record_.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, record_.specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, record_.emission);
    glMaterialf(GL_FRONT, GL_SHININESS, record_.shininess);
    // Unlit drawing with colour material shows the diffuse colour.
    glColor3fv(record_.diffuse);
    materialPending_ = false;
}

void QvItemGL::updatePending()
{
    if (!pendingTexture_.isNull()) {
        auto texture =
            std::make_unique<QOpenGLTexture>(pendingTexture_, QOpenGLTexture::GenerateMipMaps);
        pendingTexture_ = QImage();
        if (texture->isCreated())
            texture_ = std::move(texture);
    }
    if (materialPending_)
        applyMaterial();
}

void QvItemGL::applyBlending()
{
    if (blending_) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void QvItemGL::applyLighting()
{
    if (lighting_) {
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
    } else {
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
    }
}

void QvItemGL::applyTexture()
{
    if (texturing_) {
        glEnable(GL_TEXTURE_2D);
        if (texture_)
            texture_->bind();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void QvItemGL::applyState()
{
    switch (mode_) {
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
        applyMaterial();
        break;
    }
}
