#pragma once

#include "model/CHash.h"
#include "model/TriangleStl.h"

#include <QVector3D>
#include <vector>

// The model: the image of one STL file and everything derived from it. Every later file is
// loaded into the same object.
class FileStl : public CHash
{
public:
    // Reads, then parses; on failure the model is unchanged and *error says why.
    [[nodiscard]] bool load(const QString &fileName, QString *error = nullptr);
    // The same as load for bytes already in memory; fileName is only recorded and reported.
    [[nodiscard]] bool loadImage(const unsigned char *bytes, qint64 size, const QString &fileName,
                                 QString *error = nullptr);

    QString header() const;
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
    int colorScaleIndex() const { return m_colorScaleIndex; }
    int valueMode() const { return m_valueMode; }

private:
    // Turns image into the binary layout (importing ASCII text), builds its triangles and
    // makes both current; nothing changes on failure.
    [[nodiscard]] bool parse(Image &image, const QString &fileName, QString *error);
    // Brings every derived value up to date after the geometry changed.
    void recompute();

    // A file is binary when its size matches its count field; otherwise it is ASCII when it
    // begins like ASCII STL text.
    static bool isAscii(const Image &image);
    // Builds the equivalent binary image of ASCII STL text.
    [[nodiscard]] static bool importAscii(const Image &text, Image &binary, const QString &fileName,
                                          QString *error);
    // How many leading bytes of utf8 fit in limit bytes without splitting a character.
    static int utf8Prefix(const QByteArray &utf8, int limit);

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
    int m_valueMode = 3;
    std::vector<TriangleStl> m_triangles;
};
