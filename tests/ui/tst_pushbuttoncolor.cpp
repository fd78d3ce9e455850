/*
 * Checks a button that holds a colour, both when code sets the colour and when a mouse click opens
 * a QColorDialog for it. The picking test runs once for each listed mouse button and answer, then
 * compares the button's colour and signals with that answer.
 */
#include "ModalAnswers.h"
#include "widgets/QtPushButtonColor.h"

#include <QColorDialog>
#include <QtTest>

class TestPushButtonColor : public QObject
{
    Q_OBJECT

private slots:
    void setColorShowsOpaqueColorAndSignals()
    {
        QtPushButtonColor button;
        QSignalSpy spy(&button, &QtPushButtonColor::colorChanged);
        // The alpha of 100 is dropped. The style sheet spells the opaque colour in hex, where 10,
        // 20 and 30 are 0a, 14 and 1e.
        button.setColor(QColor(10, 20, 30, 100));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(button.color(), QColor(10, 20, 30));
        QCOMPARE(button.styleSheet(), QStringLiteral("background-color: #0a141e"));
        QVERIFY(button.text().isEmpty());
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    }

    void anyMouseButtonPicksAColor_data()
    {
        QTest::addColumn<int>("mouseButton");
        QTest::addColumn<bool>("accept");
        QTest::newRow("left, accepted") << int(Qt::LeftButton) << true;
        QTest::newRow("right, accepted") << int(Qt::RightButton) << true;
        QTest::newRow("left, cancelled") << int(Qt::LeftButton) << false;
    }
    void anyMouseButtonPicksAColor()
    {
        QFETCH(int, mouseButton);
        QFETCH(bool, accept);
        QWidget window;
        auto *button = new QtPushButtonColor(&window);
        button->setColor(Qt::blue);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spies start after blue is set, so that change is not counted.
        QSignalSpy changed(button, &QtPushButtonColor::colorChanged);
        QSignalSpy clicked(button, &QPushButton::clicked);
        QColor offered;
        bool answered = false;
        // The answer has to be ready before the click, because nothing after the click runs the
        // event loop: the dialog must be closed by the time mouseClick returns.
        ModalAnswers answers({answerAs<QColorDialog>([&](QColorDialog *dialog) {
            offered = dialog->currentColor();
            answered = true;
            dialog->setCurrentColor(QColor(0, 128, 0));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        })});
        QTest::mouseClick(button, Qt::MouseButton(mouseButton));
        QVERIFY(answers.done());
        QVERIFY(answered);
        QCOMPARE(offered, QColor(Qt::blue));
        QCOMPARE(changed.count(), accept ? 1 : 0);
        QCOMPARE(button->color(), accept ? QColor(0, 128, 0) : QColor(Qt::blue));
        QCOMPARE(clicked.count(), 0);
    }
};

QTEST_MAIN(TestPushButtonColor)
#include "tst_pushbuttoncolor.moc"
