#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QFont>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "common/task_helpers.h"
#include "common/warning_log.h"
#include "fake_splash_steps_fixture.h"
#include "flows/app_lock/app_lock_controller.h"
#include "screen/splash/splash_controller.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/lifecycle_state.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using quick_find::allItems;

QQuickItem* findText(QQuickWindow* window, const QString& wanted)
{
    for (QQuickItem* item : allItems(window->contentItem())) {
        if (item->isVisible() && item->property("text").toString() == wanted)
            return item;
    }
    return nullptr;
}

bool showsText(QQuickWindow* window, const QString& wanted)
{
    return findText(window, wanted) != nullptr;
}

class ApplicationWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::setPalette(QPalette(Qt::white)); }
    // The splash on `engine` stops on a failed step and waits for the user.
    static void prepare(QQmlEngine& engine)
    {
        prepareSplashWindow(engine, [] {
            auto steps = std::make_shared<FakeSplashSteps>();
            steps->failing << QStringLiteral("pullNodes");
            return steps;
        });
    }
    void TearDown() override
    {
        // The splash steps answer on later turns of the loop: they end while the
        // window still exists, so nothing of them outlives the test.
        QTest::qWait(300);
        QGuiApplication::setPalette(QPalette());
    }

    QQuickItem* currentScreen(QQuickWindow* window)
    {
        auto* stack = window->property("navigator").value<QQuickItem*>();
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }

    // Opens a route and waits until its screen is built and painted.
    QQuickItem* open(QQuickWindow* window, const QString& route)
    {
        window_objects::navigator().restart(route);
        const QUrl expected = window_objects::navigator().screenOf(route);
        EXPECT_TRUE(waitUntil([&] {
            QQuickItem* screen = currentScreen(window);
            return screen && screen->isVisible();
        }));
        QQuickItem* screen = currentScreen(window);
        EXPECT_TRUE(screen) << route.toStdString();
        if (screen)
            EXPECT_EQ(qmlContext(screen)->baseUrl(), expected) << route.toStdString();
        EXPECT_FALSE(window->grabWindow().isNull());
        return screen;
    }
};

TEST_F(ApplicationWindowTest, EveryRouteBuildsInBothThemesWithoutWarnings)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), QStringLiteral("Pexlo"));
    EXPECT_EQ(window->minimumSize(), QSize(400, 600));

    // The first screen is the splash; its failed step is shown with a retry.
    ASSERT_TRUE(waitUntil([&] { return showsText(window, QStringLiteral("Retry")); }));
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/")});
    EXPECT_TRUE(showsText(window, QStringLiteral("Failed host lookup for pullNodes")));

    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        EXPECT_EQ(MainMaterialApp::instance().darkMode(), dark);
        EXPECT_EQ(window->color(),
                  QColor::fromRgba(dark ? AppColors::backgroundColorDark : AppColors::backgroundColor));
        for (const AppNavigator::Route& route : AppNavigator::routes())
            open(window, route.name);
    }

    // Routes opened on top keep what is under them and hand back a result.
    open(window, QStringLiteral("/wallet_main"));
    auto edited = window_objects::navigator().pushNamed(QStringLiteral("/coin_list_edit"));
    ASSERT_TRUE(
        waitUntil([&] { return window_objects::navigator().stack().size() == 2 && currentScreen(window); }));
    window_objects::navigator().pop(1);
    EXPECT_EQ(runTask(std::move(edited)), QVariant(1));

    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

TEST_F(ApplicationWindowTest, ControlsUseTheMaterialStyle)
{
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    EXPECT_EQ(QQuickStyle::name(), QStringLiteral("Material"));

    // A control of plain QtQuick.Controls, as the screens import it, is Material's:
    // 48 pixels tall with its 6-pixel insets around the background.
    QQmlComponent component(&engine);
    component.setData("import QtQuick.Controls\nButton { text: \"Probe\" }\n",
                      QUrl(QStringLiteral("qrc:/qml/StyleProbe.qml")));
    std::unique_ptr<QObject> button(component.create());
    ASSERT_TRUE(button) << component.errorString().toStdString();
    EXPECT_EQ(button->property("implicitHeight").toReal(), 48);
    EXPECT_EQ(button->property("topInset").toReal(), 6);
}

TEST_F(ApplicationWindowTest, WindowShowsBeforeTheApplicationIsLoadedIntoIt)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    QQuickWindow* window = MainMaterialApp::loadWindow(engine);
    ASSERT_TRUE(window);
    // The bare window draws its first frame in the theme's colour, with no screen yet.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(window->grabWindow().isNull());
    EXPECT_EQ(window->color(), QColor::fromRgba(AppColors::backgroundColor));
    EXPECT_EQ(window->property("navigator").value<QQuickItem*>(), nullptr);

    ASSERT_TRUE(MainMaterialApp::loadContent(*window));
    ASSERT_TRUE(waitUntil([&] { return showsText(window, QStringLiteral("Retry")); }));
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/")});

    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

// Popups take their colours from the window, not from the element they are
// declared in, and their font from the application's: the window carries the
// theme in force from the start and follows it, and the bundled font is the
// application's before the first popup is made.
TEST_F(ApplicationWindowTest, WindowCarriesTheThemeAndPopupsTheBundledFont)
{
    for (bool dark : {true, false}) {
        quick_find::useTheme(dark);
        QTest::qWait(0);
        QQmlApplicationEngine engine;
        prepare(engine);
        ASSERT_TRUE(MainMaterialApp::start(engine));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_EQ(MainMaterialApp::instance().darkMode(), dark);
        // Popups are made when first asked for: a dialog, made now.
        auto dialog = window_objects::overlay().showDialog(
            QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")),
            {{QStringLiteral("popups"),
              QVariantList{QVariantMap{{QStringLiteral("title"), QStringLiteral("T")},
                                       {QStringLiteral("contents"), QStringLiteral("C")}}}}});
        QObject* popup = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QObject* child : window->findChildren<QObject*>())
                popup = child->inherits("QQuickPopup") ? child : popup;
            return popup != nullptr;
        }));
        const QQmlProperty windowTheme(window, QStringLiteral("Material.theme"), qmlContext(popup));
        ASSERT_TRUE(windowTheme.isValid());
        EXPECT_EQ(windowTheme.read().toInt(), dark ? 1 : 0) << (dark ? "dark" : "light");
        EXPECT_EQ(popup->property("font").value<QFont>().family(), MainMaterialApp::instance().fontFamily());

        quick_find::useTheme(!dark);
        EXPECT_TRUE(waitUntil([&] { return windowTheme.read().toInt() == (dark ? 0 : 1); }));
        window_objects::overlay().close(window_objects::overlay().openRequests().first(), {});
        runTask(std::move(dialog));
    }
    EXPECT_FALSE(MainMaterialApp::instance().fontFamily().isEmpty());
}

// The icon font is read from its TrueType file, which FreeType reads in place: the
// web copies its package installs beside it (which FreeType would unpack onto the
// heap) are out of the process's font configuration once the shell has started.
TEST_F(ApplicationWindowTest, IconFontComesFromItsTrueTypeFile)
{
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Material Icons"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    QStringList files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files << QString::fromUtf8(reinterpret_cast<const char*>(file));
    }
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    const auto trueType = [](const QString& file) { return file.endsWith(QStringLiteral(".ttf")); };
    if (std::none_of(files.begin(), files.end(), trueType))
        GTEST_SKIP() << "the icon font's TrueType file is not installed";
    for (const QString& file : files)
        EXPECT_TRUE(trueType(file)) << file.toStdString();
}

TEST_F(ApplicationWindowTest, LocaleSwitchesLiveAndIsSaved)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    open(window, QStringLiteral("/settings"));
    EXPECT_TRUE(showsText(window, QStringLiteral("Settings")));

    AppLocalization::instance().setLocaleName(QStringLiteral("ko_KR"));
    EXPECT_TRUE(waitUntil([&] { return showsText(window, QStringLiteral("설정")); }));
    EXPECT_EQ(QSettings().value(QStringLiteral("locale")).toString(), QStringLiteral("ko-KR"));
    EXPECT_EQ(AppLocalization::tr(QStringLiteral("close")), QStringLiteral("닫기"));
    // A key missing from a catalog falls back to English, then to the key.
    EXPECT_EQ(AppLocalization::tr(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));

    AppLocalization::instance().setLocaleName(QStringLiteral("fr"));
    EXPECT_EQ(AppLocalization::instance().localeName(), QStringLiteral("ko-KR"));
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    EXPECT_TRUE(waitUntil([&] { return showsText(window, QStringLiteral("Settings")); }));
    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

TEST_F(ApplicationWindowTest, NoticeDialogShowsServiceTextAsPlainText)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    open(window, QStringLiteral("/intro"));

    const QString markup = QStringLiteral("<img src=\"file:///etc/passwd\"><b>Maintenance</b>");
    const QVariantList popups{QVariantMap{{QStringLiteral("title"), markup},
                                          {QStringLiteral("contents"), QStringLiteral("Tonight")}}};
    auto closed = window_objects::overlay().showDialog(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")),
        {{QStringLiteral("popups"), popups}, {QStringLiteral("showDismissButton"), true}},
        {{QStringLiteral("transparent"), true}});
    QQuickItem* title = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (title = findText(window, markup)) != nullptr; }));
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_FALSE(window->grabWindow().isNull());

    ASSERT_EQ(window_objects::overlay().openRequests().size(), 1);
    window_objects::overlay().close(window_objects::overlay().openRequests().first(), true);
    EXPECT_EQ(runTask(std::move(closed)), QVariant(true));

    // The same content as a bottom sheet, dismissed by the user: no value.
    auto sheet = window_objects::overlay().showBottomSheet(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")),
        {{QStringLiteral("popups"), popups}});
    ASSERT_TRUE(waitUntil([&] { return findText(window, markup) != nullptr; }));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(sheet)).isValid());
    EXPECT_TRUE(window_objects::overlay().openRequests().isEmpty());
    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

// The desktop's back keys through the real window: Escape closes the top sheet or
// dialog only; Alt+Left and the mouse's back button close an open sheet, else go
// back one screen, and do nothing on the wallet's main screen or while the
// overlay's mask blocks input; Ctrl+Q closes the window.
TEST_F(ApplicationWindowTest, BackKeysCloseTheTopSheetThenGoBackOneScreen)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // Keys reach the focused item of the active window only.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    AppNavigator& navigator = window_objects::navigator();
    OverlayService& overlay = window_objects::overlay();
    const QPoint middle(window->width() / 2, window->height() / 2);
    const auto altLeft = [&] { QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier); };
    const auto mouseBack = [&] { QTest::mouseClick(window, Qt::BackButton, {}, middle); };
    const auto push = [&](const QString& route) {
        navigator.push(route);
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* screen = currentScreen(window);
            return screen && qmlContext(screen)->baseUrl() == navigator.screenOf(route);
        }));
        ASSERT_TRUE(quick_find::waitAtRest(window)); // the push transition
    };
    const auto showSheet = [&](const QString& title, bool dialog) {
        const QUrl content(QStringLiteral("qrc:/qml/screen/join/TermsAndPrivacyContentWidget.qml"));
        const QVariantMap properties{{QStringLiteral("title"), title},
                                     {QStringLiteral("content"), QStringLiteral("<p>Body</p>")}};
        auto task =
            dialog ? overlay.showDialog(content, properties) : overlay.showBottomSheet(content, properties);
        EXPECT_TRUE(waitUntil([&] { return showsText(window, title); }));
        EXPECT_TRUE(quick_find::waitAtRest(window)); // the opening transition
        return task;
    };

    // On the wallet's main screen the back keys do nothing.
    open(window, QStringLiteral("/wallet_main"));
    altLeft();
    mouseBack();
    QTest::qWait(300);
    EXPECT_EQ(navigator.stack(), QStringList{QStringLiteral("/wallet_main")});
    EXPECT_TRUE(window->isVisible());

    // Escape closes the dialog on top and leaves the sheet under it, then the sheet.
    push(QStringLiteral("/settings"));
    auto sheet = showSheet(QStringLiteral("Lower sheet"), false);
    auto dialog = showSheet(QStringLiteral("Upper dialog"), true);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(dialog)).isValid());
    EXPECT_EQ(overlay.openRequests().size(), 1);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(sheet)).isValid());
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/settings"));

    // Alt+Left closes an open sheet first, then the screen.
    auto another = showSheet(QStringLiteral("Another sheet"), false);
    altLeft();
    EXPECT_FALSE(runTask(std::move(another)).isValid());
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/settings"));
    altLeft();
    EXPECT_TRUE(waitUntil([&] { return navigator.currentRoute() == QStringLiteral("/wallet_main"); }));

    // The mouse's back button does the same; the loading mask holds every key.
    push(QStringLiteral("/coin_list_edit"));
    overlay.showLoading(QString(), OverlayService::BlackMask);
    mouseBack();
    altLeft();
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(300);
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/coin_list_edit"));
    runTask(overlay.dismiss());
    mouseBack();
    EXPECT_TRUE(waitUntil([&] { return navigator.currentRoute() == QStringLiteral("/wallet_main"); }));

    // Ctrl+Q closes the window, as its close button does (which would end a
    // program; not this test's).
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

// A toast shown while a sheet is open (a send's reason, its result) lies above the
// sheet: the window shows the toast where it lies, and the sheet stays open.
TEST_F(ApplicationWindowTest, ToastsShowAboveAnOpenSheet)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    open(window, QStringLiteral("/intro"));

    const QVariantList popups{QVariantMap{{QStringLiteral("title"), QStringLiteral("Sheet body")},
                                          {QStringLiteral("contents"), QStringLiteral("Tonight")}}};
    auto sheet = window_objects::overlay().showBottomSheet(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")),
        {{QStringLiteral("popups"), popups}});
    ASSERT_TRUE(waitUntil([&] { return showsText(window, QStringLiteral("Sheet body")); }));

    const QString reason = QStringLiteral("The balance does not cover this amount.");
    OverlayService::ToastOptions options;
    options.durationMs = 3000;
    auto toast = window_objects::overlay().showError(reason, options);
    QQuickItem* message = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (message = findText(window, reason)) != nullptr; }));
    ASSERT_TRUE(quick_find::waitAtRest(window)); // the toast's fade-in

    // Beside the message's text, inside the toast: the toast's own dark colour, not
    // the sheet's light card.
    const QPointF besideText = message->mapToScene(QPointF(-8, message->height() / 2));
    const QColor shown = window->grabWindow().pixelColor(besideText.toPoint());
    EXPECT_LT(shown.lightness(), 80) << shown.name().toStdString();
    runTask(std::move(toast));
    EXPECT_EQ(window_objects::overlay().openRequests().size(), 1);

    window_objects::overlay().close(window_objects::overlay().openRequests().first(), {});
    runTask(std::move(sheet));
    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

// The file picker (Qt's own dialog where the desktop offers none) takes the user's
// clicks, though it opens inside an overlay request: its cancel ends the pick.
TEST_F(ApplicationWindowTest, FilePickerTakesTheUsersClicks)
{
    WarningLog log;
    QQmlApplicationEngine engine;
    prepare(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    open(window, QStringLiteral("/intro"));

    AppFilePickContext context(window_objects::overlay(), window_objects::appLock());
    auto picked = context.pickFile({QStringLiteral("ruvkey")});
    QQuickItem* cancel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cancel = findText(window, QStringLiteral("Cancel"))) != nullptr; }));
    ASSERT_TRUE(quick_find::waitAtRest(window)); // the dialog's opening transition
    const QPointF centre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(waitUntil([] { return window_objects::overlay().openRequests().isEmpty(); }));
    if (window_objects::overlay().openRequests().isEmpty())
        EXPECT_EQ(runTask(std::move(picked)), std::nullopt);
    else
        window_objects::overlay().close(window_objects::overlay().openRequests().first(), {});
    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral("\n")).toStdString();
}

} // namespace
