/*
 * Decides when the passcode screen covers the application. Leaving the application marks a lock as
 * due, and a return or a launch change asks showDecision, the one place that sets the lock; unlock
 * is the one place that clears it. Pauses for dialogs are counted, and AppLockPause ties one pause
 * to a scope.
 */
#include "flows/app_lock/app_lock_controller.h"

#include "utils/log_print.h"

AppLockController::AppLockController(std::shared_ptr<PinStore> pins, QObject* parent)
    : QObject(parent), m_pins(std::move(pins))
{
}

void AppLockController::setPinStore(std::shared_ptr<PinStore> pins)
{
    m_pins = std::move(pins);
}

void AppLockController::setLaunchState(bool launched)
{
    m_launched = launched;
    showDecision();
}

void AppLockController::pause()
{
    ++m_pauseCount;
}

void AppLockController::unpause()
{
    // An extra unpause is ignored; a count of -1 would make the next pause() end at 0, as if
    // nothing were paused.
    if (m_pauseCount > 0)
        --m_pauseCount;
}

void AppLockController::onApplicationStateChanged(Qt::ApplicationState state)
{
    static const char* const names[] = {"suspended", "hidden", "inactive", "", "resumed"};
    const int index = state == Qt::ApplicationActive     ? 4
                      : state == Qt::ApplicationInactive ? 2
                      : state == Qt::ApplicationHidden   ? 1
                                                         : 0;
    logPrint(QStringLiteral("[ScreenLockWidget] didChangeAppLifecycleState : ") +
             QLatin1String(names[index]));
    if (state == Qt::ApplicationActive) {
        if (m_needLock)
            showDecision();
        return;
    }
    // Leaving the application makes a lock due, unless a dialog of our own is
    // what took the focus.
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden ||
        state == Qt::ApplicationSuspended)
        m_needLock = !paused();
}

void AppLockController::showDecision()
{
    // A lock that is due stays due when this returns early, so a later decision can still show it.
    if (m_locked || !m_launched || !m_needLock || paused() || !m_pins)
        return;
    bool pinStored = false;
    try {
        pinStored = m_pins->hasPin();
    } catch (const std::exception&) {
        return; // no preferences yet: nothing can be locked
    }
    if (!pinStored)
        return;
    m_locked = true;
    emit lockedChanged();
}

PinStore::Check AppLockController::unlock(const QString& entry)
{
    // With no lock shown the entry is not compared at all, so a Match from here does not prove the
    // PIN.
    if (!m_locked)
        return {PinStore::Outcome::Match, 0};
    PinStore::Check result = m_pins ? m_pins->check(entry) : PinStore::Check{};
    // NoPin also opens, since without a stored PIN no entry could ever match.
    if (result.outcome == PinStore::Outcome::Match || result.outcome == PinStore::Outcome::NoPin) {
        m_locked = false;
        m_needLock = false;
        emit lockedChanged();
    }
    return result;
}

AppLockPause::AppLockPause(AppLockController& controller) : m_controller(&controller)
{
    controller.pause();
}

AppLockPause::~AppLockPause()
{
    // Null when the controller was destroyed before this pause ended.
    if (m_controller)
        m_controller->unpause();
}
