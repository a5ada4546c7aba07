#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include "common/task_outcome.h"

// How long runTask waits for a task before the test fails: 30 s, or the seconds in
// PEXLO_TEST_TASK_DEADLINE_S (for slow builds, such as the sanitizer build).
inline std::chrono::milliseconds defaultTaskDeadline()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PEXLO_TEST_TASK_DEADLINE_S", &ok);
    return std::chrono::seconds(ok && seconds > 0 ? seconds : 30);
}

// Thrown by runTask when the task is still running at its deadline; the test has
// already been marked failed.
class TaskDeadlineExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a coroutine to completion inside a test, spinning the Qt event loop while
// it waits; an exception the task ends with reaches the caller. A task that has not
// finished by the deadline fails the test and throws TaskDeadlineExceeded, so a
// stuck task ends the test in seconds instead of at ctest's timeout.
template <typename T>
T runTask(QCoro::Task<T>&& task, std::chrono::milliseconds deadline = defaultTaskDeadline())
{
    auto outcome = std::make_shared<pexlo_test_detail::TaskOutcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    auto runner = pexlo_test_detail::awaitInto<T>(std::move(task), outcome);
    if (!outcome->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(deadline);
        loop.exec();
    }
    outcome->loop = nullptr;
    if (!outcome->done) {
        const std::string message =
            "the task did not finish within " + std::to_string(deadline.count()) + " ms";
        ADD_FAILURE() << message;
        throw TaskDeadlineExceeded(message);
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->result);
}
