#pragma once

#include <QAction>
#include <QMainWindow>
#include <QtTest>

// The window's command whose text is text, as the menus and tool bars share it.
inline QAction *command(const QMainWindow &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (action->text() == text)
            return action;
    return nullptr;
}

// Shows the window at a fixed size and waits until it can be drawn and grabbed.
inline void showWindow(QMainWindow &window)
{
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}
