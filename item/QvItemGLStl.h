#pragma once

#include "item/DetailBuffers.h"
#include "item/QvItemGL.h"
#include "item/StlBuffers.h"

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

    FileStl *fileStl() const { return m_fileStl.get(); }

    // Loads into the model. On success the slice display and the draw scale start afresh; on
    // failure nothing changes and *error says why.
    [[nodiscard]] bool loadFile(const QString &fileName, QString *error = nullptr,
                                Progress *progress = nullptr);
    // What the current display mode draws, for making its arrays aside.
    DrawArrays::Look look() const;
    // Takes arrays made aside for the model showLoaded will take, so that showing it costs no
    // more than a frame; with the view's context current, hands them to OpenGL at once.
    void takeArrays(DrawArrays &&arrays, bool contextCurrent);
    // Makes loaded the model, keeping this one's colouring; the slice display and the draw
    // scale start afresh as after loadFile.
    void showLoaded(FileStl &&loaded);

    void draw(const QVector3D &eye) override;
    quint64 revision() const override;

    // The triangle numbers in the order blending last drew them, farthest first so that
    // blended faces cover what lies behind them.
    const std::vector<quint32> &depthOrder() const { return m_buffers.depthOrder(); }

    // While the view moves, draw the simplified copy in place of the model, in every mode but
    // slices, when there is a copy of the model as it is. No change to the picture at rest, so
    // the revision stays.
    void setMoving(bool moving) { m_moving = moving; }
    // The copy to draw while the view moves, made of the model at geometryRevision; a copy of
    // any other geometry is never drawn.
    void setDetailCopy(std::unique_ptr<DetailCopy> copy, quint64 geometryRevision);
    bool hasDetailCopy() const;
    // Whether the last draw drew the copy.
    bool drewDetail() const { return m_drewDetail; }

    // Empty unless the last draw found no memory for what it draws from; then what to tell
    // the user. Nothing of the model was drawn, and the next draw tries again.
    QString drawError() const { return m_drawError; }

private:
    void startAfresh();
    // In the current mode: the model, or its copy.
    void drawModel(const FileStl &model, const QVector3D *blendEye);
    void drawDetail(const FileStl &model, const QVector3D *blendEye);

    std::unique_ptr<FileStl> m_fileStl;
    StlBuffers m_buffers;
    DetailBuffers m_detail;
    bool m_moving = false;
    bool m_drewDetail = false;
    QString m_drawError;
};
