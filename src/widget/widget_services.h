#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "widget/engine_services.h"
#include "widget/lifecycle_state.h"

// The widgets' own headers include this one; it names their services only, so
// that no widget folder and this one include each other.
class AppLocalization;
class AppLockController;
class AppNavigator;
class OverlayService;
class QUrl;
struct DeepLinkServices;
struct PasswordSheetServices;
struct WalletSheetServices;

// What the shared widgets that QML creates (the sheets, the web views) work with, one set per
// QML engine: the widgets' counterpart of the screens' ScreenServices. The
// application's composition root fills it before the engine loads the window; a
// test fills it with fakes, and the root then leaves what the test set. A
// widget's view model takes its part when the engine begins it
// (QQmlParserStatus::classBegin); one made in C++ is handed its services through
// its constructor instead.
class WidgetServices : public EngineServices<WidgetServices> {
    Q_OBJECT
public:
    std::function<PasswordSheetServices()> passwordSheet;
    std::function<WalletSheetServices()> walletSheets;
    // Every screen's life: the coin-list reload and the window's overlays.
    std::function<LifecycleState::Services()> lifecycle;

    // The web view: opens a page in the system browser with the application's
    // User-Agent (true when a browser took it), that User-Agent, and the
    // preference "open service pages inside Pexlo".
    std::function<bool(const QUrl& url, const QString& userAgent)> webLauncher;
    std::function<QString()> webUserAgent;
    std::function<bool()> webEmbeddedPages;
    // The embedded page: the origins ("https://host[:port]") whose pages get the
    // bridge, how an interceptor's failure is shown, and the in-app browser.
    std::function<QStringList()> webBridgeOrigins;
    std::function<void(QString text)> webErrorToast;
    std::function<void(QString url)> webBrowserOpener;

    // The deep-link receiver (widget/scheme_handleable_widget.h): the interceptor
    // its links go through, where a failure shows, and the deep-link watch.
    std::function<DeepLinkServices()> deepLinks;
    // The window's own objects: the navigator, the overlays, the catalogs and the
    // app lock. The module's singletons (Navigator, OverlayService, Localization,
    // AppLock) give QML these, and the widgets that QML makes use them; an engine
    // without one has no such singleton (an error names it), never a second object.
    AppNavigator* navigator = nullptr;
    OverlayService* overlay = nullptr;
    AppLocalization* localization = nullptr;
    AppLockController* appLock = nullptr;

private:
    friend class EngineServices<WidgetServices>;
    explicit WidgetServices(QQmlEngine& engine) : EngineServices(engine) {}
};
