#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstddef>
#include <memory>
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

template <typename Work> void forEachPart(size_t count, int parts, Work work)
{
    if (parts <= 1) {
        work(0, size_t(0), count);
        return;
    }
    QSemaphore done;
    std::vector<std::unique_ptr<QRunnable>> tasks;
    QThreadPool *pool = partPool();
    for (int part = 1; part < parts; ++part) {
        const size_t begin = count * size_t(part) / size_t(parts);
        const size_t end = count * size_t(part + 1) / size_t(parts);
        tasks.emplace_back(QRunnable::create([&work, &done, part, begin, end] {
            work(part, begin, end);
            done.release();
        }));
        tasks.back()->setAutoDelete(false);
        pool->start(tasks.back().get());
    }
    work(0, size_t(0), count / size_t(parts));
    // Parts the pool has not started yet run here, so a call from inside a pool thread cannot
    // wait on work that has no thread left to run it.
    for (const std::unique_ptr<QRunnable> &task : tasks) {
        if (pool->tryTake(task.get()))
            task->run();
    }
    done.acquire(parts - 1);
}
