#pragma once

// What the view tests share: a view that shows its camera, pixel counts, mouse input and a
// fixture of a shown view with a model loaded on a plain background.

#include "PixelProbe.h"
#include "Shapes.h"
#include "item/QvItemGLStl.h"
#include "model/ColorScale.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QOpenGLTexture>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

// Exposes the camera so tests can check its arithmetic without pixels.
class View : public QtWidgetGLStl
{
public:
    using QtWidgetGL::distance;
    using QtWidgetGL::panning;
    using QtWidgetGL::panX;
    using QtWidgetGL::panY;
    using QtWidgetGL::rotating;
    using QtWidgetGL::viewX;
    using QtWidgetGL::viewY;
    using QtWidgetGL::viewZ;
    using QtWidgetGL::zoomStep;
};

// Counts the frames it paints.
class CountingView : public View
{
public:
    int frames = 0;

protected:
    void paintGL() override
    {
        ++frames;
        View::paintGL();
    }
};

// Draws labels at two points, the second farther away and to the right of the first.
class Labels : public QtWidgetGL
{
public:
    QStringList texts;

protected:
    void paintGL() override
    {
        QtWidgetGL::paintGL();
        applyProjection();
        applyCamera(viewZ, viewX, distance);
        const QVector3D at[2] = {QVector3D(0, 0, 0), QVector3D(-1, 0.25f, 0)};
        for (int i = 0; i < texts.size(); ++i) {
            if (!texts[i].isEmpty())
                drawLabel(at[i], texts[i], Qt::white, true);
        }
    }
};

inline QString describe(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// True when some pixel of the rectangle is within tolerance of the colour.
inline bool anyNear(const QImage &image, const QRect &rect, const QColor &color,
                    int tol = Tolerance::antialiasedEdge)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (near(image.pixel(x, y), color, tol))
                return true;
    return false;
}

inline int countNear(const QImage &image, const QRect &rect, const QColor &color)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (near(image.pixel(x, y), color, Tolerance::antialiasedCoverage))
                ++n;
    return n;
}

inline int countDifferent(const QImage &image, const QColor &background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), background, Tolerance::textOrBackground))
                ++n;
    return n;
}

// Draws the model alone, and on request again as the polygon modes outline every triangle,
// so that the points and the mesh can be held against that picture.
class OutlineView : public View
{
public:
    bool outlined = false;

protected:
    void paintGL() override
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthRange(0.1, 1.0);
        applyProjection();
        applyCamera(viewZ, viewX, distance);
        QvItemGLStl *stl = item();
        stl->draw(eyePosition());
        if (!outlined)
            return;
        // The item left its lighting, material and texture set up; only the model is drawn
        // anew, every corner with its own attributes, in the order the item drew triangles.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const FileStl &model = *fileStl();
        const QVector3D c = model.center();
        const QVector3D s = stl->scaleFactors();
        glPushMatrix();
        glTranslatef(-s.x() * c.x(), -s.y() * c.y(), -s.z() * c.z());
        glScalef(s.x(), s.y(), s.z());
        glPolygonMode(GL_FRONT_AND_BACK, stl->mode() == QvItemGL::ModePoint ? GL_POINT : GL_LINE);
        const auto &triangles = model.triangles();
        std::vector<quint32> order = stl->depthOrder();
        if (!stl->isBlending()) {
            order.resize(triangles.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = quint32(i);
        }
        glBegin(GL_TRIANGLES);
        for (const quint32 i : order) {
            const TriangleStl &t = triangles[i];
            for (int k = 0; k < 3; ++k) {
                const QVector3D v = t.vertex(k + 1);
                const QVector2D st = model.texCoord(v);
                glTexCoord2f(st.x(), st.y());
                const QVector3D n =
                    stl->isSmoothing() ? model.vertexNormal(i, k) : t.shadingNormal();
                glNormal3f(n.x(), n.y(), n.z());
                glVertex3f(v.x(), v.y(), v.z());
            }
        }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPopMatrix();
    }
};

inline void send(QWidget &w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                 const QPoint &pos)
{
    QMouseEvent event(type, pos, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

inline void drag(QWidget &w, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    send(w, QEvent::MouseButtonPress, button, button, from);
    send(w, QEvent::MouseMove, Qt::NoButton, button, to);
    send(w, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

inline void wheel(QWidget &w, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

inline bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

Q_DECLARE_METATYPE(QVector<StlFixture::Facet>)

// The base of the view tests: a folder for the fixtures and a shown view.
class ViewTest : public QObject
{
protected:
    QTemporaryDir dir;
    const QColor flat{0, 0, 128};

    QString fixture(const char *name, const QVector<StlFixture::Facet> &facets)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!writeStl(path, facets))
            return QString();
        return path;
    }

    // A shown view of fixed size with the model loaded, seen from the given distance on a
    // plain background.
    bool open(View &view, const QString &path, float distance = 5.0f)
    {
        view.resize(600, 600);
        view.setBackgroundTop(flat);
        view.setBackgroundBottom(flat);
        view.setShowAxis(false);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        QString error;
        if (!path.isEmpty() && !view.item()->loadFile(path, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        view.resetView();
        view.distance = distance;
        return true;
    }
};
