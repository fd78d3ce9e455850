#include "app/ToolBarRows.h"

#include <QEvent>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>

ToolBarRows::ToolBarRows(QMainWindow *window) : QObject(window), window(window)
{
    window->installEventFilter(this);
}

bool ToolBarRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Resize)
        arrange();
    return false;
}

void ToolBarRows::arrange()
{
    QList<QToolBar *> bars;
    for (QToolBar *bar : window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (window->toolBarArea(bar) == Qt::TopToolBarArea && !bar->isHidden())
            bars << bar;
    // Reading order as last laid out; the breaks set below change rows, never this order.
    std::stable_sort(bars.begin(), bars.end(), [](const QToolBar *a, const QToolBar *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });

    // The top area spans the whole window; a row takes tool bars while their full widths fit.
    const int width = window->width();
    int used = 0;
    for (QToolBar *bar : bars) {
        const int barWidth = bar->sizeHint().width();
        const bool breakBefore = used > 0 && used + barWidth > width;
        if (breakBefore)
            used = 0;
        used += barWidth;
        if (breakBefore && !window->toolBarBreak(bar))
            window->insertToolBarBreak(bar);
        else if (!breakBefore && window->toolBarBreak(bar))
            window->removeToolBarBreak(bar);
    }
}
