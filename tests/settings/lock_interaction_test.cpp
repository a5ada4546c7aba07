/*
 * Drives the real window through the life of a PIN: setting it in the settings dialog, leaving and
 * returning, and unlocking on the pad. The window, the settings services and the shared app lock
 * work on one PinStore that the fixture puts in place before the test and takes out afterwards.
 * Leaving is played by emitting the application's own state signal, so the whole path from that
 * signal to the pad on screen is covered. The second test keeps a sheet open while the lock comes
 * and inspects the pixels that are shown.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "common/task_helpers.h"
#include "flows/app_lock/app_lock_controller.h"
#include "screen/screen_services.h"
#include "screen/settings/settings_model.h"
#include "screen/splash/splash_controller.h"
#include "widget/lifecycle_state.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace quick_find;

// Looks for the keys within the named pad, as the dialog and the lock screen use the same key
// names. It stops at the first key that cannot be clicked, so false can mean that part of the PIN
// was typed.
bool type(QQuickWindow* window, const QString& digits, const QString& pad)
{
    for (QChar digit : digits)
        if (!click(window, QStringLiteral("passcodeKey_") + digit, pad))
            return false;
    return true;
}

// The app lock belongs to the process and not to the fixture, so whatever a test changes on it has
// to be put back.
class LockInteraction : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    // The clock stands at zero, so a wait imposed by the store would never run out here; the tests
    // type few enough wrong PINs not to meet one.
    std::shared_ptr<PinStore> pins = std::make_shared<PinStore>(
        [this]() -> QSettings& { return settings; }, [] { return qint64(0); }, PinStore::Options{4, 8, 1});
    std::shared_ptr<PinStore> previous;

    void SetUp() override
    {
        // Saved before the swap; afterwards the shared lock no longer knows its earlier store.
        previous = window_objects::appLock().pinStore();
        window_objects::appLock().setPinStore(pins);
    }
    // The engine's settings screen works with the fakes.
    void useFakes(QQmlEngine& engine)
    {
        prepareStuckSplashWindow(engine);
        ScreenServices::of(engine).settings = [this] {
            SettingsServices services;
            // The same store as the lock's, so a PIN set through the dialog is the one the lock
            // asks for.
            services.pins = pins;
            services.appVersion = QStringLiteral("1.0.0");
            services.getAlwaysOnTop = []() -> QCoro::Task<bool> { co_return false; };
            return services;
        };
    }
    void TearDown() override
    {
        // The test's store reads settings through a pointer to this fixture, so the shared lock
        // must not keep it once the fixture is gone.
        window_objects::appLock().setPinStore(previous);
        // The theme pictures change the application's palette, which would otherwise carry over
        // into later tests.
        QGuiApplication::setPalette(QPalette());
    }
};

TEST_F(LockInteraction, SetAPinLeaveComeBackAndUnlock)
{
    QQmlApplicationEngine engine;
    useFakes(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(440, 780);
    AppLockController& lock = window_objects::appLock();
    lock.setLaunchState(true); // as the splash does once it finds keystores

    window_objects::navigator().restart(QStringLiteral("/settings"));
    ASSERT_TRUE(waitUntil([&] { return find(window, QStringLiteral("settingsSwitch_lock")) != nullptr; }));
    // Clicks go to where an item is, so the page's move has to be over before the switch is hit.
    ASSERT_TRUE(waitAtRest(window));

    // The switch opens the set dialog: the PIN twice, a mismatch first.
    ASSERT_TRUE(click(window, QStringLiteral("settingsSwitch_lock")));
    const QString dialog = QStringLiteral("settingsPasscodePad");
    ASSERT_TRUE(waitUntil([&] { return find(window, dialog) != nullptr; }));
    ASSERT_TRUE(waitAtRest(window));
    ASSERT_TRUE(type(window, QStringLiteral("135790"), dialog));
    // Differs from the first entry in its last digit alone. The first entry is kept after the
    // refusal, so typing 135790 once more is enough to set the PIN.
    ASSERT_TRUE(type(window, QStringLiteral("135791"), dialog));
    EXPECT_FALSE(pins->hasPin()) << "a second entry that differs is refused";
    ASSERT_TRUE(type(window, QStringLiteral("135790"), dialog));
    // Waits for the PIN and for the dialog to go, as the dialog may still be closing when the PIN
    // is already stored.
    ASSERT_TRUE(waitUntil([&] { return pins->hasPin() && !find(window, dialog); }));
    QQuickItem* lockSwitch = find(window, QStringLiteral("settingsSwitch_lock"));
    ASSERT_TRUE(lockSwitch);
    EXPECT_TRUE(lockSwitch->property("checked").toBool());
    EXPECT_FALSE(lock.locked()) << "setting a PIN does not lock by itself";

    // Runs only when the variable names a folder; an ordinary run goes straight on. What it opens
    // it also closes, so the steps after it find the same state either way.
    if (const QString folder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        for (bool dark : {false, true}) {
            useTheme(dark);
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QCoreApplication::sendPostedEvents();
            waitAtRest(window);
            window->grabWindow().save(
                QDir(folder).filePath(QStringLiteral("settings_") + theme + QStringLiteral(".png")));
            click(window, QStringLiteral("settingsSwitch_lock"));
            (void)waitUntil([&] { return find(window, dialog) != nullptr; });
            waitAtRest(window);
            // Two digits show the pad partly filled without completing an entry, so nothing is
            // checked or changed. They are deleted again before the dialog is cancelled.
            type(window, QStringLiteral("13"), dialog);
            window->grabWindow().save(
                QDir(folder).filePath(QStringLiteral("settings_pin_") + theme + QStringLiteral(".png")));
            click(window, QStringLiteral("passcodeDelete"), dialog);
            click(window, QStringLiteral("passcodeDelete"), dialog);
            click(window, QStringLiteral("passcodeCancel"), dialog);
            (void)waitUntil([&] { return !find(window, dialog); });
        }
        QGuiApplication::setPalette(QPalette(Qt::white));
    }
    // Guards the block above: opening the dialog from a switch that is on and cancelling it must
    // not remove the PIN.
    ASSERT_TRUE(pins->hasPin());

    ASSERT_TRUE(waitUntil([&] { return !find(window, QStringLiteral("passcodeDialogBackground")); }))
        << "the dialog closes";

    // The application is left and comes back: the pad covers everything.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Leaving only marks that the application was away; the lock itself comes with the return.
    EXPECT_FALSE(lock.locked());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    const QString pad = QStringLiteral("screenLockPad");
    // The lock is set in the controller first and the pad follows in the window, so the pad is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return find(window, pad) != nullptr; }));
    EXPECT_TRUE(lock.locked());
    ASSERT_TRUE(waitAtRest(window));

    shootBothThemes(window, QStringLiteral("screen_lock"));

    ASSERT_TRUE(type(window, QStringLiteral("000000"), pad));
    EXPECT_TRUE(lock.locked()) << "a wrong PIN keeps the lock";
    ASSERT_TRUE(type(window, QStringLiteral("135790"), pad));
    ASSERT_TRUE(waitUntil([&] { return !lock.locked() && !find(window, pad); }));
    // Takes the launched state back from the shared lock, so that the next test starts as if
    // nothing had been launched.
    lock.setLaunchState(false);
}

// A sheet that is open when the lock comes is blurred behind the pad, as the
// routes are, and the pad's layer is opaque: whatever the renderer makes of the
// blur, nothing of the wallet shows beside the pad. The sheet is sharp again
// once unlocked.
TEST_F(LockInteraction, AnOpenSheetIsBlurredBehindThePad)
{
    QQmlApplicationEngine engine;
    useFakes(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    AppLockController& lock = window_objects::appLock();
    ASSERT_TRUE(pins->setPin(QStringLiteral("135790")));
    lock.setLaunchState(true);
    // Launching with a stored PIN locks at once, and the sheet has to be opened on an unlocked
    // window.
    if (lock.locked())
        lock.unlock(QStringLiteral("135790"));

    const QVariantList popups{QVariantMap{{QStringLiteral("title"), QStringLiteral("96.49 RUV")},
                                          {QStringLiteral("contents"), QStringLiteral("alice")}}};
    // The task ends when the sheet is closed, so it is kept here and finished at the end of the
    // test.
    auto sheet = window_objects::overlay().showBottomSheet(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")),
        {{QStringLiteral("popups"), popups}});
    QQuickItem* content = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (content = find(window, QStringLiteral("overlayContent"))) != nullptr; }));
    // Reads whether the content is drawn through a layer, which is how the blur is applied; it
    // says nothing of how the result looks, which the pixels below check.
    const auto blurred = [&] {
        return content->property("layer").value<QObject*>()->property("enabled").toBool();
    };
    EXPECT_FALSE(blurred());

    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Needs no waiting: the signal's handlers run within the emit, so the lock is already set when
    // it returns.
    ASSERT_TRUE(lock.locked());
    EXPECT_TRUE(blurred());
    QQuickItem* cover = nullptr;
    QQuickItem* pad = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        cover = find(window, QStringLiteral("screenLockCover"));
        pad = find(window, QStringLiteral("screenLockPad"));
        // While the cover still fades in, the sheet shows through it, so the picture has to wait
        // for full opacity.
        return cover && pad && cover->parentItem()->opacity() == 1.0;
    }));
    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    const qreal scale = shot.width() / window->width();
    // Rounded outwards and widened by two pixels on each side, so the pad's smoothed edges are not
    // counted as foreign pixels.
    const QRect padArea = QRectF(pad->mapToScene(QPointF(0, 0)) * scale, pad->size() * scale)
                              .toAlignedRect()
                              .adjusted(-2, -2, 2, 2);
    const QRgb coverColor = cover->property("color").value<QColor>().rgb();
    // Counts the pixels outside the pad that differ from the cover's colour. One is enough to
    // fail, as it would mean that something beneath comes through.
    int shown = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!padArea.contains(x, y) && shot.pixel(x, y) != coverColor)
                ++shown;
    EXPECT_EQ(shown, 0) << "pixels beside the pad that are not the lock's layer";

    // Unlocks through the controller, as typing on the pad is covered by the other test. The blur
    // must be gone at once.
    lock.unlock(QStringLiteral("135790"));
    EXPECT_FALSE(blurred());
    // The close must come before the task is run, or the task would wait for a sheet that nobody
    // closes.
    window_objects::overlay().close(window_objects::overlay().openRequests().first(), {});
    runTask(std::move(sheet));
    lock.setLaunchState(false);
}

} // namespace
