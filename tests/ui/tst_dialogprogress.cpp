/*
 * Checks the progress dialog against a simulated computation that reports to it and polls its stop
 * flag. A run starts with setRunning(true), goes through text, value, a turn of the event loop and
 * the stop test at each step, and ends with setRunning(false). After that the dialog stays open or
 * deletes itself, depending on its check box. The tests that let it close therefore hold it in a
 * QPointer and wait for the pointer to turn null.
 */
#include "dialogs/QtDialogProgress.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Talks to the dialog the way the runner does: progress at each poll, the window's event loop
// running between polls, the stop flag tested right after, setRunning(false) last and nothing
// after it.
struct Computation
{
    // With 100 steps the percentage reported equals the step number.
    int steps = 100;
    // The step at which atStep is queued; -1 matches no step, so the run completes.
    int stopAsked = -1;
    std::function<void()> atStep;
    bool dialogAliveWhenStopped = false;

    int run(QtDialogProgress *dialog)
    {
        // Turns null if the dialog is destroyed while events are served, which a raw pointer could
        // not tell.
        QPointer<QtDialogProgress> watch(dialog);
        dialog->setRunning(true);
        for (int i = 0; i < steps; ++i) {
            // The zero timer is queued before this step's processEvents, so atStep runs within the
            // same step and run returns stopAsked itself.
            if (i == stopAsked)
                QTimer::singleShot(0, atStep);
            dialog->setText(QStringLiteral("step %1").arg(i));
            dialog->setValue(i * 100 / steps);
            // User input and timers reach the dialog only here; without this call the stop flag
            // could not change during a run.
            QCoreApplication::processEvents();
            if (dialog->isStopped()) {
                dialogAliveWhenStopped = !watch.isNull();
                dialog->setRunning(false);
                return i;
            }
        }
        // The loop ends at 99 * 100 / 100 = 99, so the full bar needs a report of its own.
        dialog->setValue(100);
        dialog->setRunning(false);
        return steps;
    }
};

QPushButton *button(QtDialogProgress *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox *>()->button(which);
}

} // namespace

class TestDialogProgress : public QObject
{
    Q_OBJECT

private slots:
    void userStopsRunningComputation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closeWhenFinished");
        // Three ways to stop, each with the check box off and on, give six rows.
        for (const char *how : {"cancel", "escape", "close window"}) {
            QTest::newRow(qPrintable(QString("%1, stays").arg(how))) << how << false;
            QTest::newRow(qPrintable(QString("%1, closes").arg(how))) << how << true;
        }
    }
    void userStopsRunningComputation()
    {
        QFETCH(QString, how);
        QFETCH(bool, closeWhenFinished);
        QPointer<QtDialogProgress> dialog = new QtDialogProgress;
        dialog->findChild<QCheckBox *>()->setChecked(closeWhenFinished);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        Computation computation;
        computation.stopAsked = 10;
        bool runningState = false;
        // Runs inside computation.run, so the locals captured by reference are still alive. The
        // button states are sampled before the stop, because stopping changes them.
        computation.atStep = [&] {
            runningState = button(dialog, QDialogButtonBox::Cancel)->isEnabled() &&
                           !button(dialog, QDialogButtonBox::Ok)->isEnabled();
            if (how == "cancel")
                QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        };
        // The stop is seen at the poll whose wait let the user act.
        QCOMPARE(computation.run(dialog), 10);
        QVERIFY(runningState);
        QVERIFY(computation.dialogAliveWhenStopped);
        if (closeWhenFinished) {
            // The dialog deletes itself once events run again, so the test must not delete it or
            // touch it after this point.
            QTRY_VERIFY(dialog.isNull());
            return;
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isStopped());
        QVERIFY(!button(dialog, QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isEnabled());
        // Step 10 had set its text before the stop was seen, and ending the run leaves that text
        // in place.
        QCOMPARE(dialog->findChild<QLabel *>()->text(), QStringLiteral("step 10"));
        // A dialog that stays open has not deleted itself, so the test has to.
        delete dialog;
    }

    // A report lets nothing else run: what the window would do in it could change the model
    // under the computation.
    void reportsServeNoEvents()
    {
        QPointer<QtDialogProgress> dialog = new QtDialogProgress;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        bool served = false;
        // This timer is due at once and would fire in any turn of the event loop, so it reveals a
        // report that serves events.
        QTimer::singleShot(0, dialog, [&served] { served = true; });
        dialog->setRunning(true);
        dialog->setText(QStringLiteral("step"));
        dialog->setValue(50);
        dialog->setRunning(false);
        QVERIFY(!served);
        // Now the loop does run, which proves that the timer was pending all along and the check
        // above was not passed by a dead timer.
        QTRY_VERIFY(served);
        QTRY_VERIFY(dialog.isNull());
    }

    void completedRunStaysOpenUntilOk()
    {
        QPointer<QtDialogProgress> dialog = new QtDialogProgress;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Progress"));
        auto *checkBox = dialog->findChild<QCheckBox *>();
        QCOMPARE(checkBox->text(), QStringLiteral("Close when finished"));
        QVERIFY(checkBox->isChecked());
        QVERIFY(!dialog->isStopped());
        // The box starts checked, so staying open has to be asked for.
        checkBox->setChecked(false);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        Computation computation;
        // A return value equal to steps means that the stop flag was not seen set at any poll.
        QCOMPARE(computation.run(dialog), computation.steps);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QProgressBar *>()->value(), 100);
        QVERIFY(!button(dialog, QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isEnabled());
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
    }

    void completedRunClosesWhenAsked()
    {
        QPointer<QtDialogProgress> dialog = new QtDialogProgress;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The check box is left at its initial checked state, so finishing is enough to close the
        // dialog.
        Computation computation;
        QCOMPARE(computation.run(dialog), computation.steps);
        QTRY_VERIFY(dialog.isNull());
    }

    void cancelOutsideARunFinishesAtOnce()
    {
        QPointer<QtDialogProgress> dialog = new QtDialogProgress;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Without a setRunning(true) before it, Cancel has no computation to wait for and closes
        // the dialog itself.
        QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
    }

    void fixedSize()
    {
        QtDialogProgress dialog;
        // Equal minimum and maximum sizes leave the user nothing to resize.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // A usual name is shown whole; a long one keeps its start and end and the dialog its size.
    void longNamesLoseTheirMiddle()
    {
        QtDialogProgress dialog;
        const QSize size = dialog.size();
        auto *label = dialog.findChild<QLabel *>();
        dialog.setText(QStringLiteral("Reading bracket-v2.stl"));
        QCOMPARE(label->text(), QStringLiteral("Reading bracket-v2.stl"));
        // 8 + 200 + 10 = 218 characters, too wide for the label. Both ends must survive the
        // shortening, the tool tip must hold the whole text, and the dialog may not grow to fit
        // it.
        const QString name = QStringLiteral("Reading ") + QString(200, QLatin1Char('x')) +
                             QStringLiteral("-final.stl");
        dialog.setText(name);
        QVERIFY(label->text().startsWith(QStringLiteral("Reading ")));
        QVERIFY(label->text().endsWith(QStringLiteral("-final.stl")));
        QVERIFY(label->text().size() < name.size());
        QCOMPARE(label->toolTip(), name);
        QCOMPARE(dialog.size(), size);
    }
};

QTEST_MAIN(TestDialogProgress)
#include "tst_dialogprogress.moc"
