#pragma once

#include "item/QvItemGL.h"
#include "model/TriangleStl.h"

#include <memory>
#include <vector>

class FileStl;
class Progress;

// The drawable STL model: owns the one model object and draws it, centred on the origin.
class QvItemGLStl : public QvItemGL
{
    Q_OBJECT

public:
    explicit QvItemGLStl(QObject *parent = nullptr);
    ~QvItemGLStl() override;

    FileStl *fileStl() const { return fileStl_.get(); }

    // Loads into the model. On success the slice display and the draw scale start afresh; on
    // failure nothing changes and *error says why.
    [[nodiscard]] bool loadFile(const QString &fileName, QString *error = nullptr,
                                Progress *progress = nullptr);

    void draw(const QVector3D &eye) override;

private:
    // Farthest triangle first, so blended faces cover what lies behind them.
    void sortByDistance(const QVector3D &eye);
    void drawTriangles();
    void drawColored();
    void drawSlices();

    std::unique_ptr<FileStl> fileStl_;
    // Sort keys with the triangles' old positions, kept between frames.
    std::vector<std::pair<float, quint32>> order_;
    // One batch of interleaved vertex data, kept between frames.
    std::vector<float> vertices_;
};
