#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <QEventLoop>

#include <QCoro/QCoroTask>

namespace pexlo_test_detail {
// Awaits the task and records how it ended. QCoro::waitFor is not used: it never
// leaves its event loop when the task ends with an exception.
template<typename T>
QCoro::Task<> awaitInto(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>* result,
                        std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result->emplace(true);
        } else {
            result->emplace(co_await std::move(task));
        }
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace pexlo_test_detail

// Runs a coroutine to completion inside a test, spinning the Qt event loop while
// it waits; an exception the task ends with reaches the caller.
template<typename T>
T runTask(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = pexlo_test_detail::awaitInto<T>(std::move(task), &result, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
