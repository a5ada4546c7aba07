// Writes the screenshots of docs/ when PEXLO_SCREENSHOT_DIR names a folder (run
// under a display, for example xvfb-run); otherwise it does nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/quick_find.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/web/platform_web_view.h"
#include "widget/widget_services.h"

namespace {

TEST(WebScreenshots, BrowserPanelAndAlertInBothThemes)
{
    // An unset variable and an empty one both skip the test, so an ordinary run of the suite
    // writes no files.
    const QString folder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    QQmlApplicationEngine engine;
    WidgetServices& services = WidgetServices::of(engine);
    // Both hooks are set before the app starts. With embedded pages off, the browser screen shows
    // its desktop panel, and the launcher only reports success, so taking the pictures opens no
    // real browser.
    services.webEmbeddedPages = [] { return false; };
    services.webLauncher = [](const QUrl&, const QString&) { return true; };
    AppLocalization::instance().setLocaleName(
        qEnvironmentVariable("PEXLO_SCREENSHOT_LOCALE", QStringLiteral("en")));

    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(440, 780);
    const auto save = [&](const QString& name) { quick_find::saveWindow(window, folder, name); };

    // The light pass comes first, then the dark one, each saving two pictures:
    // web_browser_desktop_light and web_alert_light, then the same names ending in dark. A failed
    // wait ends the whole test, and the pictures saved before it stay in the folder.
    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        window_objects::navigator().restart(QStringLiteral("/intro"));
        window_objects::navigator().push(
            QStringLiteral("/web_browser"),
            {{QStringLiteral("url"), QStringLiteral("https://wallet.ruvelant.io/event")}});
        // The window must be at rest before it is saved, otherwise the picture could catch the
        // page halfway through its transition.
        ASSERT_TRUE(quick_find::waitAtRest(window));
        save(QStringLiteral("web_browser_desktop_") + theme);

        // The sheet opens over the browser page that was just saved, so the alert picture has that
        // page behind it.
        auto closed = window_objects::overlay().showBottomSheet(
            QUrl(QStringLiteral("qrc:/qml/widget/web/WebAlertSheet.qml")),
            {{QStringLiteral("title"), QStringLiteral("Coupon")},
             {QStringLiteral("message"), QStringLiteral("Use the coupon now?")},
             {QStringLiteral("positiveButtonLabel"), AppLocalization::tr(QStringLiteral("ok"))},
             {QStringLiteral("hasNegativeButton"), true},
             {QStringLiteral("negativeButtonLabel"), AppLocalization::tr(QStringLiteral("close"))}});
        ASSERT_TRUE(quick_find::waitAtRest(window));
        save(QStringLiteral("web_alert_") + theme);
        // The sheet has to be gone before the next pass, or it would cover the dark picture of the
        // browser. The wait below lets the closing finish before the theme changes.
        for (int id : window_objects::overlay().openRequests())
            window_objects::overlay().close(id);
        ASSERT_TRUE(quick_find::waitAtRest(window));
    }
}

} // namespace
