#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include "../tests/common/task_outcome.h"

// Waits for a task, turning this thread's event loop, and yields its result; an
// exception the task ends with is thrown here, so a failed step ends the
// benchmark program instead of leaving it waiting. (QCoro::waitFor never leaves
// its event loop when the task ends with an exception.) bench/run.sh bounds how
// long a program may take.
template <typename T> T awaitTask(QCoro::Task<T>&& task)
{
    auto outcome = std::make_shared<pexlo_test_detail::TaskOutcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    auto runner = pexlo_test_detail::awaitInto<T>(std::move(task), outcome);
    if (!outcome->done)
        loop.exec();
    outcome->loop = nullptr;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->result);
}
