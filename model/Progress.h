#pragma once

#include <QString>

// What a long computation of the model reports to, and asks, whoever shows its progress.
// The progress dialog implements it; the model itself knows nothing of widgets.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setRunning(bool running) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void setValue(int percent) = 0;
    virtual bool isStopped() const = 0;
};
