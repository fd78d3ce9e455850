#pragma once

#include <QAction>
#include <QMainWindow>
#include <QtTest>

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

// Shows the window at a fixed size and waits until it can be drawn and grabbed.
inline void showWindow(QMainWindow &window)
{
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}
