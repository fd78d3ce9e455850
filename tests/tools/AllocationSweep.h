#pragma once

// Runs a tool with the allocations of FailAlloc.cpp failing, the N-th alone or every one from the
// N-th, at points spread over a plain run's allocations.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace allocationSweep {

struct Run
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// rule is CORVANA_FAIL_ALLOC's.
inline Run run(const QString &program, const QStringList &arguments, const QString &rule)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", CORVANA_FAIL_ALLOC_PATH);
    environment.insert("CORVANA_FAIL_ALLOC", rule);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run r;
    r.finished = process.waitForFinished(60000);
    if (!r.finished)
        process.kill();
    r.status = process.exitStatus();
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// The allocations a plain run makes from main on; 0 when it failed.
inline long count(const QString &program, const QStringList &arguments)
{
    const Run r = run(program, arguments, QStringLiteral("0"));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("allocations: (\\d+)\n$"))
            .match(QString::fromUtf8(r.err));
    return r.finished && r.status == QProcess::NormalExit && match.hasMatch()
               ? match.captured(1).toLong()
               : 0;
}

// Rules for allocations first to last: the N-th alone and every one from the N-th on at points
// spread evenly; in the last tenth, where the output is made, pairs of neighbours alone (a loop
// may allocate twice a round and fail on one of the two only); and each of the last few alone.
inline QStringList rules(long first, long last)
{
    QStringList list;
    const int points = 12;
    for (int i = 0; i < points; ++i) {
        const long n = first + (last - first) * i / (points - 1);
        list << QStringLiteral("%1:1").arg(n) << QString::number(n);
    }
    const long tail = (last - first) / 10;
    for (int i = 0; i < points / 2; ++i) {
        const long n = last - tail + tail * i / (points / 2);
        list << QStringLiteral("%1:1").arg(n) << QStringLiteral("%1:1").arg(n + 1);
    }
    for (long n = qMax(first, last - 15); n <= last; ++n)
        list << QStringLiteral("%1:1").arg(n);
    return list;
}

// What a run made of the failure: true for exit status 1 with the reason on standard error.
inline bool saidNotEnoughMemory(const Run &r)
{
    return r.finished && r.status == QProcess::NormalExit && r.exitCode == 1 &&
           r.err.toLower().contains("not enough memory");
}

} // namespace allocationSweep
