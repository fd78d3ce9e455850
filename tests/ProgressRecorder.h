#pragma once

// What a long computation reported, in order, for tests; from the chosen question on it
// answers that the user stopped it, as the progress dialog does once Cancel is pressed.

#include "model/Progress.h"

#include <QList>
#include <QStringList>
#include <functional>

class ProgressRecorder : public Progress
{
public:
    // stopAt counts the questions from 1; 0 never stops.
    explicit ProgressRecorder(int stopAt = 0) : stopAt(stopAt) {}

    void setRunning(bool running) override { calls << (running ? "running" : "stopped"); }
    void setText(const QString &text) override { calls << "text " + text; }
    void setValue(int percent) override
    {
        calls << QStringLiteral("value %1").arg(percent);
        values << percent;
        if (onValue)
            onValue();
    }
    bool isStopped() const override
    {
        ++questions;
        return stopAt > 0 && questions >= stopAt;
    }

    // The starts and ends alone.
    QStringList runs() const
    {
        QStringList found;
        for (const QString &call : calls) {
            if (call == "running" || call == "stopped")
                found << call;
        }
        return found;
    }

    int stopAt;
    mutable int questions = 0;
    // "running", "stopped", "text …" and "value …", as reported.
    QStringList calls;
    QList<int> values;
    // Runs inside each value reported, as the window would inside a report.
    std::function<void()> onValue;
};
