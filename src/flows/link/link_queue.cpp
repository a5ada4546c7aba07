/*
 * Lets one job run at a time by ticket: a caller queues its number and sleeps until that number is
 * in front and nothing runs, and the end of a job wakes the sleepers to check again.
 */
#include "flows/link/link_queue.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace link_flow {

QCoro::Task<bool> LinkQueue::submit(Job job)
{
    QPointer<LinkQueue> self(this);
    const quint64 ticket = m_next++;
    m_waiting.push_back(ticket);
    while (m_running || m_waiting.front() != ticket) {
        co_await qCoro(this, &LinkQueue::turnReleased);
        // The queue may have been destroyed during the wait, so its members must not be touched.
        if (!self)
            co_return false;
    }
    m_waiting.pop_front();
    m_running = true;
    // Hands the turn on however the handler ends.
    struct Release {
        QPointer<LinkQueue> queue;
        ~Release()
        {
            if (!queue)
                return;
            queue->m_running = false;
            // After this link's coroutine has unwound, not inside it.
            QMetaObject::invokeMethod(
                queue.data(),
                [q = queue] {
                    if (q)
                        emit q->turnReleased();
                },
                Qt::QueuedConnection);
        }
    } release{self};
    co_return co_await job();
}

} // namespace link_flow
