// Wires the wallet home screens (main screen, wallet list, coin order editor)
// to this engine's configuration, jobs, overlays and deep-link hand-over.
#include <QJsonArray>
#include <QUrl>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/desktop_pages.h"
#include "app/entry_points.h"
#include "app/window_objects.h"
#include "app/wiring_wallet_home.h"
#include "config/network_type.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "flows/app_lock/app_lock_controller.h"
#include "network/api_list.h"
#include "network/initialize/init_request.h"
#include "screen/wallet/wallet_home_services.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/file_drop/file_drop_widget_window.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/qr/qr_camera.h"

namespace {

// A host of the endpoint list as an https page address.
QString page(const QString& host, const QString& path)
{
    // An empty host gives an empty address, not a bare path such as "/" that a caller could take
    // for a page.
    if (host.isEmpty())
        return {};
    const QString base = host.contains(QStringLiteral("://")) ? host : QStringLiteral("https://") + host;
    return base + path;
}

QCoro::Task<std::optional<QJsonArray>> fetchNotices()
{
    std::optional<QString> pushToken = QString();
    const std::optional<initialize::InitResponse> reply =
        co_await initialize::postInitRequest(initialize::InitRequest(pushToken));
    // No reply ends in nullopt, which keeps a failed request apart from a reply without popups;
    // that one returns an empty array.
    if (!reply)
        co_return std::nullopt;
    QJsonArray popups;
    for (const initialize::Popup& popup : reply->popup)
        popups.append(popup.toJson().toJsonValue());
    co_return popups;
}

QCoro::Task<> showNoticePopups(QJsonArray popups)
{
    // The popups travel to QML as a variant list, so the array that fetchNotices() builds can be
    // passed in unchanged.
    const QVariantMap properties{{QStringLiteral("popups"), popups.toVariantList()},
                                 {QStringLiteral("showDismissButton"), false}};
    const QVariantMap options{{QStringLiteral("transparent"), true}, {QStringLiteral("inset"), 16}};
    co_await window_objects::overlay().showDialog(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")), properties,
        options);
}

QCoro::Task<bool> openUrl(QString url)
{
    co_return co_await desktop_pages::openWebPage(url);
}

QCoro::Task<QVariant> openRoute(QString route)
{
    co_return co_await window_objects::navigator().pushNamed(route);
}

QCoro::Task<std::optional<QString>> pickImageFile(QString message, QStringList extensions)
{
    // The context must outlive the suspended coroutine, since show() works with it across the
    // await. One is built per thread on the first pick, bound to the overlay and app lock of that
    // moment, and reused by later picks.
    thread_local AppFilePickContext context(window_objects::overlay(), window_objects::appLock());
    co_return co_await FileDropWidgetWindow::show(window_objects::overlay(), context, message, extensions);
}

QCoro::Task<qint64> storePendingLink(QString link)
{
    co_return co_await BackgroundSupport::pendingScheme(link);
}

QCoro::Task<> startDeliverWatch()
{
    co_await BackgroundSupport::startDeliverWatch();
}

QCoro::Task<> refresh()
{
    co_await refreshData();
}

// Turns the exception of a getter into a null pointer, one database at a time, so that one failing
// getter does not keep the others from being filled.
template <typename T> std::shared_ptr<T> configured(std::shared_ptr<T> (*get)())
{
    try {
        return get();
    } catch (const std::exception&) {
        return nullptr; // before the configuration has opened it
    }
}

} // namespace

// The databases are fetched once, here, while the callbacks look up their values when called. A
// struct built before the configuration opened therefore keeps its null databases; only a new call
// of this function picks them up.
WalletHomeServices walletHomeServices()
{
    WalletHomeServices services;
    services.servicesDb = configured(&serviceDb);
    services.personalizeDb = configured(&personalizeDb);
    services.memoryDb = configured(&memoryDb);
    services.overlay = &window_objects::overlay();
    // Read on each call, so a later setNetwork() on the same thread is seen without rebuilding the
    // services.
    services.network = [] { return network(); };
    services.debugMode = [] {
        try {
            return isDebugMode();
        } catch (const std::exception&) {
            return false;
        }
    };
    services.refresh = &refresh;
    services.balancesUpdatedAt = [] {
        try {
            return balancesUpdatedAt();
        } catch (const std::exception&) {
            // The type is spelled out because both returns of the lambda must deduce to the same
            // type; a plain std::nullopt would not compile.
            return std::optional<QDateTime>(); // before the configuration opened
        }
    };
    services.fetchNotices = &fetchNotices;
    services.showNoticePopups = &showNoticePopups;
    services.openUrl = &openUrl;
    // The addresses are put together on each call from the current endpoint list. An empty
    // exchange or shop host yields an empty address through page().
    services.webPages = [] {
        const Sites& sites = ruvelantApi().sites;
        return WalletWebPages{page(sites.exchangeSite, QStringLiteral("/")),
                              page(sites.shopSite, QStringLiteral("/ruvelant/index")),
                              sites.noticesPageUrl()};
    };
    services.openRoute = &openRoute;
    services.pickImageFile = &pickImageFile;
    services.findScheme = [](QStringList texts) { return pexlo::findScheme(texts); };
    services.storePendingLink = &storePendingLink;
    services.startDeliverWatch = &startDeliverWatch;
    services.hasCamera = &QrCamera::hasCamera;
    services.ethereumNodeMissing = [] { return ethereumApi().infura.infuraJsonRpc.isEmpty(); };
    return services;
}
