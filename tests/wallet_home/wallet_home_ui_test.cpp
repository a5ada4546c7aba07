/*
 * Runs the wallet screens in a real QML engine over the fixture's temporary databases and checks
 * what a user would see and click. SetUp stores the data, installs the service factories and
 * starts the app; a test then switches to its route and works on the window through item(),
 * click() and expectText(). Lookups poll, because screens load and models fill while the event
 * loop runs. The start-up steps hang until g_testEnded is set, which happens after the engine is
 * gone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTimer>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/task_helpers.h"
#include "common/window_splash_steps.h"
#include "data/number_ext.h"
#include "screen/screen_services.h"
#include "screen/splash/splash_controller.h"
#include "screen/wallet/wallet_list_view_state.h"
#include "screen/wallet/wallet_main_state.h"
#include "wallet_home/wallet_home_fixture.h"
#include "widget/navigator/app_navigator.h"

namespace {

using namespace wallet_home;

// Set once a test has ended: the pending start-up steps then end too, so that no
// sequence is left running when the program ends.
bool g_testEnded = false;

// Start-up steps that do not finish while the test runs: the splash stays where it is.
class PendingSteps : public WindowSplashSteps {
public:
    // Waits in never(), so the task stays open while the test runs and afterwards yields an empty
    // array.
    QCoro::Task<QJsonArray> pullNodes() override { co_return co_await never<QJsonArray>(); }
    QCoro::Task<QJsonArray> updateCoins() override { co_return co_await never<QJsonArray>(); }
    QCoro::Task<std::optional<QJsonArray>> updateNotifications() override
    {
        co_return co_await never<std::optional<QJsonArray>>();
    }
    // The stored steps answer without suspending; it is the three waiting in never() that hold the
    // sequence open.
    QCoro::Task<QJsonArray> storedNodes() override { co_return QJsonArray(); }
    QCoro::Task<QJsonArray> storedCoins() override { co_return QJsonArray(); }
    QCoro::Task<bool> hasKeystore() override { co_return true; }
    QCoro::Task<> armAppLock() override { co_return; }
    QCoro::Task<> showNoticePopups(QJsonArray) override { co_return; }

private:
    // Polls the flag every 50 ms rather than suspending for good, since a coroutine that is never
    // resumed would keep its frame. Once the flag is set, the next wake-up ends the loop and the
    // task completes with a default value: an empty array or an empty optional. The sleep is a
    // timer, so it advances just while an event loop runs.
    template <typename T> static QCoro::Task<T> never()
    {
        while (!g_testEnded)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return T();
    }
};

// What still animates under `root`: running animations and busy indicators, by
// class and object name, for the failure message.
QStringList animating(QObject* root)
{
    QStringList found;
    // Looks for the name along the whole superclass chain, so a NumberAnimation is found through
    // QQuickAbstractAnimation. Names are compared because these Qt Quick classes are private and
    // have no public type to cast to.
    const auto inherits = [](const QMetaObject* meta, const char* name) {
        for (; meta; meta = meta->superClass()) {
            if (qstrcmp(meta->className(), name) == 0)
                return true;
        }
        return false;
    };
    for (QObject* object : root->findChildren<QObject*>()) {
        const QMetaObject* meta = object->metaObject();
        const bool animation = inherits(meta, "QQuickAbstractAnimation");
        // A BusyIndicator has running set to true by default, even when hidden, so it counts just
        // while it is visible too.
        const bool busy = inherits(meta, "QQuickBusyIndicator") && object->property("visible").toBool();
        if ((animation || busy) && object->property("running").toBool()) {
            // An animation often has no object name of its own; its owner's class and name tell
            // where to look.
            QObject* owner = object->parent();
            found << QStringLiteral("%1 \"%2\" in %3 \"%4\"")
                         .arg(QString::fromLatin1(meta->className()), object->objectName(),
                              owner ? QString::fromLatin1(owner->metaObject()->className()) : QString(),
                              owner ? owner->objectName() : QString());
        }
    }
    return found;
}

// The wallet home through its real QML, offscreen, with stored keystores and
// fake outside services.
class WalletHomeUiTest : public WalletHomeFixture {
protected:
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Belongs to the engine's root objects, so it is valid until TearDown resets the engine.
    QQuickWindow* window = nullptr;

    void SetUp() override
    {
        // The previous test's TearDown left this true, and never() would then return at once.
        g_testEnded = false;
        WalletHomeFixture::SetUp();
        addKeystore(QStringLiteral("aa"), QStringLiteral("Alice"), 1);
        addKeystore(QStringLiteral("bb"), QStringLiteral("Bob"), 2);
        addCoins({coinRow(QStringLiteral("000000000001"), QStringLiteral("RUV"), QStringLiteral("RUV"), 0, {},
                          QStringLiteral("ruvelant"), QStringLiteral("Ruvelant")),
                  coinRow(QStringLiteral("010000000002"), QStringLiteral("ETH"), QStringLiteral("ETH"), 1, {},
                          QStringLiteral("ethereum"), QStringLiteral("Ethereum")),
                  coinRow(QStringLiteral("020000000003"), QStringLiteral("BTC"), QStringLiteral("BTC"), 2, {},
                          QStringLiteral("bitcoin"), QStringLiteral("Bitcoin"))});
        // RUV adds up to 1200.5 + 300 = 1500.5, which at a rate of 2 is 3001 in fiat. ETH has 0.25
        // at 1800, which is 450. BTC gets no balance and no rate.
        setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1200.5);
        setBalance(QStringLiteral("bb"), QStringLiteral("000000000001"), 300);
        setBalance(QStringLiteral("aa"), QStringLiteral("010000000002"), 0.25);
        setRatio(QStringLiteral("ruvelant"), 2);
        setRatio(QStringLiteral("ethereum"), 1800);
        engine = std::make_unique<QQmlApplicationEngine>();
        // The factories must be in place before start() creates the window and its screens. This
        // one keeps `this`, so the engine must not outlive the fixture.
        ScreenServices::of(*engine).walletHome = [this] {
            // Apart from openRoute the services keep the recording fakes, so calls->refresh still
            // counts here.
            WalletHomeServices real = services();
            // Routes open for real.
            real.openRoute = [](QString route) { return window_objects::navigator().pushNamed(route); };
            return real;
        };
        ScreenServices::of(*engine).splashSteps = [] { return std::make_shared<PendingSteps>(); };
        ASSERT_TRUE(MainMaterialApp::start(*engine));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        // After a failed ASSERT in SetUp googletest skips the test body, so the tests use window
        // without checking it.
        ASSERT_TRUE(window);
        // A portrait size; tests that need the two-pane layout resize the window to 1000 x 700
        // themselves.
        window->resize(440, 780);
        window->show();
    }
    // The order matters. Leaving the test's route and settling lets its screens go while the
    // engine still works, then the engine goes before the databases its screens read. The flag
    // comes last: raised before the settle, it would let the pending steps finish there and the
    // splash could move on with their empty answers.
    void TearDown() override
    {
        window_objects::navigator().restart(QStringLiteral("/"));
        settle(50);
        engine.reset();
        WalletHomeFixture::TearDown();
        g_testEnded = true;
    }

    // Polls until the item exists, is visible and has a width, as new QML items can exist before
    // they are laid out. The result is that of the last lookup, null when nothing has this name.
    QQuickItem* item(const QString& name)
    {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            found = quick_find::findItem(window->contentItem(), name);
            return found && found->isVisible() && found->width() > 0;
        });
        return found;
    }
    // Waits until the item shows `expected`: the screen's models fill from watched
    // queries whose results come from another thread.
    void expectText(const QString& name, const QString& expected)
    {
        // The wait's result is dropped on purpose: the comparison below reads the text again, so a
        // timeout reports both texts instead of a bare false.
        waitUntil([&] { return textOf(name) == expected; });
        EXPECT_EQ(textOf(name), expected) << name.toStdString();
    }
    // Waits until no page transition (a busy StackView) and no animation runs in
    // the window.
    void waitForRest()
    {
        // Lists the objects afresh in each poll, because transitions create and destroy animations
        // while the wait runs.
        const auto atRest = [&] {
            const auto objects = window->findChildren<QObject*>();
            return std::none_of(objects.begin(), objects.end(), [](QObject* object) {
                return (object->inherits("QQuickAbstractAnimation") &&
                        object->property("running").toBool()) ||
                       (object->inherits("QQuickStackView") && object->property("busy").toBool());
            });
        };
        // The message is built just when the wait fails. It names animations and busy indicators,
        // not a StackView that stayed busy.
        EXPECT_TRUE(waitUntil(atRest)) << animating(window).join(u'\n').toStdString();
    }
    // Waits until the row has opened all the way (its opening animation ended).
    void waitUntilOpened(int index)
    {
        // The row is looked up in each poll, since its delegate may be replaced meanwhile.
        EXPECT_TRUE(
            waitUntil([&] { return row(index) && row(index)->property("progress").toReal() == 1.0; }));
    }
    void click(QQuickItem* target)
    {
        // ASSERT_TRUE leaves just this helper, so the calling test goes on after a null target.
        ASSERT_TRUE(target);
        // Scene coordinates are what mouseClick expects: an item of 100 x 40 at (20, 60) is
        // clicked at (70, 80). The point is taken once, so an item still moving may be missed;
        // callers wait for rest first.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        settle(30);
    }
    // An item that does not appear reads as an empty string, so the comparison fails with a
    // message instead of a crash.
    QString textOf(const QString& name)
    {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Named by position, not by coin: row(1) is whichever coin is second at the moment.
    QQuickItem* row(int index) { return item(QStringLiteral("walletCoinRow_%1").arg(index)); }
};

// The priorities from SetUp put RUV in row 0, ETH in row 1 and BTC in row 2.
TEST_F(WalletHomeUiTest, RowsExpandReorderAndSurviveReopening)
{
    window_objects::navigator().restart(QStringLiteral("/wallet_main"));
    const QString code = QStringLiteral(" ") + supportCurrency();

    // Rows with balances and fiat.
    ASSERT_TRUE(row(0));
    // Built with QLocale because a number this large carries the locale's group separator, as in
    // 1,500.5.
    expectText(QStringLiteral("walletCoinTotal_0"), QLocale().toString(1500.5, 'f', 1));
    expectText(QStringLiteral("walletCoinFiat_0"), QLocale().toString(3001.0, 'f', 0) + code);
    expectText(QStringLiteral("walletCoinTotal_1"), QStringLiteral("0.25"));
    expectText(QStringLiteral("walletCoinFiat_1"), QStringLiteral("450") + code);
    EXPECT_GE(calls->refresh, 1);

    // Expand the second row: its keystore lines appear.
    click(item(QStringLiteral("walletCoinHeader_1")));
    ASSERT_TRUE(waitUntil([&] { return row(1)->property("expanded").toBool(); }));
    // The name holds the row and then the keystore, so this is the ETH row's line for "aa".
    QQuickItem* alice = item(QStringLiteral("walletKeystoreLine_1_0"));
    ASSERT_TRUE(alice);
    EXPECT_FALSE(row(0)->property("expanded").toBool());
    QQuickItem* screen = item(QStringLiteral("walletMain"));
    ASSERT_TRUE(screen);
    // Taken from the screen's own property, so the spy listens to the very object the QML uses.
    auto* state = screen->property("mainState").value<WalletMainState*>();
    ASSERT_TRUE(state);
    QSignalSpy detail(state, &WalletMainState::detailRequested);
    // The lines can shift while the row opens, and the click goes to a point computed once.
    waitUntilOpened(1);
    click(alice);
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail.first().at(0).toString(), QStringLiteral("aa"));
    EXPECT_EQ(detail.first().at(1).toString(), QStringLiteral("010000000002"));
    waitForRest();
    // The route is checked first, as a pop with /wallet_main on top would close the list itself.
    if (window_objects::navigator().currentRoute() != QStringLiteral("/wallet_main")) {
        // The wallet detail page opened: back to the list.
        window_objects::navigator().pop();
        waitForRest();
    }

    // Reorder: hide RUV's neighbour ETH in the editor and save.
    click(item(QStringLiteral("walletEditButton")));
    ASSERT_TRUE(item(QStringLiteral("walletCoinOrderEdit")));
    waitForRest();                                      // the page's entry transition
    click(item(QStringLiteral("walletOrderTile_0_1"))); // ETH moves to the hidden grid
    // The name tells grid and position: ETH was 0_1, second in the shown grid, and is now 1_0,
    // first in the hidden one.
    ASSERT_TRUE(item(QStringLiteral("walletOrderTile_1_0")));
    // Taken right before the save, so that the refreshes made on opening do not satisfy the wait
    // below.
    const int refreshes = calls->refresh;
    click(item(QStringLiteral("walletOrderSave")));
    ASSERT_TRUE(waitUntil(
        [] { return window_objects::navigator().currentRoute() == QStringLiteral("/wallet_main"); }));
    ASSERT_TRUE(waitUntil([&] { return calls->refresh > refreshes; })) << "a save refreshes the list";
    // With ETH hidden, BTC moves up from row 2 to row 1.
    ASSERT_TRUE(waitUntil(
        [&] { return row(1) && row(1)->property("currencyId") == QStringLiteral("020000000003"); }));
    // Hiding keeps the coin's row in the table and gives it priority 1000.
    EXPECT_EQ(runTask(servicesDb->findCoinInfo(QStringLiteral("010000000002")).getSingle()).priority, 1000);

    // Reopen: the expanded row is still the second one.
    window_objects::navigator().restart(QStringLiteral("/wallet_main"));
    ASSERT_TRUE(row(1));
    // Row 1 was ETH when it was expanded and is BTC now: the position is remembered, not the coin.
    EXPECT_TRUE(waitUntil([&] { return row(1)->property("expanded").toBool(); }));
}

TEST_F(WalletHomeUiTest, LandscapeShowsTheGuideBesideTheList)
{
    window->resize(1000, 700);
    window_objects::navigator().restart(QStringLiteral("/wallet_main"));
    ASSERT_TRUE(row(0));
    QQuickItem* guide = item(QStringLiteral("walletNonSelectedView"));
    ASSERT_TRUE(guide);
    // In a window 1000 wide, a left edge beyond 400 puts the guide next to the list rather than
    // over it.
    EXPECT_GT(guide->mapToScene(QPointF(0, 0)).x(), 400);
    EXPECT_TRUE(item(QStringLiteral("walletTab_tab_notice")));

    // Picking a keystore of a coin shows its detail in the pane; picking it
    // again brings the guide back.
    click(item(QStringLiteral("walletCoinHeader_0")));
    waitUntilOpened(0);
    QQuickItem* line = item(QStringLiteral("walletKeystoreLine_0_1"));
    ASSERT_TRUE(line);
    click(line);
    QQuickItem* detail = item(QStringLiteral("walletDetailView"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->property("pubHash").toString(), QStringLiteral("bb"));
    EXPECT_EQ(detail->property("currencyId").toString(), QStringLiteral("000000000001"));
    // The same pointer is read again after the next click, so this relies on the pane hiding the
    // guide and not destroying it.
    EXPECT_FALSE(guide->isVisible());
    click(line);
    EXPECT_TRUE(waitUntil([&] { return guide->isVisible(); }));
}

// Frames the window renders over `ms` once it has settled (no frame for 500 ms, or
// 10 s passed): zero when nothing on the screen changes.
int idleFrames(QQuickWindow* window, int ms)
{
    int frames = 0;
    QElapsedTimer quiet;
    quiet.start();
    // Each frame restarts the clock, so quiet measures the time since the last one.
    const QMetaObject::Connection counting = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
        ++frames;
        quiet.restart();
    });
    // The result is ignored: if frames still come after 10 s, counting starts anyway and the
    // caller sees a count above zero.
    waitUntil([&] { return quiet.elapsed() >= 500; }, 10000);
    frames = 0;
    // Runs the event loop, so requested frames can be drawn; a blocking sleep would hold them back
    // and report zero.
    QTest::qWait(ms);
    // The handler refers to local variables, so it must be cut off before they go out of scope.
    QObject::disconnect(counting);
    return frames;
}

TEST_F(WalletHomeUiTest, IntroAndWalletRenderNoFramesWhileIdle)
{
    window_objects::navigator().restart(QStringLiteral("/intro"));
    ASSERT_TRUE(item(QStringLiteral("introScreen")));
    // A single endless animation is enough to fail this: at 60 frames a second, 1500 ms make about
    // 90 frames.
    EXPECT_EQ(idleFrames(window, 1500), 0) << animating(window).join(u'\n').toStdString();

    window_objects::navigator().restart(QStringLiteral("/wallet_main"));
    ASSERT_TRUE(row(0));
    EXPECT_EQ(idleFrames(window, 1500), 0) << animating(window).join(u'\n').toStdString();
}

// Writes the wallet home's screenshots when PEXLO_SCREENSHOT_DIR names a folder
// (run under a display, for example xvfb-run); otherwise it does nothing.
class Screenshots : public WalletHomeUiTest {};

TEST_F(Screenshots, WalletHomeInBothThemes)
{
    const QString folder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    const auto shoot = [&](const QString& name) {
        waitForRest(); // transitions and the row animation
        quick_find::saveWindow(window, folder, name);
    };
    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The expanded row is kept in the memory database. Without this, the dark round would
        // begin with row 0 open and the click below would close it.
        runTask(memoryDb->deleteAll(memoryDb->instantValue()));
        // The light round ends in landscape, so the portrait size is set again.
        window->resize(440, 780);
        window_objects::navigator().restart(QStringLiteral("/wallet_main"));
        ASSERT_TRUE(row(0));
        shoot(QStringLiteral("wallet_list_") + theme);

        click(item(QStringLiteral("walletCoinHeader_0")));
        shoot(QStringLiteral("wallet_list_expanded_") + theme);

        click(item(QStringLiteral("walletEditButton")));
        ASSERT_TRUE(item(QStringLiteral("walletCoinOrderEdit")));
        shoot(QStringLiteral("wallet_coin_order_edit_") + theme);

        window->resize(1000, 700);
        window_objects::navigator().restart(QStringLiteral("/wallet_main"));
        ASSERT_TRUE(item(QStringLiteral("walletNonSelectedView")));
        shoot(QStringLiteral("wallet_guide_landscape_") + theme);
    }
    // The palette belongs to the whole application and the last round is the dark one, so a light
    // palette is set for tests that run later in the same process.
    QGuiApplication::setPalette(QPalette(QColor(Qt::white)));
}

} // namespace
