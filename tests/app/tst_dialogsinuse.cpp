/*
 * Works the dialogs with key presses sent to whatever widget has the focus, then checks the model,
 * the labels and the pixels on the screen. Each test opens a file in a window of its own, and
 * openDialog() triggers a menu command and hands back the dialog only once it is active, since the
 * keys depend on that. Two files written beforehand serve most tests: a cube whose results can be
 * worked out by hand, and a generated figurine with enough facets to make the table scroll. Table
 * drawing is tested by comparing a grab of the screen with a fresh rendering of the same viewport.
 * The smoothing failure is brought about by making large allocations fail for a while.
 */
#include "app/MainWindow.h"
#include "dialogs/QtDialogTable.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtTableStl.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "FailingNew.h"
#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WindowDriver.h"

#include "WidgetTestMain.h"
#include <cmath>

namespace {

// A closed, lumpy shape with the extent and the kind of numbers of a scanned figurine a
// decimetre across: six significant digits, both signs, small exponents.
QVector<StlFixture::Facet> figurine(int around, int along)
{
    // The offset from the origin gives x and z both signs, while y stays positive.
    const QVector3D centre(-0.0168f, 0.1101f, -0.0015f);
    // i == around comes to the angle 2π, where i == 0 began, so the last strip of facets meets the
    // first.
    const auto point = [&](int i, int j) {
        const double u = 2 * M_PI * i / around;
        const double v = M_PI * j / along;
        // The radius varies by up to 8 percent either way. The factor is 1 at the poles, where
        // sin(v) brings all points of a ring together.
        const double bump = 1 + 0.08 * std::sin(5 * u) * std::sin(3 * v);
        return centre + QVector3D(float(0.078 * bump * std::sin(v) * std::cos(u)),
                                  float(0.077 * bump * std::cos(v)),
                                  float(0.060 * bump * std::sin(v) * std::sin(u)));
    };
    // Makes 2 * around * (along - 1) facets: 96 by 40 gives 7,488 and 600 by 250 gives 298,800.
    QVector<StlFixture::Facet> facets;
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < along; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            // The poles close with single triangles.
            if (j > 0)
                facets.append({a, b, c, {}, 0});
            // In the first row a and b fall together at the pole, and in the last row c and d do,
            // so the triangle that would have no area is left out in each.
            if (j < along - 1)
                facets.append({a, c, d, {}, 0});
        }
    }
    return facets;
}

QString rounded(const QVector3D &v)
{
    // Three decimals hide the float error a rotation leaves: 0.99999994 reads 1. Going through an
    // int also turns a tiny negative value into 0 instead of "-0", which would not match the
    // expected text.
    const auto r = [](float x) { return QString::number(qRound(double(x) * 1000) / 1000.0); };
    return QStringLiteral("(%1, %2, %3)").arg(r(v.x()), r(v.y()), r(v.z()));
}

QStringList labelTexts(const QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Follows the table's columns: 0 is the normal and 1 to 3 are the vertices, which vertex() counts
// from 1. The row has to be one of the model's.
QVector3D tableCell(const FileStl *model, int row, int column)
{
    const TriangleStl &triangle = model->triangles()[size_t(row)];
    return column == 0 ? triangle.normal() : triangle.vertex(column);
}

// What the X server shows of the table's viewport, to be compared with a fresh rendering.
QImage onScreen(QtTableStl *table)
{
    // grabWindow() takes its rectangle relative to the window whose id it is given, so the
    // viewport's corner is mapped into the dialog first.
    QWidget *window = table->window();
    const QPoint at = table->viewport()->mapTo(window, QPoint(0, 0));
    const QSize size = table->viewport()->size();
    // The pixels come from the screen as they are, including rows that were not repainted. The
    // dialog has to be uncovered, or the window above it is grabbed instead. Both images are
    // brought to one format because QImage takes images of different formats for unequal.
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage rendered(QtTableStl *table)
{
    // grab() paints the viewport anew into a pixmap, so it shows the model as it is now, whatever
    // is left on the screen.
    return table->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestDialogsInUse : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString cubePath;
    QString figurinePath;

    static FileStl *model(const MainWindow &window) { return window.view()->item()->fileStl(); }

    // Runs the command and waits until the dialog it opened is the active window, the one
    // that receives the keys.
    static QDialog *openDialog(const MainWindow &window, const QString &text, const char *className)
    {
        command(window, text)->trigger();
        QDialog *found = nullptr;
        // Takes the last match, so it is meant for a class with one dialog open at a time.
        for (QDialog *dialog : window.findChildren<QDialog *>())
            if (dialog->inherits(className))
                found = dialog;
        // Null stands for a dialog that is missing, not exposed or not active, so callers check
        // the result before they send keys.
        if (!found || !QTest::qWaitForWindowExposed(found))
            return nullptr;
        QApplication::setActiveWindow(found);
        return found->isActiveWindow() ? found : nullptr;
    }

    // Every value comes back as text, so that one data table can hold expectations of different
    // kinds. It is read anew at each call, which lets QTRY_COMPARE poll it.
    static QString observe(const MainWindow &window, const QString &what)
    {
        const FileStl *fileStl = model(window);
        if (what == "extent")
            return rounded(fileStl->minimum()) + ' ' + rounded(fileStl->maximum());
        if (what == "slices")
            return QString::number(fileStl->sliceCount());
        if (what == "header")
            return fileStl->header();
        if (what == "ambient red")
            return QString::number(double(window.view()->item()->ambient().x()));
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        cubePath = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeStl(cubePath, StlFixture::unitCube()));
        figurinePath = dir.filePath("figurine.stl");
        // 7,488 facets make as many rows, far more than fit on a screen.
        QVERIFY(StlFixture::writeStl(figurinePath, figurine(96, 40)));
    }

    // Rotate's first field turns about x: -90 degrees takes (x, y, z) to (x, z, -y), so the unit
    // cube's y still spans 0 to 1 and its z now spans -1 to 0. A key of 0 means that no extra key
    // is pressed.
    void typedValueAndReturnApply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("closes");

        // A typed value lands on the field's selected text: "-90" after an unselected "0"
        // would read 90, "2" after "1" 12.
        QTest::newRow("rotate") << "Rotate..."
                                << "QtDialogRotate"
                                << "-90" << 0 << "extent"
                                << "(0, 0, -1) (1, 1, 0)" << true;
        // Only the first field is changed, so the cube grows along x alone and its maximum goes
        // from (1, 1, 1) to (2, 1, 1).
        QTest::newRow("scale") << "Scale..."
                               << "QtDialogScale"
                               << "2" << 0 << "extent"
                               << "(0, 0, 0) (2, 1, 1)" << true;
        QTest::newRow("slice") << "Slice..."
                               << "QtDialogSlice"
                               << "20" << 0 << "slices"
                               << "20" << false;
        // Nothing is typed here: End takes the focused control to its upper limit, which the item
        // reports as 1.
        QTest::newRow("material") << "Customize..."
                                  << "QtDialogMaterialCustomize"
                                  << "" << int(Qt::Key_End) << "ambient red"
                                  << "1" << true;
    }

    void typedValueAndReturnApply()
    {
        QFETCH(QString, text);
        QFETCH(QString, className);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, what);
        QFETCH(QString, expected);

        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        // Return may delete the dialog, and the QPointer makes that visible without touching a
        // dead object.
        QPointer<QDialog> dialog = openDialog(window, text, className.toLatin1());
        QVERIFY(dialog);
        // Nothing is clicked: the field under test is the one that has the focus when the dialog
        // opens, so the user can type at once.
        QWidget *field = QApplication::focusWidget();
        QVERIFY(field);
        QCOMPARE(field->window(), dialog.data());

        QTest::keyClicks(field, typed);
        if (key)
            QTest::keyClick(field, Qt::Key(key));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(observe(window, what), expected);
        // Return is the dialog's OK, except in the slice dialog, which slices while it stays.
        QFETCH(bool, closes);
        QTRY_COMPARE(dialog.isNull(), closes);
    }

    void fileDataFollowsTheModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typed");
        QTest::newRow("rotate") << "Rotate..."
                                << "QtDialogRotate"
                                << "90";
        QTest::newRow("scale") << "Scale..."
                               << "QtDialogScale"
                               << "2";
    }

    void fileDataFollowsTheModel()
    {
        QFETCH(QString, text);
        QFETCH(QString, className);
        QFETCH(QString, typed);

        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, figurinePath));
        QDialog *dataDialog = openDialog(window, "File data...", "QtDialogTable");
        QVERIFY(dataDialog);
        auto *table = dataDialog->findChild<QtTableStl *>();
        QScrollBar *scroll = table->verticalScrollBar();
        // A third of the way down leaves rows to scroll to in both directions later on.
        scroll->setValue(scroll->maximum() / 3);
        // Screen and rendering have to agree before the change; otherwise a difference afterwards
        // could be left over from the first drawing.
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(table) == rendered(table), 20000);
        const QStringList before = labelTexts(dataDialog);

        QPointer<QDialog> dialog = openDialog(window, text, className.toLatin1());
        QVERIFY(dialog);
        // The table redraws for having lost the focus before the user has typed the value.
        QCoreApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());

        const FileStl *fileStl = model(window);
        const QStringList after = labelTexts(dataDialog);
        // Makes sure that the change altered the labels at all, before their new texts are looked
        // for.
        QVERIFY(after != before);
        // The expected texts are built from the model as it is after the change. The vectors use
        // the dialog's own formatting, so what is compared is the values and not the layout.
        for (const QString &expected :
             {QtDialogTable::vectorText("Range", fileStl->range()),
              QtDialogTable::vectorText("Maximum", fileStl->maximum()),
              QtDialogTable::vectorText("Center", fileStl->center()),
              QtDialogTable::vectorText("Minimum", fileStl->minimum()),
              QStringLiteral("Volume: %1").arg(double(fileStl->volume())),
              QStringLiteral("%1 triangles").arg(fileStl->triangleCount())})
            QVERIFY2(after.contains(expected), qPrintable(expected + " in " + after.join('|')));

        // The rows on screen, where they were and after scrolling either way, are drawn from
        // the changed model, not left from before.
        const int page = scroll->pageStep();
        // The list is evaluated once, before the first setValue(), so each position is relative to
        // the starting one. From 300 with a page of 20 they are 300, 310, 260 and 303. A move of
        // less than a page can shift pixels already on screen, and stale rows would move along
        // with them.
        for (const int position : {scroll->value(), scroll->value() + page / 2,
                                   scroll->value() - 2 * page, scroll->value() + 3}) {
            scroll->setValue(position);
            QTRY_VERIFY2_WITH_TIMEOUT(onScreen(table) == rendered(table),
                                      qPrintable(QString::number(position)), 20000);
        }
    }

    void headerShowsWhatTheFileKeeps()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        QDialog *dialog = openDialog(window, "File data...", "QtDialogTable");
        QVERIFY(dialog);
        auto *header = dialog->findChild<QLineEdit *>();
        // The table takes the first focus; the header's label names the key that reaches it,
        // its text selected.
        QCOMPARE(QApplication::focusWidget(), dialog->findChild<QtTableStl *>());
        // Sent to the dialog and not to the field: the shortcut has to find the field through its
        // label.
        QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), header);
        QVERIFY(header->hasSelectedText());

        // Eighty two-byte characters fill the field but only half of them fit in 80 bytes.
        for (int i = 0; i < 80; ++i)
            QTest::sendKeyEvent(QTest::Click, header, Qt::Key_unknown, QString(QChar(0xe9)),
                                Qt::NoModifier);
        // The field counts characters and the file counts bytes: 80 characters of two bytes in
        // UTF-8 are 160 bytes, so the model can keep 40.
        QCOMPARE(header->text().size(), 80);
        // Leaving the field hands the text to the model, and the field then has to show what was
        // kept, not what was typed.
        QTest::keyClick(header, Qt::Key_Tab);
        QCOMPARE(model(window)->header(), QString(40, QChar(0xe9)));
        QCOMPARE(header->text(), model(window)->header());
        QVERIFY(window.isWindowModified());
    }

    void untouchedHeaderChangesNothing()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        QDialog *dialog = openDialog(window, "File data...", "QtDialogTable");
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->findChild<QtTableStl *>());
        QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QLineEdit *>());
        // Passing through the field without typing must not write the header back as a change.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != dialog->findChild<QLineEdit *>());
        QVERIFY(!window.isWindowModified());
        // Closing is another moment at which the header could be written, so the modified mark is
        // checked again.
        dialog->close();
        QVERIFY(!window.isWindowModified());
    }

    // The progress dialog closes itself when a run ends, so a smoothing that fails says why
    // in a window of its own.
    void smoothingFailureIsShown()
    {
        // 298,800 facets: 10.8 MB of smoothed normals in one block.
        const QString large = dir.filePath("large.stl");
        QVERIFY(StlFixture::writeStl(large, figurine(600, 250)));
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, large));
        QString text;
        // Runs while the message box is open. Allocation is restored first, so that reading and
        // closing the box cannot fail for lack of memory.
        ModalAnswers answers({[&](QWidget *modal) {
            failingNew::never();
            keepText (&text)(modal);
        }});
        // Set after loading, so that only the smoothing is hit. The limit is 8,388,608 bytes;
        // 298,800 facets with three normals of three 4-byte floats need 10,756,800.
        failingNew::failFrom(size_t(8) << 20);
        command(window, "Smoothing...")->trigger();
        QVERIFY(waitForLoads());
        // Repeated for the case that no box appeared and the answer above never ran; the tests
        // that follow need working allocation.
        failingNew::never();
        QVERIFY(answers.done());
        // One entry means that the failure was reported in a single box, with no other modal
        // window before or after it.
        QCOMPARE(answers.seen, QStringList{"QMessageBox"});
        QVERIFY2(text.startsWith("Not enough memory to smooth: it needs about "), qPrintable(text));
        QVERIFY(!command(window, "Smoothing...")->isChecked());
        QVERIFY(!model(window)->isSmoothed());
    }

    void tableCellsReadWhole()
    {
        MainWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(openThroughFileMenu(window, figurinePath));
        QDialog *dialog = openDialog(window, "File data...", "QtDialogTable");
        QVERIFY(dialog);
        const QRect available = dialog->screen()->availableGeometry();
        QVERIFY(dialog->frameGeometry().width() <= available.width());
        QVERIFY(dialog->frameGeometry().height() <= available.height());

        auto *table = dialog->findChild<QtTableStl *>();
        const FileStl *fileStl = model(window);
        // The viewport's font is the one measured, since the cells are drawn there.
        const QFontMetrics metrics(table->viewport()->font());
        QScrollBar *scroll = table->verticalScrollBar();
        for (const int position : {0, scroll->maximum() / 2, scroll->maximum()}) {
            scroll->setValue(position);
            const int first = table->rowAt(0);
            int last = table->rowAt(table->viewport()->height() - 1);
            // rowAt() gives -1 where the viewport reaches below the last row, so the model's last
            // row is taken instead.
            if (last < 0)
                last = table->model()->rowCount() - 1;
            QVERIFY(first >= 0 && last > first);
            for (int c = 0; c < 4; ++c) {
                // Together with the next check, this keeps all four columns inside the viewport,
                // so the table can be read without scrolling sideways.
                QVERIFY(table->columnViewportPosition(c) >= 0);
                QVERIFY(table->columnViewportPosition(c) + table->columnWidth(c) <=
                        table->viewport()->width());
                for (int r = first; r <= last; ++r) {
                    const QString text = QtTableStl::pointText(tableCell(fileStl, r, c));
                    // elidedText() returns the text unchanged if it fits the width, so equality
                    // means that the cell is not cut short with an ellipsis.
                    QCOMPARE(metrics.elidedText(text, Qt::ElideRight, table->columnWidth(c)), text);
                }
            }
        }
    }
};

CORVANA_WIDGET_TEST_MAIN(TestDialogsInUse)
#include "tst_dialogsinuse.moc"
