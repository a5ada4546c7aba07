#pragma once

#include <optional>
#include <stdexcept>

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickWindow>

#include "common/window_splash_steps.h"
#include "screen/screen_services.h"
#include "screen/splash/splash_controller.h"
#include "screen/splash/splash_steps.h"
#include "widget/localization/app_localization.h"

// Start-up steps that answer at once with nothing, except the node list, which
// fails ("offline"): the splash stops on its first step, so only the routes a test
// opens show. A test overrides a step for another answer.
class StuckSplashSteps : public WindowSplashSteps {
public:
    QCoro::Task<QJsonArray> pullNodes() override { throw std::runtime_error("offline"); }
    QCoro::Task<QJsonArray> updateCoins() override { co_return QJsonArray(); }
    QCoro::Task<std::optional<QJsonArray>> updateNotifications() override { co_return std::nullopt; }
    QCoro::Task<QJsonArray> storedNodes() override { co_return QJsonArray(); }
    QCoro::Task<QJsonArray> storedCoins() override { co_return QJsonArray(); }
    QCoro::Task<bool> hasKeystore() override { co_return false; }
    QCoro::Task<> armAppLock() override { co_return; }
    QCoro::Task<> showNoticePopups(QJsonArray) override { co_return; }
};

// What a window test sets before it starts the window on `engine`: software
// rendering, a splash on `steps` that does not go on by itself (the other `options`
// as given), English texts.
inline void prepareSplashWindow(QQmlEngine& engine, SplashController::StepsFactory steps,
                                SplashController::Options options = {})
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ScreenServices& screens = ScreenServices::of(engine);
    screens.splashSteps = std::move(steps);
    options.autoContinueSeconds = -1;
    screens.splashOptions = [options] { return options; };
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
}

// The same on StuckSplashSteps.
inline void prepareStuckSplashWindow(QQmlEngine& engine)
{
    prepareSplashWindow(engine, [] { return std::make_shared<StuckSplashSteps>(); });
}
