#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "app/method_channel.h"

class QThread;

// One engine: a thread of execution with its own event loop, its own copies of
// every process-wide value and its own message pipe to the shell. The shell makes
// the context; the engine's thread makes it current before it runs an entry point.
class EngineContext {
public:
    explicit EngineContext(QString name);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    const QString& name() const { return m_name; }
    const std::shared_ptr<ChannelMessenger>& messenger() const { return m_messenger; }

    // Moves the engine's end of the pipe to the thread that will run the engine.
    // Call on the thread that made the context, before that thread starts.
    void moveToThread(QThread* thread);

    // Makes this context the current engine of the calling thread (null clears).
    static void setCurrent(EngineContext* context);
    // The calling thread's engine, or null.
    static EngineContext* current();
    // The calling thread's engine; throws std::logic_error when there is none.
    static EngineContext& requireCurrent();

    // Engine state kept in thread-local holders registers here how to release it;
    // releaseThreadState() runs those steps, latest first. The shell runs it on
    // its thread before the application object goes away, an engine thread
    // before it ends, so no object outlives the event loop it belongs to.
    static void addReleaseStep(std::function<void()> step);
    static void releaseThreadState();

private:
    QString m_name;
    std::shared_ptr<ChannelMessenger> m_messenger;
};
