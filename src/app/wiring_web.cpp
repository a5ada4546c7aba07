// Gives the web views of the window's engine their settings: the preference
// "open service pages inside Pexlo", the service origins that get the bridge,
// the in-app browser and the handler of its pages.
#include "app/wiring_web.h"

#include <QUrl>

#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/window_objects.h"
#include "app/wiring_links.h"
#include "config/network_type.h"
#include "network/app_preferences.h"
#include "network/user_agent.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/web/embedded_web_page.h"

namespace {

// "true" when the user chose to open service pages inside Pexlo; off by default.
const QString kEmbeddedPagesPreference = QStringLiteral("open_service_pages_inside");

bool isWebPage(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

void openBrowser(const QString& url)
{
    if (!isWebPage(url))
        return;
    window_objects::rootNavigator().push(QStringLiteral("/web_browser"), {{QStringLiteral("url"), url}});
}

OverlayService::ToastOptions forMs(int ms)
{
    OverlayService::ToastOptions options;
    options.durationMs = ms;
    return options;
}

QCoro::Task<QString> showAlert(WebAlert alert)
{
    const QVariant pressed = co_await window_objects::overlay().showBottomSheet(
        QUrl(QStringLiteral("qrc:/qml/widget/web/WebAlertSheet.qml")),
        {{QStringLiteral("title"), alert.title},
         {QStringLiteral("message"), alert.message},
         {QStringLiteral("positiveButtonLabel"), alert.positiveButtonLabel},
         {QStringLiteral("hasNegativeButton"), alert.negativeButtonLabel.has_value()},
         {QStringLiteral("negativeButtonLabel"), alert.negativeButtonLabel.value_or(QString())}});
    co_return pressed.toString();
}

WebBridgeActions bridgeActions(const std::shared_ptr<link_wiring::LinkRouting>& links)
{
    WebBridgeActions actions;
    actions.showToast = [](QString text) { window_objects::overlay().showToast(text, forMs(1000)); };
    actions.notSupported = [] {
        window_objects::overlay().showToast(AppLocalization::tr(QStringLiteral("not_supported")),
                                            forMs(1000));
    };
    actions.showProgress = [](QString status) { window_objects::overlay().showLoading(status); };
    actions.dismissProgress = [] { window_objects::overlay().dismiss(); };
    actions.closeTopRoute = [] { window_objects::rootNavigator().pop(); };
    actions.openBrowser = openBrowser;
    actions.alert = showAlert;
    actions.openSendSheet = [links](QString currencyId, QString recipient, ruv_web3::BigInt value) {
        return links->openSendSheet(std::move(currencyId), std::move(recipient), std::move(value));
    };
    actions.selectKeystore = [links] { return links->pickKeystore(); };
    actions.isMainNet = [] { return network() == Network::MAIN_NET; };
    actions.translate = [](const QString& key) { return AppLocalization::tr(key); };
    return actions;
}

} // namespace

bool openServicePageInside(const QString& url)
{
    if (!embeddedServicePages() || !isWebPage(url))
        return false;
    openBrowser(url);
    return true;
}

// The maker's two sites are the services whose pages may call the wallet.
QStringList webBridgeOrigins()
{
    return QStringList{QStringLiteral("https://") + AppSettings::walletHost(),
                       QStringLiteral("https://") + AppSettings::deepLinkHost()};
}

void showWebError(QString text)
{
    window_objects::overlay().showError(text);
}

void openInAppBrowser(QString url)
{
    openBrowser(url);
}

bool embeddedServicePages()
{
    return app_preferences::readText(kEmbeddedPagesPreference).value_or(QString()) == QLatin1String("true");
}

QString webUserAgent()
{
    return getUserAgent();
}

// The system's opener has no way to pass a header; the page gets the browser's
// own. When no browser takes the page, a dialog offers its link to copy.
bool openInSystemBrowser(const QUrl& url, const QString&)
{
    desktop_open::openUrl(window_objects::overlay(), url.toString());
    return true;
}

std::unique_ptr<RuvWalletWebViewHandler> webBrowserHandler(std::shared_ptr<link_wiring::LinkRouting> links,
                                                           PlatformWebViewController* controller,
                                                           RuvWalletWebViewHandler::LoadStop loadStop)
{
    return std::make_unique<RuvWalletWebViewHandler>(
        [links](QString text) { return links->intercept(std::move(text)); }, bridgeActions(links), controller,
        std::move(loadStop));
}
