/*
 * Collects six digits and, at the sixth, checks or stores them according to the mode. press calls
 * complete, which ends in finished(true), in reject, or in a switch to the second entry of a new
 * PIN. A rejection that carries a wait starts the countdown, and press ignores digits until it
 * reaches zero. Each visible change is announced through the one changed() signal.
 */
#include "widget/screen_lock/passcode_entry.h"

#include <optional>

#include <QCoreApplication>
#include <QQmlEngine>

#include "flows/app_lock/app_lock_controller.h"
#include "flows/app_lock/pin_store.h"
#include "widget/widget_services.h"

// Starts with neither controller nor store; for an object made by QML, classBegin supplies both.
PasscodeEntry::PasscodeEntry(QObject* parent) : PasscodeEntry(nullptr, nullptr, parent) {}

PasscodeEntry::PasscodeEntry(AppLockController* controller, std::shared_ptr<PinStore> pins, QObject* parent)
    : QObject(parent), m_controller(controller), m_pins(std::move(pins))
{
    m_countdown.setInterval(1000);
    m_countdown.setTimerType(Qt::PreciseTimer);
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        // The seconds left are read from the PIN store, whose wait decides: a
        // count of ticks can end before it (a busy machine's timers drift), and
        // the keys would take a PIN that the store then refuses.
        std::optional<qint64> left;
        try {
            if (m_pins)
                left = m_pins->remainingWaitMs();
        } catch (const std::exception&) {
            // No preferences: count the seconds down.
        }
        // Rounded up, so the pad does not reach 0 while time remains: 1 ms shows as 1 and 1001 ms
        // as 2. Without an answer from the store, one second is taken off.
        m_waitSeconds = left ? int((*left + 999) / 1000) : m_waitSeconds - 1;
        if (m_waitSeconds <= 0) {
            m_waitSeconds = 0;
            m_countdown.stop();
        }
        emit changed();
    });
    resumeWait();
}

void PasscodeEntry::classBegin()
{
    AppLockController* controller = WidgetServices::objectOf(this, &WidgetServices::appLock);
    if (!controller) {
        qCritical("PasscodeEntry: its engine's WidgetServices holds no app lock; no entry can unlock");
        return;
    }
    // The controller is only watched while the store is shared: if the controller is destroyed,
    // m_controller turns null and complete rejects an unlock.
    m_controller = controller;
    m_pins = controller->pinStore();
    // The constructor had no store to ask on this path, so the wait is looked up again.
    resumeWait();
}

void PasscodeEntry::resumeWait()
{
    try {
        if (const qint64 wait = m_pins ? m_pins->remainingWaitMs() : 0; wait > 0)
            startWait(wait);
    } catch (const std::exception&) {
        // No preferences yet: nothing to wait for.
    }
}

PasscodeEntry::~PasscodeEntry()
{
    wipe(m_digits);
    wipe(m_first);
}

void PasscodeEntry::wipe(QString& text)
{
    // Copied QStrings share their data until one is changed. fill detaches first, so wiping
    // m_digits leaves the copy in m_first intact.
    text.fill(QLatin1Char('0'));
    text.clear();
}

void PasscodeEntry::setMode(const QString& mode)
{
    if (mode == m_mode)
        return;
    // Digits typed for one mode must not count in another, so both entries go; a running wait
    // carries on.
    m_mode = mode;
    wipe(m_digits);
    wipe(m_first);
    emit changed();
}

QString PasscodeEntry::titleKey() const
{
    if (m_mode == QLatin1String("set"))
        return confirming() ? QStringLiteral("settings_lock_confirm_title")
                            : QStringLiteral("settings_lock_title");
    return QStringLiteral("settings_unlock_title");
}

void PasscodeEntry::press(const QString& digit)
{
    // isDigit also accepts digits of other scripts, such as Arabic-Indic ones; the bound at '9'
    // leaves only 0 to 9.
    if (m_waitSeconds > 0 || digit.size() != 1 || !digit.at(0).isDigit() || digit.at(0).unicode() > u'9' ||
        m_digits.size() >= kDigits)
        return;
    m_digits.append(digit);
    m_errorKey.clear();
    // Emitted before the check, so the pad can show the sixth digit before complete clears it.
    emit changed();
    if (m_digits.size() == kDigits) {
        try {
            complete();
        } catch (const std::exception&) {
            // The preferences cannot be read or written.
            reject(QStringLiteral("settings_lock_store_failed"), 0);
        }
    }
}

void PasscodeEntry::erase()
{
    if (m_digits.isEmpty())
        return;
    m_digits.chop(1);
    emit changed();
}

void PasscodeEntry::cancel()
{
    // The app lock cannot be dismissed: in "unlock" mode only a completed entry emits finished.
    if (m_mode == QLatin1String("unlock"))
        return;
    wipe(m_digits);
    wipe(m_first);
    emit changed();
    emit finished(false);
}

void PasscodeEntry::reject(const QString& errorKey, qint64 waitMs)
{
    // m_first is kept, so after a mismatch in "set" mode only the second entry has to be typed
    // again.
    wipe(m_digits);
    m_errorKey = errorKey;
    if (waitMs > 0)
        startWait(waitMs);
    emit changed();
    emit rejected();
}

void PasscodeEntry::startWait(qint64 waitMs)
{
    m_waitSeconds = int((waitMs + 999) / 1000);
    // Starting a running timer restarts its interval, so a new wait replaces the old one.
    m_countdown.start();
    emit changed();
}

void PasscodeEntry::complete()
{
    if (m_mode == QLatin1String("set")) {
        // An empty m_first marks the first of the two entries; confirming() relies on the same
        // test.
        if (m_first.isEmpty()) {
            m_first = m_digits;
            wipe(m_digits);
            emit changed();
            return;
        }
        if (m_first != m_digits)
            return reject(QStringLiteral("settings_lock_mismatch"), 0);
        // A missing store counts as a failed write, so the user is not told that a PIN was set.
        const bool stored = m_pins && m_pins->setPin(m_digits);
        if (!stored)
            return reject(QStringLiteral("settings_lock_store_failed"), 0);
        wipe(m_digits);
        wipe(m_first);
        emit changed();
        emit finished(true);
        return;
    }

    PinStore::Check result;
    if (m_mode == QLatin1String("remove")) {
        result = m_pins ? m_pins->check(m_digits) : PinStore::Check{};
        // Removal is tried only after a match. If it fails, the entry is rejected without a wait,
        // and finished is not emitted.
        if (result.outcome == PinStore::Outcome::Match && !m_pins->removePin())
            return reject(QStringLiteral("settings_lock_store_failed"), 0);
    } else if (!m_controller) {
        // Without the app lock nothing can be checked: no entry opens it.
        return reject(QStringLiteral("settings_lock_store_failed"), 0);
    } else {
        result = m_controller->unlock(m_digits);
    }
    switch (result.outcome) {
    // NoPin ends the entry just as a match does.
    case PinStore::Outcome::Match:
    case PinStore::Outcome::NoPin:
        wipe(m_digits);
        emit changed();
        emit finished(true);
        return;
    case PinStore::Outcome::Mismatch:
        // waitMs may be 0, in which case reject starts no countdown and the next try can begin at
        // once.
        return reject(QStringLiteral("settings_lock_wrong_pin"), result.waitMs);
    case PinStore::Outcome::Waiting:
        return reject(QStringLiteral("settings_lock_wait"), result.waitMs);
    }
}
