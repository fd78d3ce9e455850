#include "ViewTesting.h"
#include "WidgetTestMain.h"
#include "model/DetailCopy.h"

#include <QSignalSpy>
#include <memory>

namespace {

struct Display
{
    int mode;
    bool smoothing;
    bool texturing;
    bool blending;
    bool lighting;
};

void apply(QvItemGLStl *item, const Display &display)
{
    item->setMode(display.mode);
    item->setSmoothing(display.smoothing);
    item->setTexturing(display.texturing);
    item->setBlending(display.blending);
    item->setLighting(display.lighting);
}

// Waits for a frame drawn from the copy (simplified) or from the whole model.
bool waitForFrame(QSignalSpy &frames, bool simplified)
{
    return QTest::qWaitFor(
        [&] {
            while (!frames.isEmpty()) {
                if (frames.takeFirst().at(0).toBool() == simplified)
                    return true;
            }
            return false;
        },
        10000);
}

// Makes the copy the view asks for at once, as the window makes it in the background; counts
// the copies made.
void buildOnRequest(View &view, int *copies)
{
    QObject::connect(&view, &QtWidgetGLStl::detailWanted, &view, [&view, copies](qint64 n) {
        auto copy = std::make_unique<DetailCopy>();
        if (!copy->build(view.fileStl()->triangles(), size_t(n), nullptr))
            return;
        ++*copies;
        view.setDetailCopy(std::move(copy), view.fileStl()->geometryRevision());
    });
}

// Turns the view by dragging with the left button, a step at a time, each step drawn.
bool turn(View &view, QSignalSpy &frames, int steps)
{
    for (int i = 0; i < steps; ++i) {
        frames.clear();
        drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(310 + i, 304));
        if (!QTest::qWaitFor([&] { return !frames.isEmpty(); }, 10000))
            return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Display)

class TestViewDetail : public ViewTest
{
    Q_OBJECT

    QString torusPath;

    // A view set as every test here needs: any frame is slow and any model large, so that
    // the small fixture gets its copy.
    bool openForced(View &view, const Display &display, int *copies)
    {
        view.setDetailLimits(0.0, 0);
        buildOnRequest(view, copies);
        if (!open(view, torusPath))
            return false;
        view.setShowAxis(true);
        apply(view.item(), display);
        view.fileStl()->setValueMode(FileStl::ValueRadius);
        return true;
    }

private slots:
    void initTestCase()
    {
        torusPath = fixture("torus.stl", torus(1.5f, 0.6f, 96, 48));
        QVERIFY(!torusPath.isEmpty());
    }

    void atRestAfterTurningAsNeverSimplified_data()
    {
        QTest::addColumn<Display>("display");
        const int solid = QvItemGL::ModeSolid;
        QTest::newRow("solid") << Display{solid, false, false, false, true};
        QTest::newRow("smoothed") << Display{solid, true, false, false, true};
        QTest::newRow("textured") << Display{solid, false, true, false, true};
        QTest::newRow("unlit") << Display{solid, false, false, false, false};
        QTest::newRow("scientific") << Display{QvItemGL::ModeScientific, false, false, false, true};
        QTest::newRow("points") << Display{QvItemGL::ModePoint, false, false, false, true};
        QTest::newRow("mesh") << Display{QvItemGL::ModeMesh, false, false, false, true};
        QTest::newRow("smoothed mesh") << Display{QvItemGL::ModeMesh, true, false, false, true};
        QTest::newRow("blended solid") << Display{solid, false, false, true, true};
        QTest::newRow("blended points") << Display{QvItemGL::ModePoint, false, false, true, true};
        QTest::newRow("blended mesh") << Display{QvItemGL::ModeMesh, false, false, true, true};
    }
    // Turned, drawn from the copy while turning, then at rest: the picture of a view that
    // never had a copy, pixel for pixel; and the copy was drawn, and looks otherwise.
    void atRestAfterTurningAsNeverSimplified()
    {
        QFETCH(Display, display);
        int copies = 0;
        View turned;
        QVERIFY(openForced(turned, display, &copies));
        if (display.smoothing) {
            turned.fileStl()->smooth(nullptr);
            QVERIFY(turned.fileStl()->isSmoothed());
        }
        QSignalSpy frames(&turned, &QtWidgetGLStl::framePainted);
        QVERIFY(turn(turned, frames, 3));
        QCOMPARE(copies, 1);
        QVERIFY(turned.item()->hasDetailCopy());
        frames.clear();
        drag(turned, Qt::LeftButton, QPoint(300, 300), QPoint(340, 320));
        QVERIFY(waitForFrame(frames, true));
        turned.setStandardView(QtWidgetGL::ViewIsometric);
        QVERIFY(waitForFrame(frames, true));
        const QImage moving = turned.grabFramebuffer();
        QVERIFY(waitForFrame(frames, false));
        const QImage rest = turned.grabFramebuffer();

        int never = 0;
        View plain;
        QVERIFY(open(plain, torusPath));
        plain.setShowAxis(true);
        apply(plain.item(), display);
        plain.fileStl()->setValueMode(FileStl::ValueRadius);
        if (display.smoothing) {
            plain.fileStl()->smooth(nullptr);
            QVERIFY(plain.fileStl()->isSmoothed());
        }
        buildOnRequest(plain, &never);
        plain.setStandardView(QtWidgetGL::ViewIsometric);
        const QImage expected = plain.grabFramebuffer();
        QCOMPARE(never, 0);
        QVERIFY(!plain.item()->hasDetailCopy());

        if (rest != expected) {
            keep(rest, "detail-rest");
            keep(expected, "detail-expected");
            QFAIL("the picture at rest differs from the one never simplified");
        }
        QVERIFY(moving != rest);
    }

    // A model whose frames are quick, or of fewer triangles than the limit however slow its
    // frames, is drawn in full while it turns and never asks for a copy.
    void neverSimplified_data()
    {
        QTest::addColumn<double>("slowMilliseconds");
        QTest::addColumn<int>("fewestTriangles");
        QTest::newRow("quick frames") << 1e9 << 0;
        QTest::newRow("few triangles") << 0.0 << 1000000;
    }
    void neverSimplified()
    {
        QFETCH(double, slowMilliseconds);
        QFETCH(int, fewestTriangles);
        int copies = 0;
        View view;
        buildOnRequest(view, &copies);
        QVERIFY(open(view, torusPath));
        view.setDetailLimits(slowMilliseconds, size_t(fewestTriangles));
        QSignalSpy frames(&view, &QtWidgetGLStl::framePainted);
        QVERIFY(turn(view, frames, 4));
        QCOMPARE(copies, 0);
        QVERIFY(!view.item()->hasDetailCopy());
        for (const QList<QVariant> &frame : frames)
            QVERIFY(!frame.at(0).toBool());
    }

    // A new model drops the copy of the last one, is drawn in full until its own copy is made,
    // and gets one of its own.
    void newModelDropsTheCopyAndGetsItsOwn()
    {
        int copies = 0;
        View view;
        QVERIFY(openForced(view, Display{QvItemGL::ModeSolid, false, false, false, true}, &copies));
        QSignalSpy frames(&view, &QtWidgetGLStl::framePainted);
        QVERIFY(turn(view, frames, 3));
        QCOMPARE(copies, 1);
        QVERIFY(view.item()->hasDetailCopy());

        const QString other = fixture("other.stl", torus(1.0f, 0.4f, 64, 32));
        QString error;
        QVERIFY2(view.item()->loadFile(other, &error), qPrintable(error));
        QVERIFY(!view.item()->hasDetailCopy());
        frames.clear();
        drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(320, 300));
        QVERIFY(waitForFrame(frames, false));
        QVERIFY(turn(view, frames, 3));
        QCOMPARE(copies, 2);
        QVERIFY(view.item()->hasDetailCopy());
        frames.clear();
        drag(view, Qt::LeftButton, QPoint(300, 300), QPoint(320, 300));
        QVERIFY(waitForFrame(frames, true));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestViewDetail)
#include "tst_viewdetail.moc"
