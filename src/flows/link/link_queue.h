#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QObject>

#include <QCoro/QCoroTask>

namespace link_flow {

// Runs the links of every source (command line, session bus, second start, QR,
// web pages, notices) one at a time, in the order they came: a link's work,
// sheets and flows included, ends before the next one starts. It holds at most
// maxLinks links; the caller refuses newer ones while it is full.
class LinkQueue : public QObject {
    Q_OBJECT

public:
    // The work of one link: yields the interceptor's answer.
    using Job = std::function<QCoro::Task<bool>()>;

    using QObject::QObject;

    // Waits for the links before it, then runs the job; yields its answer or fails
    // with its failure. The queue goes on either way.
    QCoro::Task<bool> submit(Job job);

    // Links waiting or running.
    int size() const { return static_cast<int>(m_waiting.size()) + (m_running ? 1 : 0); }

    // As many as wait at each step of a deep link's way (LocalStoreDb).
    static constexpr int maxLinks = 20;
    bool isFull() const { return size() >= maxLinks; }

signals:
    void turnReleased();

private:
    std::deque<quint64> m_waiting;
    quint64 m_next = 0;
    bool m_running = false;
};

} // namespace link_flow
