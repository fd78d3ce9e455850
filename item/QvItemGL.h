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
    virtual quint64 revision() const { return revision_; }

    void setBlending(bool blending)
    {
        blending_ = blending;
        ++revision_;
    }
    bool isBlending() const { return blending_; }
    void setLighting(bool lighting)
    {
        lighting_ = lighting;
        ++revision_;
    }
    bool isLighting() const { return lighting_; }
    void setSliceColors(bool sliceColors)
    {
        sliceColors_ = sliceColors;
        ++revision_;
    }
    bool sliceColors() const { return sliceColors_; }
    void setSmoothing(bool smoothing)
    {
        smoothing_ = smoothing;
        ++revision_;
    }
    bool isSmoothing() const { return smoothing_; }
    void setTexturing(bool texturing)
    {
        texturing_ = texturing;
        ++revision_;
    }
    bool isTexturing() const { return texturing_; }
    void setMode(int mode)
    {
        mode_ = mode;
        ++revision_;
    }
    int mode() const { return mode_; }
    void setSliceShown(int sliceShown)
    {
        sliceShown_ = sliceShown;
        ++revision_;
    }
    int sliceShown() const { return sliceShown_; }
    QVector3D scaleFactors() const { return scaleFactors_; }
    const QList<QColor> &sliceColorList() const { return sliceColorList_; }

    // Index 0 keeps the record as it is; 1 to 15 copy that preset into it at once.
    void setMaterial(int index);
    int material() const { return material_; }
    void setAmbient(float r, float g, float b, float a);
    void setDiffuse(float r, float g, float b, float a);
    void setSpecular(float r, float g, float b, float a);
    void setEmission(float r, float g, float b, float a);
    void setShininess(float shininess);
    QVector4D ambient() const;
    QVector4D diffuse() const;
    QVector4D specular() const;
    QVector4D emission() const;
    float shininess() const { return record_.shininess; }

    // The material file: the record's 17 floats, little-endian, 68 bytes. A shorter file
    // replaces only the leading bytes it holds. Both return false with a reason a user can act
    // on; a failed save leaves an existing file as it was.
    [[nodiscard]] bool loadMaterial(const QString &fileName, QString *error = nullptr);
    [[nodiscard]] bool saveMaterial(const QString &fileName, QString *error = nullptr) const;

    // Installs the image as the texture at the next draw. A null image is refused (false) and
    // the current texture stays.
    bool setTexture(const QImage &image);
    // The installed texture, or null before the first draw after setTexture.
    QOpenGLTexture *texture() const { return texture_.get(); }

protected:
    // Copies the preset into the record (index 1 to 15) and sends the record to OpenGL.
    void applyMaterial();
    // The blending, lighting, texture and polygon state of the current mode.
    void applyState();
    // Creates a texture or sends a material that was set while no context was current.
    void updatePending();

    // Per-axis draw scale; the model is drawn centred on the origin at this scale.
    QVector3D scaleFactors_{1.0f, 1.0f, 1.0f};
    quint64 revision_ = 0;

private:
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

    bool blending_ = false;
    bool lighting_ = true;
    bool sliceColors_ = true;
    bool smoothing_ = false;
    bool texturing_ = false;
    int mode_ = ModeSolid;
    int material_ = 1;
    int sliceShown_ = 0;
    Record record_ = {};
    std::unique_ptr<QOpenGLTexture> texture_;
    QImage pendingTexture_;
    bool materialPending_ = false;
    QList<QColor> sliceColorList_;
};
