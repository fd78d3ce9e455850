#pragma once

#include "view/QtWidgetGL.h"

class FileStl;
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

    // Puts the eye far enough away to see the whole model and scales the wheel step to it.
    void fitToModel();
    // No pan, and the eye just far enough away along the current direction for the whole
    // model to fill the view; the orientation and the wheel step stay.
    void fitView();

    bool showAxis() const { return axisShown; }
    void setShowAxis(const bool &shown) { axisShown = shown; }
    bool showColorScale() const { return colorScaleShown; }
    void setShowColorScale(const bool &shown) { colorScaleShown = shown; }

    // Where the view's picture goes on the printer's page: as large as fits, centred, in the
    // page's device pixels.
    QRect printRect(QPrinter *printer);
    static QRect printRect(const QSize &picture, const QSize &page);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void drawColorScale();

    bool axisShown = true;
    bool colorScaleShown = true;
    QvItemGLStl *itemStl = nullptr;
};
