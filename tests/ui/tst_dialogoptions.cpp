/*
 * Drives the options dialog beside a live GL view, from the colours it first shows to a refresh
 * after the view has changed. One test runs all the steps in sequence, so later checks rest on
 * colours that earlier picks left in the view. A click on a colour button opens a picker, which a
 * prepared answer cancels or accepts. The result is read back from the view and, for the
 * background, from the rendered frame as well.
 */
#include "ModalAnswers.h"
#include "PixelProbe.h"
#include "dialogs/QtDialogOptions.h"
#include "view/QtWidgetGLStl.h"
#include "widgets/QtPushButtonColor.h"

#include "WidgetTestMain.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QPointer>
#include <QtTest>

class TestDialogOptions : public QObject
{
    Q_OBJECT

private slots:
    void optionsColoursReachTheView()
    {
        QWidget window;
        auto *view = new QtWidgetGLStl(&window);
        view->setFixedSize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QtDialogOptions> dialog = new QtDialogOptions(view, &window);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
        // The test addresses the buttons by their place in this list: 0 is the top of the
        // background, 1 its bottom, 2 the legend's background and 3 its foreground. Creating them
        // in another order in the dialog would break the indices used below.
        const QList<QtPushButtonColor *> buttons = dialog->findChildren<QtPushButtonColor *>();
        QCOMPARE(buttons.size(), 4);
        const QList<QColor> shown = {buttons[0]->color(), buttons[1]->color(), buttons[2]->color(),
                                     buttons[3]->color()};
        QCOMPARE(shown, (QList<QColor>{Qt::blue, QColor(128, 128, 128), Qt::red, Qt::white}));
        auto *axis = dialog->findChild<QCheckBox *>();
        QCOMPARE(axis->text(), QStringLiteral("Show XYZ axis"));
        QVERIFY(axis->isChecked());

        // A cancelled pick changes nothing.
        {
            // The answer has to be waiting before the click, because the click returns only after
            // the picker has closed.
            ModalAnswers answers({rejectDialog()});
            QTest::mouseClick(buttons[0], Qt::LeftButton);
            QVERIFY(answers.done());
        }
        QCOMPARE(view->backgroundTop(), QColor(Qt::blue));

        {
            ModalAnswers answers({answerAs<QColorDialog>([](QColorDialog *picker) {
                picker->setCurrentColor(QColor(0, 200, 0));
                picker->accept();
            })});
            QTest::mouseClick(buttons[0], Qt::LeftButton);
            QVERIFY(answers.done());
        }
        QCOMPARE(view->backgroundTop(), QColor(0, 200, 0));
        // The three colours that were not picked must keep their values, so a button may write
        // only its own setting.
        QCOMPARE(view->backgroundBottom(), QColor(128, 128, 128));
        QCOMPARE(view->legendBackground(), QColor(Qt::red));
        QCOMPARE(view->legendForeground(), QColor(Qt::white));

        {
            ModalAnswers answers({answerAs<QColorDialog>([](QColorDialog *picker) {
                picker->setCurrentColor(QColor(200, 100, 0));
                picker->accept();
            })});
            // The right button opens the picker just as the left one does.
            QTest::mouseClick(buttons[1], Qt::RightButton);
            QVERIFY(answers.done());
        }
        QCOMPARE(view->backgroundBottom(), QColor(200, 100, 0));

        // The model sits in the middle: the top and bottom rows at mid-width show the gradient.
        QTRY_VERIFY_WITH_TIMEOUT(near(view->grabFramebuffer().pixel(view->width() / 2, 0),
                                      QColor(0, 200, 0), Tolerance::gradient),
                                 2000);
        // Top and bottom are read from one grab, so both belong to the same frame.
        const QImage frame = view->grabFramebuffer();
        const QRgb top = frame.pixel(frame.width() / 2, 0);
        const QRgb bottom = frame.pixel(frame.width() / 2, frame.height() - 1);
        if (!near(top, QColor(0, 200, 0), Tolerance::gradient) ||
            !near(bottom, QColor(200, 100, 0), Tolerance::gradient)) {
            // The image is stored first because QFAIL returns from the test.
            keep(frame, "background");
            QFAIL(qPrintable(
                QStringLiteral("top %1, bottom %2").arg(describe(top), describe(bottom))));
        }

        QTest::mouseClick(axis, Qt::LeftButton);
        QVERIFY(!view->showAxis());

        // refresh shows the view's colours without calling back into it.
        view->setLegendForeground(QColor(1, 2, 3));
        dialog->refresh();
        QCOMPARE(buttons[3]->color(), QColor(1, 2, 3));
        QCOMPARE(view->legendForeground(), QColor(1, 2, 3));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestDialogOptions)
#include "tst_dialogoptions.moc"
