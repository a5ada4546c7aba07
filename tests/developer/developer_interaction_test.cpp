/*
 * Taps through the developer section in the app's own window, from the settings list to the access
 * code dialog, the section's rows, the database viewer and the touch speed test. The fixture puts
 * fakes behind the screens before the app starts; they share one preferences file, write what they
 * are asked to do into lists and leave navigation to the real navigator. Each test opens the
 * window on the settings, finds items by object name, and waits where a dialog or page has to open
 * or come to rest.
 */
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QSettings>
#include <QTemporaryDir>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "database/services_db.h"
#include "screen/developer/database_viewer_model.h"
#include "screen/developer/developer_section.h"
#include "screen/screen_services.h"
#include "screen/settings/settings_model.h"
#include "screen/splash/splash_controller.h"
#include "widget/lifecycle_state.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"

namespace {

using namespace quick_find;

// Holds the state the fakes share. The folder is declared first because the preferences and the
// database take their paths from it, and members are destroyed in reverse order, so it goes after
// both.
class DeveloperInteraction : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings prefs{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    std::shared_ptr<ServicesDb> services = std::make_shared<ServicesDb>(Network::TEST_NET, dir.path());
    QStringList gates;
    QStringList steps;

    // The engine's screens work with the fakes.
    void useFakes(QQmlEngine& engine)
    {
        prepareStuckSplashWindow(engine);
        ScreenServices& screens = ScreenServices::of(engine);
        screens.settings = [this] {
            SettingsServices s;
            s.appVersion = QStringLiteral("1.0.0");
            // Read from the preferences at every call, so a change made by the developer section
            // is what the settings see next.
            s.isDebugMode = [this] { return prefs.value("debug_mode").toBool(); };
            s.getAlwaysOnTop = []() -> QCoro::Task<bool> { co_return false; };
            return s;
        };
        screens.developer = [this] {
            DeveloperServices s;
            s.preferences = [this]() -> QSettings& { return prefs; };
            s.network = [] { return Network::TEST_NET; };
            s.setLogGate = [this](const QString& key, bool on) { gates << key + (on ? "=on" : "=off"); };
            // Routes go to the real navigator, so the speed test's page opens in the window.
            s.pushRoute = [](const QString& route) -> QCoro::Task<> {
                co_await window_objects::navigator().pushNamed(route);
            };
            s.deleteWalletRows = [this]() -> QCoro::Task<> {
                steps << "deleteWalletRows";
                co_return;
            };
            // Recorded first and then really done, so a test can check both the order of the steps
            // and the page stack that is left.
            s.restart = [this](const QString& route) {
                steps << "restart " + route;
                window_objects::navigator().restart(route);
            };
            s.translate = [](const QString& key) { return AppLocalization::tr(key); };
            return s;
        };
        screens.databases = [this](const QString& source) -> std::shared_ptr<Database> {
            return source == "service" ? services : nullptr;
        };
    }
    // The application palette outlives a test; the default one is put back so that the next test
    // does not start with colours left by this one.
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }

    // Returns the window at rest on the settings, or null when the app does not start or the
    // version row does not appear or settle, so callers must check the result first. The fakes
    // have to be in place before the start, which brings up the screens that use them.
    QQuickWindow* open(QQmlApplicationEngine& engine)
    {
        useFakes(engine);
        if (!MainMaterialApp::start(engine))
            return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        window->resize(440, 780);
        window_objects::navigator().restart(QStringLiteral("/settings"));
        if (!waitFor(window, QStringLiteral("settingsRow_version")))
            return nullptr;
        if (!waitAtRest(window))
            return nullptr;
        return window;
    }

    // Scrolls to the end of the settings and clicks the version row. A failed ASSERT_TRUE leaves
    // only this helper: the calling test is marked as failed but goes on.
    void tapVersion(QQuickWindow* window, int times)
    {
        // The version row sits at the end of the list.
        auto* list = find(window, QStringLiteral("settingsList"));
        // Content of 600 in a list 700 high would give -100, so the position is held at 0.
        list->setProperty("contentY", qMax(0.0, list->property("contentHeight").toReal() - list->height()));
        ASSERT_TRUE(waitInView(window, QStringLiteral("settingsRow_version")));
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(click(window, QStringLiteral("settingsRow_version")));
    }

    // Clicks one key per digit: 12 clicks developerCodeKey_1, then developerCodeKey_2. The code
    // dialog must already be open.
    void typeCode(QQuickWindow* window, const QString& code)
    {
        for (QChar digit : code)
            ASSERT_TRUE(click(window, QStringLiteral("developerCodeKey_") + digit));
    }
};

TEST_F(DeveloperInteraction, TheCodeOpensTheSectionWhoseRowsWork)
{
    // The one row that the database viewer further down must count.
    KeystoreData keystore;
    keystore.pubHash = "ab01";
    keystore.priority = 0;
    keystore.body = "{\"version\":3}";
    services->insertOnConflictUpdate(services->keystore(), keystore);

    QQmlApplicationEngine engine;
    QQuickWindow* window = open(engine);
    ASSERT_TRUE(window);
    EXPECT_FALSE(find(window, QStringLiteral("developerRow_debug_mode_switch")));

    // The count carries over between the two calls: nine taps leave the dialog closed and the
    // tenth opens it.
    tapVersion(window, 9);
    EXPECT_FALSE(find(window, QStringLiteral("developerCodeDialog")));
    tapVersion(window, 1);
    ASSERT_TRUE(waitFor(window, QStringLiteral("developerCodeKey_1")));
    ASSERT_TRUE(waitAtRest(window));
    // These two digits are for the screenshot; both are deleted again so that the code typed below
    // starts from an empty entry.
    typeCode(window, QStringLiteral("12"));
    shootBothThemes(window, QStringLiteral("developer_code"));
    ASSERT_TRUE(click(window, QStringLiteral("developerCodeDelete")));
    ASSERT_TRUE(click(window, QStringLiteral("developerCodeDelete")));
    typeCode(window, DeveloperSection::kDefaultAccessCode);
    ASSERT_TRUE(waitGone(window, QStringLiteral("developerCodeKey_1")));
    ASSERT_TRUE(waitFor(window, QStringLiteral("developerRow_debug_mode_switch")));
    EXPECT_TRUE(prefs.value("debug_mode").toBool());

    // The section's top: the debug and network rows.
    auto* list = find(window, QStringLiteral("settingsList"));
    auto* first = find(window, QStringLiteral("developerRow_debug_mode_switch"));
    // The row's position is taken in the content's own coordinates, so it does not depend on how
    // far the list is scrolled. A row at 600 gives 552, which leaves 48 above it.
    list->setProperty(
        "contentY", first->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 48);
    shootBothThemes(window, QStringLiteral("developer_section"));

    // A log switch: on, then off (the key goes).
    ASSERT_TRUE(click(window, QStringLiteral("developerSwitch_log_print_btc")));
    ASSERT_TRUE(waitUntil([&] { return prefs.value("log_print_btc").toBool(); }));
    ASSERT_TRUE(click(window, QStringLiteral("developerSwitch_log_print_btc")));
    ASSERT_TRUE(waitUntil([&] { return !prefs.contains("log_print_btc"); }));
    EXPECT_EQ(gates, (QStringList{"log_print_btc=on", "log_print_btc=off"}));

    // The services database in its viewer.
    ASSERT_TRUE(click(window, QStringLiteral("developerRow_service_db")));
    ASSERT_TRUE(waitFor(window, QStringLiteral("databaseViewerRows")));
    auto* rows = find(window, QStringLiteral("databaseViewerRows"));
    ASSERT_TRUE(waitUntil([&] { return rows->property("count").toInt() == 1; }));
    ASSERT_TRUE(waitAtRest(window));
    shootBothThemes(window, QStringLiteral("developer_db_viewer"));
    ASSERT_TRUE(click(window, QStringLiteral("databaseViewerClose")));
    ASSERT_TRUE(waitGone(window, QStringLiteral("databaseViewerRows")));

    // Clearing asks first; cancelling clears nothing.
    ASSERT_TRUE(waitAtRest(window));
    list = find(window, QStringLiteral("settingsList"));
    // The content height is read again because the developer rows have been added since the first
    // scroll.
    list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
    ASSERT_TRUE(waitInView(window, QStringLiteral("developerSwitch_clear_database")));
    ASSERT_TRUE(click(window, QStringLiteral("developerSwitch_clear_database")));
    ASSERT_TRUE(waitFor(window, QStringLiteral("developerClearConfirm")));
    EXPECT_FALSE(find(window, QStringLiteral("developerSwitch_clear_database"))->property("checked").toBool())
        << "the switch never stays on";
    ASSERT_TRUE(waitAtRest(window));
    shootBothThemes(window, QStringLiteral("developer_clear_confirm"));
    ASSERT_TRUE(click(window, QStringLiteral("developerClearCancel")));
    ASSERT_TRUE(waitGone(window, QStringLiteral("developerClearConfirm")));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(prefs.value("debug_mode").toBool());

    // The switch asks again after a cancel, and this time the clearing is confirmed.
    ASSERT_TRUE(click(window, QStringLiteral("developerSwitch_clear_database")));
    ASSERT_TRUE(waitFor(window, QStringLiteral("developerClearConfirm")));
    ASSERT_TRUE(waitAtRest(window));
    ASSERT_TRUE(click(window, QStringLiteral("developerClearConfirm")));
    // The restart is the last step, so once it is recorded the full list can be compared.
    ASSERT_TRUE(waitUntil([&] { return steps.contains("restart /"); }))
        << steps.join(",").toStdString() << prefs.allKeys().join(",").toStdString();
    // The fakes leave the other steps of a clearing unset, so only these two are recorded.
    EXPECT_EQ(steps, (QStringList{"deleteWalletRows", "restart /"}));
    EXPECT_FALSE(prefs.contains("debug_mode"));
    // The restart leaves the root page alone on the stack, with no settings page to go back to.
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{"/"});
}

// Three taps on the custom button before the code make the same code open the speed test instead
// of turning debug mode on.
TEST_F(DeveloperInteraction, ThreeHiddenTapsOpenTheTouchSpeedTest)
{
    QQmlApplicationEngine engine;
    QQuickWindow* window = open(engine);
    ASSERT_TRUE(window);
    tapVersion(window, 10);
    ASSERT_TRUE(waitFor(window, QStringLiteral("developerCodeCustom")));
    ASSERT_TRUE(waitAtRest(window));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(click(window, QStringLiteral("developerCodeCustom")));
    typeCode(window, DeveloperSection::kDefaultAccessCode);
    ASSERT_TRUE(waitFor(window, QStringLiteral("touchSpeedTapArea")));
    EXPECT_EQ(window_objects::navigator().currentRoute(), "/easteregg/tps");
    ASSERT_TRUE(waitAtRest(window));

    auto* state = engine.rootObjects().first()->findChild<QObject*>(QStringLiteral("touchSpeedState"));
    ASSERT_TRUE(state);
    ASSERT_TRUE(click(window, QStringLiteral("touchSpeedTapArea")));
    EXPECT_TRUE(state->property("running").toBool());
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(60); // the taps' pace, whose rate the page measures
        ASSERT_TRUE(click(window, QStringLiteral("touchSpeedTapArea")));
    }
    EXPECT_EQ(state->property("tapCount").toInt(), 6) << "the starting tap is not counted";
    // Waits of 60 ms cap the pace at about 16 taps a second (1000 / 60), which leaves room above
    // the limit of 10 for the time each click takes.
    ASSERT_TRUE(waitUntil([&] { return state->property("instantRate").toDouble() > 10; }));
    shootBothThemes(window, QStringLiteral("touch_speed_test"));
    ASSERT_TRUE(click(window, QStringLiteral("touchSpeedRefresh")));
    EXPECT_FALSE(state->property("tracking").toBool());

    // Closing the page must leave no code dialog behind: the settings come back as they were
    // before the tenth tap.
    ASSERT_TRUE(click(window, QStringLiteral("touchSpeedClose")));
    ASSERT_TRUE(waitGone(window, QStringLiteral("touchSpeedTapArea")));
    ASSERT_TRUE(waitGone(window, QStringLiteral("developerCodeCustom")));
    EXPECT_EQ(window_objects::navigator().currentRoute(), "/settings");
    EXPECT_FALSE(prefs.contains("debug_mode")) << "debug mode stays off";
    EXPECT_FALSE(find(window, QStringLiteral("developerRow_debug_mode_switch")));
}

} // namespace
