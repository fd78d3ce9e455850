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

// One stage of a longer computation: its 0 to 100 % fill from to to % of whole's bar, and it
// stops when whole does. Whole's running spans every stage.
class ProgressStage : public Progress
{
public:
    ProgressStage(Progress &whole, int from, int to) : whole(whole), from(from), to(to) {}

    void setRunning(bool) override {}
    void setText(const QString &text) override { whole.setText(text); }
    void setValue(int percent) override { whole.setValue(from + percent * (to - from) / 100); }
    bool isStopped() const override { return whole.isStopped(); }

private:
    Progress &whole;
    const int from;
    const int to;
};
