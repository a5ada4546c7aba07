/*
 * Runs the background entry point on a separate thread with its own context. The creating thread
 * builds the context and moves it over, run() makes it current and serves events, and the
 * destructor stops the thread before touching the context again.
 */
#include "runner/headless_engine.h"

#include <QCoro/QCoroTask>

#include "app/entry_points.h"
#include "utils/console.h"

HeadlessEngine::HeadlessEngine(QObject* parent)
    : QThread(parent), m_context(std::make_unique<EngineContext>(QStringLiteral("background")))
{
    setObjectName(QStringLiteral("background"));
    m_context->moveToThread(this);
}

HeadlessEngine::~HeadlessEngine()
{
    quit();
    wait();
    // Runs after wait(), when run() can no longer be using the context.
    m_context->messenger()->discardEngineSide();
}

void HeadlessEngine::run()
{
    EngineContext::setCurrent(m_context.get());
    {
        // The entry point's sequence may fail; its channel handler stays and
        // keeps serving the shell.
        auto done = pexlo::background().then([this] { m_startupEnded = true; },
                                             [this](const std::exception& e) {
                                                 writeConsoleLine(QStringLiteral("[background] ") +
                                                                  QString::fromUtf8(e.what()));
                                                 m_startupEnded = true;
                                             });
        // Keeps serving events after the start-up sequence ends. The enclosing block destroys done
        // before the thread's state is released.
        exec();
    }
    EngineContext::releaseThreadState();
    EngineContext::setCurrent(nullptr);
}
