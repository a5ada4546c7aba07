#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include <memory>

#include <QString>

// The screens' own headers include this one; it names their services only, so
// that no screen folder and this one include each other.
class Database;
class PlatformWebViewController;
class QQmlEngine;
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
class ScreenServices : public QObject {
    Q_OBJECT
public:
    // The engine's set, made on first use and owned by the engine.
    static ScreenServices& of(QQmlEngine& engine);
    // The set of the engine that made `object`; null when QML did not make it or
    // its engine has none.
    static const ScreenServices* forObject(const QObject* object);
    // The services that the engine of `object` makes with its `part`, or
    // nothing when it has none.
    template <typename Services>
    static std::optional<Services> make(const QObject* object,
                                        std::function<Services()> ScreenServices::*part)
    {
        const ScreenServices* services = forObject(object);
        if (!services || !(services->*part))
            return std::nullopt;
        return (services->*part)();
    }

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
    explicit ScreenServices(QQmlEngine& engine);
};
