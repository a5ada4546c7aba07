/*
 * Reads the system clock and pauses coroutines on a Qt timer, leaving the event loop free.
 */
#include "flows/onboarding/onboarding_clock.h"

#include <chrono>

#include <QDateTime>

#include <QCoro/QCoroTimer>

qint64 OnboardingClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<> OnboardingClock::sleep(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}
