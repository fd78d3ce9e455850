#pragma once

#include <QObject>

class QMainWindow;
class QToolBar;

// Wraps the main window's top tool bars onto as many rows as its width needs, keeping their
// order, so that no button is left behind a tool bar's overflow arrow; where those rows would
// take much of the window's height, the bars drop their texts and captions.
class ToolBarRows : public QObject
{
    Q_OBJECT

public:
    // Follows the window's width from now on; a child of the window.
    explicit ToolBarRows(QMainWindow *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    // The height of the rows the bars take at the window's width; with apply, the rows are
    // also set.
    int rowsHeight(const QList<QToolBar *> &bars, bool apply);

    QMainWindow *window;
};
