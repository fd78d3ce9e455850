#include "view/ScreenRoom.h"

#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

QSize roomOnScreen(const QWidget &widget, const QSize &current)
{
    const QScreen *screen = widget.screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QWidget *window = widget.window();
    QSize around(0, 0);
    if (window != &widget && window->layout())
        around = (window->layout()->totalMinimumSize() - current).expandedTo(QSize(0, 0));
    // The window manager draws the frame once the window is mapped; before that, reckon with
    // a title bar as the style draws one, so that the first maximised size already fits.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (frame.isNull())
        frame = QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    return screen->availableGeometry().size() - around - frame;
}
