#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "widget/engine_services.h"

// The screens' own headers include this one; it names their services only, so
// that no screen folder and this one include each other.
class Database;
class PlatformWebViewController;
class RuvWalletWebViewHandler;
struct DeveloperServices;
struct IntroServices;
struct JoinServices;
struct NoticeServices;
struct SendSheetServices;
struct SettingsServices;
class SplashSteps;
struct SplashOptions;
struct WalletDetailServices;
struct WalletHomeServices;

// What the screens that QML creates work with, one set per QML engine. The
// application's composition root (app/composition_root.h) fills it before the
// engine loads the window; a test fills it with fakes first, and the root then
// leaves what the test set. A screen's view model takes its part when the engine
// begins it (QQmlParserStatus::classBegin); one made in C++ is handed its
// services through its constructor instead.
class ScreenServices : public EngineServices<ScreenServices> {
    Q_OBJECT
public:
    std::function<SettingsServices()> settings;
    std::function<NoticeServices()> notices;
    std::function<DeveloperServices()> developer;
    std::function<IntroServices()> intro;
    std::function<JoinServices()> join;
    std::function<WalletDetailServices()> walletDetail;
    std::function<WalletHomeServices()> walletHome;
    std::function<SendSheetServices()> sendSheet;
    // The splash's start-up steps, and its timings when they are not the usual.
    std::function<std::shared_ptr<SplashSteps>()> splashSteps;
    std::function<SplashOptions()> splashOptions;
    // The in-app browser's page handler (the wallet's interceptor and bridge), for
    // the browser's controller and its load-stop callback (url, title).
    std::function<std::unique_ptr<RuvWalletWebViewHandler>(PlatformWebViewController* controller,
                                                           std::function<void(QString, QString)> loadStop)>
        webBrowserHandler;
    // The developer database viewer opens a database by its source name.
    std::function<std::shared_ptr<Database>(const QString& source)> databases;
    // The touch speed test asks the shell for a pending deep link when it closes.
    std::function<void()> touchTestDeliverWatch;

private:
    friend class EngineServices<ScreenServices>;
    explicit ScreenServices(QQmlEngine& engine) : EngineServices(engine) {}
};
