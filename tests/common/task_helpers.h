#pragma once

#include <QCoro/QCoroTask>

// Runs a coroutine to completion inside a test, spinning the Qt event loop while
// it waits; an exception the task ends with reaches the caller.
template<typename T>
T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}
