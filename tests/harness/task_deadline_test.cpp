/*
 * Checks that runTask limits how long a test waits for a coroutine. Past the deadline it records a
 * nonfatal failure and throws TaskDeadlineExceeded; before it, the task's result or exception
 * reaches the caller. A given-up coroutine stays suspended on its timer, so the tests keep running
 * the event loop until it has ended.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include "common/event_wait.h"
#include "common/task_helpers.h"

using namespace std::chrono_literals;

namespace {

// Waits for a timer that fires long after any test has ended.
QCoro::Task<int> neverFinishes(QTimer& timer)
{
    timer.start(1h);
    co_await timer;
    co_return 1;
}

QCoro::Task<int> finishesAfter(std::chrono::milliseconds delay, std::shared_ptr<bool> finished)
{
    QTimer timer;
    timer.start(delay);
    co_await timer;
    *finished = true;
    co_return 2;
}

} // namespace

TEST(TaskDeadline, AStuckTaskFailsTheTestAtItsDeadline)
{
    QTimer idle;
    QElapsedTimer clock;
    clock.start();
    // The inner macro catches the throw and the outer one catches the recorded failure, so both
    // signals are required.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(runTask(neverFinishes(idle), 200ms), TaskDeadlineExceeded),
                            "did not finish within 200 ms");
    EXPECT_LT(clock.elapsed(), 5000);

    // Let the given-up task end, so that it does not outlive the test.
    idle.setSingleShot(true);
    // Replaces the one-hour wait; being single-shot, the timer turns inactive once fired, which
    // the next line waits for.
    idle.start(0);
    EXPECT_TRUE(waitUntil([&] { return !idle.isActive(); }, 5000));
    QCoreApplication::processEvents();
}

TEST(TaskDeadline, ATaskThatFinishesAfterItWasGivenUpTouchesNothingOfTheTest)
{
    // Shared ownership keeps the flag valid for the coroutine, which writes it well after runTask
    // has thrown at 50 ms.
    auto finished = std::make_shared<bool>(false);
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(runTask(finishesAfter(300ms, finished), 50ms), TaskDeadlineExceeded),
                            "did not finish");
    EXPECT_TRUE(waitUntil([&] { return *finished; }, 5000));
}

TEST(TaskDeadline, ResultsAndErrorsPassThroughBeforeTheDeadline)
{
    EXPECT_EQ(runTask(finishesAfter(10ms, std::make_shared<bool>())), 2);
    EXPECT_THROW(runTask([]() -> QCoro::Task<> {
                     throw std::logic_error("broken");
                     co_return;
                 }()),
                 std::logic_error);
}
