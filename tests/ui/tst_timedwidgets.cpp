/*
 * Sends real key, wheel, mouse and focus events to two input fields that delay their reports, and
 * checks when they emit valueTimed and with what value. The field tests build a Form, wait until
 * its window is active, send input and then look at the signal count, the value or the field's own
 * countdown timer. A report comes either from the countdown running out or at once from a trigger
 * such as focus loss or Return, so counts are read both before and after the event loop runs. The
 * last two tests cover QtDialog alone.
 */
#include "dialogs/QtDialog.h"
#include "widgets/QtLineEditFloat.h"
#include "widgets/QtSpinBox.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window holding the widget under test and a second field to tab to.
template <typename Field> struct Form
{
    // Declared first because the two initialisers below pass its address as parent. As parent it
    // also deletes both fields, so the raw pointers need no cleanup.
    QWidget window;
    Field *field = new Field(&window);
    QLineEdit *other = new QLineEdit(&window);

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    // The focus asked for in the constructor takes effect only once the window is active, so
    // hasFocus() is read after the wait. Without focus the focus-loss tests would have nothing to
    // lose.
    bool ready() { return QTest::qWaitForWindowActive(&window, 20000) && field->hasFocus(); }
};

// Derives from QtSpinBox to reach the protected initStyleOption(), which supplies what the style
// needs to locate the arrow.
class SpinBoxArrows : public QtSpinBox
{
public:
    using QtSpinBox::QtSpinBox;
    QPoint upArrow()
    {
        // The option carries the box's present size and button layout, so the centre is right
        // under whichever style is running. The point is in widget coordinates, as mouseClick()
        // expects.
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()
            ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this)
            .center();
    }
};

// The widget's countdown: with it idle and the focus kept, nothing more can be reported.
QTimer *countdown(QWidget *widget)
{
    // Limited to direct children so that a timer deeper down, such as one owned by a spin box's
    // inner line edit, is not taken for the countdown.
    return widget->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// Qt counts wheel turns in eighths of a degree and a usual notch is 15 degrees, so one step is
// 120. sendEvent() delivers before it returns, so the value can be checked straight afterwards.
void wheel(QWidget *widget, int steps)
{
    const QPoint at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row with a new Form.
class TestTimedWidgets : public QObject
{
    Q_OBJECT

private slots:
    void burstOfKeysEmitsOnceAfterPause()
    {
        Form<QtLineEditFloat> form;
        QVERIFY(form.ready());
        QSignalSpy spy(form.field, &QtLineEditFloat::valueTimed);
        QElapsedTimer clock;
        QTest::keyClick(form.field, Qt::Key_1);
        QTimer *timer = countdown(form.field);
        // keyClick() handles the key before it returns, so the countdown must already be running
        // here.
        QVERIFY(timer->isActive());
        // Half the countdown goes by, as the countdown's own timer tells. Timers fire only in the
        // event loop, which does not run during this wait nor before the next key.
        while (timer->remainingTime() > 50)
            QThread::yieldCurrentThread();
        // remainingTime() is -1 for an idle timer, which would also end the loop above. This check
        // tells a countdown that is half gone from one that has stopped.
        QVERIFY2(timer->remainingTime() >= 0, "the countdown stopped");
        QCOMPARE(spy.count(), 0);
        // A key closer than the countdown starts it again. The clock starts before the key, so
        // however long the machine takes over it, it only adds to the times below.
        clock.start();
        QTest::keyClick(form.field, Qt::Key_2);
        // Restarted, the countdown has 100 ms from the key; left alone, at most 50 from before it.
        QVERIFY(timer->remainingTime() + clock.elapsed() > 75);
        QVERIFY(spy.wait(1000));
        // Counted from the first key it would come at most 50 ms after the second; Qt lets a
        // coarse timer fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 80, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toFloat(), 12.0f);
        // The timer must be idle after firing; a repeating one would report the same value again
        // after every interval.
        QVERIFY(!timer->isActive());
    }

    // Each row gives the keys, the text they leave and the value reported. Text that is no
    // complete number counts as 0, and so does 1e39, which is above the largest float of about
    // 3.4e38, though the text itself stays in the field. A letter is refused as it is typed.
    void typedTextIsEmittedAsValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<float>("expected");
        QTest::newRow("integer") << "12"
                                 << "12" << 12.0f;
        QTest::newRow("negative exponent") << "-1.5e3"
                                           << "-1.5e3" << -1500.0f;
        QTest::newRow("bare exponent mark") << "1e"
                                            << "1e" << 0.0f;
        QTest::newRow("lone minus") << "-"
                                    << "-" << 0.0f;
        QTest::newRow("lone point") << "."
                                    << "." << 0.0f;
        QTest::newRow("beyond float range") << "1e39"
                                            << "1e39" << 0.0f;
        QTest::newRow("largest float kept") << "3.4e38"
                                            << "3.4e38" << 3.4e38f;
        QTest::newRow("letters refused") << "7x"
                                         << "7" << 7.0f;
    }
    void typedTextIsEmittedAsValue()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(float, expected);
        Form<QtLineEditFloat> form;
        QVERIFY(form.ready());
        QSignalSpy spy(form.field, &QtLineEditFloat::valueTimed);
        QTest::keyClicks(form.field, typed);
        QCOMPARE(form.field->text(), shown);
        QCOMPARE(form.field->value(), expected);
        // value() above is right without any wait; only the signal needs the event loop. All the
        // keys of a row share one report.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toFloat(), expected);
    }

    void decimalPointUnderDecimalCommaLocale()
    {
        // The German default is in force just while the field is built, so the test covers a
        // locale picked up at construction. It is restored before the first check, because a
        // failing QVERIFY returns at once and would leave it set for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Form<QtLineEditFloat> form;
        QLocale::setDefault(saved);
        QVERIFY(form.ready());
        form.field->setValue(0.25f);
        QCOMPARE(form.field->text(), QStringLiteral("0.25"));
        form.field->clear();
        // The comma is dropped as it is typed, so the digits close up to 15; it is not read as a
        // decimal mark.
        QTest::keyClicks(form.field, "1,5");
        QCOMPARE(form.field->text(), QStringLiteral("15"));
        form.field->clear();
        QTest::keyClicks(form.field, "1.5");
        QCOMPARE(form.field->value(), 1.5f);
    }

    // 1234567 has seven digits, so six significant ones turn it into 1.23457e+06 with the last
    // digit rounded up. 0.1f shows as 0.1 because the float's inexact tail lies beyond the sixth
    // digit.
    void setValueShowsSixSignificantDigitsSilently_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0.0f << "0";
        QTest::newRow("tenth") << 0.1f << "0.1";
        QTest::newRow("third") << 1.0f / 3.0f << "0.333333";
        QTest::newRow("large") << 1234567.0f << "1.23457e+06";
        QTest::newRow("negative") << -2.5f << "-2.5";
    }
    void setValueShowsSixSignificantDigitsSilently()
    {
        QFETCH(float, value);
        QFETCH(QString, shown);
        Form<QtLineEditFloat> form;
        QVERIFY(form.ready());
        QSignalSpy spy(form.field, &QtLineEditFloat::valueTimed);
        form.field->setValue(value);
        QCOMPARE(form.field->text(), shown);
        // An empty spy alone could mean that the report is merely late; an idle countdown rules
        // that out.
        QVERIFY(!countdown(form.field)->isActive());
        QCOMPARE(spy.count(), 0);
    }

    void focusLossEmitsAtOnceWhenChanged()
    {
        Form<QtLineEditFloat> form;
        QVERIFY(form.ready());
        QSignalSpy spy(form.field, &QtLineEditFloat::valueTimed);
        QTest::keyClicks(form.field, "5");
        // Moving the focus within the active window sends the focus-out event at once, so the
        // report is counted without running the event loop.
        form.other->setFocus();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toFloat(), 5.0f);
        // The countdown started by the key keeps running and reports the same value again.
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toFloat(), 5.0f);

        // Nothing changed since: focus in and out again is silent.
        form.field->setFocus();
        QTRY_VERIFY(form.field->hasFocus());
        form.other->setFocus();
        QVERIFY(!countdown(form.field)->isActive());
        QCOMPARE(spy.count(), 2);
    }

    // Left and Home leave the value at 3.5, yet a report still comes: the keys start the countdown
    // whether or not they edit. Two keys close together share one report.
    void caretMovesRestartTheCountdown()
    {
        Form<QtLineEditFloat> form;
        QVERIFY(form.ready());
        form.field->setValue(3.5f);
        QSignalSpy spy(form.field, &QtLineEditFloat::valueTimed);
        QTest::keyClick(form.field, Qt::Key_Left);
        QTest::keyClick(form.field, Qt::Key_Home);
        QVERIFY(spy.wait(1000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toFloat(), 3.5f);
    }

    void spinBoxKeysAndWheelEmitOnceAfterPause()
    {
        Form<QtSpinBox> form;
        QVERIFY(form.ready());
        form.field->setRange(3, 1000);
        form.field->setValue(50);
        QSignalSpy spy(form.field, &QtSpinBox::valueTimed);
        // The key takes 50 to 51 and the two wheel notches take it to 53, all within one
        // countdown.
        QTest::keyClick(form.field, Qt::Key_Up);
        wheel(form.field, 1);
        wheel(form.field, 1);
        QCOMPARE(form.field->value(), 53);
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(1000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 53);

        // Selecting first lets 20 replace 53. The 2 on its own lies below the minimum of 3 and is
        // just a step on the way; the pause after the last key lets the full 20 be reported.
        form.field->selectAll();
        QTest::keyClicks(form.field, "20");
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 20);
        QVERIFY(!countdown(form.field)->isActive());
    }

    void spinBoxReturnEmitsAtOnce()
    {
        Form<QtSpinBox> form;
        QVERIFY(form.ready());
        form.field->setRange(3, 1000);
        form.field->setValue(50);
        QSignalSpy spy(form.field, &QtSpinBox::valueTimed);
        form.field->selectAll();
        QTest::keyClicks(form.field, "20");
        // Return reports before the event loop runs and also leaves the countdown idle, so no
        // second report follows, unlike focus loss in the line edit test above.
        QTest::keyClick(form.field, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 20);
        QVERIFY(!countdown(form.field)->isActive());
    }

    void spinBoxArrowClicksWaitForFocusLoss()
    {
        Form<SpinBoxArrows> form;
        QVERIFY(form.ready());
        form.field->setValue(5);
        // QOverload picks the int version, since QSpinBox in Qt 5 has a second valueChanged taking
        // a string.
        QSignalSpy changed(form.field, QOverload<int>::of(&QSpinBox::valueChanged));
        QSignalSpy spy(form.field, &QtSpinBox::valueTimed);
        QTest::mouseClick(form.field, Qt::LeftButton, Qt::NoModifier, form.field->upArrow());
        QCOMPARE(form.field->value(), 6);
        QCOMPARE(changed.count(), 1);
        // A click on the arrow changes the value and emits valueChanged, but starts no countdown.
        // The 6 is held back until the focus leaves, and leaving a second time adds nothing
        // because 6 was already reported.
        QVERIFY(!countdown(form.field)->isActive());
        QCOMPARE(spy.count(), 0);
        form.other->setFocus();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 6);
        form.field->setFocus();
        QTRY_VERIFY(form.field->hasFocus());
        form.other->setFocus();
        QCOMPARE(spy.count(), 1);
    }

    void okClosesAndDeletesDialog()
    {
        // The QPointer turns null when the dialog is destroyed. WA_DeleteOnClose defers that
        // deletion to the event loop, which is why the last check has to wait.
        QPointer<QtDialog> dialog = new QtDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 1);
        QSignalSpy accepted(dialog.data(), &QDialog::accepted);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QTRY_VERIFY(dialog.isNull());
    }

    // Equal minimum and maximum sizes keep the user from resizing the dialog. The size must be
    // settled without showing it, and be no narrower than the layout asks for.
    void fixSizePinsTheLayoutSize()
    {
        QtDialog dialog;
        dialog.fixSize();
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.size(), dialog.minimumSize());
        QVERIFY(dialog.width() >= dialog.sizeHint().width());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it, as the
// next line does.
QTEST_MAIN(TestTimedWidgets)
#include "tst_timedwidgets.moc"
