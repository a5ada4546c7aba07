#pragma once

#include <cerrno>
#include <functional>
#include <stdexcept>

#include <QFile>
#include <QJsonObject>
#include <QStringList>

#include <QCoro/QCoroTimer>

#include "common/window_splash_steps.h"
#include "database/database_errors.h"
#include "screen/splash/splash_steps.h"

// Start-up steps with canned answers; each call is recorded by name, and a step
// named in `failing` throws until it is removed from there.
class FakeSplashSteps : public WindowSplashSteps {
public:
    QStringList calls;
    QStringList failing;
    bool keystore = false;
    std::optional<QJsonArray> popups;
    QJsonArray nodes{QJsonObject{{QStringLiteral("ruvId"), QStringLiteral("0x01")}}};
    QJsonArray coins{QJsonObject{{QStringLiteral("currency_id"), QStringLiteral("000000000001")}}};
    QJsonArray stored{QJsonObject{{QStringLiteral("stored"), true}}};
    QJsonArray shownPopups;
    std::function<void()> onArmAppLock;
    // A step named in `failing` fails as a damaged database while this file exists.
    QString damagedFile;
    // A step named in `failing` fails as a write to a full disk.
    bool diskFull = false;

    // Each answer comes on a later turn of the event loop, as a reply would.
    QCoro::Task<QJsonArray> pullNodes() override
    {
        co_await later();
        co_return result(QStringLiteral("pullNodes"), nodes);
    }
    QCoro::Task<QJsonArray> updateCoins() override
    {
        co_await later();
        co_return result(QStringLiteral("updateCoins"), coins);
    }
    QCoro::Task<std::optional<QJsonArray>> updateNotifications() override
    {
        co_await later();
        record(QStringLiteral("updateNotifications"));
        co_return popups;
    }
    QCoro::Task<QJsonArray> storedNodes() override
    {
        co_await later();
        co_return result(QStringLiteral("storedNodes"), stored);
    }
    QCoro::Task<QJsonArray> storedCoins() override
    {
        co_await later();
        co_return result(QStringLiteral("storedCoins"), stored);
    }
    // Counted apart (the other tests' call lists stay as they were); recorded
    // when it is to fail.
    int storeChecks = 0;
    QCoro::Task<> checkStores() override
    {
        co_await later();
        ++storeChecks;
        if (failing.contains(QStringLiteral("checkStores")))
            record(QStringLiteral("checkStores"));
    }
    QCoro::Task<bool> hasKeystore() override
    {
        co_await later();
        record(QStringLiteral("hasKeystore"));
        co_return keystore;
    }
    QCoro::Task<> armAppLock() override
    {
        co_await later();
        record(QStringLiteral("armAppLock"));
        if (onArmAppLock)
            onArmAppLock();
        co_return;
    }
    QCoro::Task<> showNoticePopups(QJsonArray list) override
    {
        record(QStringLiteral("showNoticePopups"));
        shownPopups = list;
        co_return;
    }

private:
    static QCoro::Task<> later() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }
    void record(const QString& name)
    {
        calls << name;
        if (failing.contains(name) && !damagedFile.isEmpty()) {
            if (QFile::exists(damagedFile))
                throw DamagedDatabaseException(
                    26, damagedFile, QStringLiteral("The database file %1 is damaged").arg(damagedFile));
            return;
        }
        if (failing.contains(name) && diskFull)
            throw SqliteException(4874, QStringLiteral("disk I/O error (code 4874)"), ENOSPC);
        if (failing.contains(name))
            throw std::runtime_error(("Failed host lookup for " + name).toStdString());
    }
    QJsonArray result(const QString& name, const QJsonArray& value)
    {
        record(name);
        return value;
    }
};
