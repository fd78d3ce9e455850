#pragma once

#include "item/DrawArrays.h"
#include "model/Measurement.h"
#include "view/DetailChoice.h"
#include "view/QtWidgetGL.h"
#include "view/QvProblemOverlay.h"

#include <QImage>
#include <QString>

#include <memory>

class DetailCopy;
class FileStl;
class QTimer;
class QAction;
class QLabel;
class QPrinter;
class QvItemGLStl;

// The application's view: owns the drawable STL item and composes each frame of background,
// model, axis inset and, in scientific mode, the colour-scale legend.
class QtWidgetGLStl : public QtWidgetGL
{
    Q_OBJECT

public:
    explicit QtWidgetGLStl(QWidget *parent = nullptr);
    ~QtWidgetGLStl() override;

    QvItemGLStl *item() const { return itemStl; }
    FileStl *fileStl() const;

    // Takes the arrays made aside for the model showLoaded will take, and hands them to the
    // GPU, so that the frame that first shows it is no slower than any other.
    void prepareModel(DrawArrays &&arrays);
    // Makes loaded the model shown, as the item's showLoaded; the next frame, the first to
    // show it, no longer shows the empty view's hint.
    void showLoaded(FileStl &&loaded);

    // Puts the eye far enough away to see the whole model and scales the wheel step to it.
    void fitToModel();
    // No pan, and the eye just far enough away along the current direction for the whole
    // model to fill the view; the orientation and the wheel step stay.
    void fitView();

    // The marks of a mesh check's problems, drawn over the model while shown.
    QvProblemOverlay *problemOverlay() { return &overlayProblems; }

    bool showAxis() const { return axisShown; }
    void setShowAxis(const bool &shown)
    {
        axisShown = shown;
        markChanged();
    }
    bool showColorScale() const { return colorScaleShown; }
    void setShowColorScale(const bool &shown)
    {
        colorScaleShown = shown;
        markChanged();
    }

    // The picture of the view at rest: the whole model, also while it moves.
    QImage pictureAtRest();

    // While the view moves a large model is drawn from a simplified copy, and in full once it
    // has held still for restMilliseconds. Frames of at least slowMilliseconds make a model of
    // at least fewestTriangles large.
    static constexpr int restMilliseconds = 200;
    void setDetailLimits(double slowMilliseconds, size_t fewestTriangles)
    {
        detailChoice.setLimits(slowMilliseconds, fewestTriangles);
    }
    // The copy asked for by detailWanted, made of the model at geometryRevision; null when it
    // could not be made, and a later slow frame asks again.
    void setDetailCopy(std::unique_ptr<DetailCopy> copy, quint64 geometryRevision);

    // A legend's limit as text: rounded to a hundred-thousandth of the range it closes, so
    // that a limit a rounding error away from zero reads 0.
    static QString legendNumber(double value, double range);

    // Colour, document name and equal margins of 1/marginsPerInch inch on every side.
    static void preparePrinter(QPrinter *printer, const QString &documentName, int marginsPerInch);
    // Prints the view's picture on one page, in 16-bit colour as printers are sent it.
    void print(QPrinter *printer);
    // Where the view's picture goes on the printer's page: as large as fits, centred, in the
    // page's device pixels.
    static QRect printRect(const QSize &picture, const QSize &page);

    // While measuring, a click on the model picks a point on its surface and two points give a
    // distance; a click with Shift held picks either way. Escape clears the measurement.
    bool isMeasuring() const { return measuring; }
    void setMeasuring(const bool &_bMeasuring);
    void clearMeasurement();
    const Measurement &measurement() const { return measured; }

signals:
    // What to show about the measurement; empty once it is cleared.
    void measurementChanged(const QString &text);
    // A draw found no memory for the model's buffers: what to tell the user, once per failure.
    void drawFailed(const QString &message);
    // The model draws too slowly to turn smoothly: a copy of about triangles is wanted.
    void detailWanted(qint64 triangles);
    // A frame was drawn, from the simplified copy or the whole model.
    void framePainted(bool simplified);

protected:
    quint64 contentRevision() const override;
    double sceneRadius() const override;
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Draws the model, from the copy while the camera moves, and times full frames while the
    // choice of a copy waits for them.
    void drawModel();
    void drawProblems();
    void drawColorScale();
    // The ray under a widget position, in model coordinates; false when there is none.
    bool rayAt(const QPoint &pos, Vec3d *origin, Vec3d *direction);
    void pickAt(const QPoint &pos);
    void prepareMeasuring();
    void measurementUpdated();
    // The line between the picked points over the model, and the label with the distance.
    void drawMeasurement();
    void drawMeasurementLabel();
    // The legend's bar and texts, redrawn only when they change.
    const QImage &colorScaleImage(int width, int height);

    QLabel *startHint;
    QString legendKey;
    QImage legendImage;
    // What drawFailed last said, so each failure is told once.
    QString lastDrawError;

    bool axisShown = true;
    bool colorScaleShown = true;
    QvItemGLStl *itemStl = nullptr;
    bool measuring = false;
    Measurement measured;
    // A press that picks once it is released where it was made.
    bool pickPending = false;
    QPoint pressPos;
    QAction *actionClearMeasurement = nullptr;
    QvProblemOverlay overlayProblems;

    DetailChoice detailChoice;
    // Fires once the camera has held still for restMilliseconds.
    QTimer *restTimer;
    bool moving = false;
    // Draws the whole model whatever the camera does.
    bool atRest = false;
    // The camera and content of the last frame: a frame whose camera differs moves, and one
    // whose content is the same fills nothing before it draws.
    struct Camera
    {
        QVector3D viewZ, viewX;
        float distance;
        double panX, panY;
        bool orthographic;

        bool operator==(const Camera &other) const;
    };
    Camera lastCamera{};
    quint64 lastContent = 0;
};
