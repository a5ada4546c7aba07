// Journey 6: the app lock. A PIN is set in the settings; the application is left
// and comes back: the pad covers the window. Wrong PINs are refused, and from the
// fifth in a row the pad makes the user wait (30 s) before it takes another entry;
// then the right PIN opens the window.
#include "journey_fixture.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTest>

#include "app/app_config.h"
#include "app/window_objects.h"
#include "flows/app_lock/app_lock_controller.h"
#include "flows/app_lock/pin_store.h"
#include "widget/localization/app_localization.h"

namespace journeys {
namespace {

const QString kPin = QStringLiteral("246801");

} // namespace

TEST_F(Journey, Lock)
{
    startLocalnet(false);
    startPexlo();
    createKey(QStringLiteral("Locked key"));
    ASSERT_FALSE(HasFatalFailure());

    // The settings: the lock switch asks for the PIN twice.
    ASSERT_TRUE(tap(QStringLiteral("walletSettingsButton")));
    ASSERT_TRUE(routeIs(QStringLiteral("/settings")));
    ASSERT_TRUE(tap(QStringLiteral("settingsSwitch_lock")));
    const QString dialog = QStringLiteral("settingsPasscodePad");
    ASSERT_TRUE(find(dialog));
    const auto enter = [&](const QString& digits, const QString& pad) {
        for (const QChar digit : digits)
            if (!tap(QStringLiteral("passcodeKey_") + digit, 5000, pad))
                return false;
        return true;
    };
    ASSERT_TRUE(enter(kPin, dialog));
    shoot(QStringLiteral("pin_again"));
    ASSERT_TRUE(enter(kPin, dialog));
    ASSERT_TRUE(waitFor([&] { return !findNow(dialog); }));
    EXPECT_TRUE(window_objects::appLock().pinStore()->hasPin());
    EXPECT_TRUE(getSharedPreferences().value(PinStore::kPinKey).toString().startsWith("scrypt$"))
        << "the PIN is stored protected";
    ASSERT_TRUE(find(QStringLiteral("settingsSwitch_lock"))->property("checked").toBool());
    shoot(QStringLiteral("settings_lock_on"));
    ASSERT_TRUE(tap(QStringLiteral("settingsClose")));
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main")));
    EXPECT_FALSE(findNow(QStringLiteral("screenLockPad")));

    // The application is left and comes back.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    const QString pad = QStringLiteral("screenLockPad");
    ASSERT_TRUE(find(pad));
    // The window behind the pad is blurred (the blur is made when the lock comes on).
    QQuickItem* blur = find(QStringLiteral("screenLockBlur"));
    ASSERT_TRUE(blur);
    EXPECT_TRUE(waitFor([&] { return blur->property("item").value<QObject*>() != nullptr; }));
    shoot(QStringLiteral("locked"));

    // Five wrong PINs: each is refused; the fifth starts the wait.
    for (int i = 0; i < PinStore::kFreeAttempts; ++i) {
        ASSERT_TRUE(enter(QStringLiteral("111111"), pad));
        EXPECT_TRUE(waitFor([&] { return !textOf(QStringLiteral("passcodeMessage"), pad).isEmpty(); }));
        EXPECT_TRUE(window_objects::appLock().locked());
    }
    const QString wait =
        AppLocalization::tr(QStringLiteral("settings_lock_wait")).section(QLatin1Char('{'), 0, 0);
    EXPECT_TRUE(waitFor([&] { return textOf(QStringLiteral("passcodeMessage"), pad).startsWith(wait); }))
        << textOf(QStringLiteral("passcodeMessage"), pad).toStdString();
    shoot(QStringLiteral("back_off"));
    // While it waits, the pad takes no digit, not even the right PIN's: its keys
    // are off. (Taps on them here could land once the wait is over and spoil the
    // entry below.)
    for (const QChar digit : kPin) {
        QQuickItem* key = findNow(QStringLiteral("passcodeKey_") + digit, pad);
        ASSERT_TRUE(key);
        EXPECT_FALSE(key->isEnabled()) << "key " << QString(digit).toStdString();
    }
    EXPECT_TRUE(window_objects::appLock().locked());
    EXPECT_GT(window_objects::appLock().pinStore()->remainingWaitMs(), 0);

    // After the wait, the right PIN opens the window.
    ASSERT_TRUE(waitFor(
        [&] {
            QQuickItem* key = findNow(QStringLiteral("passcodeKey_1"), pad);
            return key && key->isEnabled();
        },
        int(PinStore::kFirstDelayMs) + 5000));
    ASSERT_TRUE(enter(kPin, pad));
    ASSERT_TRUE(waitFor([&] { return !window_objects::appLock().locked() && !findNow(pad); }))
        << "locked " << window_objects::appLock().locked() << ", pad " << (findNow(pad) != nullptr)
        << ", message \"" << textOf(QStringLiteral("passcodeMessage"), pad).toStdString() << "\", failures "
        << getSharedPreferences().value(PinStore::kFailuresKey, 0).toInt() << ", wait "
        << window_objects::appLock().pinStore()->remainingWaitMs() << " ms";
    EXPECT_TRUE(find(QStringLiteral("walletMain")));
    EXPECT_EQ(blur->property("item").value<QObject*>(), nullptr) << "no blur once unlocked";
    EXPECT_EQ(getSharedPreferences().value(PinStore::kFailuresKey, 0).toInt(), 0) << "the count starts again";
    shoot(QStringLiteral("unlocked"));
}

} // namespace journeys
