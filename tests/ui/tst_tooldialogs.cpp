/*
 * Works the rotate, scale, slice and scientific dialogs against a real view with a cube loaded,
 * entering values as a user would and checking the model that results. The cube is written to disk
 * once; each test then gets a new window and view and loads it afresh, so no test sees another's
 * changes. The dialogs receive the view at construction and act on the model behind view->item(),
 * which the tests read through model(). The slice and scientific tests also check the view's own
 * settings, and the legend test compares rendered frames.
 */
#include "PixelProbe.h"
#include "StlFixture.h"
#include "dialogs/QtDialogRotate.h"
#include "dialogs/QtDialogScale.h"
#include "dialogs/QtDialogScientific.h"
#include "dialogs/QtDialogSlice.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtComboBoxScale.h"
#include "widgets/QtLineEditFloat.h"
#include "widgets/QtSpinBox.h"

#include "WidgetTestMain.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Needs a dialog that holds a button box with the wanted standard button, as the result goes
// straight into mouseClick().
QPushButton *button(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox *>()->button(which);
}

// What a user types into a field: select what is there and replace it.
void type(QWidget *field, const QString &text)
{
    // Ctrl+A selects the old content, so the first key replaces it: a box showing 50 ends up with
    // 20, not with digits added to the 50. Typing key by key also runs the field's own input
    // checks, which setting the text would bypass.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// A turn by 90 degrees computed in floating point may leave tiny residues where exact zeros
// belong. The tolerance is an absolute distance of 0.00001, which suits coordinates around 1 but
// not large ones.
bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

QString text(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// Lists corners 1 to 3 of each triangle in the model's order, as copies. A list taken before an
// operation therefore keeps the old values and can be compared with a later one index by index.
QList<QVector3D> vertices(const FileStl *model)
{
    QList<QVector3D> result;
    for (const TriangleStl &t : model->triangles())
        for (int k = 1; k <= 3; ++k)
            result << t.vertex(k);
    return result;
}

} // namespace

class TestToolDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Set once in initTestCase() and read by init() before each test.
    QString cubePath;
    // Parent of the view, so deleting it deletes both. The two pointers are valid between init()
    // and cleanup() and null outside a test.
    QWidget *window = nullptr;
    QtWidgetGLStl *view = nullptr;

    // Looked up through the view at each call, so it follows the view of the running test.
    FileStl *model() const { return view->item()->fileStl(); }

    // Shows a dialog for the current view and makes it the active window, so that focus and keys
    // reach its fields. It returns null if the dialog does not get exposed, which callers check
    // with QVERIFY. The QPointer lets a test see when the dialog has been deleted.
    template <typename Dialog> QPointer<Dialog> open()
    {
        QPointer<Dialog> dialog = new Dialog(view, window);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        QApplication::setActiveWindow(dialog);
        return dialog;
    }

private slots:
    // Runs once before everything else. If it fails, Qt Test skips the test functions, which would
    // have no cube to load.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        cubePath = dir.filePath("cube.stl");
        StlFixture::Binary cube;
        cube.facets = StlFixture::unitCube();
        QVERIFY(StlFixture::writeFile(cubePath, cube.bytes()));
    }

    // Qt Test calls this before each test function and again for each data row, so every angle or
    // factor is applied to an untouched cube.
    void init()
    {
        window = new QWidget;
        view = new QtWidgetGLStl(window);
        view->setFixedSize(400, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(view->item()->loadFile(cubePath));
    }

    void cleanup()
    {
        // The view goes with its parent, so its pointer is only cleared and must not be deleted as
        // well.
        delete window;
        window = nullptr;
        view = nullptr;
    }

    // axisDowns is the number of Down keys from Axis X: 0 for x, 1 for y, 2 for z. A turn of 90
    // about z takes (x, y) to (-y, x), so the cube's x range 0 to 1 becomes -1 to 0 while y still
    // covers 0 to 1.
    void rotateTurnsTheModelOnOk_data()
    {
        QTest::addColumn<QString>("angle");
        QTest::addColumn<int>("axisDowns");
        QTest::addColumn<QVector3D>("minimum");
        QTest::addColumn<QVector3D>("maximum");
        QTest::newRow("90 about z") << "90" << 2 << QVector3D(-1, 0, 0) << QVector3D(0, 1, 1);
        QTest::newRow("-90 about x") << "-90" << 0 << QVector3D(0, 0, -1) << QVector3D(1, 1, 0);
        QTest::newRow("180 about y") << "180" << 1 << QVector3D(-1, 0, -1) << QVector3D(0, 1, 0);
        QTest::newRow("angle left at 0") << "" << 2 << QVector3D(0, 0, 0) << QVector3D(1, 1, 1);
    }
    void rotateTurnsTheModelOnOk()
    {
        QFETCH(QString, angle);
        QFETCH(int, axisDowns);
        QFETCH(QVector3D, minimum);
        QFETCH(QVector3D, maximum);
        QPointer<QtDialogRotate> dialog = open<QtDialogRotate>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Rotate"));
        auto *field = dialog->findChild<QtLineEditFloat *>();
        auto *axis = dialog->findChild<QComboBox *>();
        QCOMPARE(field->text(), QStringLiteral("0"));
        QCOMPARE(axis->currentText(), QStringLiteral("Axis X"));
        if (!angle.isEmpty())
            type(field, angle);
        axis->setFocus();
        for (int i = 0; i < axisDowns; ++i)
            QTest::keyClick(axis, Qt::Key_Down);
        QSignalSpy rotated(dialog.data(), &QtDialogRotate::fileStlRotated);
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        // OK emits the signal once even in the row that leaves the angle at 0.
        QCOMPARE(rotated.count(), 1);
        QVERIFY2(fuzzyEqual(model()->minimum(), minimum), qPrintable(text(model()->minimum())));
        QVERIFY2(fuzzyEqual(model()->maximum(), maximum), qPrintable(text(model()->maximum())));
        // The dialog deletes itself after OK, but not necessarily before the click returns, so the
        // check waits for it.
        QTRY_VERIFY(dialog.isNull());
    }

    void rotateOfPointOnXAxis()
    {
        // (1, 0, 0) turned by 90 about z lands on (0, 1, 0): right-handed, about the origin.
        QPointer<QtDialogRotate> dialog = open<QtDialogRotate>();
        QVERIFY(dialog);
        const QList<QVector3D> before = vertices(model());
        type(dialog->findChild<QtLineEditFloat *>(), "90");
        // Index 2 is the z axis, the entry that two Down keys reach in the test above.
        dialog->findChild<QComboBox *>()->setCurrentIndex(2);
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        const QList<QVector3D> after = vertices(model());
        QCOMPARE(after.size(), before.size());
        // The bounds cannot tell this turn from mirroring x, since both give the box from (-1, 0,
        // 0) to (0, 1, 1). Comparing vertex by vertex can, and it also shows that the triangles
        // keep their order.
        for (int i = 0; i < before.size(); ++i)
            QVERIFY(fuzzyEqual(after[i], QVector3D(-before[i].y(), before[i].x(), before[i].z())));
    }

    // The three typed texts and the factors must agree in each row. The last row uses a different
    // factor for each axis, so swapped fields would show, and its negative z factor mirrors the
    // cube.
    void scaleMultipliesEveryCoordinateOnOk_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("z");
        QTest::addColumn<QVector3D>("factors");
        QTest::newRow("2, 2, 2") << "2"
                                 << "2"
                                 << "2" << QVector3D(2, 2, 2);
        QTest::newRow("1, 1, 1") << "1"
                                 << "1"
                                 << "1" << QVector3D(1, 1, 1);
        QTest::newRow("per axis") << "0.5"
                                  << "3"
                                  << "-1" << QVector3D(0.5f, 3, -1);
    }
    void scaleMultipliesEveryCoordinateOnOk()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, z);
        QFETCH(QVector3D, factors);
        // Both are read before the dialog opens, as OK changes the model in place.
        const QList<QVector3D> before = vertices(model());
        const float volume = model()->volume();
        QPointer<QtDialogScale> dialog = open<QtDialogScale>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Scale"));
        const QList<QtLineEditFloat *> fields = dialog->findChildren<QtLineEditFloat *>();
        QCOMPARE(fields.size(), 3);
        // 1 is the neutral factor, so a field left alone leaves its axis unscaled.
        for (QtLineEditFloat *field : fields)
            QCOMPARE(field->text(), QStringLiteral("1"));
        // The fields are taken as x, y and z in the order findChildren() returns them.
        type(fields[0], x);
        type(fields[1], y);
        type(fields[2], z);
        QSignalSpy scaled(dialog.data(), &QtDialogScale::fileStlScaled);
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(scaled.count(), 1);
        const QList<QVector3D> after = vertices(model());
        for (int i = 0; i < before.size(); ++i)
            QVERIFY(fuzzyEqual(after[i], before[i] * factors));
        // The volume is signed: the last row multiplies it by 0.5 * 3 * -1 = -1.5, so it must
        // change sign as well as size, because mirroring reverses the winding of the triangles.
        QVERIFY(qAbs(model()->volume() - volume * factors.x() * factors.y() * factors.z()) < 1e-5f);
        QTRY_VERIFY(dialog.isNull());
    }

    void cancelOrEscapeChangeNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void cancelOrEscapeChangeNothing()
    {
        QFETCH(bool, escape);
        const QList<QVector3D> before = vertices(model());
        QPointer<QtDialogRotate> rotate = open<QtDialogRotate>();
        QVERIFY(rotate);
        QSignalSpy rotated(rotate.data(), &QtDialogRotate::fileStlRotated);
        // A value is typed first so that there is something to discard; an untouched dialog would
        // pass without proving much.
        type(rotate->findChild<QtLineEditFloat *>(), "45");
        if (escape)
            QTest::keyClick(rotate, Qt::Key_Escape);
        else
            QTest::mouseClick(button(rotate, QDialogButtonBox::Cancel), Qt::LeftButton);
        // Waiting until the dialog is gone means that a signal emitted while closing would already
        // be counted below.
        QTRY_VERIFY(rotate.isNull());
        QCOMPARE(rotated.count(), 0);

        QPointer<QtDialogScale> scale = open<QtDialogScale>();
        QVERIFY(scale);
        QSignalSpy scaled(scale.data(), &QtDialogScale::fileStlScaled);
        type(scale->findChild<QtLineEditFloat *>(), "3");
        if (escape)
            QTest::keyClick(scale, Qt::Key_Escape);
        else
            QTest::mouseClick(button(scale, QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(scale.isNull());
        QCOMPARE(scaled.count(), 0);
        // Compared with ==, not fuzzyEqual(): the coordinates must be the very same, not merely
        // close.
        QCOMPARE(vertices(model()), before);
    }

    void refreshResetsTheRotateFields()
    {
        QPointer<QtDialogRotate> dialog = open<QtDialogRotate>();
        QVERIFY(dialog);
        type(dialog->findChild<QtLineEditFloat *>(), "45");
        // The angle and the axis are changed without pressing OK, so refresh() has to drop both
        // entries. It must also leave the dialog at a fixed size.
        dialog->findChild<QComboBox *>()->setCurrentIndex(1);
        dialog->refresh();
        QCOMPARE(dialog->findChild<QtLineEditFloat *>()->text(), QStringLiteral("0"));
        QCOMPARE(dialog->findChild<QComboBox *>()->currentIndex(), 0);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        // The dialog has not been closed in this test, so it is deleted here.
        delete dialog;
    }

    void sliceDialogReslicesOnTypedCount()
    {
        view->item()->setMode(3);
        QPointer<QtDialogSlice> dialog = open<QtDialogSlice>();
        QVERIFY(dialog);
        auto *spinBox = dialog->findChild<QtSpinBox *>();
        auto *slider = dialog->findChild<QSlider *>();
        auto *checkBox = dialog->findChild<QCheckBox *>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Slice"));
        // The fields start from the model's state: with 50 slices the slider runs from 1 to 50 and
        // stands at its upper end.
        QCOMPARE(spinBox->value(), 50);
        QCOMPARE(spinBox->minimum(), 3);
        QCOMPARE(spinBox->maximum(), 1000);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 50);
        QCOMPARE(slider->value(), 50);
        QCOMPARE(checkBox->text(), QStringLiteral("Use colors"));
        QVERIFY(checkBox->isChecked());

        // Re-slicing waits for the pause after the last key.
        type(spinBox, "20");
        // Read before the event loop runs, so the spin box's countdown cannot have fired yet.
        QCOMPARE(model()->sliceCount(), 50);
        QTRY_COMPARE(model()->sliceCount(), 20);
        // The title keeps naming the window; the time of the cut stands below the fields.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Slice"));
        const auto *time = dialog->findChild<QLabel *>(QStringLiteral("sliceTime"));
        QVERIFY(time);
        QVERIFY2(time->text().startsWith(QStringLiteral("Slicing: ")), qPrintable(time->text()));
        QVERIFY(time->text().endsWith(QStringLiteral(" s")));
        // The slider follows the new count. Its old value of 50 lies outside the new range, so it
        // ends at 20 and the view shows that slice.
        QCOMPARE(slider->maximum(), 20);
        QCOMPARE(slider->value(), 20);
        QCOMPARE(view->item()->sliceShown(), 20);
        // An override cursor covers the whole application until it is restored, so none may remain
        // after the cut.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // The count it already has does not re-slice.
        dialog->refresh();
        // refresh() empties the time label, which makes the label a marker for the steps below:
        // another cut would fill it again.
        QVERIFY(time->text().isEmpty());
        QSignalSpy timed(spinBox, &QtSpinBox::valueTimed);
        type(spinBox, "20");
        // valueTimed does come for the same 20, so the empty label afterwards means that the
        // report was ignored, not that it never arrived.
        QVERIFY(timed.wait(1000));
        // A re-slice would be posted by the report.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(time->text().isEmpty());

        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(view->item()->sliceShown(), 1);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(view->item()->sliceShown(), 20);
        // Each Down key lowers the slider by one, so fifteen of them lead from 20 to 5. The view
        // is expected to follow every key without a wait.
        for (int i = 0; i < 15; ++i)
            QTest::keyClick(slider, Qt::Key_Down);
        QCOMPARE(view->item()->sliceShown(), 5);

        QTest::mouseClick(checkBox, Qt::LeftButton);
        QVERIFY(!view->item()->sliceColors());
    }

    void sliceDialogDeletedWhileCursorShowsDoesNotSlice()
    {
        QPointer<QtDialogSlice> dialog = open<QtDialogSlice>();
        QVERIFY(dialog);
        auto *spinBox = dialog->findChild<QtSpinBox *>();
        type(spinBox, "20");
        // A display-mode change the user asked for is still pending when the focus loss starts
        // re-slicing; it closes and deletes the dialog at once, as the dialog manager does.
        QMetaObject::invokeMethod(
            window,
            [dialog] {
                dialog->close();
                delete dialog.data();
            },
            Qt::QueuedConnection);
        // Moving the focus makes the spin box report 20 at once, while the queued call above is
        // still waiting to delete the dialog.
        dialog->findChild<QCheckBox *>()->setFocus();
        QTRY_VERIFY(dialog.isNull());
        // The count stays at 50 because the pending cut must be given up with the dialog. The
        // cursor has to be restored all the same, although the dialog that set it is gone.
        QCOMPARE(model()->sliceCount(), 50);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void sliceRefreshTouchesNothing()
    {
        QPointer<QtDialogSlice> dialog = open<QtDialogSlice>();
        QVERIFY(dialog);
        // The shown slice, the colours and the count are changed directly, without the dialog's
        // fields, so that refresh() has something to pick up.
        view->item()->setSliceShown(7);
        view->item()->setSliceColors(false);
        QVERIFY(model()->slice(30).endsWith(QStringLiteral(" s")));
        dialog->refresh();
        QCOMPARE(dialog->findChild<QtSpinBox *>()->value(), 30);
        QCOMPARE(dialog->findChild<QSlider *>()->maximum(), 30);
        QCOMPARE(dialog->findChild<QSlider *>()->value(), 7);
        QVERIFY(!dialog->findChild<QCheckBox *>()->isChecked());
        // Slider and check box also write to the view when a user moves them, so filling them
        // could overwrite what was just read. The 7 and the 30 must survive that.
        QCOMPARE(view->item()->sliceShown(), 7);
        QCOMPARE(model()->sliceCount(), 30);
    }

    void scientificDialogRecoloursAndSwitchesLegend()
    {
        view->item()->setMode(4);
        QPointer<QtDialogScientific> dialog = open<QtDialogScientific>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Scientific"));
        auto *scales = dialog->findChild<QtComboBoxScale *>();
        QComboBox *values = nullptr;
        // The scale box is a QComboBox too and is found along with the other one, so the value box
        // is whichever is not the scale box.
        for (QComboBox *box : dialog->findChildren<QComboBox *>())
            if (box != scales)
                values = box;
        auto *checkBox = dialog->findChild<QCheckBox *>();
        QCOMPARE(scales->count(), model()->colorScaleCount());
        QCOMPARE(scales->currentText(), model()->colorScale(0)->name());
        QCOMPARE(values->currentText(), QStringLiteral("Range Z"));
        QCOMPARE(checkBox->text(), QStringLiteral("Show color scale"));
        QVERIFY(checkBox->isChecked());

        // Gives one colour per corner in triangle order, so comparing two lists compares the
        // colouring of the whole model.
        auto colors = [this] {
            QList<QColor> result;
            for (const TriangleStl &t : model()->triangles())
                for (int k = 1; k <= 3; ++k)
                    result << QColor(model()->vertexColor(t.vertex(k)));
            return result;
        };
        // Range Z: the cube's bottom and top take the two ends of the chosen scale.
        scales->setFocus();
        // The choice takes effect with the key; no button is pressed before the model is checked.
        QTest::keyClick(scales, Qt::Key_End);
        QCOMPARE(scales->currentIndex(), model()->colorScaleCount() - 1);
        QCOMPARE(model()->colorScaleIndex(), model()->colorScaleCount() - 1);
        const auto scale = model()->colorScale();
        const TriangleStl &first = model()->triangles().front();
        // The cube's heights already run from 0 to 1, so z serves directly as the position on the
        // scale: a corner at z = 0 takes colorAt(0) and one at z = 1 takes colorAt(1).
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(QColor(model()->vertexColor(first.vertex(k))),
                     scale->colorAt(first.vertex(k).z()));

        const QList<QColor> byHeight = colors();
        values->setFocus();
        // Home selects the first entry, which is value mode 0. The colours must then differ from
        // those by height, so the change has reached the model.
        QTest::keyClick(values, Qt::Key_Home);
        QCOMPARE(values->currentText(), QStringLiteral("Radius"));
        QCOMPARE(model()->valueMode(), 0);
        QVERIFY(colors() != byHeight);

        const QImage withLegend = view->grabFramebuffer();
        QTest::mouseClick(checkBox, Qt::LeftButton);
        QVERIFY(!view->showColorScale());
        QCOMPARE(model()->valueMode(), 0);
        const QImage withoutLegend = view->grabFramebuffer();
        if (withLegend == withoutLegend) {
            // The image is kept before QFAIL, which returns from the test at once.
            keep(withLegend, "legend");
            QFAIL("switching the legend off left the frame unchanged");
        }
        QTest::mouseClick(checkBox, Qt::LeftButton);
        QVERIFY(view->showColorScale());
        // Whole frames are compared, so switching the legend on again must bring back the same
        // pixels. The camera and the model must therefore stay untouched between the grabs.
        QCOMPARE(view->grabFramebuffer(), withLegend);
    }

    void scaleComboPaintsEachGradient()
    {
        QtComboBoxScale combo(view);
        QCOMPARE(combo.minimumSizeHint().width(), 2 * combo.logicalDpiX());

        // Every row's bar starts at the same x, right of the longest name.
        QAbstractItemDelegate *delegate = combo.itemDelegate();
        // Painting the rows into an image lets their pixels be read without opening the popup. The
        // samples below are taken at row 12, half the height.
        QImage image(400, 24, QImage::Format_RGB32);
        int longest = 0;
        {
            // Names are measured through a painter on the image itself, so its resolution counts.
            // The inner block ends this painter before the loop starts another, as an image takes
            // one active painter at a time.
            QPainter painter(&image);
            for (int i = 0; i < combo.count(); ++i)
                longest = qMax(longest, painter.fontMetrics().horizontalAdvance(combo.itemText(i)));
        }
        // The gap after the longest name is a fifteenth of an inch plus one pixel: at 96 dpi 96 /
        // 15 gives 6, so the bar starts 7 pixels past that width.
        const int barLeft = longest + image.logicalDpiX() / 15 + 1;
        for (int row = 0; row < combo.count(); ++row) {
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(&combo);
            option.rect = image.rect();
            // A selected row may be painted on a highlight, which would spoil the check for white
            // next to the bar.
            option.state &= ~QStyle::State_Selected;
            delegate->paint(&painter, option, combo.model()->index(row, 0));
            // Ended by hand so that painting is finished before pixels are read.
            painter.end();
            // The last pixel before the bar must still be white, which catches a bar that starts
            // too early.
            QCOMPARE(QColor(image.pixel(barLeft - 1, 12)), QColor(Qt::white));
            const auto scale = model()->colorScale(row);
            // The gradient runs from the bar's left to one pixel inside the right edge.
            const int barRight = image.width() - 2;
            for (double t : {0.1, 0.5, 0.9}) {
                // The position is worked out again from the whole pixel, since int() cuts the
                // fraction off. With a bar from 107 to 398, t = 0.5 gives x = 107 + 145 = 252 and
                // at = 145 / 291, about 0.498.
                const int x = barLeft + int(t * (barRight - barLeft));
                const float at = float(x - barLeft) / float(barRight - barLeft);
                QVERIFY2(near(image.pixel(x, 12), scale->colorAt(at), Tolerance::paintedGradient),
                         qPrintable(QStringLiteral("%1 at %2").arg(scale->name()).arg(t)));
            }
        }
    }
};

CORVANA_WIDGET_TEST_MAIN(TestToolDialogs)
#include "tst_tooldialogs.moc"
