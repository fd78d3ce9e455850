#pragma once

// Runs a program to its end, standard output to /dev/null, and tells how long it took and its
// own peak resident memory. The peak is read while it runs: the one wait4 reports starts from
// this process's, which the spawn shares until the exec.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

struct ProcessRun
{
    bool succeeded = false;
    double seconds = 0.0;
    double peakBytes = 0.0;
};

inline ProcessRun runProcess(const QList<QByteArray> &arguments)
{
    std::vector<char *> argv;
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    int exit = 0;
    while (waitpid(pid, &exit, WNOHANG) == 0) {
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    run.peakBytes = line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0;
            status.close();
        }
        usleep(2000);
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.succeeded = WIFEXITED(exit) && WEXITSTATUS(exit) == 0;
    return run;
}
