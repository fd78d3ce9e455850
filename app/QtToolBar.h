#pragma once

#include <QToolBar>

class QAction;

// A tool bar that names itself with a bold caption above its buttons, so the docked bars at the
// window's edges can be told apart.
class QtToolBar : public QToolBar
{
    Q_OBJECT

public:
    QtToolBar(const QString &title, QWidget *parent);

    // Buttons showing their icons alone and no caption, for a window short of room; the bar's
    // own button style and its caption again otherwise.
    void setCompact(bool compact);

private:
    QAction *caption = nullptr;
    QAction *captionSeparator = nullptr;
    bool compactShown = false;
    Qt::ToolButtonStyle fullStyle = Qt::ToolButtonIconOnly;
};
