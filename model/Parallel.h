#pragma once

#include <QThread>
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Splits [0, count) into contiguous parts, numbered in order, and runs
// work(part, begin, end) for each on its own thread. Work whose parts are independent, or
// whose part results are combined in part order, gives the same result as one pass.
inline int partCount(size_t count)
{
    const size_t enough = 1 << 15; // below this many items a thread costs more than it saves
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    return int(std::max<size_t>(1, std::min(threads, count / enough)));
}

template <typename Work> void forEachPart(size_t count, int parts, Work work)
{
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part) {
        threads.emplace_back(work, part, count * size_t(part) / size_t(parts),
                             count * size_t(part + 1) / size_t(parts));
    }
    work(0, size_t(0), count / size_t(parts));
    for (std::thread &t : threads)
        t.join();
}
