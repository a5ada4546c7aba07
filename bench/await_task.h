#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QEventLoop>

#include <QCoro/QCoroTask>

// Waits for a task, turning this thread's event loop, and yields its result; an
// exception the task ends with is thrown here, so a failed step ends the
// benchmark program instead of leaving it waiting. (QCoro::waitFor never leaves
// its event loop when the task ends with an exception.) bench/run.sh bounds how
// long a program may take.
namespace await_task_detail {
template <typename T> struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T> QCoro::Task<> awaitInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->result.emplace(true);
        } else {
            outcome->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}
} // namespace await_task_detail

template <typename T> T awaitTask(QCoro::Task<T>&& task)
{
    auto outcome = std::make_shared<await_task_detail::Outcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    auto runner = await_task_detail::awaitInto<T>(std::move(task), outcome);
    if (!outcome->done)
        loop.exec();
    outcome->loop = nullptr;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->result);
}
