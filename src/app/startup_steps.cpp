#include "app/startup_steps.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>
#include <QVariantMap>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/configured_jobs.h"
#include "app/window_objects.h"
#include "app/wiring_onboarding.h"
#include "data/coin_service_info.h"
#include "data/node_info.h"
#include "database/local_store_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "flows/app_lock/app_lock_controller.h"
#include "network/data/coin_list_update.h"
#include "network/initialize/init_request.h"
#include "network/node_list.h"
#include "utils/log_print.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

template <typename T> QJsonArray toJsonArray(const QList<T>& items)
{
    QJsonArray out;
    for (const T& item : items)
        out.append(item.toJson().toJsonValue());
    return out;
}

// The start-up steps: each calls the job that owns its data.
class StartupSteps : public SplashSteps {
public:
    // The gateway's node list into the memory database, and the chain-client
    // registry rebuilt from it.
    QCoro::Task<QJsonArray> pullNodes() override { co_return toJsonArray(co_await updateNodeList()); }

    // The service's coin list merged into the stored coins, then the exchange rates.
    QCoro::Task<QJsonArray> updateCoins() override { co_return toJsonArray(co_await updateCoinList()); }

    // The service's "/init" report, with the push token the local store holds
    // (absent when none is stored).
    QCoro::Task<std::optional<QJsonArray>> updateNotifications() override
    {
        std::optional<QString> pushToken;
        if (LocalStoreDb* store = BackgroundSupport::localStoreDb())
            pushToken = co_await store->getPushToken().getSingleOrNull();
        const std::optional<initialize::InitResponse> reply =
            co_await initialize::postInitRequest(initialize::InitRequest(pushToken));
        if (!reply)
            co_return std::nullopt;
        logPrint(QStringLiteral("initResponse : ") + reply->toJson().toJsonText());
        QJsonArray popups;
        for (const initialize::Popup& popup : reply->popup)
            popups.append(popup.toJson().toJsonValue());
        co_return popups;
    }

    QCoro::Task<QJsonArray> storedNodes() override { co_return toJsonArray(co_await nodeList()); }

    QCoro::Task<QJsonArray> storedCoins() override
    {
        const std::shared_ptr<ServicesDb> db = serviceDb();
        QList<CoinServiceInfo> coins;
        for (const CoinInfoData& row : co_await db->allCoinInfoList().get())
            coins.append(CoinServiceInfo::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object()));
        co_return toJsonArray(coins);
    }

    // The balances are read whole: a damaged personalize file stops the launch
    // with its name, instead of showing balances of 0.
    QCoro::Task<> checkStores() override
    {
        const std::shared_ptr<PersonalizeDb> db = personalizeDb();
        co_await db->allBalance().get();
    }

    QCoro::Task<> afterLaunch() override { co_await writeDueKeyBackup(); }

    QCoro::Task<bool> hasKeystore() override
    {
        const std::shared_ptr<ServicesDb> db = serviceDb();
        co_return !(co_await db->allKeystoreList().get()).isEmpty();
    }

    // The wallet is launched: the app lock decides whether to show (a PIN is set
    // and the lock is due).
    QCoro::Task<> armAppLock() override
    {
        window_objects::appLock().setLaunchState(true);
        co_return;
    }

    QCoro::Task<> showNoticePopups(QJsonArray popups) override
    {
        const QVariantMap properties{{QStringLiteral("popups"), popups.toVariantList()},
                                     {QStringLiteral("showDismissButton"), true}};
        const QVariantMap options{{QStringLiteral("transparent"), true}, {QStringLiteral("inset"), 16}};
        co_await window_objects::overlay().showDialog(
            QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")), properties,
            options);
    }

    void replaceSplash(const QString& route) override
    {
        window_objects::navigator().pushReplacementNamed(route);
    }

    void showToast(const QString& text) override { window_objects::overlay().showToast(text); }
};

} // namespace

std::shared_ptr<SplashSteps> makeStartupSteps()
{
    return std::make_shared<StartupSteps>();
}
