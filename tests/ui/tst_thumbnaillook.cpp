// corvana-thumbnailer draws on the processor what the window draws with OpenGL: a face in any
// direction takes the colour the window gives it at start.

#include "ViewTesting.h"
#include "WidgetTestMain.h"
#include "item/Scene.h"
#include "tools/corvana-thumbnailer/Thumbnail.h"
#include "tools/corvana-thumbnailer/ThumbnailFrame.h"

namespace {

// A square of side 2 centred on the origin, facing along normal: its front is the side the
// normal points to.
QVector<StlFixture::Facet> square(const QVector3D &normal)
{
    const QVector3D n = normal.normalized();
    const QVector3D helper = std::abs(n.z()) < 0.9f ? QVector3D(0, 0, 1) : QVector3D(1, 0, 0);
    const QVector3D s = QVector3D::crossProduct(helper, n).normalized();
    const QVector3D t = QVector3D::crossProduct(n, s);
    const QVector3D a = -s - t, b = s - t, c = s + t, d = -s + t;
    return {{a, b, c, n, 0}, {a, c, d, n, 0}};
}

} // namespace

class TestThumbnailLook : public ViewTest
{
    Q_OBJECT

private slots:
    void faceTakesTheWindowsColour_data()
    {
        QTest::addColumn<QVector3D>("normal");
        QTest::newRow("top") << QVector3D(0, 0, 1);
        QTest::newRow("front") << QVector3D(0, -1, 0);
        QTest::newRow("right") << QVector3D(1, 0, 0);
        QTest::newRow("slanted") << QVector3D(1, 0.5f, 0.2f);
        QTest::newRow("nearly facing the eye") << QVector3D(0.2f, -1, 0.1f);
        // Within 37 and 26 degrees of the view axis, where the highlight shows.
        QTest::newRow("in the highlight's rim") << QVector3D(0.217f, -0.217f, 0.952f);
        QTest::newRow("in the highlight") << QVector3D(0.34f, -0.34f, 0.88f);
        QTest::newRow("facing the eye") << QVector3D(1, -1, 1);
        QTest::newRow("turned away") << QVector3D(-1, 1, -1);
    }

    void faceTakesTheWindowsColour()
    {
        QFETCH(QVector3D, normal);
        View view;
        QVERIFY(open(view, fixture("square.stl", square(normal))));
        view.item()->setMaterial(int(startMaterial));
        view.setStandardView(QtWidgetGL::ViewIsometric);
        const QImage window = view.grabFramebuffer();
        const QRgb expected = window.pixel(window.width() / 2, window.height() / 2);
        // The model does not reach the window's corner: the window is not a picture of it.
        QVERIFY(near(window.pixel(0, 0), flat));

        QString error;
        const QImage thumbnail =
            drawThumbnail(*view.fileStl(), 64, &error).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!thumbnail.isNull(), qPrintable(error));
        const QRgb middle = thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2);
        QCOMPARE(qAlpha(middle), 255);
        if (!near(middle, QColor(expected))) {
            keep(window, "window");
            keep(thumbnail, "thumbnail");
            QFAIL(qPrintable(QStringLiteral("the thumbnail shows %1, the window %2")
                                 .arg(describe(middle), describe(expected))));
        }
    }

    // The corners of a box are among its points, so the window's fit from the isometric
    // direction in a square view puts the eye where the thumbnail's camera stands.
    void cameraIsTheWindowsIsometricFit()
    {
        View view;
        QVERIFY(open(view, fixture("box.stl", box(QVector3D(1, -2, 3), QVector3D(5, 0, 4)))));
        QCOMPARE(view.width(), view.height());
        view.setStandardView(QtWidgetGL::ViewIsometric);
        view.fitView();

        ThumbnailFrame frame;
        QVERIFY(frameModel(*view.fileStl(), 64, &frame));
        QCOMPARE(frame.centre, view.fileStl()->center());
        QCOMPARE(frame.backward, view.viewZ);
        QCOMPARE(frame.right, view.viewX);
        QCOMPARE(frame.distance, view.distance);
    }
};

CORVANA_WIDGET_TEST_MAIN(TestThumbnailLook)
#include "tst_thumbnaillook.moc"
