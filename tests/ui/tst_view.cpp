// The view as a widget: its frame, its repaints, and the camera that the mouse drives.

#include "ViewTesting.h"
#include "WidgetTestMain.h"

// Tests that read pixels show the view and wait for exposure before grabbing a frame. The camera
// tests further down send events to a view that is not shown and compare its fields directly.
class TestView : public ViewTest
{
    Q_OBJECT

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
            // A row's colour is taken at its pixel centre. With 400 rows the first lies at 0.5 /
            // 400 = 0.00125 and the last at 0.99875, so neither has quite the pure end colour.
            const QColor expected = mix(top, bottom, (y + 0.5) / h);
            // Probed near the right edge, clear of the axis inset at the lower left.
            PROBE(image, image.width() - 3, y, expected);
        }
    }

    void axisInsetIsAnInchSquareAQuarterInchFromTheCorner()
    {
        View view;
        view.resize(600, 500);
        // One colour at top and bottom makes the background uniform, so a differing pixel must
        // come from the inset.
        view.setBackgroundTop(flat);
        view.setBackgroundBottom(flat);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int dx = view.logicalDpiX();
        const int dy = view.logicalDpiY();
        QImage image = view.grabFramebuffer();
        const int h = image.height();
        // Image rows count downwards while the inset is measured from the bottom edge. At 96 dpi
        // and a height of 500 the outline lies at columns 24 and 119 and at rows 380 and 475,
        // which makes 96 pixels each way with the border included.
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
        // Each search box starts about a fifth of an inch from the centre, where the arrows meet,
        // and is seven pixels across. At 96 dpi the centre column is 72, so the box for the right
        // arm covers columns 91 to 109.
        const QRect rightArm(cx + dx / 5, cy - 3, dx / 5, 7);
        const QRect upArm(cx - 3, cy - dy / 5 - dy / 5, 7, dy / 5);
        if (!anyNear(image, rightArm, Qt::green) || !anyNear(image, upArm, Qt::blue) ||
            !anyNear(image, QRect(cx - 2, cy, 2, 2), Qt::red)) {
            keep(image, "failed");
            QFAIL("arrows are missing or misplaced");
        }
        // The labels are white.
        if (!anyNear(image, QRect(cx, cy - dy / 2 + 1, dx / 2, dy / 2), Qt::white,
                     Tolerance::textOrBackground)) {
            keep(image, "failed");
            QFAIL("labels are missing");
        }

        view.setShowAxis(false);
        image = view.grabFramebuffer();
        // One point on the outline and one on the green arm must both be plain background again,
        // so outline and arrows go together.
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
        // The white pixels of each letter are counted alone and then together; if neither label
        // covers the other, the joint count is at least the sum. The trailing spaces widen the
        // first label without adding white pixels.
        view.texts = QStringList{"X    "};
        const int x = countNear(view.grabFramebuffer(), all, Qt::white);
        view.texts = QStringList{"", "Z"};
        const int z = countNear(view.grabFramebuffer(), all, Qt::white);
        view.texts = QStringList{"X    ", "Z"};
        const QImage both = view.grabFramebuffer();
        // Had no letters been drawn, the comparison below would be 0 < 0 and the test would pass
        // without showing anything.
        QVERIFY(x > 20 && z > 20);
        if (countNear(both, all, Qt::white) < x + z) {
            keep(both, "failed");
            QFAIL("the nearer label's clear box hides the farther label");
        }
    }

    void repaintsOnlyAfterAChange_data()
    {
        // The number selects a case in the switch of the test; 7 goes to the default branch.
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
        // Clearing a measurement is a change only if there is one, so a point is set here, before
        // the frame count settles and its own repaint could be mistaken for the later one.
        if (change == 6) {
            QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, view.rect().center());
            QCOMPARE(view.measurement().pointCount(), 1);
        }
        // The view looks for changes at every tick of its timer: count ticks, not time.
        auto *timer = view.findChild<QTimer *>();
        QVERIFY(timer);
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Three ticks and at least one frame give the view time to paint everything that opening
        // it has changed.
        QTRY_VERIFY(ticks.count() >= 3 && view.frames > 0);
        const int settled = view.frames;
        ticks.clear();
        QTRY_VERIFY(ticks.count() >= 3);
        // Three further ticks without a new frame show that the timer alone does not repaint.
        // Without this, the final check would pass for a view that paints all the time.
        QCOMPARE(view.frames, settled);
        switch (change) {
        case 0:
            view.item()->setMode(QvItemGL::ModeMesh);
            break;
        case 1:
            view.fileStl()->rotate(10.0f, 0);
            break;
        case 2:
            // The vectors are assigned directly, with no setter involved, so the change has to be
            // noticed by looking at them on a tick.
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
        // Dragging across the full width or height turns the camera by 250 degrees. Turning by
        // -250 equals turning by 110, so c is about -0.342 and s about 0.940, and the horizontal
        // row ends with the backward vector near (-0.342, 0.940, 0).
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
        // The end point is (640, 0) or (0, 480), one pixel past the last, so the drag covers
        // exactly the whole side.
        const QPoint to(move.x() * view.width(), move.y() * view.height());
        send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        QVERIFY(view.rotating);
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        // A move event names no button as its cause but still lists the one held down, which is
        // what tells a drag from a plain move.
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
        // A full-width drag to the right lowers panX by 0.175, and a full-height drag down raises
        // panY by as much. The orientation stays as it was.
        QCOMPARE(view.panX, -0.175);
        QCOMPARE(view.panY, 0.175);
        QCOMPARE(view.viewZ, QVector3D(1, 0, 0));
    }

    void onlyASingleButtonStartsADrag()
    {
        View view;
        view.resize(640, 480);
        // The middle button changes the cursor but starts neither mode, so moving with it keeps
        // the open hand.
        send(view, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, QPoint(5, 5));
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, QPoint(300, 200));
        QVERIFY(!view.rotating && !view.panning);
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        send(view, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, QPoint(300, 200));
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);

        send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(5, 5));
        // A left press while the right button is still held must not switch to rotating; the pan
        // already begun goes on.
        send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton,
             QPoint(5, 5));
        QVERIFY(view.panning);
        QVERIFY(!view.rotating);
        send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton,
             QPoint(69, 5));
        QCOMPARE(view.viewZ, QVector3D(1, 0, 0));
        // The mouse moved from 5 to 69, which is 64 of 640 pixels or a tenth of the width, so panX
        // is a tenth of 0.175.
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
        // A notch moves the camera by 120 * 0.1 = 12. From 20 the first leads to 8 and the second
        // would give -4, so the distance stops at 0 and stays there.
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
        // These two checks make sure that the drags had an effect; otherwise the double click
        // would have nothing to restore.
        QVERIFY(view.viewZ != QVector3D(1, 0, 0));
        QVERIFY(view.panX != 0.0);
        send(view, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(view.viewZ, QVector3D(1, 0, 0));
        QCOMPARE(view.viewX, QVector3D(0, 1, 0));
        QCOMPARE(view.viewY, QVector3D(0, 0, 1));
        QCOMPARE(view.panX, 0.0);
        QCOMPARE(view.panY, 0.0);
        // The wheel added 240 * 0.1 = 24 to the starting 10, and the double click leaves that zoom
        // alone.
        QCOMPARE(view.distance, 10.0f + 24.0f);
    }

    // The fitted rows agree with a distance of 2.5 times the longest side and a step of the x side
    // divided by 400: 40 gives 100 and 10 gives 0.025. With x flat the distance still becomes 2.5
    // * 8 = 20 and just the step keeps its 0.1. The last three rows keep both starting values.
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
        // Only the first row is fitted to 100. There a notch moves 120 * 0.025 = 3, which shows
        // that the wheel uses the new step.
        if (distance == 100.0f) {
            wheel(view, 120);
            QCOMPARE(view.distance, 97.0f);
        }
    }

    // At 96 dpi the preferred size is 768 pixels square and the smallest 576.
    void sizeHintIsEightInches()
    {
        View view;
        QCOMPARE(view.sizeHint(), QSize(8 * view.logicalDpiX(), 8 * view.logicalDpiY()));
        QCOMPARE(view.minimumSizeHint(), QSize(6 * view.logicalDpiX(), 6 * view.logicalDpiY()));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestView)
#include "tst_view.moc"
