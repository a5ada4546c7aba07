#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QEventLoop>

#include <QCoro/QCoroTask>

// How a task awaited from plain code ended, for the tests' runTask and the
// benchmarks' awaitTask; free of the test framework.
namespace pexlo_test_detail {
template <typename T> using TaskResult = std::conditional_t<std::is_void_v<T>, bool, T>;

// What the awaiting coroutine records. It lives on the heap: a task given up at its
// deadline may still finish later, after runTask has returned.
template <typename T> struct TaskOutcome {
    std::optional<TaskResult<T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr; // reset when runTask stops waiting
};

// Awaits the task and records how it ended. QCoro::waitFor is not used: it never
// leaves its event loop when the task ends with an exception.
template <typename T> QCoro::Task<> awaitInto(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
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
} // namespace pexlo_test_detail
