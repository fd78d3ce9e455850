#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QVector3D>
#include <QVector4D>

#include <memory>

class QOpenGLTexture;

// Every display setting a menu or dialog can change, and the OpenGL state they call for.
// Setters only store; the view's next repaint shows the change. OpenGL objects and state are
// touched only from draw(), when the view's context is current, so a setter may be called
// from anywhere.
class QvItemGL : public QObject
{
    Q_OBJECT

public:
    enum Mode
    {
        ModePoint = 0,
        ModeMesh = 1,
        ModeSolid = 2,
        ModeSlice = 3,
        ModeScientific = 4
    };

    explicit QvItemGL(QObject *parent = nullptr);
    ~QvItemGL() override = 0;

    // Draws with the view's context current and its camera set; eye is the camera position.
    virtual void draw(const QVector3D &eye) = 0;
    // Grows with every change of a setting, and of whatever else the picture is drawn from, so
    // the view repaints only when it moved.
    virtual quint64 revision() const { return m_revision; }

    void setBlending(bool blending)
    {
        m_blending = blending;
        ++m_revision;
    }
    bool isBlending() const { return m_blending; }
    void setLighting(bool lighting)
    {
        m_lighting = lighting;
        ++m_revision;
    }
    bool isLighting() const { return m_lighting; }
    void setSliceColors(bool sliceColors)
    {
        m_sliceColors = sliceColors;
        ++m_revision;
    }
    bool sliceColors() const { return m_sliceColors; }
    void setSmoothing(bool smoothing)
    {
        m_smoothing = smoothing;
        ++m_revision;
    }
    bool isSmoothing() const { return m_smoothing; }
    void setTexturing(bool texturing)
    {
        m_texturing = texturing;
        ++m_revision;
    }
    bool isTexturing() const { return m_texturing; }
    void setMode(int mode)
    {
        m_mode = mode;
        ++m_revision;
    }
    int mode() const { return m_mode; }
    void setSliceShown(int sliceShown)
    {
        m_sliceShown = sliceShown;
        ++m_revision;
    }
    int sliceShown() const { return m_sliceShown; }
    QVector3D scaleFactors() const { return m_scaleFactors; }
    const QList<QColor> &sliceColorList() const { return m_sliceColorList; }

    // Index 0 keeps the record as it is; 1 to 15 copy that preset into it at once.
    void setMaterial(int index);
    int material() const { return m_material; }
    void setAmbient(float r, float g, float b, float a);
    void setDiffuse(float r, float g, float b, float a);
    void setSpecular(float r, float g, float b, float a);
    void setEmission(float r, float g, float b, float a);
    void setShininess(float shininess);
    QVector4D ambient() const;
    QVector4D diffuse() const;
    QVector4D specular() const;
    QVector4D emission() const;
    float shininess() const { return m_record.shininess; }

    // The material file: the record's 17 floats, little-endian, 68 bytes. A shorter file
    // replaces only the leading bytes it holds. Both return false with a reason a user can act
    // on; a failed save leaves an existing file as it was.
    [[nodiscard]] bool loadMaterial(const QString &fileName, QString *error = nullptr);
    [[nodiscard]] bool saveMaterial(const QString &fileName, QString *error = nullptr) const;

    // Installs the image as the texture at the next draw. A null image is refused (false) and
    // the current texture stays.
    bool setTexture(const QImage &image);
    // Reads an image file and installs it as setTexture does; false, with a reason a user can
    // act on, when the file is no regular file or holds no image it can read.
    [[nodiscard]] bool loadTexture(const QString &fileName, QString *error = nullptr);
    // The installed texture, or null before the first draw after setTexture.
    QOpenGLTexture *texture() const { return m_texture.get(); }

protected:
    // Copies the preset into the record (index 1 to 15) and sends the record to OpenGL.
    void applyMaterial();
    // The blending, lighting, texture and polygon state of the current mode.
    void applyState();
    // Creates a texture or sends a material that was set while no context was current.
    void updatePending();

    // Per-axis draw scale; the model is drawn centred on the origin at this scale.
    QVector3D m_scaleFactors{1.0f, 1.0f, 1.0f};
    quint64 m_revision = 0;

private:
    void setMaterialColor(float *target, float r, float g, float b, float a);
    struct Record
    {
        float ambient[4];
        float diffuse[4];
        float specular[4];
        float emission[4];
        float shininess;
    };
    static constexpr int recordFloats = 17;
    static constexpr int recordBytes = recordFloats * 4;
    static_assert(sizeof(Record) == recordBytes, "the material file is the record as it is");

    void encodeRecord(unsigned char *bytes) const;

    void copyPreset();
    void applyBlending();
    void applyLighting();
    void applyTexture();

    bool m_blending = false;
    bool m_lighting = true;
    bool m_sliceColors = true;
    bool m_smoothing = false;
    bool m_texturing = false;
    int m_mode = ModeSolid;
    int m_material = 1;
    int m_sliceShown = 0;
    Record m_record = {};
    std::unique_ptr<QOpenGLTexture> m_texture;
    QImage m_pendingTexture;
    bool m_materialPending = false;
    QList<QColor> m_sliceColorList;
};
