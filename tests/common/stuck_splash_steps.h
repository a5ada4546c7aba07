#pragma once

#include <optional>
#include <stdexcept>

#include <QJsonArray>
#include <QQuickWindow>

#include "common/window_splash_steps.h"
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

// What a window test sets before it starts the window: software rendering, a splash
// on `steps` that does not go on by itself (the other `options` as given), English
// texts.
inline void prepareSplashWindow(SplashController::StepsFactory steps, SplashController::Options options = {})
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    SplashController::setStepsFactory(std::move(steps));
    options.autoContinueSeconds = -1;
    SplashController::setDefaultOptions(options);
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
}

// The same on StuckSplashSteps.
inline void prepareStuckSplashWindow()
{
    prepareSplashWindow([] { return std::make_shared<StuckSplashSteps>(); });
}
