#include "app/MainWindow.h"
#include "view/QtWidgetGLStl.h"

#include "WidgetTestMain.h"
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QSize available(const QWidget &widget)
{
    return widget.screen()->availableGeometry().size();
}

// The frame the window manager draws, or before there is one, a title bar.
QSize frame(const QWidget &window)
{
    const QSize known = window.frameGeometry().size() - window.geometry().size();
    if (!known.isNull())
        return known;
    return QSize(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
}

QString describe(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    // A window holding the view below a panel that takes part of the screen's height.
    void viewGivesWayToTheScreen_data()
    {
        QTest::addColumn<int>("inchesLeft");
        QTest::addColumn<int>("expectedInches");
        // Inches the panel leaves for the view and the frame; 99 leaves the whole screen.
        QTest::newRow("whole screen") << 99 << 6;
        QTest::newRow("seven inches left") << 7 << 6;
        QTest::newRow("four inches left") << 4 << 0;
        QTest::newRow("nothing left") << -1 << 1;
    }
    void viewGivesWayToTheScreen()
    {
        QFETCH(int, inchesLeft);
        QFETCH(int, expectedInches);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *panel = new QWidget(&window);
        auto *view = new QtWidgetGLStl(&window);
        layout->addWidget(panel);
        layout->addWidget(view);
        const int dpiY = view->logicalDpiY();
        const int screenHeight = available(window).height();
        if (screenHeight < 8 * dpiY)
            QSKIP("The rows need a screen at least eight inches tall.");
        panel->setMinimumHeight(qMax(0, screenHeight - qMin(inchesLeft * dpiY, screenHeight)));
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize minimum = view->minimumSizeHint();
        QCOMPARE(minimum.width(), 6 * view->logicalDpiX());
        if (expectedInches > 0) {
            QCOMPARE(minimum.height(), expectedInches * dpiY);
        } else {
            // Less than six inches, exactly what the window leaves.
            QVERIFY2(minimum.height() < 6 * dpiY, qPrintable(describe(minimum)));
            QCOMPARE(window.minimumSize().height() + frame(window).height(), screenHeight);
        }
    }

    // The main window, maximised, fits the screen at any scale. This runs once as it is and
    // once with QT_SCALE_FACTOR=2, where six inches and the tool bars are taller than the
    // screen.
    void mainWindowFitsTheScreen()
    {
        MainWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize needed = window.minimumSize() + frame(window);
        const QSize room = available(window);
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(describe(needed) + " on " + describe(room)));
        const QtWidgetGL *view = window.view();
        const QSize inches(6 * view->logicalDpiX(), 6 * view->logicalDpiY());
        if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
            QCOMPARE(view->minimumSizeHint(), inches);
        else
            QVERIFY(view->minimumSizeHint().height() < inches.height());
    }
};

CORVANA_WIDGET_TEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
