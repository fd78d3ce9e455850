#pragma once

#include <QToolBar>

// A tool bar that names itself with a bold caption above its buttons, so the docked bars at the
// window's edges can be told apart.
class QtToolBar : public QToolBar
{
    Q_OBJECT

public:
    QtToolBar(const QString &title, QWidget *parent);
};
