#pragma once

#include <QtGlobal>

#include <QCoro/QCoroTask>

// The time source of the key creation: the keystore's creation time and the
// pauses between two citizen lookups. Tests give a clock that only records.
class OnboardingClock {
public:
    virtual ~OnboardingClock() = default;
    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const;
    virtual QCoro::Task<> sleep(int ms);
};
