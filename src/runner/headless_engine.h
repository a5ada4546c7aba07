#pragma once

#include <atomic>
#include <memory>

#include <QThread>

#include "app/engine_context.h"

// The headless engine: its own thread, event loop and engine context, running the
// application's `background` entry point. Its context (and so its end of the
// channels) exists before the thread starts, so the shell can open a channel and
// send on it at once; those calls wait in the thread's queue until the entry point
// has installed its handler.
class HeadlessEngine : public QThread {
    Q_OBJECT
public:
    explicit HeadlessEngine(QObject* parent = nullptr);
    ~HeadlessEngine() override;

    EngineContext& context() { return *m_context; }
    // Whether the entry point's start-up sequence (its exchange with the shell)
    // has ended, well or not. Readable from any thread.
    bool startupEnded() const { return m_startupEnded.load(); }

protected:
    void run() override;

private:
    std::unique_ptr<EngineContext> m_context;
    std::atomic<bool> m_startupEnded{false};
};
