#pragma once

#include <QSize>

class QWidget;

// The most a widget may ask for as its minimum size so that its window, maximised, still fits
// on its screen: the screen's available size less the window's frame and less everything the
// window holds around the widget. current is the minimum the widget asks for now, which the
// window's layout has counted in.
QSize roomOnScreen(const QWidget &widget, const QSize &current);
