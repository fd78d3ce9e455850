#pragma once

#include <QApplication>

// Shows the wait cursor for the lifetime of the object. It serves no events: the cursor shows
// where the window system takes it without them.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
