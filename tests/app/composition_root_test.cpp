/*
 * Checks how services reach QML through the engine they are attached to. ScreenServices::of and
 * WidgetServices::of give the set belonging to one engine; a test may fill parts of it, and
 * composition_root::attach then supplies the rest without overwriting them. QML singletons and
 * view models created in that engine read from the same set, so two engines can run side by side
 * with different services. Overrides have to be in place before attach or before the QML object is
 * created, depending on the test.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>

#include "app/composition_root.h"
#include "app/window_objects.h"
#include "common/warning_log.h"
#include "flows/app_lock/app_lock_controller.h"
#include "screen/screen_services.h"
#include "screen/settings/settings_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"
#include "widget/widget_services.h"

namespace {

// Builds an object from a QML snippet, with the module import put in front of it. A function that
// returns a value cannot use ASSERT_TRUE, so a failed creation is reported here with the
// component's errors and null is returned; callers must check before using the object. The caller
// owns the result and declares it after the engine, so it is destroyed first.
std::unique_ptr<QObject> make(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData("import Pexlo 1.0\n" + qml, QUrl(QStringLiteral("qrc:/test/Made.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

// The version text serves as a marker: reading it back tells which service set an object was
// given.
SettingsServices settingsOfVersion(const char* version)
{
    SettingsServices services;
    services.appVersion = QString::fromLatin1(version);
    return services;
}

// The root fills what a test left empty and keeps what it set.
TEST(CompositionRoot, FillsTheEngineAndKeepsWhatWasSet)
{
    QQmlEngine engine;
    ScreenServices& screens = ScreenServices::of(engine);
    // Both overrides are set before attach() runs, since the test is about what attach() does with
    // entries that are already filled.
    screens.settings = [] { return settingsOfVersion("fake"); };
    WidgetServices& widgets = WidgetServices::of(engine);
    widgets.walletSheets = [] { return WalletSheetServices{.mainnet = false}; };
    composition_root::attach(engine);

    // Comparing addresses shows that attach() filled the existing sets in place, so references
    // taken earlier remain valid and see the new entries.
    EXPECT_EQ(&ScreenServices::of(engine), &screens);
    EXPECT_EQ(screens.settings().appVersion, QStringLiteral("fake"));
    EXPECT_TRUE(screens.notices);
    EXPECT_TRUE(screens.developer);
    EXPECT_TRUE(screens.databases);
    EXPECT_TRUE(screens.walletHome);
    EXPECT_TRUE(screens.touchTestDeliverWatch);
    EXPECT_TRUE(WidgetServices::of(engine).lifecycle);
    EXPECT_TRUE(screens.sendSheet);
    EXPECT_EQ(&WidgetServices::of(engine), &widgets);
    EXPECT_FALSE(widgets.walletSheets().mainnet);
    EXPECT_TRUE(widgets.passwordSheet);
    EXPECT_TRUE(widgets.deepLinks);
    EXPECT_TRUE(screens.splashSteps);
    // The splash keeps its usual timings.
    EXPECT_FALSE(screens.splashOptions);
    EXPECT_TRUE(screens.webBrowserHandler);
}

// The module's singletons are the window's objects that the root put on the
// engine, or those a test put there.
TEST(CompositionRoot, SingletonsAreTheObjectsOfTheirEngine)
{
    QQmlEngine engine;
    AppLockController ownLock;
    // Set before attach(), which must leave it alone. The other three singletons come from the
    // window's shared objects, so one engine shows both sources.
    WidgetServices::of(engine).appLock = &ownLock;
    composition_root::attach(engine);

    // Each singleton is stored in a var property of a plain object, which lets C++ read it back as
    // a QObject pointer and compare identity rather than content.
    const auto made = make(engine, "import QtQml\nQtObject { property var navigator: Navigator; "
                                   "property var overlay: OverlayService; property var catalogs: "
                                   "Localization; property var lock: AppLock }");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->property("navigator").value<QObject*>(), &window_objects::navigator());
    EXPECT_EQ(made->property("overlay").value<QObject*>(), &window_objects::overlay());
    EXPECT_EQ(made->property("catalogs").value<QObject*>(), &AppLocalization::instance());
    EXPECT_EQ(made->property("lock").value<QObject*>(), &ownLock);
}

// An engine whose set lacks an object has no such singleton, and the error says
// which; no second object is made.
TEST(CompositionRoot, ASingletonWithoutItsObjectIsNamed)
{
    // A fresh engine for each name, without attach(), so that its set holds none of these objects
    // and a warning from one name cannot be counted for another.
    for (const char* name : {"Navigator", "OverlayService", "Localization", "AppLock"}) {
        QQmlEngine engine;
        // Has to exist before make() runs, since the warning is raised while the QML object is
        // being created.
        WarningLog log;
        const auto made =
            make(engine, "import QtQml\nQtObject { property var given: " + QByteArray(name) + " }");
        // The missing singleton is not a creation error: the object is still made and the property
        // simply holds null.
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(made->property("given").value<QObject*>(), nullptr) << name;
        const QString expected =
            QStringLiteral("The QML singleton %1 has no object").arg(QLatin1String(name));
        EXPECT_EQ(log.messages.filter(expected).size(), 1) << name;
    }
}

// A view model that QML makes takes the services of its own engine; one made in
// C++ keeps those it was handed.
TEST(CompositionRoot, EachEngineHandsItsOwnServices)
{
    QQmlEngine first;
    QQmlEngine second;
    // attach() is not called here, so the only settings services either engine knows are the ones
    // set on these two lines.
    ScreenServices::of(first).settings = [] { return settingsOfVersion("1.0.first"); };
    ScreenServices::of(second).settings = [] { return settingsOfVersion("2.0.second"); };

    const auto inFirst = make(first, "SettingsModel {}");
    const auto inSecond = make(second, "SettingsModel {}");
    ASSERT_TRUE(inFirst && inSecond);
    EXPECT_EQ(inFirst->property("appVersion").toString(), QStringLiteral("1.0.first"));
    EXPECT_EQ(inSecond->property("appVersion").toString(), QStringLiteral("2.0.second"));

    const SettingsModel handed(settingsOfVersion("handed"));
    EXPECT_EQ(handed.appVersion(), QStringLiteral("handed"));
    // An object made in C++ belongs to no QML engine, so the lookup finds no set. Its version can
    // therefore only have come from the constructor argument.
    EXPECT_EQ(ScreenServices::forObject(&handed), nullptr);
}

} // namespace
