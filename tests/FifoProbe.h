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

// Holds a named pipe open for reading without waiting for a writer, so that a writer's open
// does not wait either, and a write that fits in the pipe (64 KiB) can be read back here.
class FifoReader
{
public:
    explicit FifoReader(const QByteArray &fifo)
        : m_handle(::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {}
    ~FifoReader()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    // What the pipe holds now.
    QByteArray readAvailable()
    {
        QByteArray bytes;
        char block[4096];
        ssize_t n;
        while ((n = ::read(m_handle, block, sizeof block)) > 0)
            bytes.append(block, int(n));
        return bytes;
    }

private:
    int m_handle;
};
