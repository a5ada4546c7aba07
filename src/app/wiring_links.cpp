#include "app/wiring_links.h"

#include <memory>

#include <QCoro/QCoroSignal>

#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/window_manager.h"
#include "screen/send/send_sheet_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace link_wiring {
namespace {

struct State {
    std::function<QCoro::Task<>(link_flow::SendSheetRequest)> sendSheet;
    std::function<link_flow::LinkFlows()> flows;
    std::unique_ptr<link_flow::LinkDispatcher> dispatcher;
    std::function<QCoro::Task<std::optional<ruv_keystore::Keystore>>()> keystorePicker;
};
State& state()
{
    thread_local State t_state;
    return t_state;
}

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
    AppNavigator::appGlobalKey().push(QStringLiteral("/wallet_detail"),
                                      {{QStringLiteral("pubHash"), request.keystore.pubHash()},
                                       {QStringLiteral("currencyId"), request.coin.currencyId}});
    co_return;
}

// A link's sheet never stacks on another: it waits for the open sheet to close,
// and is refused while the user is in the middle of a send.
QCoro::Task<bool> awaitSheetTurn()
{
    OverlayService& overlay = OverlayService::instance();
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

link_flow::LinkDispatcher& dispatcher()
{
    State& s = state();
    if (!s.dispatcher) {
        link_flow::LinkServices services;
        // The current network's, at each link (a network switch makes new ones).
        services.servicesDb = [] { return serviceDb(); };
        services.walletHost = [] { return AppSettings::walletHost(); };
        services.deepLinkHost = [] { return AppSettings::deepLinkHost(); };
        services.actions.raiseWindow = raiseWindow;
        services.actions.openSendSheet = [](link_flow::SendSheetRequest request) -> QCoro::Task<> {
            if (state().sendSheet)
                co_await state().sendSheet(std::move(request));
            else
                co_await openWalletDetail(std::move(request));
        };
        services.actions.awaitSheetTurn = awaitSheetTurn;
        services.actions.showToast = [](QString text, int ms) {
            return OverlayService::instance().showToast(text, forMs(ms));
        };
        services.actions.showSuccess = [](QString text, int ms) {
            OverlayService::instance().showSuccess(text, forMs(ms));
        };
        services.actions.showError = [](QString text, int ms) {
            OverlayService::instance().showError(text, forMs(ms));
        };
        services.actions.translate = [](const QString& key) { return AppLocalization::tr(key); };
        if (s.flows)
            services.flows = s.flows();
        s.dispatcher = std::make_unique<link_flow::LinkDispatcher>(std::move(services));
    }
    return *s.dispatcher;
}

} // namespace

void setSendSheet(std::function<QCoro::Task<>(link_flow::SendSheetRequest)> open)
{
    state().sendSheet = std::move(open);
}

void setFlows(std::function<link_flow::LinkFlows()> flows)
{
    state().flows = std::move(flows);
    state().dispatcher.reset(); // made again with the flows at the next link
}

QCoro::Task<> openSendSheet(QString currencyId, QString recipient, ruv_web3::BigInt value)
{
    co_await dispatcher().openSendBottomSheet(std::move(currencyId), std::move(recipient), std::move(value));
}

void setKeystorePicker(std::function<QCoro::Task<std::optional<ruv_keystore::Keystore>>()> pick)
{
    state().keystorePicker = std::move(pick);
}

QCoro::Task<std::optional<ruv_keystore::Keystore>> pickKeystore()
{
    if (!state().keystorePicker)
        co_return std::nullopt;
    co_return co_await state().keystorePicker();
}

QCoro::Task<bool> intercept(QString text)
{
    co_return co_await dispatcher().urlInterceptor(std::move(text));
}

} // namespace link_wiring
