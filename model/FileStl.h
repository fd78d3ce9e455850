#pragma once

#include "model/CHash.h"
#include "model/ColorScale.h"
#include "model/FileKind.h"
#include "model/Progress.h"
#include "model/SliceStl.h"
#include "model/TriangleStl.h"

#include <QVector2D>
#include <QVector3D>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

struct PointExtent;
class ReadExtent;

// The model: the image of one STL file and everything derived from it. Every later file is
// loaded into the same object.
class FileStl : public CHash
{
public:
    // The scalar that scientific colouring maps through the colour scale.
    enum ValueMode
    {
        ValueRadius = 0,
        ValueRangeX = 1,
        ValueRangeY = 2,
        ValueRangeZ = 3
    };

    FileStl();

    // Reads, then parses; on failure the model is unchanged and *error says why. progress, if
    // given, hears how far the load has got and can stop it until the new model replaces the
    // old one; what follows (the recompute) runs after its setRunning(false). A 3MF, OBJ, PLY
    // or OFF file, told by its name, becomes the binary STL image of its triangles, with a
    // header of 80 spaces and facet normals from the vertex order.
    [[nodiscard]] bool load(const QString &fileName, QString *error = nullptr,
                            Progress *progress = nullptr);
    // The same for a name as the file system holds it, whose bytes need not be valid UTF-8 and
    // so may have no QString that names the file; messages show such bytes escaped.
    [[nodiscard]] bool loadLocal(const QByteArray &localName, QString *error = nullptr,
                                 Progress *progress = nullptr);
    // The same as load for bytes already in memory; fileName is only recorded and reported.
    [[nodiscard]] bool loadImage(const unsigned char *bytes, qint64 size, const QString &fileName,
                                 QString *error = nullptr);

    // Makes loaded, a model that load read aside (on another thread, say), the current model,
    // with this model's colouring.
    void takeLoaded(FileStl &&loaded);
    // Takes other's colour scales, chosen scale and value mode.
    void keepColoringOf(const FileStl &other);

    // Empty unless the last load found something amiss that did not stop it (a binary file
    // cut short); then the message to show.
    QString loadWarning() const { return m_loadWarning; }

    // What the current model was read from; Save writes binary STL whatever it was.
    FileKind kind() const { return m_kind; }
    // The unit a 3MF file names for its coordinates ("millimeter", "inch", ...), which are
    // kept as stored; empty for the other kinds.
    QString unit() const { return m_unit; }

    QString header() const;
    // The header's bytes up to its first zero byte, as they are in the file.
    QByteArray headerText() const;
    void setHeader(const QString &text);

    std::vector<TriangleStl> &triangles() { return m_triangles; }
    const std::vector<TriangleStl> &triangles() const { return m_triangles; }
    int triangleCount() const { return int(m_triangles.size()); }

    QVector3D center() const { return m_center; }
    QVector3D maximum() const { return m_maximum; }
    QVector3D minimum() const { return m_minimum; }
    QVector3D range() const { return m_range; }
    float radiusMax() const { return m_radiusMax; }
    float radiusMin() const { return m_radiusMin; }
    float radiusRange() const { return m_radiusRange; }
    float volume() const { return m_volume; }
    bool isSmoothed() const { return m_smoothed; }
    // Why the last smoothing ended without normals when the user did not stop it: memory ran
    // out, or the model was rotated or scaled while it ran. Empty otherwise.
    QString smoothError() const { return m_smoothError; }
    int colorScaleIndex() const { return m_colorScaleIndex; }
    int valueMode() const { return m_valueMode; }

    // The current scale; an index outside 0..colorScaleCount()-1 gives the first.
    std::shared_ptr<ColorScale> colorScale() const { return colorScale(m_colorScaleIndex); }
    std::shared_ptr<ColorScale> colorScale(int index) const;
    int colorScaleCount() const { return int(m_colorScales.size()); }
    // Both recolour at once; an unknown scale index is ignored.
    void setColorScale(int index);
    void setValueMode(int mode);

    // Per corner, what drawing reads, worked out from the geometry when asked.
    // The value that scientific colouring maps through the scale at point p of the model.
    float colorValue(const QVector3D &p) const
    {
        switch (m_valueMode) {
        case ValueRadius:
            return (m_center.distanceToPoint(p) - m_radiusMin) / m_radiusRange;
        case ValueRangeX:
            return (p.x() - m_minimum.x()) / m_range.x();
        case ValueRangeY:
            return (p.y() - m_minimum.y()) / m_range.y();
        default:
            return (p.z() - m_minimum.z()) / m_range.z();
        }
    }
    // Its colour through the current scale.
    QRgb vertexColor(const QVector3D &p) const { return colorScale()->rgbAt(colorValue(p)); }
    // The texture coordinates of p: its angle about the z axis over pi, and its height in the
    // model's z range.
    QVector2D texCoord(const QVector3D &p) const
    {
        return QVector2D(float(std::fabs(std::atan2(double(p.y()), double(p.x()))) / M_PI),
                         (p.z() - m_minimum.z()) / m_range.z());
    }
    // The normal of corner k (0, 1 or 2) of triangle i under smoothing: the sum the last
    // smoothing of this file found there, kept through rotations and scalings until the next
    // smoothing; the facet's shading normal before any.
    QVector3D vertexNormal(size_t i, int k) const
    {
        return m_vertexNormals.empty() ? m_triangles[i].shadingNormal()
                                       : m_vertexNormals[3 * i + size_t(k)];
    }

    const std::vector<std::shared_ptr<SliceStl>> &slices() const { return m_slices; }
    int sliceCount() const { return int(m_slices.size()); }
    // The most slices a user may ask for, in the window or on the command line.
    static constexpr int maximumSliceCount = 1000;
    // The slices every load and transform computes.
    static constexpr int defaultSliceCount = 50;
    // Cuts the model by count evenly spaced horizontal planes; returns the time it took, or,
    // when memory ran out, sliceError(): the model then has no slices.
    QString slice(int count);
    // Empty unless the last slicing (a load's or transform's too) ran out of memory; then the
    // message to show.
    QString sliceError() const { return m_sliceError; }
    // slice in two steps: the cut, which only reads the model and so may run on another
    // thread while the model is drawn, and the taking of its slices, which changes it.
    struct Slicing
    {
        std::vector<std::shared_ptr<SliceStl>> slices;
        quint64 geometryRevision = 0;
        // What slice returns: the time it took, or the error.
        QString elapsed;
        QString error;
    };
    [[nodiscard]] Slicing slicing(int count) const;
    // As slice; slices cut from another geometry than the current one are refused, and
    // the slices stay as they were.
    QString takeSlicing(Slicing &&result);

    // Rotates about the x (0), y (1) or z (any other) axis through the origin, in place
    // in the file image, then recomputes.
    void rotate(float angle, int axis);
    // Multiplies vertices and facet normals per axis, in place, then recomputes.
    void scale(float sx, float sy, float sz);
    // A model of its own with this one's image, settings and figures, for a change worked
    // out aside (on another thread, say, while this model is drawn) and taken with
    // takeLoaded. False when memory ran out; *error then says how much was needed.
    [[nodiscard]] bool copyTo(FileStl &copy, QString *error) const;
    // Gives every vertex the sum of the shading normals of all facets meeting there. Reports
    // to progress (may be nullptr), which can cancel; returns the message to show. Running out
    // of memory leaves the normals as they were and says how much was needed.
    QString smooth(Progress *progress);
    // smooth in two steps: the work, which only reads the model and so may run on another
    // thread while the model is drawn, and the taking of its normals, which changes it.
    struct Smoothing
    {
        std::vector<QVector3D> normals;
        int pointCount = 0;
        quint64 geometryRevision = 0;
        // The message to show once taken; error when it failed.
        QString report;
        QString error;
        bool complete = false;
    };
    [[nodiscard]] Smoothing smoothing(Progress *progress) const;
    // Normals worked out for another geometry than the current one are refused.
    QString takeSmoothing(Smoothing &&result);
    // How many distinct points the last completed smoothing found.
    int smoothPointCount() const { return m_smoothPointCount; }

    // Each grows whenever what it names changes, so a drawing made from the model can tell
    // whether it is still current: the geometry with its texture coordinates, the vertex
    // colours, the smoothed normals and the slices. Every model of the process draws its
    // revisions from one counter, so a model loaded aside never shares one with the model it
    // replaces, and whatever was prepared for it stays valid once it does.
    quint64 geometryRevision() const { return m_geometryRevision; }
    quint64 colorRevision() const { return m_colorRevision; }
    quint64 normalRevision() const { return m_normalRevision; }
    quint64 sliceRevision() const { return m_sliceRevision; }

    // How long the last recompute (after a load or a transform) took, in milliseconds.
    double recomputeMilliseconds() const { return m_recomputeMilliseconds; }
    // Grows with every load and transform, so whatever is derived from the geometry
    // outside the model can tell that it is out of date.
    quint64 revision() const { return m_revision; }

    // "Not enough memory to <what>: it needs about N MB."
    static QString notEnoughMemory(const QString &what, qint64 bytes);

    // Milliseconds as elapsed-time text: "0.500 s", "1:1.500", "1:2:3.004", "1d 1:1:1.004".
    static QString formatElapsed(qint64 ms);

private:
    // Turns image into the binary layout (importing ASCII text), builds its triangles and
    // makes both current; nothing changes on failure, running out of memory included.
    // An image MeshImport built is binary whatever its bytes look like. readExtent, if given,
    // watched the image being read.
    [[nodiscard]] bool parse(Image &image, const QString &fileName, QString *error,
                             Progress *progress = nullptr, bool imported = false,
                             ReadExtent *readExtent = nullptr);
    // parse's work, building the new model in next; needed follows the bytes it will take.
    [[nodiscard]] bool parseInto(FileStl &next, Image &image, const QString &fileName,
                                 QString *error, Progress *progress, qint64 &needed, bool imported,
                                 ReadExtent *readExtent) const;
    // A revision no model of this process had before.
    static quint64 nextRevision();
    // Brings every derived value up to date after the geometry changed; extent, if given, is
    // that of the facets, already known.
    void recompute(const PointExtent *extent = nullptr);
    // Work on the facets [begin, end) of part `part` of partCount(triangleCount()), done in
    // the slicing's pass over every facet while their bytes are in the cache, a few thousand
    // facets at a time, in order within each part.
    using Alongside = std::function<void(int part, size_t begin, size_t end)>;
    QString slice(int count, const Alongside &alongside);
    Slicing slicing(int count, const Alongside &alongside) const;
    // slicing's work, into slices; false when memory ran out. needed follows the bytes it
    // will take.
    [[nodiscard]] bool cutSlices(int count, qint64 &needed, const Alongside &alongside,
                                 std::vector<std::shared_ptr<SliceStl>> &slices) const;
    // The extent, the distances from the centre, the slices every load computes and the
    // volume.
    void computeStatistics(const PointExtent *extent);
    void computeBox(const PointExtent *extent);

    // Text, never binary: every byte is printable or a blank. A binary file is not: its count
    // field holds a control byte unless it counts over 538 million facets (27 GB).
    static bool isText(const Image &image);
    // Otherwise a file is binary when its size matches its count field, and else ASCII when its
    // first words are those of ASCII STL text, whatever blanks separate them.
    static bool isAscii(const Image &image);
    // The name of the encoding when the file is STL text in UTF-16, which is not read; empty
    // otherwise.
    static QString utf16Encoding(const Image &image);
    // Builds the equivalent binary image of ASCII STL text.
    [[nodiscard]] static bool importAscii(const Image &text, Image &binary, const QString &fileName,
                                          QString *error, const Report &report = nullptr);
    // How many leading bytes of utf8 fit in limit bytes without splitting a character.
    static int utf8Prefix(const QByteArray &utf8, int limit);

    // A load builds a new model and moves it in: parseInto carries over what outlives a load,
    // the colour settings and the revisions.
    bool m_smoothed = false;
    float m_radiusMax = 0.0f;
    float m_radiusMin = 0.0f;
    float m_radiusRange = 0.0f;
    float m_volume = 0.0f;
    int m_colorScaleIndex = 0;
    QVector3D m_center;
    QVector3D m_maximum;
    QVector3D m_minimum;
    QVector3D m_range;
    int m_valueMode = ValueRangeZ;
    FileKind m_kind = FileKind::Stl;
    QString m_unit;
    std::vector<TriangleStl> m_triangles;
    // Three per triangle once smoothed, empty before.
    std::vector<QVector3D> m_vertexNormals;
    int m_smoothPointCount = 0;
    double m_recomputeMilliseconds = 0.0;
    quint64 m_revision = 0;
    quint64 m_geometryRevision = 0;
    quint64 m_colorRevision = 0;
    quint64 m_normalRevision = 0;
    quint64 m_sliceRevision = 0;
    std::vector<std::shared_ptr<SliceStl>> m_slices;
    QString m_sliceError;
    QString m_loadWarning;
    QString m_smoothError;
    std::vector<std::shared_ptr<ColorScale>> m_colorScales;
};
