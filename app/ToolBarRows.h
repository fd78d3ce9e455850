#pragma once

#include <QObject>

class QMainWindow;

// Wraps the main window's top tool bars onto as many rows as its width needs, keeping their
// order, so that no button is left behind a tool bar's overflow arrow.
class ToolBarRows : public QObject
{
    Q_OBJECT

public:
    // Follows the window's width from now on; a child of the window.
    explicit ToolBarRows(QMainWindow *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();

    QMainWindow *window;
};
