#include "PixelProbe.h"
#include "Shapes.h"
#include "item/QvItemGLStl.h"
#include "model/ColorScale.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QOpenGLTexture>
#include <QTemporaryDir>
#include <QtTest>

#include "WidgetTestMain.h"
#include <cmath>
#include <limits>

namespace {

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

QString describe(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// True when some pixel of the rectangle is within tolerance of the colour.
bool anyNear(const QImage &image, const QRect &rect, const QColor &color, int tol = 40)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (near(image.pixel(x, y), color, tol))
                return true;
    return false;
}

int countNear(const QImage &image, const QRect &rect, const QColor &color)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (near(image.pixel(x, y), color, 60))
                ++n;
    return n;
}

int countDifferent(const QImage &image, const QColor &background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), background, 10))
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

void send(QWidget &w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
          const QPoint &pos)
{
    QMouseEvent event(type, pos, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

void drag(QWidget &w, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    send(w, QEvent::MouseButtonPress, button, button, from);
    send(w, QEvent::MouseMove, Qt::NoButton, button, to);
    send(w, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

void wheel(QWidget &w, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

} // namespace

Q_DECLARE_METATYPE(QVector<StlFixture::Facet>)

class TestView : public QObject
{
    Q_OBJECT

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

private slots:
    void backgroundRunsFromTopToBottomColour_data()
    {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        QTest::newRow("default") << QColor(Qt::blue) << QColor(Qt::darkGray);
        QTest::newRow("chosen") << QColor(200, 40, 0) << QColor(10, 250, 90);
    }

    void backgroundRunsFromTopToBottomColour()
    {
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        View view;
        view.resize(500, 400);
        view.setBackgroundTop(top);
        view.setBackgroundBottom(bottom);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.grabFramebuffer();
        const int h = image.height();
        for (int y : {0, h / 3, h / 2, h - 1}) {
            const QColor expected = mix(top, bottom, (y + 0.5) / h);
            PROBE(image, image.width() - 3, y, expected);
        }
    }

    void axisInsetIsAnInchSquareAQuarterInchFromTheCorner()
    {
        View view;
        view.resize(600, 500);
        view.setBackgroundTop(flat);
        view.setBackgroundBottom(flat);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int dx = view.logicalDpiX();
        const int dy = view.logicalDpiY();
        QImage image = view.grabFramebuffer();
        const int h = image.height();
        const int left = dx / 4;
        const int right = dx / 4 + dx - 1;
        const int bottom = h - 1 - dy / 4;
        const int top = h - 1 - (dy / 4 + dy - 1);
        const QColor red(Qt::red);
        // The outline runs along the square's border, the world outside stays untouched.
        PROBE(image, left, bottom - dy / 8, red);
        PROBE(image, left - 1, bottom - dy / 8, flat);
        PROBE(image, right, bottom - dy / 8, red);
        PROBE(image, right + 1, bottom - dy / 8, flat);
        PROBE(image, left + dx / 8, top, red);
        PROBE(image, left + dx / 8, top - 1, flat);
        PROBE(image, left + dx / 8, bottom, red);
        PROBE(image, left + dx / 8, bottom + 1, flat);
        // A faint red tint inside, away from the arrows.
        PROBE(image, left + dx / 8, bottom - dy / 8, mix(flat, red, 50.0 / 255.0));

        // Seen from +X: Y points right (green), Z up (blue), X at the viewer (red).
        const int cx = left + dx / 2;
        const int cy = bottom - dy / 2;
        const QRect rightArm(cx + dx / 5, cy - 3, dx / 5, 7);
        const QRect upArm(cx - 3, cy - dy / 5 - dy / 5, 7, dy / 5);
        if (!anyNear(image, rightArm, Qt::green) || !anyNear(image, upArm, Qt::blue) ||
            !anyNear(image, QRect(cx - 2, cy, 2, 2), Qt::red)) {
            keep(image, "failed");
            QFAIL("arrows are missing or misplaced");
        }
        // The labels are white.
        if (!anyNear(image, QRect(cx, cy - dy / 2 + 1, dx / 2, dy / 2), Qt::white, 10)) {
            keep(image, "failed");
            QFAIL("labels are missing");
        }

        view.setShowAxis(false);
        image = view.grabFramebuffer();
        PROBE(image, left, bottom - dy / 8, flat);
        PROBE(image, cx + dx / 4, cy, flat);
    }

    void labelsHideNothingButTheirLetters()
    {
        Labels view;
        view.resize(600, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect all(0, 0, 600, 600);
        view.texts = QStringList{"X    "};
        const int x = countNear(view.grabFramebuffer(), all, Qt::white);
        view.texts = QStringList{"", "Z"};
        const int z = countNear(view.grabFramebuffer(), all, Qt::white);
        view.texts = QStringList{"X    ", "Z"};
        const QImage both = view.grabFramebuffer();
        QVERIFY(x > 20 && z > 20);
        if (countNear(both, all, Qt::white) < x + z) {
            keep(both, "failed");
            QFAIL("the nearer label's clear box hides the farther label");
        }
    }

    void displayModesCoverDifferently()
    {
        View view;
        const QString path = fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)));
        QVERIFY(open(view, path));
        int covered[3];
        for (int mode = QvItemGL::ModePoint; mode <= QvItemGL::ModeSolid; ++mode) {
            view.item()->setMode(mode);
            const QImage image = view.grabFramebuffer();
            covered[mode] = countDifferent(image, flat);
        }
        const int w = view.width();
        QVERIFY2(covered[0] > 0 && covered[0] < 30, qPrintable(QString::number(covered[0])));
        QVERIFY2(covered[1] > 4 * w / 2 && covered[1] < w * w / 16,
                 qPrintable(QString::number(covered[1])));
        // The front face fills the middle half of the picture in both directions.
        QVERIFY2(std::abs(covered[2] - w * w / 4) < w * w / 100,
                 qPrintable(QString::number(covered[2])));
        // A mode outside the five draws like solid.
        const QImage solid = view.grabFramebuffer();
        view.item()->setMode(7);
        QCOMPARE(view.grabFramebuffer(), solid);
    }

    // The start light is a headlight: the three faces of a box seen from a corner take one
    // colour, and a face seen square-on burns to white with the start material. The studio
    // light tells the three faces apart and burns no face seen square-on.
    void lightsShapeABox_data()
    {
        QTest::addColumn<bool>("studio");
        QTest::newRow("start light") << false;
        QTest::newRow("studio light") << true;
    }

    void lightsShapeABox()
    {
        QFETCH(bool, studio);
        View view;
        QVERIFY(
            open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1))), 8.0f));
        view.item()->setMaterial(11);
        view.setStudioLight(studio);
        view.setStandardView(QtWidgetGL::ViewIsometric);
        QImage image = view.grabFramebuffer();
        image.save(QStringLiteral("%1/lights-%2.png").arg(outputDir(), QTest::currentDataTag()));
        // Where a point of the model is drawn: the frustum is half as wide as it is deep.
        const auto pictureOf = [&view](const QVector3D &p) {
            const QVector3D up = QVector3D::crossProduct(view.viewZ, view.viewX);
            const float half = 0.5f * (view.distance - QVector3D::dotProduct(p, view.viewZ));
            const float x = QVector3D::dotProduct(p, view.viewX) / half;
            const float y = QVector3D::dotProduct(p, up) / half * view.width() / view.height();
            return QPoint(int((1 + x) * view.width() / 2), int((1 - y) * view.height() / 2));
        };
        QVector<QRgb> faces;
        for (const QVector3D &centre :
             {QVector3D(0, 0, 1), QVector3D(0, -1, 0), QVector3D(1, 0, 0)})
            faces << image.pixel(pictureOf(centre));
        const auto gray = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
        for (int i = 0; i < 3; ++i) {
            const QRgb a = faces[i];
            const QRgb b = faces[(i + 1) % 3];
            const bool apart = std::abs(gray(a) - gray(b)) >= 3 * 20;
            if (apart != studio) {
                keep(image, "failed");
                QFAIL(qPrintable(QStringLiteral("faces %1 and %2").arg(describe(a), describe(b))));
            }
        }
        if (!studio) {
            // The diffuse colour by the cosine of the light's slant, and the ambient part.
            const double c = 1.0 / std::sqrt(3.0);
            PROBE(image, pictureOf(QVector3D(1, 0, 0)).x(), pictureOf(QVector3D(1, 0, 0)).y(),
                  QColor::fromRgbF(0.05 + c, 0.2 * 0.20725 + 0.829 * c, 0.2 * 0.20725 + 0.829 * c));
        }
        const QtWidgetGL::StandardView squareOn[] = {QtWidgetGL::ViewFront, QtWidgetGL::ViewBack,
                                                     QtWidgetGL::ViewLeft,  QtWidgetGL::ViewRight,
                                                     QtWidgetGL::ViewTop,   QtWidgetGL::ViewBottom};
        for (const QtWidgetGL::StandardView standard : squareOn) {
            view.setStandardView(standard);
            image = view.grabFramebuffer();
            const QRgb face = image.pixel(view.width() / 2, view.height() / 2);
            const bool white = qRed(face) == 255 && qGreen(face) == 255 && qBlue(face) == 255;
            const bool lit = qRed(face) > 100;
            if (white == studio || !lit) {
                keep(image, "failed");
                QFAIL(qPrintable(
                    QStringLiteral("view %1 shows %2").arg(int(standard)).arg(describe(face))));
            }
        }
    }

    void unlitSolidShowsTheDiffuseColour_data()
    {
        QTest::addColumn<int>("material");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("Perl") << 11 << QColor(255, 211, 211);
        QTest::newRow("Chrome") << 3 << QColor(102, 102, 102);
        QTest::newRow("Emerald") << 7 << QColor(19, 157, 19);
    }

    void unlitSolidShowsTheDiffuseColour()
    {
        QFETCH(int, material);
        QFETCH(QColor, expected);
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        view.item()->setLighting(false);
        view.item()->setMaterial(material);
        const QImage image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, expected);
    }

    void customMaterialPersistsWhilePresetsReturn()
    {
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        const int x = view.width() * 5 / 8;
        const int y = view.height() * 3 / 8;

        item->setMaterial(3);
        item->setDiffuse(0, 1, 0, 1);
        QImage image = view.grabFramebuffer();
        PROBE(image, x, y, QColor(102, 102, 102));
        QCOMPARE(item->diffuse(), QVector4D(0.4f, 0.4f, 0.4f, 1));

        item->setMaterial(8);
        item->setMaterial(0);
        item->setDiffuse(0, 1, 0, 1);
        view.grabFramebuffer();
        image = view.grabFramebuffer();
        PROBE(image, x, y, QColor(0, 255, 0));
        QCOMPARE(item->diffuse(), QVector4D(0, 1, 0, 1));
        QCOMPARE(item->specular().x(), 0.797357f);
    }

    void textureImageReplacesTheTexture()
    {
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        item->setMaterial(0);
        item->setDiffuse(1, 1, 1, 1);
        item->setTexturing(true);
        view.grabFramebuffer();
        // The view starts with the built-in bone texture.
        QVERIFY(item->texture());
        QCOMPARE(item->texture()->width(), 512);
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(item->setTexture(red));
        QImage image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, QColor(Qt::red));
        QVERIFY(!item->setTexture(QImage()));
        image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, QColor(Qt::red));
        item->setTexturing(false);
        image = view.grabFramebuffer();
        PROBE(image, view.width() * 5 / 8, view.height() * 3 / 8, QColor(Qt::white));
    }

    // Pictures a user would see, kept for looking at; each mode must draw something different.
    void picturesOfEveryMode()
    {
        View view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 48, 24)), 9.0f));
        view.setBackgroundTop(Qt::blue);
        view.setBackgroundBottom(Qt::darkGray);
        view.setShowAxis(true);
        drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 240));
        QvItemGLStl *item = view.item();
        item->setMaterial(11);
        item->fileStl()->smooth(nullptr);
        const struct
        {
            const char *name;
            int mode;
            bool texturing;
            bool blending;
            bool smoothing;
        } shots[] = {{"points", QvItemGL::ModePoint, false, false, false},
                     {"mesh", QvItemGL::ModeMesh, false, false, false},
                     {"solid", QvItemGL::ModeSolid, false, false, false},
                     {"smoothed", QvItemGL::ModeSolid, false, false, true},
                     {"textured", QvItemGL::ModeSolid, true, false, false},
                     {"blended", QvItemGL::ModeSolid, false, true, false},
                     {"slice", QvItemGL::ModeSlice, false, false, false},
                     {"scientific", QvItemGL::ModeScientific, false, false, false},
                     {"scientific-smoothed", QvItemGL::ModeScientific, false, false, true}};
        QVector<QImage> images;
        for (const auto &shot : shots) {
            item->setMode(shot.mode);
            item->setTexturing(shot.texturing);
            item->setBlending(shot.blending);
            item->setSmoothing(shot.smoothing);
            item->setMaterial(shot.blending ? 7 : 11);
            const QImage image = view.grabFramebuffer();
            image.save(QStringLiteral("%1/mode-%2.png").arg(outputDir(), shot.name));
            for (const QImage &earlier : images)
                QVERIFY2(earlier != image, shot.name);
            images.append(image);
        }
    }

    // Many exporters write zero normals; the picture must not depend on it.
    void brokenNormalsDrawLikeTrueOnes_data()
    {
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<bool>("texturing");
        QTest::addColumn<bool>("blending");
        const QVector3D zero(0, 0, 0);
        const QVector3D nan(std::numeric_limits<float>::quiet_NaN(), 0, 0);
        const int solid = QvItemGL::ModeSolid;
        QTest::newRow("solid, zero") << zero << solid << false << false << false;
        QTest::newRow("smoothed, zero") << zero << solid << true << false << false;
        QTest::newRow("textured, zero") << zero << solid << false << true << false;
        QTest::newRow("blended, zero") << zero << solid << false << false << true;
        QTest::newRow("smoothed, not a number") << nan << solid << true << false << false;
        QTest::newRow("scientific, zero")
            << zero << int(QvItemGL::ModeScientific) << false << false << false;
    }
    void brokenNormalsDrawLikeTrueOnes()
    {
        QFETCH(QVector3D, normal);
        QFETCH(int, mode);
        QFETCH(bool, smoothing);
        QFETCH(bool, texturing);
        QFETCH(bool, blending);
        QVector<StlFixture::Facet> broken = torus(2.0f, 0.7f, 48, 24);
        for (StlFixture::Facet &f : broken)
            f.normal = normal;
        View view;
        QImage images[2];
        const QString paths[2] = {fixture("true.stl", torus(2.0f, 0.7f, 48, 24)),
                                  fixture("broken.stl", broken)};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(open(view, paths[i], 9.0f));
            drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 240));
            QvItemGLStl *item = view.item();
            item->setMode(mode);
            item->setSmoothing(smoothing);
            item->setTexturing(texturing);
            item->setBlending(blending);
            if (smoothing)
                view.fileStl()->smooth(nullptr);
            images[i] = view.grabFramebuffer();
        }
        const int w = images[0].width();
        const int h = images[0].height();
        QVERIFY2(countDifferent(images[0], flat) > w * h / 8, "the model is not in view");
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!near(images[1].pixel(x, y), images[0].pixel(x, y), 2))
                    ++differing;
        if (differing > 0) {
            keep(images[0], "true");
            keep(images[1], "broken");
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        }
    }

    void largeModelsDrawLikeSmallOnes_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("x 1000") << 1e3f;
        QTest::newRow("x 100000") << 1e5f;
        QTest::newRow("x 10000000") << 1e7f;
    }
    void largeModelsDrawLikeSmallOnes()
    {
        // Tilted, so that the far side of the ring lies behind the near side in depth.
        QFETCH(float, scale);
        const QVector<StlFixture::Facet> unit = torus(2.0f, 0.7f, 48, 24);
        QVector<StlFixture::Facet> large = unit;
        for (StlFixture::Facet &f : large) {
            f.v1 *= scale;
            f.v2 *= scale;
            f.v3 *= scale;
        }
        View view;
        QImage images[2];
        const QString paths[2] = {fixture("unit.stl", unit), fixture("large.stl", large)};
        const float distances[2] = {9.0f, 9.0f * scale};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(open(view, paths[i], distances[i]));
            drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(300, 200));
            images[i] = view.grabFramebuffer();
        }
        const int w = images[0].width();
        const int h = images[0].height();
        const int shown = countDifferent(images[0], flat);
        QVERIFY2(shown > w * h / 8, "the model is not in view");
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!near(images[1].pixel(x, y), images[0].pixel(x, y), 2))
                    ++differing;
        // Rounding may move a pixel along an edge, not a surface's worth of them.
        if (differing > shown / 200) {
            keep(images[0], "unit");
            keep(images[1], "large");
            QFAIL(qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(shown)));
        }
    }

    void sliceModeDrawsContourLines()
    {
        View view;
        // Two boxes side by side: every slice has two contours, the left box's first.
        QVector<StlFixture::Facet> facets =
            box(QVector3D(-0.75f, -2, -1), QVector3D(0.75f, -0.5f, 1));
        facets += box(QVector3D(-0.75f, 0.5f, -1), QVector3D(0.75f, 2, 1));
        QVERIFY(open(view, fixture("two.stl", facets), 6.0f));
        const QColor light(200, 200, 200);
        view.setBackgroundTop(light);
        view.setBackgroundBottom(light);
        QvItemGLStl *item = view.item();
        QCOMPARE(item->sliceShown(), 50);
        // Material, lighting, blending and texture play no part in slice mode.
        item->setMaterial(7);
        item->setBlending(true);
        item->setTexturing(true);
        item->setMode(QvItemGL::ModeSlice);
        const int w = view.width();
        const int h = view.height();
        const QRect left(0, 0, w / 2, h);
        const QRect right(w / 2, 0, w / 2, h);
        QImage image = view.grabFramebuffer();
        image.save(QStringLiteral("%1/mode-slice-two.png").arg(outputDir()));
        if (countNear(image, left, Qt::black) < 500 || countNear(image, right, Qt::red) < 500 ||
            countNear(image, right, Qt::black) > 0) {
            keep(image, "colors");
            QFAIL("with colours the first contour of each slice is black, the second red");
        }
        item->setSliceColors(false);
        image = view.grabFramebuffer();
        if (countNear(image, right, Qt::black) < 500 || countNear(image, right, Qt::red) > 0) {
            keep(image, "black");
            QFAIL("without colours every contour is black");
        }
        // Only the three lowest slices: nothing in the upper half, or beyond the slice count.
        for (int shown : {3, -1, 80}) {
            item->setSliceShown(shown);
            image = view.grabFramebuffer();
            const int upper = countDifferent(image.copy(0, 0, w, h / 2), light);
            const int lower = countDifferent(image.copy(0, h / 2, w, h / 2), light);
            if ((shown == 3 && (upper != 0 || lower < 100)) ||
                (shown == -1 && upper + lower != 0) || (shown == 80 && upper < 500)) {
                keep(image, "shown");
                QFAIL(qPrintable(QStringLiteral("%1 slices shown: %2 pixels above, %3 below")
                                     .arg(shown)
                                     .arg(upper)
                                     .arg(lower)));
            }
        }
    }

    void scientificModeColoursLowToHigh()
    {
        View view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        item->setMode(QvItemGL::ModeScientific);
        const int h = view.height();
        const int x = view.width() * 5 / 8;
        // The front face spans the middle half of the height, its two triangles with corners
        // only at the lowest and highest z. The first scale runs from blue there through green
        // to red, and every row shows the scale's colour for its height, green in the middle
        // too, rather than a mix of the corners' colours.
        const QImage image = view.grabFramebuffer();
        const ColorScale scale(0);
        const int inset = h / 100;
        for (const int y : {h / 4 + inset, 3 * h / 8, h / 2, 5 * h / 8, 3 * h / 4 - inset}) {
            const float t = (0.75f * h - (y + 0.5f)) / (0.5f * h);
            PROBE(image, x, y, scale.colorAt(t));
        }
        PROBE(image, x, h / 2, QColor(Qt::green));
    }

    void legendShowsTheScaleInScientificModeOnly()
    {
        View view;
        QVERIFY(
            open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 3))), 12.0f));
        const int dx = view.logicalDpiX();
        const int dy = view.logicalDpiY();
        const int w = view.width();
        const int h = view.height();
        const int left = w - 2 * dx - dx / 4;
        const int right = left + 2 * dx - 1;
        const int top = h - dy / 4 - dy;
        const int cw = 2 * dx - dx / 3;
        const int ch = dy - dy / 3;
        const int barLeft = left + (2 * dx - cw) / 2;
        const int barRow = top + (dy - ch) / 2 + ch / 2;
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        item->setMode(QvItemGL::ModeScientific);
        QImage image = view.grabFramebuffer();
        image.save(QStringLiteral("%1/legend.png").arg(outputDir()));
        PROBE(image, left, barRow, QColor(Qt::red));
        PROBE(image, left - 1, barRow, flat);
        PROBE(image, right, barRow, QColor(Qt::red));
        PROBE(image, right + 1, barRow, flat);
        PROBE(image, left + 2, top + 2, mix(flat, Qt::red, 50.0 / 255.0));
        // The bar runs through the first scale: blue, green at the middle, red.
        const auto bgr = [](double t) {
            return t < 0.5 ? mix(Qt::blue, Qt::green, 2 * t) : mix(Qt::green, Qt::red, 2 * t - 1);
        };
        for (int at : {2, cw / 4, cw / 2, cw - 3}) {
            const QColor expected = bgr(double(at) / (cw - 1));
            if (!near(image.pixel(barLeft + at, barRow), expected, 6)) {
                keep(image, "failed");
                QFAIL(qPrintable(QStringLiteral("bar at %1 is %2, expected %3")
                                     .arg(at)
                                     .arg(describe(image.pixel(barLeft + at, barRow)),
                                          describe(expected.rgb()))));
            }
        }
        // Title above the bar, limits below it, in white.
        const int text = (dy - ch) / 2;
        QVERIFY(anyNear(image, QRect(barLeft, top + text, cw / 2, ch / 5), Qt::white, 10));
        QVERIFY(anyNear(image, QRect(barLeft, top + dy - text - ch / 5, cw / 4, ch / 5), Qt::white,
                        10));
        QVERIFY(anyNear(image,
                        QRect(barLeft + cw * 3 / 4, top + dy - text - ch / 5, cw / 4, ch / 5),
                        Qt::white, 10));

        view.setShowColorScale(false);
        image = view.grabFramebuffer();
        PROBE(image, left, barRow, flat);
        view.setShowColorScale(true);
        item->setMode(QvItemGL::ModeSolid);
        image = view.grabFramebuffer();
        PROBE(image, left, barRow, flat);
    }

    void legendNumbersAreRoundedToTheRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("range");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounding error at zero") << -5.07771e-17 << 2.0 << "0";
        QTest::newRow("six digits stay") << 3.14159265 << 2.0 << "3.14159";
        QTest::newRow("large") << 1234567.0 << 1e6 << "1.23457e+06";
        QTest::newRow("half") << 0.5 << 1.0 << "0.5";
        QTest::newRow("small range") << 1.00000049 << 1e-6 << "1";
        QTest::newRow("tiny model") << 2.5e-9 << 1e-8 << "2.5e-09";
        QTest::newRow("no range") << -1e-20 << 0.0 << "-1e-20";
    }

    void legendNumbersAreRoundedToTheRange()
    {
        QFETCH(double, value);
        QFETCH(double, range);
        QFETCH(QString, text);
        QCOMPARE(QtWidgetGLStl::legendNumber(value, range), text);
    }

    void blendingSortsFarthestFirst()
    {
        View view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 24, 12)), 13.5f));
        view.item()->setBlending(true);
        drag(view, Qt::LeftButton, QPoint(100, 100), QPoint(160, 130));
        // A rotated model is sorted where its triangles are now.
        for (const bool rotated : {false, true}) {
            if (rotated)
                view.fileStl()->rotate(90.0f, 0);
            view.grabFramebuffer();
            const QVector3D eye = view.eyePosition();
            const auto &triangles = view.fileStl()->triangles();
            const std::vector<quint32> &order = view.item()->depthOrder();
            QCOMPARE(int(triangles.size()), 24 * 12 * 2);
            QCOMPARE(int(order.size()), 24 * 12 * 2);
            QVector<bool> drawn(int(order.size()), false);
            for (size_t i = 0; i < order.size(); ++i) {
                QVERIFY(order[i] < order.size() && !drawn[int(order[i])]);
                drawn[int(order[i])] = true;
                if (i > 0)
                    QVERIFY2(triangles[order[i - 1]].centroid().distanceToPoint(eye) >=
                                 triangles[order[i]].centroid().distanceToPoint(eye),
                             rotated ? "rotated" : "as loaded");
            }
        }
    }

    void nonFiniteModelDrawsInEveryMode()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QVector<StlFixture::Facet> facets = box(QVector3D(0, 0, 0), QVector3D(1, 1, 1));
        facets.append({QVector3D(nan, 0, 0), QVector3D(0, nan, 1), QVector3D(1, 1, nan), {}, 0});
        facets.append({QVector3D(inf, 0, 0), QVector3D(0, -inf, 1), QVector3D(1, 1, 2), {}, 0});
        View view;
        QVERIFY(open(view, fixture("broken.stl", facets)));
        view.item()->setBlending(true);
        view.item()->setTexturing(true);
        for (bool smoothing : {false, true}) {
            view.item()->setSmoothing(smoothing);
            for (int mode = 0; mode <= 5; ++mode) {
                view.item()->setMode(mode);
                QVERIFY(!view.grabFramebuffer().isNull());
            }
        }
        // Distances that are not numbers go last, the others farthest first.
        const QVector3D eye = view.eyePosition();
        const auto &triangles = view.fileStl()->triangles();
        const std::vector<quint32> &order = view.item()->depthOrder();
        QCOMPARE(order.size(), triangles.size());
        const auto distance = [&](size_t i) {
            return triangles[order[i]].centroid().distanceToPoint(eye);
        };
        QVERIFY(std::isnan(distance(order.size() - 1)));
        for (size_t i = 1; i < order.size(); ++i) {
            if (!std::isnan(distance(i)))
                QVERIFY(distance(i - 1) >= distance(i));
        }
    }

    // The view repaints after any change, and not at all while nothing changes.
    void pointsAndMeshLookAsOutlinedTriangles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<bool>("texturing");
        QTest::addColumn<bool>("blending");
        // Differing pixels allowed, per thousand lit.
        QTest::addColumn<int>("allowed");
        for (const int mode : {int(QvItemGL::ModePoint), int(QvItemGL::ModeMesh)}) {
            const bool points = mode == QvItemGL::ModePoint;
            const QByteArray name = points ? "points " : "mesh ";
            // A side drawn once rather than from both its triangles may differ at its ends,
            // and where the two triangles' lines, run in opposite directions, reach a pixel
            // at depths the depth buffer tells apart.
            const int once = points ? 0 : 8;
            QTest::newRow(name + "lit") << mode << false << false << false << once;
            QTest::newRow(name + "smoothed") << mode << true << false << false << once;
            QTest::newRow(name + "textured") << mode << false << true << false << once;
            QTest::newRow(name + "blended") << mode << false << false << true << 0;
        }
    }

    // Every point and side of a curved model seen at a slant, where sides in front hide
    // sides behind: the pixels of outlining each triangle with its own normals, so each side
    // has the colour of the first triangle that has it.
    void pointsAndMeshLookAsOutlinedTriangles()
    {
        QFETCH(int, mode);
        QFETCH(bool, smoothing);
        QFETCH(bool, texturing);
        QFETCH(bool, blending);
        QFETCH(int, allowed);
        OutlineView view;
        QVERIFY(open(view, fixture("torus.stl", torus(2.0f, 0.7f, 48, 24)), 7.0f));
        view.setStandardView(QtWidgetGL::ViewIsometric);
        QvItemGLStl *item = view.item();
        if (smoothing)
            item->fileStl()->smooth(nullptr);
        item->setMode(mode);
        item->setSmoothing(smoothing);
        item->setTexturing(texturing);
        item->setBlending(blending);
        item->setMaterial(blending ? 7 : 11);
        const QImage drawn = view.grabFramebuffer();
        view.outlined = true;
        const QImage outlined = view.grabFramebuffer();
        int lit = 0;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                lit += qGray(outlined.pixel(x, y)) > 0;
                differing += drawn.pixel(x, y) != outlined.pixel(x, y);
            }
        }
        // Most points and sides are seen.
        QVERIFY2(lit > (mode == QvItemGL::ModePoint ? 800 : 20000),
                 qPrintable(QString::number(lit)));
        if (differing * 1000 > allowed * lit) {
            keep(drawn, "drawn");
            keep(outlined, "outlined");
        }
        QVERIFY2(differing * 1000 <= allowed * lit,
                 qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(lit)));
    }

    void repaintsOnlyAfterAChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("item setting") << 0;
        QTest::newRow("model") << 1;
        QTest::newRow("camera vectors") << 2;
        QTest::newRow("background colour") << 3;
        QTest::newRow("axis inset") << 4;
        QTest::newRow("material") << 5;
        QTest::newRow("measurement") << 6;
        QTest::newRow("problem marks") << 7;
    }

    void repaintsOnlyAfterAChange()
    {
        QFETCH(int, change);
        CountingView view;
        QVERIFY(open(view, fixture("cube.stl", box(QVector3D(-1, -1, -1), QVector3D(1, 1, 1)))));
        if (change == 6) {
            QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, view.rect().center());
            QCOMPARE(view.measurement().pointCount(), 1);
        }
        // The view looks for changes at every tick of its timer: count ticks, not time.
        auto *timer = view.findChild<QTimer *>();
        QVERIFY(timer);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 3 && view.frames > 0);
        const int settled = view.frames;
        ticks.clear();
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(view.frames, settled);
        switch (change) {
        case 0:
            view.item()->setMode(QvItemGL::ModeMesh);
            break;
        case 1:
            view.fileStl()->rotate(10.0f, 0);
            break;
        case 2:
            view.viewZ = QVector3D(0, 0, 1);
            view.viewX = QVector3D(1, 0, 0);
            view.viewY = QVector3D(0, 1, 0);
            break;
        case 3:
            view.setBackgroundTop(Qt::white);
            break;
        case 4:
            view.setShowAxis(true);
            break;
        case 5:
            view.item()->setMaterial(3);
            break;
        case 6:
            view.clearMeasurement();
            break;
        default:
            view.problemOverlay()->setShown(true);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(view.frames > settled, 2000);
    }

    void dragTurnsTheCamera_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QVector3D>("backward");
        QTest::addColumn<QVector3D>("right");
        QTest::addColumn<QVector3D>("up");
        const double a = -250.0 * M_PI / 180.0;
        const float c = float(std::cos(a));
        const float s = float(std::sin(a));
        // About +Z for a horizontal drag, about +Y (the right axis) for a vertical one.
        QTest::newRow("full width")
            << QPoint(1, 0) << QVector3D(c, s, 0) << QVector3D(-s, c, 0) << QVector3D(0, 0, 1);
        QTest::newRow("full height")
            << QPoint(0, 1) << QVector3D(c, 0, -s) << QVector3D(0, 1, 0) << QVector3D(s, 0, c);
    }

    void dragTurnsTheCamera()
    {
        QFETCH(QPoint, move);
        QFETCH(QVector3D, backward);
        QFETCH(QVector3D, right);
        QFETCH(QVector3D, up);
        View view;
        view.resize(640, 480);
        const QPoint from(0, 0);
        const QPoint to(move.x() * view.width(), move.y() * view.height());
        send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        QVERIFY(view.rotating);
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        QCOMPARE(view.cursor().shape(), Qt::ClosedHandCursor);
        send(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!view.rotating);
        QVERIFY2(fuzzyEqual(view.viewZ, backward), qPrintable(describe(view.viewZ)));
        QVERIFY(fuzzyEqual(view.viewX, right));
        QVERIFY(fuzzyEqual(view.viewY, up));
    }

    void dragPansTheWindow()
    {
        View view;
        view.resize(640, 480);
        drag(view, Qt::RightButton, QPoint(0, 0), QPoint(640, 480));
        QVERIFY(!view.panning);
        QCOMPARE(view.panX, -0.175);
        QCOMPARE(view.panY, 0.175);
        QCOMPARE(view.viewZ, QVector3D(1, 0, 0));
    }

    void onlyASingleButtonStartsADrag()
    {
        View view;
        view.resize(640, 480);
        send(view, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, QPoint(5, 5));
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, QPoint(300, 200));
        QVERIFY(!view.rotating && !view.panning);
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        send(view, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, QPoint(300, 200));
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);

        send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(5, 5));
        send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton,
             QPoint(5, 5));
        QVERIFY(view.panning);
        QVERIFY(!view.rotating);
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton,
             QPoint(69, 5));
        QCOMPARE(view.viewZ, QVector3D(1, 0, 0));
        QCOMPARE(view.panX, -64 * 0.175 / 640);
    }

    void wheelZoomsAndStopsAtTheOrigin()
    {
        View view;
        QCOMPARE(view.distance, 10.0f);
        QCOMPARE(view.zoomStep, 0.1f);
        view.distance = 20.0f;
        wheel(view, 120);
        QCOMPARE(view.distance, 20.0f - 12.0f);
        wheel(view, -120);
        QCOMPARE(view.distance, 20.0f);
        wheel(view, 120);
        wheel(view, 120);
        QCOMPARE(view.distance, 0.0f);
        wheel(view, 120);
        QCOMPARE(view.distance, 0.0f);
    }

    void doubleClickRestoresOrientationAndPanOnly()
    {
        View view;
        view.resize(640, 480);
        drag(view, Qt::LeftButton, QPoint(10, 10), QPoint(200, 90));
        drag(view, Qt::RightButton, QPoint(10, 10), QPoint(200, 90));
        wheel(view, -240);
        QVERIFY(view.viewZ != QVector3D(1, 0, 0));
        QVERIFY(view.panX != 0.0);
        send(view, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(view.viewZ, QVector3D(1, 0, 0));
        QCOMPARE(view.viewX, QVector3D(0, 1, 0));
        QCOMPARE(view.viewY, QVector3D(0, 0, 1));
        QCOMPARE(view.panX, 0.0);
        QCOMPARE(view.panY, 0.0);
        QCOMPARE(view.distance, 10.0f + 24.0f);
    }

    void fitToModelSetsDistanceAndStep_data()
    {
        QTest::addColumn<QVector<StlFixture::Facet>>("facets");
        QTest::addColumn<float>("distance");
        QTest::addColumn<float>("step");
        QTest::newRow("10 x 20 x 40")
            << box(QVector3D(-5, 0, 1), QVector3D(5, 20, 41)) << 100.0f << 0.025f;
        QTest::newRow("flat in z") << box(QVector3D(0, 0, 0), QVector3D(4, 8, 0)) << 20.0f << 0.01f;
        // Nothing usable to fit to: the camera stays as it was.
        QTest::newRow("flat in x") << box(QVector3D(0, 0, 0), QVector3D(0, 8, 2)) << 20.0f << 0.1f;
        QTest::newRow("a point") << box(QVector3D(1, 1, 1), QVector3D(1, 1, 1)) << 10.0f << 0.1f;
        QTest::newRow("no triangles") << QVector<StlFixture::Facet>() << 10.0f << 0.1f;
        QTest::newRow("infinite") << box(QVector3D(0, 0, 0),
                                         QVector3D(std::numeric_limits<float>::infinity(), 1, 1))
                                  << 10.0f << 0.1f;
    }

    void fitToModelSetsDistanceAndStep()
    {
        QFETCH(QVector<StlFixture::Facet>, facets);
        QFETCH(float, distance);
        QFETCH(float, step);
        View view;
        QString error;
        QVERIFY2(view.item()->loadFile(fixture("fit.stl", facets), &error), qPrintable(error));
        view.fitToModel();
        QCOMPARE(view.distance, distance);
        QCOMPARE(view.zoomStep, step);
        if (distance == 100.0f) {
            wheel(view, 120);
            QCOMPARE(view.distance, 97.0f);
        }
    }

    void sizeHintIsEightInches()
    {
        View view;
        QCOMPARE(view.sizeHint(), QSize(8 * view.logicalDpiX(), 8 * view.logicalDpiY()));
        QCOMPARE(view.minimumSizeHint(), QSize(6 * view.logicalDpiX(), 6 * view.logicalDpiY()));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestView)
#include "tst_view.moc"
