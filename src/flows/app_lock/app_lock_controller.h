#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "flows/app_lock/pin_store.h"

// The app lock of the whole run: one per engine, created on first use and kept
// until the engine ends, so a new configuration (new databases after a network
// switch, a wipe, key creation) never leaves it watching stale state. It holds
// the three flags that decide when the passcode screen covers the application:
//   launched  - the application has launched into the wallet (setLaunchState);
//   paused    - a system dialog of the application is open (pause/unpause);
//   needLock  - a lock is due: true from the start until the first unlock, and
//               again each time the application is left while not paused.
// The lock shows at a show decision (a return to the application, or a change
// of the launch state) when launched and needLock are true, a PIN is stored and
// nothing is paused. It goes only through unlock() with the right PIN.
class AppLockController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)

public:
    // The application makes one per window thread and hands it in; its PIN store
    // reads the preferences (set by the composition root).
    explicit AppLockController(std::shared_ptr<PinStore> pins = {}, QObject* parent = nullptr);

    void setPinStore(std::shared_ptr<PinStore> pins);
    std::shared_ptr<PinStore> pinStore() const { return m_pins; }

    bool locked() const { return m_locked; }
    bool launched() const { return m_launched; }
    bool paused() const { return m_pauseCount > 0; }
    bool needLock() const { return m_needLock; }

    // The application has (or has not) launched into the wallet; runs the show
    // decision. false stops further showings but keeps a lock that is shown.
    void setLaunchState(bool launched);
    // Around a system dialog of the application. Pauses nest; prefer
    // AppLockPause, which unpauses even when the dialog fails.
    void pause();
    void unpause();
    // The application's state changed (Qt::ApplicationState).
    void onApplicationStateChanged(Qt::ApplicationState state);
    // Compares an entry with the stored PIN; a match removes the lock.
    PinStore::Check unlock(const QString& entry);

signals:
    void lockedChanged();

private:
    void showDecision();

    std::shared_ptr<PinStore> m_pins;
    bool m_launched = false;
    int m_pauseCount = 0;
    bool m_needLock = true;
    bool m_locked = false;
};

// Pauses the engine's app lock for its lifetime.
class AppLockPause {
public:
    explicit AppLockPause(AppLockController& controller);
    ~AppLockPause();
    AppLockPause(const AppLockPause&) = delete;
    AppLockPause& operator=(const AppLockPause&) = delete;

private:
    QPointer<AppLockController> m_controller;
};
