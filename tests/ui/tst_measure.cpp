#include "Shapes.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "PixelProbe.h"

#include <GL/glu.h>

#include "WidgetTestMain.h"
#include <cmath>

namespace {

// Exposes the camera, and keeps the matrices each frame drew the model with, so that a test
// can click where a point of the model was drawn.
class View : public QtWidgetGLStl
{
public:
    using QtWidgetGL::distance;
    using QtWidgetGL::panX;
    using QtWidgetGL::panY;
    using QtWidgetGL::viewX;
    using QtWidgetGL::viewY;
    using QtWidgetGL::viewZ;

    // Where the model point was drawn in the last frame, in widget pixels.
    QPointF project(const QVector3D &p) const
    {
        const QVector3D at = (p - fileStl()->center()) * item()->scaleFactors();
        GLdouble x = 0, y = 0, z = 0;
        gluProject(at.x(), at.y(), at.z(), modelView, projection, viewport, &x, &y, &z);
        return QPointF(x, viewport[3] - y);
    }

    // The model-space eye.
    QVector3D eye() const { return eyePosition() + fileStl()->center(); }

protected:
    void paintGL() override
    {
        QtWidgetGLStl::paintGL();
        // With the axis inset and the legend off, the frame ends with the model's matrices.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }

private:
    GLdouble modelView[16] = {};
    GLdouble projection[16] = {};
    GLint viewport[4] = {};
};

const QColor flat(0, 0, 128);
const QColor lineColor(255, 214, 0);

QVector3D toVector(const Vec3d &v)
{
    return QVector3D(float(v.x), float(v.y), float(v.z));
}

QPoint pixelOf(const QPointF &p)
{
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

// The model: a box away from the origin, so that drawing it centred matters.
const QVector3D lo(1, 2, 3);
const QVector3D hi(3, 3, 3.5f);

struct Target
{
    QVector3D point;
    QVector3D normal;
};

// Points on the box's faces: each face's centre and two points off it, with the outward
// normal.
QVector<Target> targets()
{
    const QVector3D mid = (lo + hi) / 2;
    QVector<Target> result;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            QVector3D normal;
            normal[axis] = side;
            QVector3D centre = mid;
            centre[axis] = side < 0 ? lo[axis] : hi[axis];
            result.append({centre, normal});
            for (const int along : {(axis + 1) % 3, (axis + 2) % 3}) {
                QVector3D off = centre;
                off[along] = lo[along] + 0.3f * (hi[along] - lo[along]);
                result.append({off, normal});
            }
        }
    }
    return result;
}

void send(QWidget &w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
          const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, button, buttons, modifiers);
    QCoreApplication::sendEvent(&w, &event);
}

void click(QWidget &w, const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pos, modifiers);
    send(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pos, modifiers);
}

void drag(QWidget &w, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    send(w, QEvent::MouseButtonPress, button, button, from);
    send(w, QEvent::MouseMove, Qt::NoButton, button, to);
    send(w, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

} // namespace

class TestMeasure : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    bool open(View &view)
    {
        const QString path = dir.filePath(QStringLiteral("box.stl"));
        if (!writeStl(path, box(lo, hi)))
            return false;
        view.resize(600, 500);
        view.setBackgroundTop(flat);
        view.setBackgroundBottom(flat);
        view.setShowAxis(false);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        QString error;
        if (!view.item()->loadFile(path, &error))
            return false;
        // A grey material, which no probe could take for the line.
        view.item()->setMaterial(3);
        view.resetView();
        view.distance = 6.0f;
        return true;
    }

private slots:
    void clickPicksWhatWasDrawnThere_data()
    {
        QTest::addColumn<QPoint>("turn");
        QTest::addColumn<float>("distance");
        QTest::addColumn<QPoint>("pan");
        QTest::addColumn<bool>("orthographic");

        for (const bool ortho : {false, true}) {
            const QByteArray kind = ortho ? ", orthographic" : "";
            QTest::newRow("front" + kind) << QPoint() << 6.0f << QPoint() << ortho;
            QTest::newRow("turned" + kind) << QPoint(110, 70) << 6.0f << QPoint() << ortho;
            QTest::newRow("turned, zoomed in" + kind)
                << QPoint(-150, 60) << 3.5f << QPoint() << ortho;
            QTest::newRow("turned, zoomed out, panned" + kind)
                << QPoint(200, -90) << 12.0f << QPoint(-90, 50) << ortho;
            QTest::newRow("from below, panned" + kind)
                << QPoint(30, -160) << 5.0f << QPoint(80, -40) << ortho;
        }
        // A parallel view still shows the model with the eye inside it.
        QTest::newRow("eye inside, orthographic") << QPoint() << 0.8f << QPoint() << true;
    }

    void clickPicksWhatWasDrawnThere()
    {
        QFETCH(QPoint, turn);
        QFETCH(float, distance);
        QFETCH(QPoint, pan);
        QFETCH(bool, orthographic);
        View view;
        QVERIFY(open(view));
        view.setOrthographic(orthographic);
        const QPoint middle(view.width() / 2, view.height() / 2);
        if (!turn.isNull())
            drag(view, Qt::LeftButton, middle, middle + turn);
        if (!pan.isNull())
            drag(view, Qt::RightButton, middle, middle + pan);
        view.distance = distance;
        view.setMeasuring(true);
        const QImage frame = view.grabFramebuffer();

        int tried = 0;
        for (const Target &target : targets()) {
            const QVector3D toEye = view.eye() - target.point;
            // A parallel view looks along its axis, a pixel spanning the same everywhere.
            const QVector3D looking = orthographic ? view.viewZ : toEye.normalized();
            const float span = orthographic ? view.distance : toEye.length();
            const float facing = QVector3D::dotProduct(looking, target.normal);
            const QPointF at = view.project(target.point);
            // Faces seen edge-on or from behind, and points outside the picture, are left out.
            if (facing < 0.3f || !QRectF(5, 5, view.width() - 10, view.height() - 10).contains(at))
                continue;
            ++tried;
            view.clearMeasurement();
            click(view, pixelOf(at));
            QCOMPARE(view.measurement().pointCount(), 1);
            // The click lands within a pixel of the point; a pixel spans distance / width
            // model units there, more on a slanted face.
            const float tolerance = 1.5f * span / view.width() / facing;
            const QVector3D picked = toVector(view.measurement().point(0));
            if ((picked - target.point).length() > tolerance) {
                keep(frame, "failed");
                QFAIL(qPrintable(QStringLiteral("picked (%1, %2, %3) for (%4, %5, %6)")
                                     .arg(picked.x())
                                     .arg(picked.y())
                                     .arg(picked.z())
                                     .arg(target.point.x())
                                     .arg(target.point.y())
                                     .arg(target.point.z())));
            }
        }
        QVERIFY2(tried >= 3, qPrintable(QString::number(tried)));

        // The farthest corner of the picture shows the background: a click there picks nothing.
        const QPointF centre = view.project((lo + hi) / 2);
        const QPoint corner(centre.x() < view.width() / 2 ? view.width() - 3 : 2,
                            centre.y() < view.height() / 2 ? view.height() - 3 : 2);
        PROBE(frame, corner.x(), corner.y(), flat);
        const Vec3d before = view.measurement().point(0);
        click(view, corner);
        QCOMPARE(view.measurement().pointCount(), 1);
        QCOMPARE(view.measurement().point(0).x, before.x);
    }

    void twoPicksGiveTheDistance()
    {
        View view;
        QVERIFY(open(view));
        const QPoint middle(view.width() / 2, view.height() / 2);
        drag(view, Qt::LeftButton, middle, middle + QPoint(60, 50));
        QSignalSpy changed(&view, &QtWidgetGLStl::measurementChanged);
        view.grabFramebuffer();
        const QVector3D top((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, hi.z());
        const QVector3D front(hi.x(), (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
        // Shift picks without the measuring mode.
        click(view, pixelOf(view.project(top)), Qt::ShiftModifier);
        click(view, pixelOf(view.project(front)), Qt::ShiftModifier);
        QCOMPARE(changed.count(), 2);
        QVERIFY(changed.at(0).at(0).toString().startsWith("First point ("));
        const QString text = changed.at(1).at(0).toString();
        const QRegularExpressionMatch match =
            QRegularExpression("^Distance (\\S+) \\(dx (\\S+), dy (\\S+), dz (\\S+)\\)$")
                .match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const QVector3D d = front - top;
        const double expected[4] = {d.length(), d.x(), d.y(), d.z()};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const double shown = match.captured(i + 1).toDouble(&ok);
            QVERIFY2(ok && std::fabs(shown - expected[i]) < 0.03, qPrintable(text));
        }
    }

    // The line runs between the picked points over the model, in front of the faces that hide
    // its middle; the label sits in the top left corner. Escape takes both away.
    void lineAndLabelAreDrawnOverTheModel()
    {
        View view;
        QVERIFY(open(view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, 20000));
        const QPoint middle(view.width() / 2, view.height() / 2);
        drag(view, Qt::LeftButton, middle, middle + QPoint(60, 50));
        view.setMeasuring(true);
        const QImage empty = view.grabFramebuffer();
        click(view, pixelOf(view.project(QVector3D(1.6f, 2.5f, hi.z()))));
        click(view, pixelOf(view.project(QVector3D(hi.x(), 2.7f, 3.1f))));
        QCOMPARE(view.measurement().pointCount(), 2);
        const QImage image = view.grabFramebuffer();
        keep(image, "shown");
        const QVector3D a = toVector(view.measurement().point(0));
        const QVector3D b = toVector(view.measurement().point(1));
        for (const float t : {0.3f, 0.5f, 0.7f}) {
            const QPoint at = pixelOf(view.project(a + (b - a) * t));
            PROBE(image, at.x(), at.y(), lineColor);
            QVERIFY(!near(empty.pixel(at), lineColor, Tolerance::antialiasedEdge));
        }
        // Dark under the label, with light letters on it.
        const int x = view.logicalDpiX() / 4;
        const int y = view.logicalDpiY() / 4;
        const QColor shaded(0, 0, int(std::lround(128 * (1 - 170 / 255.0))));
        PROBE(image, x + 1, y + 1, shaded);
        PROBE(empty, x + 1, y + 1, flat);
        int letters = 0;
        for (int j = y; j < y + 20; ++j)
            for (int i = x; i < x + 200; ++i)
                letters += qGray(image.pixel(i, j)) > 160;
        QVERIFY2(letters > 30, qPrintable(QString::number(letters)));

        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(view.measurement().pointCount(), 0);
        const QImage cleared = view.grabFramebuffer();
        const QPoint lineMiddle = pixelOf(view.project(a + (b - a) * 0.5f));
        PROBE(cleared, lineMiddle.x(), lineMiddle.y(), QColor(empty.pixel(lineMiddle)));
        PROBE(cleared, x + 1, y + 1, flat);
    }

    // A drag still turns and pans the view in measuring mode and picks nothing; a press that
    // does not come back where it started is no click.
    void dragsStillTurnAndPan()
    {
        View view;
        QVERIFY(open(view));
        view.setMeasuring(true);
        const QPoint middle(view.width() / 2, view.height() / 2);
        const QVector3D viewZ = view.viewZ;
        drag(view, Qt::LeftButton, middle, middle + QPoint(40, 0));
        QVERIFY(view.viewZ != viewZ);
        drag(view, Qt::RightButton, middle, middle + QPoint(0, 30));
        QVERIFY(view.panY != 0.0);
        QCOMPARE(view.measurement().pointCount(), 0);
        // Pressed on the model, moved away and released back where it started: a drag that
        // turned the view and back, not a click.
        send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, middle);
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, middle + QPoint(50, 0));
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, middle);
        send(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, middle);
        QCOMPARE(view.measurement().pointCount(), 0);
        // The right button alone never picks.
        send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, middle);
        send(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, middle);
        QCOMPARE(view.measurement().pointCount(), 0);
        // Without the mode and without Shift a click picks nothing either.
        view.setMeasuring(false);
        click(view, middle);
        QCOMPARE(view.measurement().pointCount(), 0);
        view.setMeasuring(true);
        view.grabFramebuffer();
        click(view, pixelOf(view.project((lo + hi) / 2)));
        QCOMPARE(view.measurement().pointCount(), 1);
    }

    void newModelClearsTheMeasurement()
    {
        View view;
        QVERIFY(open(view));
        view.setMeasuring(true);
        const QPoint middle(view.width() / 2, view.height() / 2);
        click(view, middle);
        QCOMPARE(view.measurement().pointCount(), 1);
        QSignalSpy changed(&view, &QtWidgetGLStl::measurementChanged);
        view.fileStl()->rotate(90, 2);
        view.grabFramebuffer();
        QCOMPARE(view.measurement().pointCount(), 0);
        QCOMPARE(changed.count(), 1);
        QVERIFY(changed.at(0).at(0).toString().isEmpty());
    }
};

CORVANA_WIDGET_TEST_MAIN(TestMeasure)
#include "tst_measure.moc"
