#include "StlFixture.h"
#include "WidgetTestMain.h"
#include "WindowDriver.h"
#include "app/MainWindow.h"
#include "item/QvItemGLStl.h"
#include "view/QtWidgetGLStl.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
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

    // Every tool dialog of the window fits the available screen, with its buttons on it. This
    // runs scaled as well, where some dialogs are taller than the screen and scroll.
    void dialogsFitTheScreen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cube.stl"));
        QVERIFY(StlFixture::writeStl(path, StlFixture::unitCube()));
        MainWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.view()->item()->loadFile(path));
        const QSize room = available(window);
        const QList<QPair<QString, int>> opening = {
            {"File data...", 0}, {"Mesh check...", 0}, {"Rotate...", 0},  {"Scale...", 0},
            {"Slice...", 0},     {"Scientific...", 0}, {"Options...", 0}, {"Customize...", 0},
            {"About...", 0},     {"Controls", 0}};
        for (const auto &[text, occurrence] : opening) {
            const QList<QDialog *> before = window.findChildren<QDialog *>();
            QAction *action = command(window, text, occurrence);
            QVERIFY2(action, qPrintable(text));
            // A modal dialog runs its own loop: it is looked at, and closed, from there.
            QPointer<QDialog> dialog;
            bool seen = false;
            QString problem;
            QTimer::singleShot(0, &window, [&] {
                for (QDialog *candidate : window.findChildren<QDialog *>())
                    if (!before.contains(candidate) && candidate->isVisible())
                        dialog = candidate;
                if (!dialog)
                    return;
                seen = true;
                const QSize size = dialog->size() + frame(*dialog);
                if (size.width() > room.width() || size.height() > room.height())
                    problem = describe(size) + " on " + describe(room);
                const auto boxes =
                    dialog->findChildren<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
                for (const QDialogButtonBox *box : boxes) {
                    for (const QAbstractButton *button : box->buttons()) {
                        const QRect at(button->mapTo(dialog, QPoint()), button->size());
                        if (!dialog->rect().contains(at))
                            problem += " " + button->text() + " outside";
                    }
                }
                dialog->close();
            });
            action->trigger();
            QTRY_VERIFY2(seen, qPrintable(text));
            QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
            QVERIFY2(problem.isEmpty(), qPrintable(text + ": " + problem));
        }
    }

    // The tool bars leave the view most of the window's height, on a small screen as on a
    // scaled one.
    void viewKeepsMostOfTheHeight()
    {
        MainWindow window;
        // As a window manager maximises it; without one, showMaximized leaves the size alone.
        const QSize room =
            available(window) -
            QSize(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once shown, when the view has let its minimum give way to the screen.
        window.resize(room);
        QTRY_COMPARE(window.size(), room);
        const QWidget *view = window.view();
        QTRY_VERIFY2(
            view->height() * 10 >= window.height() * 6,
            qPrintable(QStringLiteral("%1 of %2").arg(view->height()).arg(window.height())));
    }
};

CORVANA_WIDGET_TEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
