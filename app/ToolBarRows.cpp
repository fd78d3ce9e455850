#include "app/ToolBarRows.h"

#include "app/QtToolBar.h"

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

    // The bars show their texts and captions while their rows take at most three tenths of
    // the window's height; on a smaller or scaled screen the buttons show their icons alone,
    // so that the view keeps most of the window.
    const auto setCompact = [&bars](bool compact) {
        for (QToolBar *bar : bars)
            if (auto *own = qobject_cast<QtToolBar *>(bar))
                own->setCompact(compact);
    };
    setCompact(false);
    if (rowsHeight(bars, false) * 10 > window->height() * 3)
        setCompact(true);
    rowsHeight(bars, true);
}

int ToolBarRows::rowsHeight(const QList<QToolBar *> &bars, bool apply)
{
    // The top area spans the whole window; a row takes tool bars while their full widths fit.
    const int width = window->width();
    int used = 0;
    int rowHeight = 0;
    int height = 0;
    for (QToolBar *bar : bars) {
        const QSize hint = bar->sizeHint();
        const bool breakBefore = used > 0 && used + hint.width() > width;
        if (breakBefore) {
            height += rowHeight;
            used = 0;
            rowHeight = 0;
        }
        used += hint.width();
        rowHeight = std::max(rowHeight, hint.height());
        if (!apply)
            continue;
        if (breakBefore && !window->toolBarBreak(bar))
            window->insertToolBarBreak(bar);
        else if (!breakBefore && window->toolBarBreak(bar))
            window->removeToolBarBreak(bar);
    }
    return height + rowHeight;
}
