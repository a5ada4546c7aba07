#include "app/wiring_links.h"

#include <memory>

#include <QCoro/QCoroSignal>

#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/window_manager.h"
#include "app/window_objects.h"
#include "screen/send/send_sheet_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace link_wiring {
namespace {

// In front of other windows without changing the always-on-top setting.
QCoro::Task<> raiseWindow()
{
    if (!WindowManager::isInitialized())
        co_return;
    const bool onTop = WindowManager::isAlwaysOnTop();
    WindowManager::setAlwaysOnTop(true);
    WindowManager::setAlwaysOnTop(onTop);
    WindowManager::focus();
}

// Without a send sheet: the coin's wallet detail for the keystore.
QCoro::Task<> openWalletDetail(link_flow::SendSheetRequest request)
{
    window_objects::rootNavigator().push(QStringLiteral("/wallet_detail"),
                                         {{QStringLiteral("pubHash"), request.keystore.pubHash()},
                                          {QStringLiteral("currencyId"), request.coin.currencyId}});
    co_return;
}

// A link's sheet never stacks on another: it waits for the open sheet to close,
// and is refused while the user is in the middle of a send.
QCoro::Task<bool> awaitSheetTurn()
{
    OverlayService& overlay = window_objects::overlay();
    if (overlay.isSheetOpen(QUrl(SendSheetModel::kSheet)))
        co_return false;
    while (overlay.openSheetCount() > 0)
        co_await qCoro(&overlay, &OverlayService::sheetClosed);
    co_return true;
}

OverlayService::ToastOptions forMs(int ms)
{
    OverlayService::ToastOptions options;
    options.durationMs = ms;
    return options;
}

} // namespace

LinkRouting::LinkRouting(LinkTargets targets) : m_targets(std::move(targets)) {}

LinkRouting::~LinkRouting() = default;

link_flow::LinkDispatcher& LinkRouting::dispatcher()
{
    if (!m_dispatcher) {
        link_flow::LinkServices services;
        // The current network's, at each link (a network switch makes new ones).
        services.servicesDb = [] { return serviceDb(); };
        services.walletHost = [] { return AppSettings::walletHost(); };
        services.deepLinkHost = [] { return AppSettings::deepLinkHost(); };
        services.actions.raiseWindow = raiseWindow;
        // The dispatcher is the routing's own: the routing is there while it runs.
        services.actions.openSendSheet = [this](link_flow::SendSheetRequest request) -> QCoro::Task<> {
            if (m_targets.sendSheet)
                co_await m_targets.sendSheet(std::move(request));
            else
                co_await openWalletDetail(std::move(request));
        };
        services.actions.awaitSheetTurn = awaitSheetTurn;
        services.actions.showToast = [](QString text, int ms) {
            return window_objects::overlay().showToast(text, forMs(ms));
        };
        services.actions.showSuccess = [](QString text, int ms) {
            window_objects::overlay().showSuccess(text, forMs(ms));
        };
        services.actions.showError = [](QString text, int ms) {
            window_objects::overlay().showError(text, forMs(ms));
        };
        services.actions.translate = [](const QString& key) { return AppLocalization::tr(key); };
        if (m_targets.flows)
            services.flows = m_targets.flows();
        m_dispatcher = std::make_unique<link_flow::LinkDispatcher>(std::move(services));
    }
    return *m_dispatcher;
}

QCoro::Task<bool> LinkRouting::intercept(QString text)
{
    const std::shared_ptr<LinkRouting> keep = shared_from_this();
    co_return co_await dispatcher().urlInterceptor(std::move(text));
}

QCoro::Task<> LinkRouting::openSendSheet(QString currencyId, QString recipient, ruv_web3::BigInt value)
{
    const std::shared_ptr<LinkRouting> keep = shared_from_this();
    co_await dispatcher().openSendBottomSheet(std::move(currencyId), std::move(recipient), std::move(value));
}

QCoro::Task<std::optional<ruv_keystore::Keystore>> LinkRouting::pickKeystore()
{
    if (!m_targets.keystorePicker)
        co_return std::nullopt;
    const auto pick = m_targets.keystorePicker; // a copy: the routing may go meanwhile
    co_return co_await pick();
}

} // namespace link_wiring
