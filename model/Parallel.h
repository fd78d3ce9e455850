#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// One piece of a pass, run once: by a worker that takes it from the queue, or by the thread
// that posted it, once that thread has taken it back.
class PartTask
{
public:
    virtual ~PartTask() = default;
    virtual void run() = 0;

    // Released once a worker has run the task.
    QSemaphore *done = nullptr;
};

// Worker threads shared by every pass, kept alive between passes instead of being started for
// each. Nothing ever waits on a thread that did not start: a task no worker took stays queued
// until its poster takes it back and runs it, so a machine that cannot start a thread, or starts
// fewer than asked, still finishes every pass, on the threads there are.
class PartPool
{
public:
    explicit PartPool(int workers);
    ~PartPool();
    PartPool(const PartPool &) = delete;
    PartPool &operator=(const PartPool &) = delete;

    // The pool of the model's passes, with a worker per processor.
    static PartPool &shared();

    // Queues task for a worker. False when no worker could be had or there was no memory to
    // queue it: the caller then runs the task itself.
    [[nodiscard]] bool post(PartTask *task);
    // True when no worker has begun task yet: it is now the caller's to run.
    [[nodiscard]] bool take(PartTask *task);

private:
    bool startWorkers();
    void work();

    const int m_wanted;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<PartTask *> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

// How many parts a pass over count items is worth.
inline int partCount(size_t count)
{
    const size_t enough = 1 << 15; // below this many items a thread costs more than it saves
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    return int(std::max<size_t>(1, std::min(threads, count / enough)));
}

namespace parallel {

template <typename Work> class Part final : public PartTask
{
public:
    Part(const Work &work, int part, size_t begin, size_t end)
        : m_work(work), m_part(part), m_begin(begin), m_end(end)
    {}
    void run() override { m_work(m_part, m_begin, m_end); }

private:
    const Work &m_work;
    int m_part;
    size_t m_begin, m_end;
};

// Runs guarded(part, begin, end) for every part of [0, count); see forEachPart.
template <typename Guarded>
void runParts(size_t count, int parts, const Guarded &guarded,
              const std::function<void()> &whileWaiting)
{
    const auto begin = [&](int part) { return count * size_t(part) / size_t(parts); };
    std::vector<Part<Guarded>> tasks;
    std::vector<bool> posted;
    try {
        tasks.reserve(size_t(parts - 1));
        posted.assign(size_t(parts - 1), false);
    } catch (const std::bad_alloc &) {
        // No room to hand parts out: each runs here in turn, as if on its own thread.
        for (int part = 0; part < parts; ++part)
            guarded(part, begin(part), begin(part + 1));
        return;
    }
    QSemaphore done;
    PartPool &pool = PartPool::shared();
    for (int part = 1; part < parts; ++part) {
        tasks.emplace_back(guarded, part, begin(part), begin(part + 1));
        tasks.back().done = &done;
        posted[size_t(part - 1)] = pool.post(&tasks.back());
    }
    guarded(0, size_t(0), begin(1));
    // Parts no worker has begun run here: the workers may be busy, or not there at all.
    int running = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (!posted[i] || pool.take(&tasks[i]))
            tasks[i].run();
        else
            ++running;
    }
    if (!whileWaiting) {
        done.acquire(running);
        return;
    }
    const int interval = 50;
    while (running > 0) {
        if (done.tryAcquire(1, interval))
            --running;
        else
            whileWaiting();
    }
}

} // namespace parallel

// Splits [0, count) into contiguous parts, numbered in order, and runs work(part, begin, end)
// for each, part 0 on the calling thread and the others on the pool's workers. Work whose
// parts are independent, or whose part results are combined in part order, gives the same
// result as one pass. Every part runs whatever threads there are; whileWaiting, if given, is
// called on the calling thread about every 50 ms while it waits for workers.
//
// Returns false when a part ran out of memory; the other parts still ran to their end. A
// std::bad_alloc must not leave a part: escaping a worker it would end the program, and
// escaping this thread before the others finished it would leave them working on freed state.
template <typename Work>
[[nodiscard]] bool forEachPart(size_t count, int parts, Work work,
                               const std::function<void()> &whileWaiting = nullptr)
{
    std::atomic<bool> failed{false};
    const auto guarded = [&work, &failed](int part, size_t begin, size_t end) {
        try {
            work(part, begin, end);
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    };
    parallel::runParts(count, std::max(1, parts), guarded, whileWaiting);
    return !failed;
}

// Work that a worker of the shared pool may run while the caller goes on with something
// else; join() returns once it has run, running it on the caller when no worker has begun
// it. The work must throw nothing.
template <typename Work> class SideTask final : public PartTask
{
public:
    explicit SideTask(Work work) : m_work(std::move(work))
    {
        static_assert(std::is_nothrow_invocable_v<Work>, "side work must not throw");
        done = &m_done;
        m_posted = PartPool::shared().post(this);
    }
    ~SideTask() override { join(); }
    SideTask(const SideTask &) = delete;
    SideTask &operator=(const SideTask &) = delete;

    void run() override { m_work(); }

    void join()
    {
        if (m_joined)
            return;
        m_joined = true;
        if (!m_posted || PartPool::shared().take(this))
            run();
        else
            m_done.acquire();
    }

private:
    Work m_work;
    QSemaphore m_done;
    bool m_posted = false;
    bool m_joined = false;
};

// forEachPart for work that cannot fail: it takes no memory and throws nothing.
template <typename Work> void forEachPartNothrow(size_t count, int parts, Work work)
{
    static_assert(std::is_nothrow_invocable_v<Work, int, size_t, size_t>,
                  "work that can run out of memory goes through forEachPart");
    parallel::runParts(count, std::max(1, parts), work, nullptr);
}
