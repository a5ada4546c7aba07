/*
 * Tracks which engine the calling thread runs and the release steps registered on that thread.
 */
#include "app/engine_context.h"

#include <stdexcept>
#include <vector>

namespace {
thread_local EngineContext* t_current = nullptr;
thread_local std::vector<std::function<void()>> t_releaseSteps;
} // namespace

EngineContext::EngineContext(QString name) : m_name(std::move(name)), m_messenger(ChannelMessenger::create())
{
}

EngineContext::~EngineContext()
{
    // Clears the calling thread's pointer only; a context current on another thread must be
    // cleared there before it is destroyed.
    if (t_current == this)
        t_current = nullptr;
}

void EngineContext::moveToThread(QThread* thread)
{
    m_messenger->moveEngineSideToThread(thread);
}

void EngineContext::setCurrent(EngineContext* context)
{
    t_current = context;
}

EngineContext* EngineContext::current()
{
    return t_current;
}

EngineContext& EngineContext::requireCurrent()
{
    if (!t_current)
        throw std::logic_error("This thread runs no engine.");
    return *t_current;
}

void EngineContext::addReleaseStep(std::function<void()> step)
{
    t_releaseSteps.push_back(std::move(step));
}

void EngineContext::releaseThreadState()
{
    while (!t_releaseSteps.empty()) {
        // Taken off the list before it runs, so a step may register further steps; the loop runs
        // those too before it ends.
        auto step = std::move(t_releaseSteps.back());
        t_releaseSteps.pop_back();
        step();
    }
}
