/*
 * Runs queued tasks on long-lived threads that start at the first post, not at construction. One
 * mutex guards the queue, the thread list and the stop flag. A task leaves the queue either
 * through a worker or through take, so it has one runner. Workers release the mutex while a task
 * runs.
 */
#include "model/Parallel.h"

#include <system_error>

PartPool::PartPool(int workers) : m_wanted(std::max(0, workers)) {}

PartPool::~PartPool()
{
    {
        // Set under the mutex, or a worker about to wait could miss the wake-up and the join would
        // hang.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
    }
    m_wake.wakeAll();
    for (std::thread &thread : m_threads)
        thread.join();
}

PartPool &PartPool::shared()
{
    static PartPool pool(std::max(1, QThread::idealThreadCount()));
    return pool;
}

// With the mutex held. A failed start is tried again at the next post: the limit that
// stopped it may pass.
bool PartPool::startWorkers()
{
    try {
        m_threads.reserve(size_t(m_wanted));
        while (int(m_threads.size()) < m_wanted)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    // One worker is enough to go on, even if a later start threw.
    return !m_threads.empty();
}

bool PartPool::post(PartTask *task)
{
    {
        QMutexLocker lock(&m_mutex);
        if (int(m_threads.size()) < m_wanted && !startWorkers())
            return false;
        try {
            m_queue.push_back(task);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    m_wake.wakeOne();
    return true;
}

// On false a worker has the task, and the caller must wait for its semaphore before freeing it.
bool PartPool::take(PartTask *task)
{
    QMutexLocker lock(&m_mutex);
    const auto found = std::find(m_queue.begin(), m_queue.end(), task);
    if (found == m_queue.end())
        return false;
    m_queue.erase(found);
    return true;
}

void PartPool::work()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_stopping && m_queue.empty())
            m_wake.wait(&m_mutex);
        // Reached with an empty queue only when stopping, so tasks still queued are run first.
        if (m_queue.empty())
            return;
        PartTask *task = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        task->run();
        // The poster may free the task as soon as it hears.
        QSemaphore *done = task->done;
        done->release();
        lock.relock();
    }
}
