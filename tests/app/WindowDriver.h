#pragma once

#include "ModalAnswers.h"
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/ModelRunner.h"
#include "item/QvItemGLStl.h"
#include "model/FileStl.h"
#include "view/QtWidgetGLStl.h"

#include <QAction>
#include <QMainWindow>
#include <QtTest>

// The model the window shows.
inline FileStl *model(const QMainWindow &window)
{
    return window.findChild<QtWidgetGLStl *>()->item()->fileStl();
}

// The window's title while it shows fileName.
inline QString title(const QString &fileName)
{
    return QStringLiteral("Corvana v10 - ") + fileName + QStringLiteral("[*]");
}

// A menu text as it reads, without the mark of its keyboard letter.
inline QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The window's command whose text is text, as the menus and tool bars share it; occurrence
// counts commands of the same text (Customize... is in two menus).
inline QAction *command(const QMainWindow &window, const QString &text, int occurrence = 0)
{
    for (QAction *action : window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (withoutMnemonic(action->text()) == text && occurrence-- == 0)
            return action;
    return nullptr;
}

// Runs what is already posted, and what that posts in turn, so that a check for "nothing
// happened" looks after everything a command set going.
inline void drainEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Shows the window at a fixed size and waits until it can be drawn and grabbed; false if it
// never could be.
[[nodiscard]] inline bool showWindow(QMainWindow &window)
{
    window.resize(800, 600);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Drags across the view with the right button, as a user pans it.
inline void panWithRightButton(QWidget *view)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent move(QEvent::MouseMove, QPoint(50, 30), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(50, 30), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

// Waits until every load a command started has ended, the new model shown or the load given
// up, and every other run on the model with it (smoothing, the check), with whatever it
// showed answered; false if one never ended.
[[nodiscard]] inline bool waitForLoads()
{
    return QTest::qWaitFor(
        [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                for (const FileCommands *commands : window->findChildren<FileCommands *>())
                    if (commands->isLoading())
                        return false;
                if (auto *main = qobject_cast<MainWindow *>(window))
                    if (main->modelRunner()->hasWork())
                        return false;
            }
            return true;
        },
        30000);
}

// Opens fileName through File > Open..., as a user does; false when the file dialog did not
// come or no model was loaded.
[[nodiscard]] inline bool openThroughFileMenu(MainWindow &window, const QString &fileName)
{
    ModalAnswers answers({chooseFile(fileName)});
    command(window, QStringLiteral("Open..."))->trigger();
    return waitForLoads() && answers.done() && window.view()->item()->fileStl()->isLoaded();
}
