#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QOpenGLWidget>
#include <QPointF>
#include <QVector3D>

// The OpenGL view without anything to show: an orbit camera around the origin with pan and
// zoom, the mouse bindings, the four user colours and the 2D overlays a frame is composed of.
// Drawing is fixed-function OpenGL on the widget's own context. A steady tick repaints when
// the camera, a colour or the content changed since the last frame, and only then.
class QtWidgetGL : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit QtWidgetGL(QWidget *parent = nullptr);

    // Asks for the OpenGL context every view draws in; must run before the application object
    // exists.
    static void prepareApplication();

    // Default orientation and no pan; the distance and the wheel step stay.
    void resetView();

    // Which model axis the standard views and the start direction put upwards. Only the
    // camera follows it; the model's coordinates stay as they are.
    enum UpAxis
    {
        UpZ,
        UpY
    };
    // Turns the camera with the choice, so a standard view stays the same standard view.
    void setUpAxis(UpAxis axis);
    UpAxis upAxis() const { return chosenUp; }

    enum StandardView
    {
        ViewFront,
        ViewBack,
        ViewLeft,
        ViewRight,
        ViewTop,
        ViewBottom,
        ViewIsometric
    };
    // Looks at the origin along a standard direction, the up axis up in the side views; no pan,
    // and the distance and the wheel step stay.
    void setStandardView(StandardView view);

    // The camera's axes in model space: towards the eye, rightwards and upwards.
    QVector3D viewBackward() const { return viewZ; }
    QVector3D viewRight() const { return viewX; }
    QVector3D viewUp() const { return viewY; }
    QPointF pan() const { return QPointF(panX, panY); }
    float eyeDistance() const { return distance; }

    QColor backgroundTop() const { return colorBackgroundTop; }
    QColor backgroundBottom() const { return colorBackgroundBottom; }
    QColor legendBackground() const { return colorLegendBackground; }
    QColor legendForeground() const { return colorLegendForeground; }
    void setBackgroundTop(const QColor &color) { colorBackgroundTop = color; }
    void setBackgroundBottom(const QColor &color) { colorBackgroundBottom = color; }
    void setLegendBackground(const QColor &color) { colorLegendBackground = color; }
    void setLegendForeground(const QColor &color) { colorLegendForeground = color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QVector3D eyePosition() const { return distance * viewZ; }

    // A key light from above and to the left with a weaker fill from the right, both turning
    // with the camera, in place of the headlight along the view axis.
    void setStudioLight(const bool &_bStudio)
    {
        studioLight = _bStudio;
        markChanged();
    }
    bool isStudioLight() const { return studioLight; }
    // A parallel projection that shows the plane through the origin at the size the
    // perspective shows it, so switching keeps the picture's scale.
    void setOrthographic(const bool &_bOrthographic)
    {
        orthographic = _bOrthographic;
        markChanged();
    }
    bool isOrthographic() const { return orthographic; }

    // Has the next tick repaint, for a change the view cannot see by itself.
    void markChanged() { changed = true; }

protected:
    bool event(QEvent *event) override;
    // Grows with every change of what is drawn besides the camera and the colours.
    virtual quint64 contentRevision() const { return 0; }
    void paintEvent(QPaintEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // The projection for the whole widget; leaves an identity model-view current.
    void applyProjection();
    // The lights for the camera; needs an identity model-view.
    void applyLights();
    // Radius about the origin of a sphere holding everything drawn in model space; 0 when
    // unknown. The depth range hugs that sphere.
    virtual double sceneRadius() const { return 0.0; }
    // Eye at distance along backward, looking at the origin, right pointing right.
    void applyCamera(const QVector3D &backward, const QVector3D &right, float eyeDistance);
    void drawBackground();
    // One arrow along +X in the current colour.
    void drawArrow();
    // Text whose lower-left corner sits at the projected position.
    void drawLabel(const QVector3D &position, const QString &text, const QColor &color, bool bold);
    // A translucent panel over the current viewport, with content centred on it.
    void drawPanel(const QImage *content);
    // The model-space point at window depth 0.5 under window pixel (x, y).
    QVector3D unProject(int x, int y);
    // The XYZ inset: a one-inch square a quarter inch from the left and bottom edges.
    void drawAxis();

    bool rotating = false;
    bool panning = false;
    QColor colorBackgroundTop{Qt::blue};
    QColor colorBackgroundBottom{Qt::darkGray};
    QColor colorLegendBackground{Qt::red};
    QColor colorLegendForeground{Qt::white};
    double panX = 0.0;
    double panY = 0.0;
    float distance = 10.0f;
    float zoomStep = 0.1f;
    int lastX = 0;
    int lastY = 0;
    QVector3D viewZ{1.0f, 0.0f, 0.0f};
    QVector3D viewX{0.0f, 1.0f, 0.0f};
    QVector3D viewY{0.0f, 0.0f, 1.0f};

private slots:
    void slotTimer();

private:
    // Lets the minimum size give way where the window around six inches would not fit.
    void fitMinimumToScreen(bool now);

    // Sets the camera's axes from ones given for Z up.
    void setAxesFromZUp(const QVector3D &backward, const QVector3D &right);

    UpAxis chosenUp = UpZ;
    bool studioLight = false;
    bool orthographic = false;
    QSize minimumRoom{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // Everything a picture is drawn from, as of one frame.
    struct Shown
    {
        QVector3D viewZ, viewX, viewY;
        float distance;
        double panX, panY;
        QRgb colors[4];
        quint64 content;

        bool operator==(const Shown &other) const;
    };
    Shown shown() const;

    Shown painted{};
    bool changed = true;
    // Overlay images as glDrawPixels takes them, kept until what they show changes.
    QHash<QString, QImage> labelImages;
    QString panelKey;
    QImage panelImage;
};
