#pragma once

// Runs an action with a named pipe in reach and tells whether the action opened the pipe for
// reading. Such an open waits for a writer; a prober thread plays that writer, so an action
// that does open the pipe is released and the test fails instead of hanging.

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

template <typename Action> bool actionOpensFifo(const QByteArray &fifo, Action action)
{
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
    std::thread prober([&] {
        while (!done) {
            // A non-blocking open for writing succeeds only while a reader has the pipe open.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            std::this_thread::yield();
        }
    });
    action();
    done = true;
    prober.join();
    return opened;
}
