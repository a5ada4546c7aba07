/*
 * Starts the real application on fake splash steps and saves pictures of the splash, the failed
 * splash and the intro, each in a light and a dark theme. For each picture the navigator restarts
 * on a route, the window comes to rest and its content is saved under a name ending in the theme.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTimer>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/quick_find.h"
#include "fake_splash_steps_fixture.h"
#include "screen/screen_services.h"
#include "screen/splash/splash_controller.h"
#include "widget/lifecycle_state.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"

namespace {

// Steps whose node list never arrives: the splash stays on "initializing".
class PendingSteps : public FakeSplashSteps {
public:
    QCoro::Task<QJsonArray> pullNodes() override
    {
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return QJsonArray();
    }
};

// Writes the screenshots of docs/ when PEXLO_SCREENSHOT_DIR names a folder
// (run under a display, for example xvfb-run); otherwise it does nothing.
TEST(Screenshots, SplashAndIntroInBothThemes)
{
    const QString folder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);

    QQmlApplicationEngine engine;
    // Read by the factory below each time it makes steps. Changing it before a restart decides
    // whether the next splash hangs or fails.
    bool failing = false;
    ScreenServices& screens = ScreenServices::of(engine);
    screens.splashSteps = [&failing]() -> std::shared_ptr<SplashSteps> {
        if (!failing)
            return std::make_shared<PendingSteps>();
        auto steps = std::make_shared<FakeSplashSteps>();
        steps->failing << QStringLiteral("pullNodes");
        return steps;
    };
    screens.splashOptions = [] {
        SplashController::Options options;
        // A failed splash moves on when its countdown ends, so its picture has to be taken within
        // these 8 seconds.
        options.autoContinueSeconds = 8;
        return options;
    };
    AppLocalization::instance().setLocaleName(
        qEnvironmentVariable("PEXLO_SCREENSHOT_LOCALE", QStringLiteral("en")));

    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(440, 780);

    // A failed ASSERT leaves only this lambda: that picture is skipped and the loop goes on with
    // the next.
    const auto shoot = [&](const QString& route, const QString& name) {
        window_objects::navigator().restart(route);
        ASSERT_TRUE(quick_find::waitAtRest(window));
        quick_find::saveWindow(window, folder, name);
    };

    // Two rounds of three pictures give six names, from splash_light to intro_dark.
    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        failing = false;
        shoot(QStringLiteral("/"), QStringLiteral("splash_") + theme);
        failing = true;
        shoot(QStringLiteral("/"), QStringLiteral("splash_failed_") + theme);
        shoot(QStringLiteral("/intro"), QStringLiteral("intro_") + theme);
    }
}

} // namespace
