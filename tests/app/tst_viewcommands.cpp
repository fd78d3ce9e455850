#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtTest>
#include <cmath>

#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"
#include "ui/Shapes.h"

namespace {

QtWidgetGLStl *view(const QMainWindow &window)
{
    return window.findChild<QtWidgetGLStl *>();
}

// A drag with one button: the left turns the camera, the right pans it.
void drag(QWidget *widget, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A pyramid on a 4 by 1 base in the XY plane, its apex 2 high above x = 3, y = 0.25: off the
// middle in both directions, so a mirrored or upside-down view shows.
QVector<StlFixture::Facet> pyramid()
{
    const QVector3D a(0, 0, 0), b(4, 0, 0), c(4, 1, 0), d(0, 1, 0), p(3, 0.25f, 2);
    return {{a, d, c, {}, 0}, {a, c, b, {}, 0}, {a, b, p, {}, 0},
            {b, c, p, {}, 0}, {c, d, p, {}, 0}, {d, a, p, {}, 0}};
}

// The same pyramid as a program that takes Y to be up writes it: its base in the XZ plane, the
// apex 2 high along +Y, and what stands at the front at +Z.
QVector<StlFixture::Facet> pyramidYUp()
{
    QVector<StlFixture::Facet> facets = pyramid();
    const auto turned = [](const QVector3D &v) { return QVector3D(v.x(), v.z(), -v.y()); };
    for (StlFixture::Facet &facet : facets)
        facet = {turned(facet.v1), turned(facet.v2), turned(facet.v3), {}, 0};
    return facets;
}

bool isModel(QRgb pixel)
{
    return qRed(pixel) > 24 || qGreen(pixel) > 24 || qBlue(pixel) > 24;
}

// Where the model shows in a frame drawn on black.
struct Silhouette
{
    QRect bounds;
    // The middle of the model's topmost row, as a fraction of the bounds' width from its left.
    double topAt = 0.0;
    int topWidth = 0;
    int bottomWidth = 0;
};

Silhouette silhouette(const QImage &frame)
{
    Silhouette s;
    int top = -1;
    int bottom = -1;
    int left = frame.width();
    int right = -1;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (!isModel(frame.pixel(x, y)))
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (top < 0)
        return s;
    s.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    const auto row = [&frame](int y, int *first) {
        int count = 0;
        *first = -1;
        for (int x = 0; x < frame.width(); ++x) {
            if (isModel(frame.pixel(x, y))) {
                if (*first < 0)
                    *first = x;
                ++count;
            }
        }
        return count;
    };
    int first = 0;
    s.topWidth = row(top, &first);
    s.topAt = (first + 0.5 * s.topWidth - left) / double(s.bounds.width());
    s.bottomWidth = row(bottom, &first);
    return s;
}

bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-6f;
}

} // namespace

class TestViewCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString pyramidPath;
    QString pyramidYUpPath;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        pyramidPath = dir.filePath("pyramid.stl");
        QVERIFY(StlFixture::writeStl(pyramidPath, pyramid()));
        pyramidYUpPath = dir.filePath("pyramid-y-up.stl");
        QVERIFY(StlFixture::writeStl(pyramidYUpPath, pyramidYUp()));
    }

    void standardViews_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVector3D>("backward");
        QTest::addColumn<QVector3D>("right");
        QTest::addColumn<QVector3D>("up");
        QTest::addColumn<QString>("upAxis");
        const float r2 = 1.0f / std::sqrt(2.0f), r3 = 1.0f / std::sqrt(3.0f),
                    r6 = 1.0f / std::sqrt(6.0f);
        QTest::newRow("Front") << "Front" << int(Qt::Key_1) << QVector3D(0, -1, 0)
                               << QVector3D(1, 0, 0) << QVector3D(0, 0, 1) << QString("Z up");
        QTest::newRow("Back") << "Back" << int(Qt::Key_2) << QVector3D(0, 1, 0)
                              << QVector3D(-1, 0, 0) << QVector3D(0, 0, 1) << QString("Z up");
        QTest::newRow("Left") << "Left" << int(Qt::Key_3) << QVector3D(-1, 0, 0)
                              << QVector3D(0, -1, 0) << QVector3D(0, 0, 1) << QString("Z up");
        QTest::newRow("Right") << "Right" << int(Qt::Key_4) << QVector3D(1, 0, 0)
                               << QVector3D(0, 1, 0) << QVector3D(0, 0, 1) << QString("Z up");
        QTest::newRow("Top") << "Top" << int(Qt::Key_5) << QVector3D(0, 0, 1) << QVector3D(1, 0, 0)
                             << QVector3D(0, 1, 0) << QString("Z up");
        QTest::newRow("Bottom") << "Bottom" << int(Qt::Key_6) << QVector3D(0, 0, -1)
                                << QVector3D(1, 0, 0) << QVector3D(0, -1, 0) << QString("Z up");
        QTest::newRow("Isometric")
            << "Isometric" << int(Qt::Key_0) << QVector3D(r3, -r3, r3) << QVector3D(r2, r2, 0)
            << QVector3D(-r6, r6, 2 * r6) << QString("Z up");
        QTest::newRow("Front, Y up") << "Front" << int(Qt::Key_1) << QVector3D(0, 0, 1)
                                     << QVector3D(1, 0, 0) << QVector3D(0, 1, 0) << QString("Y up");
        QTest::newRow("Back, Y up") << "Back" << int(Qt::Key_2) << QVector3D(0, 0, -1)
                                    << QVector3D(-1, 0, 0) << QVector3D(0, 1, 0) << QString("Y up");
        QTest::newRow("Left, Y up") << "Left" << int(Qt::Key_3) << QVector3D(-1, 0, 0)
                                    << QVector3D(0, 0, 1) << QVector3D(0, 1, 0) << QString("Y up");
        QTest::newRow("Right, Y up")
            << "Right" << int(Qt::Key_4) << QVector3D(1, 0, 0) << QVector3D(0, 0, -1)
            << QVector3D(0, 1, 0) << QString("Y up");
        QTest::newRow("Top, Y up") << "Top" << int(Qt::Key_5) << QVector3D(0, 1, 0)
                                   << QVector3D(1, 0, 0) << QVector3D(0, 0, -1) << QString("Y up");
        QTest::newRow("Bottom, Y up")
            << "Bottom" << int(Qt::Key_6) << QVector3D(0, -1, 0) << QVector3D(1, 0, 0)
            << QVector3D(0, 0, 1) << QString("Y up");
        QTest::newRow("Isometric, Y up")
            << "Isometric" << int(Qt::Key_0) << QVector3D(r3, r3, r3) << QVector3D(r2, 0, -r2)
            << QVector3D(-r6, 2 * r6, -r6) << QString("Y up");
        // A double click looks from the start direction, from +X with the up axis up.
        QTest::newRow("Start") << QString() << 0 << QVector3D(1, 0, 0) << QVector3D(0, 1, 0)
                               << QVector3D(0, 0, 1) << "Z up";
        QTest::newRow("Start, Y up") << QString() << 0 << QVector3D(1, 0, 0) << QVector3D(0, 0, -1)
                                     << QVector3D(0, 1, 0) << QString("Y up");
    }

    // Each view sets all three axes and clears the pan, by menu and by key, from a camera the
    // user has turned and moved; the distance stays. A row without a command is the double
    // click.
    void standardViews()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(QVector3D, backward);
        QFETCH(QVector3D, right);
        QFETCH(QVector3D, up);
        QFETCH(QString, upAxis);
        MainWindow window;
        QVERIFY(showWindow(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 20000));
        QtWidgetGLStl *gl = view(window);
        command(window, upAxis)->trigger();
        for (bool byKey : {false, true}) {
            command(window, "Isometric")->trigger();
            QTest::mouseDClick(gl, Qt::LeftButton);
            drag(gl, Qt::LeftButton, QPoint(100, 100), QPoint(130, 120));
            drag(gl, Qt::RightButton, QPoint(10, 10), QPoint(60, 40));
            QVERIFY(gl->pan() != QPointF());
            const float distance = gl->eyeDistance();
            if (text.isEmpty())
                QTest::mouseDClick(gl, Qt::LeftButton);
            else if (byKey)
                QTest::keyClick(&window, Qt::Key(key));
            else
                command(window, text)->trigger();
            QVERIFY2(fuzzyEqual(gl->viewBackward(), backward), byKey ? "key" : "menu");
            QVERIFY(fuzzyEqual(gl->viewRight(), right));
            QVERIFY(fuzzyEqual(gl->viewUp(), up));
            QCOMPARE(gl->pan(), QPointF());
            QCOMPARE(gl->eyeDistance(), distance);
        }
    }

    void viewsDrawTheModelUpright_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wide");
        // Where the apex stands across the picture: -1 left of the middle, 1 right, 0 hidden.
        QTest::addColumn<int>("apexSide");
        QTest::addColumn<bool>("orthographic");
        // The pyramid written with Y up, seen with Y up, looks as the one written with Z up
        // does with Z up.
        QTest::addColumn<bool>("yUp");
        for (const bool yUp : {false, true}) {
            const auto row = [yUp](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QString(name) + (yUp ? ", Y up" : "")));
            };
            row("Front") << "Front" << true << 1 << false << yUp;
            row("Back") << "Back" << true << -1 << false << yUp;
            row("Left") << "Left" << false << 1 << false << yUp;
            row("Right") << "Right" << false << -1 << false << yUp;
            row("Top") << "Top" << true << 0 << false << yUp;
            row("Bottom") << "Bottom" << true << 0 << false << yUp;
            row("Front, orthographic") << "Front" << true << 1 << true << yUp;
            row("Left, orthographic") << "Left" << false << 1 << true << yUp;
            row("Top, orthographic") << "Top" << true << 0 << true << yUp;
        }
    }

    // The standard view, then Fit: the model fills the view, with its apex up in the side
    // views.
    void viewsDrawTheModelUpright()
    {
        QFETCH(QString, text);
        QFETCH(bool, wide);
        QFETCH(int, apexSide);
        QFETCH(bool, orthographic);
        QFETCH(bool, yUp);
        MainWindow window;
        QVERIFY(showWindow(window));
        QtWidgetGLStl *gl = view(window);
        if (orthographic)
            command(window, "Orthographic")->trigger();
        QCOMPARE(gl->isOrthographic(), orthographic);
        if (yUp)
            command(window, "Y up")->trigger();
        gl->setBackgroundTop(Qt::black);
        gl->setBackgroundBottom(Qt::black);
        gl->setShowAxis(false);
        QVERIFY(gl->item()->loadFile(yUp ? pyramidYUpPath : pyramidPath));
        gl->resetView();
        gl->fitToModel();
        drag(gl, Qt::RightButton, QPoint(10, 10), QPoint(90, 70));

        command(window, text)->trigger();
        command(window, "Fit")->trigger();
        const QImage frame = gl->grabFramebuffer();
        const Silhouette s = silhouette(frame);
        if (QTest::currentTestFailed() || s.bounds.isEmpty())
            frame.save(dir.filePath(QString(QTest::currentDataTag()) + ".png"));
        QVERIFY(!s.bounds.isEmpty());
        QCOMPARE(s.bounds.width() > s.bounds.height(), wide);
        // Pan is reset, so the model's centre is in the middle of the view; its side reaching
        // furthest from there, the nearest one in perspective, reaches nine tenths of the
        // half view.
        const QRectF frameRect(frame.rect());
        const QRectF box = QRectF(s.bounds).adjusted(0, 0, 1, 1);
        const QPointF middle = frameRect.center();
        const double reach = std::max({(middle.x() - box.left()) / (0.5 * frameRect.width()),
                                       (box.right() - middle.x()) / (0.5 * frameRect.width()),
                                       (middle.y() - box.top()) / (0.5 * frameRect.height()),
                                       (box.bottom() - middle.y()) / (0.5 * frameRect.height())});
        QVERIFY2(reach > 0.86 && reach < 0.94, qPrintable(QString::number(reach)));
        if (apexSide == 0)
            return;
        QVERIFY(s.topWidth * 4 < s.bottomWidth);
        QCOMPARE(s.topAt > 0.5 ? 1 : -1, apexSide);
    }

    // The up axis turns the camera only: the model, its figures and what Save as writes stay,
    // and going back to Z up draws the picture drawn before.
    void upAxisTurnsOnlyTheCamera()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QtWidgetGLStl *gl = view(window);
        QVERIFY(openThroughFileMenu(window, pyramidYUpPath));
        const FileStl *model = gl->item()->fileStl();
        const auto corners = [model] {
            QVector<QVector3D> all;
            for (const TriangleStl &t : model->triangles())
                all << t.normal() << t.vertex(1) << t.vertex(2) << t.vertex(3);
            return all;
        };
        const QVector<QVector3D> before = corners();
        QCOMPARE(before.size(), 6 * 4);
        const QVector3D minimum = model->minimum();
        const QVector3D maximum = model->maximum();
        const auto *summary = window.findChild<QLabel *>("modelSummary");
        QVERIFY(summary);
        const QString summaryText = summary->text();
        QVERIFY(!summaryText.isEmpty());
        command(window, "Isometric")->trigger();
        command(window, "Fit")->trigger();
        drag(gl, Qt::LeftButton, QPoint(100, 100), QPoint(120, 110));
        const QVector3D backward = gl->viewBackward(), right = gl->viewRight(), up = gl->viewUp();
        const QImage zUp = gl->grabFramebuffer();

        command(window, "Y up")->trigger();
        QVERIFY(command(window, "Y up")->isChecked());
        QVERIFY(!command(window, "Z up")->isChecked());
        QVERIFY(gl->grabFramebuffer() != zUp);
        QCOMPARE(corners(), before);
        QCOMPARE(model->minimum(), minimum);
        QCOMPARE(model->maximum(), maximum);
        QCOMPARE(summary->text(), summaryText);
        QVERIFY(!window.isWindowModified());
        const QString saved = dir.filePath("saved-y-up.stl");
        ModalAnswers answers({chooseFile(saved, "Stl binary 3D file (*.stl)")});
        command(window, "Save as...")->trigger();
        QVERIFY(answers.done());
        QCOMPARE(StlFixture::readFile(saved), StlFixture::readFile(pyramidYUpPath));

        command(window, "Z up")->trigger();
        QCOMPARE(gl->viewBackward(), backward);
        QCOMPARE(gl->viewRight(), right);
        QCOMPARE(gl->viewUp(), up);
        const QImage back = gl->grabFramebuffer();
        if (back != zUp) {
            zUp.save(dir.filePath("z-up-before.png"));
            back.save(dir.filePath("z-up-after.png"));
        }
        QVERIFY(back == zUp);
    }

    // In a parallel view a far cube shows as large as a near one, and the wheel still zooms
    // and a right drag pans.
    void orthographicZoomsAndPans()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QtWidgetGLStl *gl = view(window);
        gl->setBackgroundTop(Qt::black);
        gl->setBackgroundBottom(Qt::black);
        gl->setShowAxis(false);
        const QString cubes = dir.filePath("cubes.stl");
        // Seen from the front, the left cube is near and the right one far behind it.
        QVERIFY(StlFixture::writeStl(cubes, box(QVector3D(0, 0, 0), QVector3D(1, 1, 1)) +
                                                box(QVector3D(3, 10, 0), QVector3D(4, 11, 1))));
        QVERIFY(gl->item()->loadFile(cubes));
        // The model's height in the columns through the middles of the two cubes.
        const auto heights = [gl](QImage *frame) {
            *frame = gl->grabFramebuffer();
            const QRect bounds = silhouette(*frame).bounds;
            int near = 0;
            int far = 0;
            for (int y = 0; y < frame->height(); ++y) {
                near += isModel(frame->pixel(bounds.left() + bounds.width() / 8, y));
                far += isModel(frame->pixel(bounds.right() - bounds.width() / 8, y));
            }
            return std::make_pair(near, far);
        };
        QImage frame;
        command(window, "Front")->trigger();
        command(window, "Fit")->trigger();
        const auto perspective = heights(&frame);
        QVERIFY2(
            perspective.second * 10 < perspective.first * 9,
            qPrintable(QStringLiteral("%1, %2").arg(perspective.first).arg(perspective.second)));
        command(window, "Orthographic")->trigger();
        command(window, "Fit")->trigger();
        const auto parallel = heights(&frame);
        if (std::abs(parallel.first - parallel.second) > 1 || parallel.first == 0)
            frame.save(dir.filePath("orthographic.png"));
        QVERIFY(parallel.first > 20);
        QVERIFY2(std::abs(parallel.first - parallel.second) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(parallel.first).arg(parallel.second)));
        const QRect fitted = silhouette(frame).bounds;

        QWheelEvent wheel(QPointF(10, 10), QPointF(gl->mapToGlobal(QPoint(10, 10))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gl, &wheel);
        const QRect zoomed = silhouette(gl->grabFramebuffer()).bounds;
        QVERIFY2(zoomed.width() < fitted.width() * 9 / 10,
                 qPrintable(QStringLiteral("%1 -> %2").arg(fitted.width()).arg(zoomed.width())));

        // A drag across the whole width moves the picture by seven eighths of it.
        drag(gl, Qt::RightButton, QPoint(100, 100), QPoint(180, 140));
        const QPoint moved = silhouette(gl->grabFramebuffer()).bounds.center() - zoomed.center();
        QVERIFY2(std::abs(moved.x() - 70) <= 2 && std::abs(moved.y() - 35) <= 2,
                 qPrintable(QStringLiteral("moved by %1, %2").arg(moved.x()).arg(moved.y())));
    }

    // Fit after a zoom brings back the same distance, whatever the zoom was.
    void fitUndoesZoom()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QtWidgetGLStl *gl = view(window);
        QVERIFY(gl->item()->loadFile(pyramidPath));
        command(window, "Isometric")->trigger();
        command(window, "Fit")->trigger();
        const float fitted = gl->eyeDistance();
        QWheelEvent wheel(QPointF(10, 10), QPointF(gl->mapToGlobal(QPoint(10, 10))), QPoint(),
                          QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gl, &wheel);
        QVERIFY(gl->eyeDistance() != fitted);
        command(window, "Fit")->trigger();
        QCOMPARE(gl->eyeDistance(), fitted);
    }
};

CORVANA_WIDGET_TEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
