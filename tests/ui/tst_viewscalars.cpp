// Slices and scalar colours with their legend, read from the pixels.

#include "ViewTesting.h"
#include "WidgetTestMain.h"

// Loads small box models into a view and compares pixels of grabbed frames with what slice mode,
// scientific mode and the legend should draw; the last test checks the legend's number text
// without a view. Each drawing test builds its own View, sets the mode and switches, and then
// grabs a frame. A grabbed image does not follow later changes, so a new one is needed after each
// switch.
class TestViewScalars : public ViewTest
{
    Q_OBJECT

private slots:
    // The boxes are apart in y and land in separate halves of the image, so counting colours in
    // each half tells which contour got which colour.
    void sliceModeDrawsContourLines()
    {
        View view;
        // Two boxes side by side: every slice has two contours, the left box's first.
        QVector<StlFixture::Facet> facets =
            box(QVector3D(-0.75f, -2, -1), QVector3D(0.75f, -0.5f, 1));
        facets += box(QVector3D(-0.75f, 0.5f, -1), QVector3D(0.75f, 2, 1));
        QVERIFY(open(view, fixture("two.stl", facets), 6.0f));
        const QColor light(200, 200, 200);
        // Equal top and bottom colours make the background uniform, so that countDifferent()
        // against light counts only what the slices drew.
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
            // Slices count from the bottom: 3 must leave the upper half empty, -1 must draw
            // nothing, and 80, past the 50 there are, must still draw the upper ones.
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
            // Turns a row into a fraction of the face's height, 0 at row 0.75h and 1 at row 0.25h;
            // the added 0.5 takes the row's centre. With h = 400, row 296 gives 3.5 / 200 = 0.0175
            // and row 104 gives 195.5 / 200 = 0.9775.
            const float t = (0.75f * h - (y + 0.5f)) / (0.5f * h);
            PROBE(image, x, y, scale.colorAt(t));
        }
        // A fixed colour, since the expectations above come from ColorScale itself and would
        // follow a change in it.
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
        // The legend is two logical inches by one, a quarter inch from the right and bottom edges.
        // At 96 DPI left is w - 216, right is w - 25 and top is h - 120.
        const int left = w - 2 * dx - dx / 4;
        const int right = left + 2 * dx - 1;
        const int top = h - dy / 4 - dy;
        // The bar's area is a third of an inch smaller each way and centred: at 96 DPI 160 by 64
        // pixels, 16 in from the left, with barRow 48 below top.
        const int cw = 2 * dx - dx / 3;
        const int ch = dy - dy / 3;
        const int barLeft = left + (2 * dx - cw) / 2;
        const int barRow = top + (dy - ch) / 2 + ch / 2;
        QvItemGLStl *item = view.item();
        item->setLighting(false);
        item->setMode(QvItemGL::ModeScientific);
        QImage image = view.grabFramebuffer();
        image.save(QStringLiteral("%1/legend.png").arg(outputDir()));
        // Probes on neighbouring columns pin the red outline to the pixel: present at left and
        // right, gone one column further out.
        PROBE(image, left, barRow, QColor(Qt::red));
        PROBE(image, left - 1, barRow, flat);
        PROBE(image, right, barRow, QColor(Qt::red));
        PROBE(image, right + 1, barRow, flat);
        PROBE(image, left + 2, top + 2, mix(flat, Qt::red, 50.0 / 255.0));
        // The bar runs through the first scale: blue, green at the middle, red.
        const auto bgr = [](double t) {
            return t < 0.5 ? mix(Qt::blue, Qt::green, 2 * t) : mix(Qt::green, Qt::red, 2 * t - 1);
        };
        // Both ends, a quarter and the middle. With cw = 160 the second is 40, where t = 40 / 159
        // = 0.252, about half way from blue to green.
        for (int at : {2, cw / 4, cw / 2, cw - 3}) {
            const QColor expected = bgr(double(at) / (cw - 1));
            if (!near(image.pixel(barLeft + at, barRow), expected, Tolerance::gradient)) {
                keep(image, "failed");
                QFAIL(qPrintable(QStringLiteral("bar at %1 is %2, expected %3")
                                     .arg(at)
                                     .arg(describe(image.pixel(barLeft + at, barRow)),
                                          describe(expected.rgb()))));
            }
        }
        // Title above the bar, limits below it, in white.
        const int text = (dy - ch) / 2;
        QVERIFY(anyNear(image, QRect(barLeft, top + text, cw / 2, ch / 5), Qt::white,
                        Tolerance::textOrBackground));
        QVERIFY(anyNear(image, QRect(barLeft, top + dy - text - ch / 5, cw / 4, ch / 5), Qt::white,
                        Tolerance::textOrBackground));
        QVERIFY(anyNear(image,
                        QRect(barLeft + cw * 3 / 4, top + dy - text - ch / 5, cw / 4, ch / 5),
                        Qt::white, Tolerance::textOrBackground));

        view.setShowColorScale(false);
        image = view.grabFramebuffer();
        PROBE(image, left, barRow, flat);
        // Switched on again before the mode changes, so that solid mode alone accounts for the
        // legend missing from the last frame.
        view.setShowColorScale(true);
        item->setMode(QvItemGL::ModeSolid);
        image = view.grabFramebuffer();
        PROBE(image, left, barRow, flat);
    }

    // A value becomes 0 only when it is tiny beside the range: -5.07771e-17 does with range 2,
    // while 2.5e-9 stays with range 1e-8, and -1e-20 stays where the range is 0. Otherwise six
    // significant digits are expected.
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
};

CORVANA_WIDGET_TEST_MAIN(TestViewScalars)
#include "tst_viewscalars.moc"
