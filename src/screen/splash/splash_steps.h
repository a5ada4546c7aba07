#pragma once

#include <optional>

#include <QJsonArray>
#include <QString>

#include <QCoro/QCoroTask>

// The start-up work the splash runs, one asynchronous call per step. Failures
// are exceptions whose text the splash shows.
class SplashSteps {
public:
    virtual ~SplashSteps() = default;

    // Pulls the node list, stores it and rebuilds the chain-client registry, then
    // yields the stored nodes (JSON of each node).
    virtual QCoro::Task<QJsonArray> pullNodes() = 0;
    // Updates the coin list, then the exchange rates; yields the coin list.
    virtual QCoro::Task<QJsonArray> updateCoins() = 0;
    // The service's "/init" call: the notice popups of a 200 reply, none for any
    // other status.
    virtual QCoro::Task<std::optional<QJsonArray>> updateNotifications() = 0;

    // What is already stored, for going on after a failed step.
    virtual QCoro::Task<QJsonArray> storedNodes() = 0;
    virtual QCoro::Task<QJsonArray> storedCoins() = 0;

    // Reads the stores the wallet opens with (balances, histories), so that a
    // damaged file is named here rather than shown as empty later.
    virtual QCoro::Task<> checkStores() { co_return; }
    // Whether any keystore is stored.
    virtual QCoro::Task<bool> hasKeystore() = 0;
    // After the splash has replaced itself: work left over from an earlier run
    // (the backup of a new key that was not written).
    virtual QCoro::Task<> afterLaunch() { co_return; }
    // Arms the app lock before the wallet opens.
    virtual QCoro::Task<> armAppLock() = 0;
    // Shows the notice popup pager (with its "not today" button); completes when
    // it has closed.
    virtual QCoro::Task<> showNoticePopups(QJsonArray popups) = 0;
    // Replaces the splash with the route on the window's navigator.
    virtual void replaceSplash(const QString& route) = 0;
    // A toast on the window's overlays; nothing waits for it.
    virtual void showToast(const QString& text) = 0;
};
