#include "runner/headless_engine.h"

#include <QCoro/QCoroTask>

#include "app/entry_points.h"
#include "ruv_web3/utils/console.h"

HeadlessEngine::HeadlessEngine(QObject* parent) : QThread(parent)
{
    setObjectName(QStringLiteral("background"));
}

HeadlessEngine::~HeadlessEngine()
{
    quit();
    wait();
}

void HeadlessEngine::run()
{
    // The task lives on this thread; its continuations run on this thread's loop.
    auto task = pexlo::background();
    auto done = task.then([] {}, [](const std::exception& e) {
        ruv_web3::writeConsoleLine(QStringLiteral("[background] ") + QString::fromUtf8(e.what()));
    });
    exec();
}
