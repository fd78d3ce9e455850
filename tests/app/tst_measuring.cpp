/*
 * Drives the measuring command through a real window and checks that clicks turn into points,
 * status text and a distance. The test writes a box of known size, loads it and fits it to the
 * view, so the middle pixel maps to a predictable point. It then goes through the states in order:
 * measuring off, two clicks with it on, Escape, and a Shift click with it off. The later steps
 * start from the state the earlier ones left, so the order matters.
 */
#include "WindowDriver.h"
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "ui/Shapes.h"
#include "view/QtWidgetGLStl.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "WidgetTestMain.h"
#include <cmath>

namespace {

void click(QWidget *w, const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(w, Qt::LeftButton, modifiers, pos);
}

} // namespace

// The measuring command as the user reaches it: the Tools menu, clicks on the view, the status
// bar and Escape.
class TestMeasuring : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void measureFromTheWindow()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 20000));
        const QString path = dir.filePath(QStringLiteral("box.stl"));
        QVERIFY(writeStl(path, box(QVector3D(1, 2, 3), QVector3D(3, 3, 3.5f))));
        QtWidgetGLStl *view = window.view();
        QVERIFY(view->item()->loadFile(path));
        view->resetView();
        view->fitToModel();
        auto *status = window.statusBar()->findChild<QLabel *>(QStringLiteral("measurement"));
        QVERIFY(status);
        QAction *measure = command(window, QStringLiteral("Measure distance"));
        QVERIFY(measure);
        QVERIFY(!measure->isChecked());

        // Seen from +X the middle of the picture shows the middle of the face x = 3.
        const QPoint middle(view->width() / 2, view->height() / 2);
        const QPoint beside = middle + QPoint(view->width() / 20, view->height() / 40);
        click(view, middle);
        QCOMPARE(view->measurement().pointCount(), 0);
        measure->trigger();
        QVERIFY(view->isMeasuring());
        click(view, middle);
        const QRegularExpressionMatch first =
            QRegularExpression("^First point \\((\\S+), (\\S+), (\\S+)\\)$").match(status->text());
        QVERIFY2(first.hasMatch(), qPrintable(status->text()));
        QCOMPARE(first.captured(1), QStringLiteral("3"));
        // The box spans y 2 to 3 and z 3 to 3.5, so the middle of that face is y = 2.5, z = 3.25;
        // the tolerance allows for a click landing on a whole pixel.
        QVERIFY(std::fabs(first.captured(2).toDouble() - 2.5) < 0.05);
        QVERIFY(std::fabs(first.captured(3).toDouble() - 3.25) < 0.05);
        click(view, beside);
        QVERIFY2(status->text().startsWith("Distance "), qPrintable(status->text()));
        QCOMPARE(status->text(), view->measurement().text());
        QVERIFY(view->measurement().distance() > 0.01);

        // Escape drops the points but leaves measuring on: the next trigger is what turns it off.
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(view->measurement().pointCount(), 0);
        QVERIFY(status->text().isEmpty());

        measure->trigger();
        QVERIFY(!view->isMeasuring());
        click(view, middle);
        QCOMPARE(view->measurement().pointCount(), 0);
        // Shift picks a point even while the command is off, where the same plain click just above
        // picked none.
        click(view, middle, Qt::ShiftModifier);
        QCOMPARE(view->measurement().pointCount(), 1);
        QVERIFY(status->text().startsWith("First point"));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestMeasuring)
#include "tst_measuring.moc"
