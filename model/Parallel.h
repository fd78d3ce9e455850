#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Splits [0, count) into contiguous parts, numbered in order, and runs
// work(part, begin, end) for each on the model's thread pool. Work whose parts are independent,
// or whose part results are combined in part order, gives the same result as one pass.
inline int partCount(size_t count)
{
    const size_t enough = 1 << 15; // below this many items a thread costs more than it saves
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    return int(std::max<size_t>(1, std::min(threads, count / enough)));
}

// A pool of its own, so that waiting for parts never competes with other users of Qt's global
// pool; its threads stay alive between calls instead of being started for every pass.
inline QThreadPool *partPool()
{
    static QThreadPool pool;
    return &pool;
}

// Returns false when a part ran out of memory; the other parts still ran to their end. A
// std::bad_alloc must not leave a part: escaping a pool thread it would end the program, and
// escaping this thread before the others finished it would leave them working on freed state.
template <typename Work> bool forEachPart(size_t count, int parts, Work work)
{
    std::atomic<bool> failed{false};
    const auto guarded = [&work, &failed](int part, size_t begin, size_t end) {
        try {
            work(part, begin, end);
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    };
    if (parts <= 1) {
        guarded(0, size_t(0), count);
        return !failed;
    }
    QSemaphore done;
    std::vector<std::unique_ptr<QRunnable>> tasks;
    QThreadPool *pool = partPool();
    int started = 0;
    try {
        tasks.reserve(size_t(parts - 1));
        for (int part = 1; part < parts; ++part) {
            const size_t begin = count * size_t(part) / size_t(parts);
            const size_t end = count * size_t(part + 1) / size_t(parts);
            tasks.emplace_back(QRunnable::create([&guarded, &done, part, begin, end] {
                guarded(part, begin, end);
                done.release();
            }));
            tasks.back()->setAutoDelete(false);
            pool->start(tasks.back().get());
            ++started;
        }
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    if (!failed)
        guarded(0, size_t(0), count / size_t(parts));
    // Parts the pool has not started yet run here, so a call from inside a pool thread cannot
    // wait on work that has no thread left to run it.
    for (const std::unique_ptr<QRunnable> &task : tasks) {
        if (pool->tryTake(task.get()))
            task->run();
    }
    done.acquire(started);
    return !failed;
}
