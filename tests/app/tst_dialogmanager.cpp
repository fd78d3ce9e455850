/*
 * Drives the dialogs of a real main window through its menu commands and checks how many of each
 * class exist after every step. The dialogs are found among the window's children by class name,
 * so the tests see the objects themselves and not the manager's record of them. For smoothing,
 * event filters on the application wait for the progress dialog's Show event and queue a click or
 * a command into the running computation. One test works without a main window and gives a manager
 * plain progress objects. The STL files are written once, before the tests, into a temporary
 * directory that all of them share.
 */
#include "app/DialogProgress.h"
#include "app/MainWindow.h"
#include "app/QtDialogManager.h"
#include "dialogs/QtDialogProgress.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "ModalAnswers.h"
#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"

namespace {

// The search is recursive and also finds hidden dialogs, so a result of size 0 means that the
// dialogs have been destroyed and not merely hidden. inherits() goes by the meta-object's class
// name, which spares the test the dialogs' headers.
QList<QDialog *> dialogs(const QMainWindow &window, const char *className)
{
    QList<QDialog *> found;
    for (QDialog *dialog : window.findChildren<QDialog *>())
        if (dialog->inherits(className))
            found << dialog;
    return found;
}

// Clicks Cancel on the progress dialog as soon as it is shown, so the click waits for the
// computation's first look at the user interface however fast the machine is.
class CancelOnShow : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of every object in it, so both
        // the event type and the class have to be checked.
        if (event->type() == QEvent::Show && watched->inherits("QtDialogProgress")) {
            auto *box = watched->findChild<QDialogButtonBox *>();
            // The Show event arrives while the dialog is still being shown. The queued click runs
            // only when events are next processed, which the computation does itself, so the
            // cancel reaches a run under way.
            QMetaObject::invokeMethod(box->button(QDialogButtonBox::Cancel), "click",
                                      Qt::QueuedConnection);
        }
        // False passes the event on; true would keep the dialog from receiving its own Show event.
        return false;
    }
};

// Triggers an action as soon as the progress dialog is shown, so the command arrives while
// the computation serves events.
class TriggerOnShow : public QObject
{
public:
    explicit TriggerOnShow(QAction *action) : action(action) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Fires at each Show of a progress dialog, so the filter has to come off the application
        // before a later run that should go undisturbed.
        if (event->type() == QEvent::Show && watched->inherits("QtDialogProgress"))
            QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
        return false;
    }

private:
    // Not owned: the action has to outlive the time the filter is installed.
    QAction *action;
};

} // namespace

class TestDialogManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString cubePath;
    QString trianglePath;

private slots:
    void initTestCase()
    {
        // When a check fails in initTestCase(), QtTest runs none of the test functions, so they
        // can rely on both files being there.
        QVERIFY(dir.isValid());
        cubePath = dir.filePath("cube.stl");
        QVERIFY(StlFixture::writeStl(cubePath, StlFixture::unitCube()));
        trianglePath = dir.filePath("triangle.stl");
        QVERIFY(StlFixture::writeStl(trianglePath, StlFixture::singleTriangle()));
    }

    void opensEachKindOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("className");
        QTest::newRow("material") << "Customize..."
                                  << "QtDialogMaterialCustomize";
        QTest::newRow("options") << "Options..."
                                 << "QtDialogOptions";
        QTest::newRow("rotate") << "Rotate..."
                                << "QtDialogRotate";
        QTest::newRow("scale") << "Scale..."
                               << "QtDialogScale";
        QTest::newRow("scientific") << "Scientific..."
                                    << "QtDialogScientific";
        QTest::newRow("slice") << "Slice..."
                               << "QtDialogSlice";
        QTest::newRow("file data") << "File data..."
                                   << "QtDialogTable";
    }

    void opensEachKindOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, className);
        const QByteArray name = className.toLatin1();
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));

        // The second trigger comes while the dialog is open and has to reuse it, which the count
        // of 1 shows.
        command(window, text)->trigger();
        command(window, text)->trigger();
        QCOMPARE(dialogs(window, name).size(), 1);
        QDialog *first = dialogs(window, name).constFirst();
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());

        // Closing deletes the dialog; the manager must forget it and build a new one.
        QPointer<QDialog> closed = first;
        first->close();
        // The dialog may be deleted only once the event loop runs again, so the check keeps
        // processing events until the QPointer turns null.
        QTRY_VERIFY(closed.isNull());
        command(window, text)->trigger();
        QCOMPARE(dialogs(window, name).size(), 1);
        QVERIFY(dialogs(window, name).constFirst()->isVisible());
    }

    void modeChangesCloseSliceAndScientific()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        command(window, "Options...")->trigger();
        command(window, "Slice...")->trigger();
        QCOMPARE(dialogs(window, "QtDialogSlice").size(), 1);

        command(window, "Mesh")->trigger();
        // Compared at once, without processing events: the slice dialog has to be destroyed by the
        // time trigger() returns. A deletion left to the event loop would still be counted here.
        QCOMPARE(dialogs(window, "QtDialogSlice").size(), 0);
        // The options dialog belongs to no mode and stays open through all the changes in this
        // test.
        QCOMPARE(dialogs(window, "QtDialogOptions").size(), 1);

        command(window, "Scientific...")->trigger();
        QCOMPARE(dialogs(window, "QtDialogScientific").size(), 1);
        // Slice and Scientific exclude each other, and the exclusion is tried in both directions
        // because each command has to close the other's dialog.
        command(window, "Slice...")->trigger();
        QCOMPARE(dialogs(window, "QtDialogScientific").size(), 0);
        QCOMPARE(dialogs(window, "QtDialogSlice").size(), 1);
        command(window, "Scientific...")->trigger();
        QCOMPARE(dialogs(window, "QtDialogSlice").size(), 0);
        QCOMPARE(dialogs(window, "QtDialogScientific").size(), 1);
        command(window, "Point")->trigger();
        QCOMPARE(dialogs(window, "QtDialogScientific").size(), 0);
        QCOMPARE(dialogs(window, "QtDialogOptions").size(), 1);
    }

    void openRefreshesOpenDialogs()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        command(window, "File data...")->trigger();
        // value(0) gives null for an empty list, so a missing dialog fails the next check instead
        // of an assertion in QList.
        QDialog *table = dialogs(window, "QtDialogTable").value(0);
        QVERIFY(table);
        // One row for each triangle: the cube's six faces of two triangles make 12.
        QCOMPARE(table->findChild<QTableView *>()->model()->rowCount(), 12);
        QVERIFY(openThroughFileMenu(window, trianglePath));
        // Comparing the pointers shows that the same dialog was refreshed, not closed and replaced
        // by a new one.
        QCOMPARE(dialogs(window, "QtDialogTable"), QList<QDialog *>{table});
        QCOMPARE(table->findChild<QTableView *>()->model()->rowCount(), 1);
    }

    void changesMarkModified_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("className");
        QTest::newRow("rotate") << "Rotate..."
                                << "QtDialogRotate";
        QTest::newRow("scale") << "Scale..."
                               << "QtDialogScale";
    }

    void changesMarkModified()
    {
        QFETCH(QString, text);
        QFETCH(QString, className);
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        command(window, text)->trigger();
        // Opening the dialog must not count as a change; only its OK does.
        QVERIFY(!window.isWindowModified());
        QDialog *dialog = dialogs(window, className.toLatin1()).value(0);
        QVERIFY(dialog);
        // OK is clicked with the values the dialog opened with, so applying them is enough to mark
        // the window modified.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(window.isWindowModified());
        // windowTitle() returns the raw placeholder, which Qt replaces with the modified mark only
        // when it displays the title.
        QVERIFY(window.windowTitle().endsWith("[*]"));
    }

    void smoothingCanBeCancelled()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        const QvItemGLStl *item = window.findChild<QtWidgetGLStl *>()->item();
        QAction *smoothing = command(window, "Smoothing...");

        CancelOnShow cancel;
        qApp->installEventFilter(&cancel);
        smoothing->trigger();
        QVERIFY(waitForLoads());
        qApp->removeEventFilter(&cancel);
        // A cancelled run has to leave no trace: the command is unchecked, the item does not
        // display smoothing and the model holds no smoothed result.
        QVERIFY(!smoothing->isChecked());
        QVERIFY(!item->isSmoothing());
        QVERIFY(!item->fileStl()->isSmoothed());
        // "Close when finished" is the default: the cancelled run takes the dialog with it.
        QTRY_COMPARE(dialogs(window, "QtDialogProgress").size(), 0);

        // With the filter removed, nothing cancels this run and it goes to its end.
        smoothing->trigger();
        QVERIFY(waitForLoads());
        QVERIFY(smoothing->isChecked());
        QVERIFY(item->isSmoothing());
        QVERIFY(item->fileStl()->isSmoothed());
        QTRY_COMPARE(dialogs(window, "QtDialogProgress").size(), 0);

        // Computed once: off and on again needs no new run and no dialog.
        smoothing->trigger();
        // No waitForLoads() from here on: with the normals kept in the model, switching takes
        // effect before trigger() returns.
        QVERIFY(!item->isSmoothing());
        smoothing->trigger();
        QVERIFY(item->isSmoothing());
        QCOMPARE(dialogs(window, "QtDialogProgress").size(), 0);
    }

    void openDuringSmoothingWaitsForItToStop()
    {
        MainWindow window;
        QVERIFY(showWindow(window));
        QVERIFY(openThroughFileMenu(window, cubePath));
        const QvItemGLStl *item = window.findChild<QtWidgetGLStl *>()->item();
        QAction *smoothing = command(window, "Smoothing...");

        // Loading while the run walks the triangles would pull them from under it: the run
        // is cancelled first, then the file dialog opens.
        ModalAnswers answers({chooseFile(trianglePath)});
        TriggerOnShow open(command(window, "Open..."));
        qApp->installEventFilter(&open);
        smoothing->trigger();
        QVERIFY(waitForLoads());
        qApp->removeEventFilter(&open);
        QVERIFY(!smoothing->isChecked());
        QVERIFY(!item->isSmoothing());
        // The file dialog may open only after the cancelled run has unwound, so its answer is
        // waited for first and the load that follows it second.
        QTRY_VERIFY(answers.done());
        QVERIFY(waitForLoads());
        // The triangle file has one facet and the cube twelve, so the count tells which of them
        // the item holds.
        QCOMPARE(item->fileStl()->triangleCount(), 1);
        QVERIFY(!item->fileStl()->isSmoothed());
        QVERIFY(window.windowTitle().contains("triangle"));
    }

    // Loading, smoothing and the mesh check follow one rule: only the user stops the work. A
    // dialog that another computation closed under it leaves the work running unseen.
    void progressStopsOnlyWhenAsked()
    {
        QWidget parent;
        // The parent is declared first and so destroyed last, after the manager that was given it.
        QtDialogManager manager(nullptr, nullptr, &parent);
        {
            DialogProgress progress(&manager, "closed by another");
            progress.setRunning(true);
            QVERIFY(manager.dialogProgress());
            QVERIFY(manager.dialogProgress()->isRunning());
            delete manager.dialogProgress();
            // The dialog is gone, yet both calls have to work without it, and neither may take its
            // absence for a request to stop.
            progress.setValue(50);
            progress.setText("going on");
            QVERIFY(!progress.isStopped());
            progress.setRunning(false);
            QVERIFY(!progress.wasStopped());
        }
        {
            DialogProgress progress(&manager, "cancelled");
            progress.setRunning(true);
            manager.dialogProgress()
                ->findChild<QDialogButtonBox *>()
                ->button(QDialogButtonBox::Cancel)
                ->click();
            // click() delivers the signal directly, so the stop is visible without processing
            // events. isStopped() is asked during the run and wasStopped() after it has ended.
            QVERIFY(progress.isStopped());
            progress.setRunning(false);
            QVERIFY(progress.wasStopped());
        }
        // "Close when finished" takes the dialog away once the work lets go of it.
        QTRY_VERIFY(!manager.dialogProgress());
        {
            // Not shown yet: a stop asked for by the program still reaches the work.
            DialogProgress progress(&manager, "delayed", 60000);
            // The delay is far longer than the test takes, so no dialog appears, as the check
            // below confirms, and the stop has to be kept by the progress object itself.
            progress.setRunning(true);
            progress.setValue(10);
            QVERIFY(!manager.dialogProgress());
            progress.requestStop();
            QVERIFY(progress.isStopped());
        }
    }

    void deletingTheWindowDeletesOpenDialogs()
    {
        // On the heap, so that the test can destroy the window and then look at what became of its
        // dialogs.
        auto *window = new MainWindow;
        QVERIFY(showWindow(*window));
        QVERIFY(openThroughFileMenu(*window, cubePath));
        QList<QPointer<QDialog>> open;
        // Scientific is left out because it and Slice close each other; the other five can be open
        // together.
        for (const char *text : {"Rotate...", "Scale...", "File data...", "Options...", "Slice..."})
            command(*window, text)->trigger();
        for (QDialog *dialog : window->findChildren<QDialog *>())
            open << dialog;
        QCOMPARE(open.size(), 5);
        delete window;
        // The QPointers live outside the window and turn null when their dialogs are destroyed, so
        // they can be read after the delete.
        for (const QPointer<QDialog> &dialog : open)
            QVERIFY(dialog.isNull());
    }
};

CORVANA_WIDGET_TEST_MAIN(TestDialogManager)
#include "tst_dialogmanager.moc"
