#include "AddressSpaceLimit.h"
#include "FailingNew.h"
#include "Shapes.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include "WidgetTestMain.h"
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A draw keeps arrays of its own beside the model (distinct points, edges, a depth order,
// contour points). When memory for them runs out part way, the program goes on: nothing of the
// model is drawn, the user is told once, and the next draw with room draws it all.
class TestDrawOutOfMemory : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    const QColor flat{0, 0, 128};

    // Shows view at a fixed size on the plain background, without the axis cross, with the
    // model of path fitted and a first frame drawn: the toolkit's own set-up on a first frame is
    // no business of these tests. False when the view or the model would not come up.
    bool showFirstFrame(QtWidgetGLStl &view, const QString &path) const
    {
        view.resize(400, 400);
        view.setBackgroundTop(flat);
        view.setBackgroundBottom(flat);
        view.setShowAxis(false);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view) || !view.item()->loadFile(path))
            return false;
        view.resetView();
        view.fitToModel();
        view.grabFramebuffer();
        return true;
    }

    // Pixels that are not the plain background.
    int modelPixels(const QImage &frame) const
    {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                count += frame.pixelColor(x, y) != flat;
        return count;
    }

private slots:
    void drawsNothingAndSaysSo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("blending");
        QTest::newRow("points") << int(QvItemGL::ModePoint) << false;
        QTest::newRow("mesh") << int(QvItemGL::ModeMesh) << false;
        QTest::newRow("blended solid") << int(QvItemGL::ModeSolid) << true;
        QTest::newRow("slices") << int(QvItemGL::ModeSlice) << false;
    }

    void drawsNothingAndSaysSo()
    {
        QFETCH(int, mode);
        QFETCH(bool, blending);
        const QString path = dir.filePath(QStringLiteral("torus.stl"));
        QVERIFY(StlFixture::writeStl(path, torus(2.0f, 0.7f, 48, 24)));
        QtWidgetGLStl view;
        QVERIFY(showFirstFrame(view, path));
        // The first frame built what the other modes share with the solid.
        QVERIFY(view.item()->loadFile(path));
        view.item()->setMode(mode);
        view.item()->setBlending(blending);
        QSignalSpy told(&view, &QtWidgetGLStl::drawFailed);
        const QRegularExpression message(QStringLiteral(
            "^Not enough memory to draw the model: it needs about [1-9][0-9]* MB\\.$"));
        int failed = 0;
        for (long k = 0;; ++k) {
            failingNew::failAfter(k);
            const QImage frame = view.grabFramebuffer();
            failingNew::never();
            const QString error = view.item()->drawError();
            if (error.isEmpty())
                break;
            ++failed;
            QVERIFY2(message.match(error).hasMatch(), qPrintable(error));
            QCOMPARE(modelPixels(frame), 0);
            QCOMPARE(told.count(), 1);
            QCOMPARE(told.takeFirst().at(0).toString(), error);
            // The next draw with room draws the model.
            const QImage whole = view.grabFramebuffer();
            QVERIFY(view.item()->drawError().isEmpty());
            QVERIFY(modelPixels(whole) > 100);
            QVERIFY(k < 100);
            // Start again from nothing built.
            view.item()->setMode(QvItemGL::ModeSolid);
            QVERIFY(view.item()->loadFile(path));
            view.item()->setMode(mode);
        }
        QVERIFY2(failed > 0, "no allocation of the draw could be made to fail");
        QCOMPARE(told.count(), 0);
    }

    // The GPU's memory runs out too: a buffer the driver cannot allocate is told like the
    // draw's arrays, and filled at the next draw instead of being taken as filled.
    void gpuBufferWithoutRoomIsToldAndRetried()
    {
        if (!AddressSpaceLimit::isAvailable())
            QSKIP("The address space cannot be limited under AddressSanitizer");
        const QString small = dir.filePath(QStringLiteral("small.stl"));
        const QString large = dir.filePath(QStringLiteral("large.stl"));
        QVERIFY(StlFixture::writeStl(small, torus(2.0f, 0.7f, 24, 12)));
        // 300,000 triangles: 10.8 MB of corner positions in one buffer.
        QVERIFY(StlFixture::writeStl(large, torus(2.0f, 0.7f, 600, 250)));
        QtWidgetGLStl view;
        QVERIFY(showFirstFrame(view, small));
        QVERIFY(view.item()->loadFile(large));
        view.fitToModel();
        QSignalSpy told(&view, &QtWidgetGLStl::drawFailed);
        QImage frame;
        {
            // Software OpenGL keeps its buffers in the process: far less room than the buffer
            // needs, far more than the rest of the frame does.
            AddressSpaceLimit limit(rlim_t(4) << 20);
            QVERIFY(limit.isActive());
            frame = view.grabFramebuffer();
        }
        const QString error = view.item()->drawError();
        QVERIFY2(error.startsWith(QStringLiteral("Not enough memory to draw the model: it needs "
                                                 "about ")),
                 qPrintable(error));
        QCOMPARE(modelPixels(frame), 0);
        QCOMPARE(told.count(), 1);
        const QImage whole = view.grabFramebuffer();
        QVERIFY(view.item()->drawError().isEmpty());
        QVERIFY(modelPixels(whole) > 1000);
    }
};

CORVANA_WIDGET_TEST_MAIN(TestDrawOutOfMemory)
#include "tst_drawoutofmemory.moc"
