/*
 * Runs SplashController on fake steps and checks which route it opens, which steps it calls and
 * how it stops, retries or goes on after a failure. A test prepares steps and options, builds the
 * controller with make(), calls start() and waits with runUntilSettled(). The fake records its
 * calls by name and fails those listed in failing, so a test steers the splash through it and
 * reads the sequence back from it. The outcome shows in the navigator's route: "/" while the
 * splash stays, "/intro" without a keystore and "/wallet_main" with one.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "fake_splash_steps_fixture.h"
#include "screen/splash/splash_controller.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"

namespace {

// A fixed today, so that the stored dates of the popup cases below keep their meaning on whatever
// day the tests run.
const QDate kToday(2024, 5, 17);

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings outlives a test, and a date left by one popup case would hide the popups of
        // the next.
        QSettings().remove(QStringLiteral("do_not_show_me_today"));
        window_objects::navigator().restart(QStringLiteral("/"));
        steps = std::make_shared<FakeSplashSteps>();
        options.popupDelay = std::chrono::milliseconds(0);
        options.afterPopupDelay = std::chrono::milliseconds(0);
        // A negative value turns the countdown off: a failed splash then stays failed until the
        // test acts, and its state can be checked without a race.
        options.autoContinueSeconds = -1;
        options.today = [] { return kToday; };
    }

    // The controller shares the steps object with the test, so clearing failing later also reaches
    // a splash that is already running. A test that changes options does so before this call.
    std::unique_ptr<SplashController> make() { return std::make_unique<SplashController>(steps, options); }

    // Runs the splash until it has replaced itself, or has stopped on a failure.
    void runUntilSettled(SplashController& splash)
    {
        ASSERT_TRUE(waitUntil([&] {
            return splash.failed() || window_objects::navigator().currentRoute() != QStringLiteral("/");
        }));
    }

    std::shared_ptr<FakeSplashSteps> steps;
    SplashController::Options options;
};

TEST_F(SplashTest, NoKeystoreOpensTheIntroWithoutArmingTheLock)
{
    auto splash = make();
    // The step lines are behind the developer log switch.
    setLogPrintEnabled(true);
    testing::internal::CaptureStdout();
    splash->start();
    runUntilSettled(*splash);
    const std::string out = testing::internal::GetCapturedStdout();
    setLogPrintEnabled(false);

    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/intro")});
    EXPECT_FALSE(steps->calls.contains(QStringLiteral("armAppLock")));
    // The whole list is compared, so an extra call, a repeated one or a changed order fails too.
    EXPECT_EQ(steps->calls, (QStringList{"pullNodes", "updateCoins", "updateNotifications", "hasKeystore"}));

    // Every step line in order, without colours (the output is no terminal); no
    // version check on a desktop.
    const std::vector<std::string> lines = {"STEP_0_CHECK_CA", "STEP_1_PULL_NODES", "STEP_2_UPDATE_COINS",
                                            "STEP_4_UPDATE_NOTIFICATIONS", "STEP_5_COMPLETE"};
    // Each search starts where the last line was found, so a line printed too early is missed. For
    // instance, STEP_1_PULL_NODES counts only after the position of STEP_0_CHECK_CA.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << " in " << out;
        at = found;
    }
    EXPECT_EQ(out.find("STEP_3_CHECK_VERSION"), std::string::npos);
    EXPECT_EQ(out.find("\x1b["), std::string::npos);
    EXPECT_TRUE(splash->initialized());
}

TEST_F(SplashTest, KeystoreArmsTheLockBeforeTheWalletOpens)
{
    steps->keystore = true;
    QString routeWhenArmed;
    // Notes the route at the moment the lock is armed. Finding "/" there proves that the splash
    // was still showing and the wallet had not opened yet.
    steps->onArmAppLock = [&] { routeWhenArmed = window_objects::navigator().currentRoute(); };
    auto splash = make();
    QSignalSpy launched(splash.get(), &SplashController::launched);
    splash->start();
    runUntilSettled(*splash);
    EXPECT_EQ(routeWhenArmed, QStringLiteral("/"));
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/wallet_main"));
    ASSERT_EQ(launched.count(), 1);
    EXPECT_EQ(launched.first().first().toString(), QStringLiteral("/wallet_main"));
}

TEST_F(SplashTest, FailedStepIsShownAndRetried)
{
    steps->failing << QStringLiteral("pullNodes");
    auto splash = make();
    testing::internal::CaptureStdout();
    splash->start();
    runUntilSettled(*splash);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(splash->failed());
    EXPECT_EQ(splash->failedStep(), QStringLiteral("STEP_1_PULL_NODES"));
    EXPECT_EQ(splash->failedStepKey(), QStringLiteral("splash_step_nodes"));
    EXPECT_EQ(splash->errorText(), QStringLiteral("Failed host lookup for pullNodes"));
    EXPECT_TRUE(splash->canContinue());
    EXPECT_FALSE(splash->initialized());
    // The sequence stops at the failure: none of the later steps has been called.
    EXPECT_EQ(steps->calls, QStringList{QStringLiteral("pullNodes")});
    // A quiet console by default: no step lines, but the failure is said.
    EXPECT_EQ(out.find("STEP_0_CHECK_CA\n"), std::string::npos);
    EXPECT_NE(out.find("STEP_1_PULL_NODES failed : Failed host lookup for pullNodes"), std::string::npos)
        << out;
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/"));

    // The service is back: the retry runs from the failed step on.
    steps->failing.clear();
    splash->retry();
    runUntilSettled(*splash);
    EXPECT_FALSE(splash->failed());
    // The first pullNodes is the call that failed and the second is the retry. The later steps
    // appear once, as they had not run before.
    EXPECT_EQ(steps->calls,
              (QStringList{"pullNodes", "pullNodes", "updateCoins", "updateNotifications", "hasKeystore"}));
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/intro"));
}

TEST_F(SplashTest, ContinuingUsesWhatIsStored)
{
    steps->failing << QStringLiteral("updateCoins");
    steps->keystore = true;
    auto splash = make();
    splash->start();
    runUntilSettled(*splash);
    ASSERT_EQ(splash->failedStep(), QStringLiteral("STEP_2_UPDATE_COINS"));

    // Goes straight on to the launch with stored data in place of what the failed step would have
    // brought, and skips the steps in between.
    splash->continueWithStoredData();
    runUntilSettled(*splash);
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/wallet_main"));
    // The nodes were pulled; only the coins come from the store; no notices.
    EXPECT_EQ(splash->nodeList(), steps->nodes);
    EXPECT_EQ(splash->coinList(), steps->stored);
    EXPECT_FALSE(steps->calls.contains(QStringLiteral("storedNodes")));
    EXPECT_FALSE(steps->calls.contains(QStringLiteral("updateNotifications")));
}

TEST_F(SplashTest, FailureGoesOnByItselfAfterTheCountdown)
{
    // With 0 seconds the splash goes on right after the failure, with no call from the test.
    options.autoContinueSeconds = 0;
    steps->failing << QStringLiteral("updateNotifications");
    auto splash = make();
    splash->start();
    // runUntilSettled() will not do here: it also returns on failed(), which may be true for a
    // moment before the splash goes on. Only the route shows that it has.
    ASSERT_TRUE(
        waitUntil([&] { return window_objects::navigator().currentRoute() == QStringLiteral("/intro"); }));
    EXPECT_FALSE(splash->failed());
}

TEST_F(SplashTest, FailedLaunchCanOnlyBeRetried)
{
    // The keystore answer chooses between "/intro" and "/wallet_main". Without it there is no
    // route to continue to, so only a retry is offered.
    steps->failing << QStringLiteral("hasKeystore");
    auto splash = make();
    splash->start();
    runUntilSettled(*splash);
    EXPECT_EQ(splash->failedStep(), QStringLiteral("LAUNCH"));
    EXPECT_FALSE(splash->canContinue());
    steps->failing.clear();
    splash->retry();
    runUntilSettled(*splash);
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/intro"));
}

TEST_F(SplashTest, ADamagedFileIsNamedAndMovedAsideToStartFresh)
{
    // The directory removes itself at the end, along with the files moved aside, since their new
    // names stay in the same folder.
    QTemporaryDir home;
    const struct {
        const char* step;
        const char* file;
        // The expected damagedFileHeldKeystores(): true for the sdb file and false for the pdb
        // file.
        bool keystores;
    } cases[] = {
        {"updateCoins", "Network.MAIN_NET_sdb.db", true},
        {"hasKeystore", "Network.MAIN_NET_pdb.db", false},
    };
    for (const auto& c : cases) {
        // The previous case ended on "/intro". Without this restart the wait below would be over
        // before the new splash had run.
        window_objects::navigator().restart(QStringLiteral("/"));
        const QString path = home.filePath(QLatin1String(c.file));
        QFile file(path);
        // A real file is needed, because the splash renames it on disk and the checks below look
        // for both names.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
        file.close();
        // Fresh steps for each case, so that no calls or failures carry over from the one before.
        steps = std::make_shared<FakeSplashSteps>();
        steps->failing = {QLatin1String(c.step)};
        steps->damagedFile = path;

        auto splash = make();
        splash->start();
        runUntilSettled(*splash);
        ASSERT_TRUE(splash->failed()) << c.step;
        EXPECT_EQ(splash->damagedFile(), path);
        EXPECT_EQ(splash->damagedFileHeldKeystores(), c.keystores) << c.step;
        EXPECT_TRUE(splash->errorText().contains(path));

        // Moved aside (kept under a new name), the step runs again and the splash
        // goes on.
        splash->moveDamagedFileAside();
        runUntilSettled(*splash);
        EXPECT_FALSE(splash->failed()) << c.step;
        EXPECT_EQ(splash->damagedFile(), QString());
        EXPECT_FALSE(QFile::exists(path));
        // movedFiles() gives the new path: the old one followed by ".damaged-" and a further
        // ending.
        ASSERT_EQ(splash->movedFiles().size(), 1);
        EXPECT_TRUE(splash->movedFiles().first().startsWith(path + ".damaged-"));
        EXPECT_TRUE(QFile::exists(splash->movedFiles().first()));
        EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/intro")) << c.step;
    }
}

// A damaged balances file at the launch's store check: named, kept until the
// user chooses (no countdown), and the launch may go on past it.
TEST_F(SplashTest, ADamagedStoreAtLaunchWaitsForTheUserAndMayBeLeftBehind)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Network.MAIN_NET_pdb.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    // A failed store check is reported as LAUNCH, just like a failed hasKeystore, but this one can
    // be passed over. The failed step's name alone does not tell whether canContinue() is true.
    steps->failing = {QStringLiteral("checkStores")};
    steps->damagedFile = path;
    auto splash = make();
    splash->start();
    runUntilSettled(*splash);
    ASSERT_EQ(splash->failedStep(), QStringLiteral("LAUNCH"));
    EXPECT_EQ(splash->damagedFile(), path);
    EXPECT_TRUE(splash->canContinue());
    EXPECT_EQ(splash->secondsUntilContinue(), -1) << "no countdown past a damaged file";
    splash->continueWithStoredData();
    runUntilSettled(*splash);
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/intro"));
    EXPECT_EQ(steps->storeChecks, 1) << "not read again";
    EXPECT_TRUE(QFile::exists(path)) << "left as it was";
}

// A full disk is said in the user's words, not as SQLite's I/O error.
TEST_F(SplashTest, AFullDiskIsSaidAsSuch)
{
    steps->failing = {QStringLiteral("updateCoins")};
    steps->diskFull = true;
    auto splash = make();
    splash->start();
    runUntilSettled(*splash);
    ASSERT_EQ(splash->failedStep(), QStringLiteral("STEP_2_UPDATE_COINS"));
    // Compared through the translation, so the check holds in whichever language is set.
    EXPECT_EQ(splash->errorText(), AppLocalization::tr(QStringLiteral("not_enough_disk_space")));
}

// One row of the popup table: what the server's answer gave, the stored dismissal date and whether
// the popups should show.
struct PopupCase {
    const char* name;
    // No value stands for an answer whose status was not 200, an empty array for a good answer
    // without notices. Neither shows anything.
    std::optional<QJsonArray> popups;
    QString dismissedDate; // empty: no preference
    bool shown;
};

class SplashPopups : public SplashTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(SplashPopups, ShownUnlessDismissedForToday)
{
    const PopupCase& c = GetParam();
    steps->popups = c.popups;
    // Written before the splash starts. SetUp() has removed the key, so a case with an empty date
    // runs with no preference at all.
    if (!c.dismissedDate.isEmpty())
        QSettings().setValue(QStringLiteral("do_not_show_me_today"), c.dismissedDate);
    auto splash = make();
    splash->start();
    runUntilSettled(*splash);
    EXPECT_EQ(steps->calls.contains(QStringLiteral("showNoticePopups")), c.shown);
    // Also guards the dereference: the row without a popups value expects shown to be false and
    // never gets here.
    if (c.shown)
        EXPECT_EQ(steps->shownPopups, *c.popups);
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/intro"));
}

const QJsonArray kOnePopup{QJsonObject{{QStringLiteral("title"), QStringLiteral("<b>Maintenance</b>")}}};

// Popups stay hidden when the stored date is today or later. With today at 20240517, the dates
// 20240517 and 20240601 hide them and 20240516 does not. "tomorrow" is no date and counts as no
// preference. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SplashPopups,
                         ::testing::Values(PopupCase{"NoPreference", kOnePopup, QString(), true},
                                           PopupCase{"DismissedToday", kOnePopup, "20240517", false},
                                           PopupCase{"DismissedYesterday", kOnePopup, "20240516", true},
                                           PopupCase{"DismissedInTheFuture", kOnePopup, "20240601", false},
                                           PopupCase{"UnreadablePreference", kOnePopup, "tomorrow", true},
                                           PopupCase{"EmptyList", QJsonArray(), QString(), false},
                                           PopupCase{"StatusOtherThan200", std::nullopt, QString(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, ClosedSplashLetsItsStepsFinish)
{
    auto splash = make();
    splash->start();
    // Destroys the controller while its sequence is still under way. The steps live on, as the
    // fixture shares them, and show how far the sequence gets.
    splash.reset();
    // The sequence still runs to its end but no longer launches anything.
    ASSERT_TRUE(waitUntil([&] { return steps->calls.contains(QStringLiteral("updateNotifications")); }));
    // In a full run hasKeystore comes right after updateNotifications. The short wait gives a
    // wrong call time to happen; without it the check below could pass just by looking too early.
    QTest::qWait(10);
    EXPECT_FALSE(steps->calls.contains(QStringLiteral("hasKeystore")));
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/"));
}

} // namespace
