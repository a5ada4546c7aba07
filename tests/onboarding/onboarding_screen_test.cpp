// The onboarding through the real window: intro -> join -> agree -> create ->
// wallet; and, when PEXLO_SCREENSHOT_DIR names a folder, the screenshots of docs/.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTimer>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/screen_window.h"
#include "common/stuck_splash_steps.h"
#include "common/task_helpers.h"
#include "onboarding_fixture.h"
#include "screen/intro/intro_model.h"
#include "screen/join/join_services.h"
#include "screen/screen_services.h"
#include "screen/splash/splash_controller.h"
#include "screen/splash/splash_steps.h"
#include "widget/lifecycle_state.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"

namespace {

using namespace onboarding_test;
using quick_find::findItem;

// A splash that goes on at once and finds the keystores of the test's table.
class TableSteps : public StuckSplashSteps {
public:
    // Shares ownership of the test's table, so rows written by the join flow are visible to steps
    // built later for the next splash.
    explicit TableSteps(std::shared_ptr<ServicesDb> db) : m_db(std::move(db)) {}
    // Long enough for the window's first push to complete.
    QCoro::Task<QJsonArray> pullNodes() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        // No nodes are handed back; the splash in these tests still goes on to the intro or the
        // wallet with this empty array.
        co_return QJsonArray();
    }
    // Decides where the splash leads. An empty table sends it to "/intro"; after a key was
    // created, the restart at "/" asks again, finds the row and opens "/wallet_main".
    QCoro::Task<bool> hasKeystore() override
    {
        co_return !(co_await m_db->allKeystoreList().get()).isEmpty();
    }

private:
    std::shared_ptr<ServicesDb> m_db;
};

// Drives the real window with mouse and key events while the services behind the pages are
// replaced by lambdas that answer from the members below. gtest builds a new fixture object for
// each test, so the folder, table, pending file and counters start fresh. The navigator and
// overlay are reached through window_objects instead of being members.
class OnboardingScreenTest : public ::testing::Test {
protected:
    // The service factories are installed before the window starts, because the splash reaches the
    // intro by itself soon afterwards. They capture this and read members when called, so a test
    // can still change citizenAppears or keptKeyName once the window is open.
    void SetUp() override
    {
        SplashController::Options options;
        // Both popup delays are zero, which leaves the 300 ms pause in pullNodes as the splash's
        // own wait in these steps.
        options.popupDelay = std::chrono::milliseconds(0);
        options.afterPopupDelay = std::chrono::milliseconds(0);
        prepareSplashWindow(
            engine, [this] { return std::make_shared<TableSteps>(db); }, options);
        // The palette belongs to the whole application. Setting a light one here keeps a dark
        // desktop theme from deciding the colours a test starts with.
        QGuiApplication::setPalette(QPalette(Qt::white));
        ScreenServices& screens = ScreenServices::of(engine);
        // The factory builds a new JoinServices per call, but each one points at the same db and
        // pending store, so a reopened join page finds what an earlier one kept.
        screens.join = [this] { return joinServices(); };
        screens.intro = [this] {
            IntroServices s;
            s.overlay = &window_objects::overlay();
            s.navigator = &window_objects::navigator();
            s.importKeystore = []() -> QCoro::Task<bool> { co_return false; };
            s.armAppLock = []() -> QCoro::Task<> { co_return; };
            // Reads the member at call time instead of copying it now. TheIntroNamesAKeptKey
            // relies on this: it sets the name after the first intro and sees it on the next one.
            s.keptKeyName = [this] { return keptKeyName; };
            return s;
        };
        window = startPhoneWindow(engine);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use window
        // without checking it again. TearDown still runs.
        ASSERT_TRUE(window);
    }

    void TearDown() override { closeScreenTest(); }

    // The certificate authority and the node answer at once, in process.
    JoinServices joinServices()
    {
        JoinServices s;
        s.overlay = &window_objects::overlay();
        s.navigator = &window_objects::navigator();
        s.keyCreation.servicesDb = db;
        // Notes the requested name and reports success without suspending. The list lets a test
        // prove both that nothing was sent for an incomplete form and that exactly one request was
        // sent for a complete one.
        s.keyCreation.registerCitizen =
            [this](join::JoinRegisterRequest request) -> QCoro::Task<join::JoinRegisterOutcome> {
            registered.append(request.userNm);
            co_return join::JoinRegisterOutcome{join::RegisterAnswer::Registered,
                                                QStringLiteral("00000000000a1b2c0001"),
                                                QStringLiteral("success")};
        };
        // Registration and lookup are separate answers: with citizenAppears false the registration
        // has succeeded but no citizen is found, which is the state the retry test needs. The flag
        // is read on each lookup, so flipping it affects the next attempt.
        s.keyCreation.lookupCitizen = [this](QString) -> QCoro::Task<std::optional<ruv_web3::Citizen>> {
            if (!citizenAppears)
                co_return std::nullopt;
            co_return ruv_web3::Citizen{};
        };
        // Its sleep records the pause and returns at once, so waits between lookups cost no real
        // time.
        s.keyCreation.clock = std::make_shared<RecordingClock>();
        s.keyCreation.pending = pending;
        // Passed as a function, so the key block is made when the flow asks for it; the low scrypt
        // cost keeps sealing fast.
        s.keyCreation.newCrypto = cheapCrypto;
        s.keyCreation.country = [] { return QStringLiteral("en_US"); };
        s.backup = [this](ruv_keystore::Keystore) -> QCoro::Task<bool> {
            ++backups;
            co_return true;
        };
        s.resetMainConfigs = []() -> QCoro::Task<> { co_return; };
        // Records the path and answers false, as an import that brought in nothing. The kept file
        // is therefore left for the test to check.
        s.importKeystoreFile = [this](QString path) -> QCoro::Task<bool> {
            importedFiles.append(path);
            co_return false;
        };
        return s;
    }

    // A kept key whose file is cut short.
    void damagePending()
    {
        // Replaces the pending file with JSON that stops inside a key name, so it cannot be
        // parsed. WriteOnly creates the file if there is none, and the QFile destructor closes it,
        // so the text is on disk before the next page looks for it.
        QFile file(pending->path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"ruvId":"00000000000a1b2c0001","keystore":{"cry)");
    }

    // Polls the item tree by name and returns null after the timeout, so callers check the result.
    // Tests that expect an item to be absent pass a short timeout such as 100 ms, since the full
    // wait would be spent every time.
    QQuickItem* waitFor(const QString& name, int timeoutMs = waitDeadlineMs())
    {
        QQuickItem* item = nullptr;
        (void)waitUntil([&] { return (item = findItem(window->contentItem(), name)) != nullptr; }, timeoutMs);
        return item;
    }

    // Taps the item once a page transition has brought it inside the window.
    void tap(const QString& name)
    {
        QQuickItem* item = waitFor(name);
        // A fatal assertion leaves only this helper, not the calling test; the test goes on with
        // its next line, already marked as failed.
        ASSERT_TRUE(item) << name.toStdString();
        // Computed when called, not stored, because a page transition moves the item. The position
        // is taken after waitInView, so the click lands where the item is by then.
        const auto centre = [&] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        ASSERT_TRUE(quick_find::waitInView(window, [&] { return item; })) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, {}, centre().toPoint());
    }

    // Sends key events to the focused field and does not clear it, so repeated calls add to the
    // text: "a.*" followed by "(b" gives "a.*(b". An empty text only moves the focus. Characters
    // must be Latin-1, as toLatin1 turns others into a zero.
    void type(const QString& field, const QString& text)
    {
        QQuickItem* item = waitFor(field);
        ASSERT_TRUE(item) << field.toStdString();
        item->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    bool routeIs(const QString& route, int timeoutMs = waitDeadlineMs())
    {
        return waitUntil([&] { return window_objects::navigator().currentRoute() == route; }, timeoutMs);
    }

    // Waits for animations to settle first; otherwise the picture could show a page halfway
    // through its transition.
    void shoot(const QString& name)
    {
        ASSERT_TRUE(quick_find::waitAtRest(window));
        quick_find::saveWindow(window, screenshotFolder, name);
    }

    // Declared before db and pending because their initialisers use its path. Members are
    // destroyed in reverse order, so the folder is removed after both are gone.
    QTemporaryDir dir;
    std::shared_ptr<ServicesDb> db = std::make_shared<ServicesDb>(Network::TEST_NET, dir.path());
    std::shared_ptr<FilePendingRegistrationStore> pending =
        std::make_shared<FilePendingRegistrationStore>(dir.filePath(QStringLiteral("pending.json")));
    QStringList registered;
    QStringList importedFiles;
    QString keptKeyName;
    bool citizenAppears = true;
    int backups = 0;
    QString screenshotFolder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    // Declared after the stores and flags that the service lambdas read, so it is destroyed before
    // them.
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

TEST_F(OnboardingScreenTest, IntroJoinAgreeCreateOpensTheWallet)
{
    // A fresh profile: the splash leads to the intro. One page: no arrows that
    // would do nothing, no lone dot.
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    // Makes sure the intro is up before looking for what must be missing; on a page not yet shown,
    // the three absence checks below would pass without proving anything.
    ASSERT_TRUE(waitFor(QStringLiteral("introNewCreate")));
    for (const char* name : {"introBack", "introForward", "introDots"})
        EXPECT_FALSE(waitFor(QString::fromLatin1(name), 100)) << name;
    tap(QStringLiteral("introNewCreate"));
    ASSERT_TRUE(routeIs(QStringLiteral("/join")));

    // "next" stays disabled until all three agreements are given; an unchecked
    // box shows no tick.
    QQuickItem* pager = waitFor(QStringLiteral("joinPager"));
    ASSERT_TRUE(pager);
    QQuickItem* box = waitFor(QStringLiteral("joinAgreeAllBox"));
    ASSERT_TRUE(box);
    // Looks for the child whose text is "check" and returns its visibility, so a tick that exists
    // but is hidden counts as unticked, as does a box without one.
    const auto ticked = [box] {
        for (QQuickItem* child : box->childItems())
            if (child->property("text").toString() == QLatin1String("check"))
                return child->isVisible();
        return false;
    };
    EXPECT_FALSE(ticked());
    tap(QStringLiteral("joinNext"));
    QTest::qWait(300); // nothing happens meanwhile
    // Index 0 is the agreement page and 1 the key creation; a tap on the disabled button must
    // leave the pager where it was.
    EXPECT_EQ(pager->property("currentIndex").toInt(), 0);
    tap(QStringLiteral("joinAgreeAllBox"));
    EXPECT_TRUE(ticked());
    tap(QStringLiteral("joinNext"));
    EXPECT_EQ(pager->property("currentIndex").toInt(), 1);

    // The key creation: "create" does nothing until the form is complete.
    type(QStringLiteral("joinNameInput"), QStringLiteral("My key"));
    // The password holds pattern characters and an unclosed parenthesis. Read as a regular
    // expression, "a.*" would match the whole password and hide the mismatch, and "a.*(b" would be
    // invalid; the checks below hold only for a literal comparison.
    type(QStringLiteral("joinPasswordInput"), QStringLiteral("a.*(b"));
    tap(QStringLiteral("joinCreate"));
    QTest::qWait(300); // nothing happens meanwhile
    EXPECT_TRUE(registered.isEmpty());
    QQuickItem* confirmation = waitFor(QStringLiteral("joinConfirmation"));
    ASSERT_TRUE(confirmation);
    type(QStringLiteral("joinConfirmationInput"), QStringLiteral("a.*"));
    EXPECT_TRUE(findItem(confirmation, QStringLiteral("errorLine")));
    // Completes the text already in the field to "a.*(b", which equals the password, so the error
    // line must go.
    type(QStringLiteral("joinConfirmationInput"), QStringLiteral("(b"));
    EXPECT_FALSE(findItem(confirmation, QStringLiteral("errorLine")));
    tap(QStringLiteral("joinCreate"));

    // Stored, backed up, restarted at "/", and the splash opens the wallet.
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main"), 10000));
    // The wallet is the only entry, so going back cannot return to the join page.
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/wallet_main")});
    EXPECT_EQ(registered, QStringList{QStringLiteral("My key")});
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(runTask(db->allKeystoreList().get()).size(), 1);
}

// A document opens as the bundled HTML drawn as rich text; "accept" checks its row.
TEST_F(OnboardingScreenTest, TermsSheetShowsTheDocumentAsRichText)
{
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    tap(QStringLiteral("introNewCreate"));
    ASSERT_TRUE(routeIs(QStringLiteral("/join")));
    tap(QStringLiteral("joinAgreeTermsView"));
    QQuickItem* text = waitFor(QStringLiteral("termsSheetText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::RichText));
    EXPECT_TRUE(text->property("text").toString().contains(QStringLiteral("<h3>1. The wallet</h3>")));
    tap(QStringLiteral("termsSheetAccept"));
    QQuickItem* row = waitFor(QStringLiteral("joinAgreeTerms"));
    ASSERT_TRUE(row);
    // Polled, since the row may change only after the tap on the sheet has been handled.
    EXPECT_TRUE(waitUntil([&] { return row->property("checked").toBool(); }));
}

TEST_F(OnboardingScreenTest, ALateCitizenShowsWhyAndTheRetryFinishes)
{
    // Set before "create" so that the first run registers the key but finds no citizen. The key
    // must then be kept and not stored in the table, and the retry on the same page must finish
    // the job.
    citizenAppears = false;
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    window_objects::navigator().push(QStringLiteral("/join"));
    tap(QStringLiteral("joinAgreeAllBox"));
    tap(QStringLiteral("joinNext"));
    type(QStringLiteral("joinNameInput"), QStringLiteral("Late"));
    type(QStringLiteral("joinPasswordInput"), QStringLiteral("abcd"));
    type(QStringLiteral("joinConfirmationInput"), QStringLiteral("abcd"));
    tap(QStringLiteral("joinCreate"));

    QQuickItem* error = waitFor(QStringLiteral("joinError"), 5000);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->property("text").toString(),
              AppLocalization::tr(QStringLiteral("join_error_citizen_missing")) + QLatin1Char('\n') +
                  AppLocalization::tr(QStringLiteral("join_key_kept")));
    EXPECT_TRUE(runTask(db->allKeystoreList().get()).isEmpty());
    if (!screenshotFolder.isEmpty())
        shoot(QStringLiteral("join_pending_light"));

    citizenAppears = true;
    tap(QStringLiteral("joinRetry"));
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main"), 10000));
    EXPECT_EQ(runTask(db->allKeystoreList().get()).size(), 1);
}

// The intro's import asks through the shared password sheet, as every keystore
// file flow does.
TEST_F(OnboardingScreenTest, TheImportPasswordSheetAnswersWithTheTypedPassword)
{
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    OverlayPasswordPrompt prompt(window_objects::overlay());
    // The task is held in a variable while the keys are typed: the coroutine waits for the sheet,
    // and its answer is collected at the end with runTask.
    auto asked = prompt.askPassword(
        {.message = QStringLiteral("importing_keystores_input_new_password"), .confirm = true});
    ASSERT_TRUE(waitFor(QStringLiteral("passwordField"), 5000)); // once the storage probe ended
    type(QStringLiteral("passwordField"), QStringLiteral("abcd"));
    type(QStringLiteral("verifyField"), QStringLiteral("abce"));
    tap(QStringLiteral("enterButton")); // the two fields differ: nothing happens
    QTest::qWait(200);
    // One open request means the sheet was not closed by the mismatching passwords.
    ASSERT_EQ(window_objects::overlay().openRequests().size(), 1);
    type(QStringLiteral("verifyField"), QString()); // the field takes the keys again
    // Removes the last letter, turning "abce" into "abc"; the "d" typed next makes it equal to the
    // first field.
    QTest::keyClick(window, Qt::Key_Backspace);
    type(QStringLiteral("verifyField"), QStringLiteral("d"));
    tap(QStringLiteral("enterButton"));
    EXPECT_EQ(runTask(std::move(asked)), std::optional<QString>(QStringLiteral("abcd")));
}

// A new key kept by an earlier run is named on the intro, not only on the join
// page behind it.
TEST_F(OnboardingScreenTest, TheIntroNamesAKeptKey)
{
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    ASSERT_TRUE(waitFor(QStringLiteral("introNewCreate")));
    EXPECT_FALSE(waitFor(QStringLiteral("introKeptKey"), 100)) << "no kept key, no note";
    keptKeyName = QStringLiteral("Kept one");
    window_objects::navigator().restart(QStringLiteral("/intro")); // the next start's intro
    QQuickItem* note = waitFor(QStringLiteral("introKeptKey"));
    ASSERT_TRUE(note);
    EXPECT_EQ(
        note->property("text").toString(),
        AppLocalization::tr(QStringLiteral("intro_kept_key")).replace(QStringLiteral("{name}"), keptKeyName));
}

// A kept key that cannot be read: the page names the file it was kept as and
// offers its import; a new key may still be made.
TEST_F(OnboardingScreenTest, AnUnreadableKeptKeyIsNamedWithItsImport)
{
    // Must precede the push of "/join", because the page finds the damaged file when it opens and
    // moves it aside.
    damagePending();
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    window_objects::navigator().push(QStringLiteral("/join"));
    tap(QStringLiteral("joinAgreeAllBox"));
    tap(QStringLiteral("joinNext"));
    QQuickItem* text = waitFor(QStringLiteral("joinDamagedPending"));
    ASSERT_TRUE(text);
    // Finding the item is not enough, since it can be in the tree while hidden.
    ASSERT_TRUE(waitUntil([&] { return text->isVisible(); }));
    EXPECT_TRUE(text->property("text").toString().contains(pending->path() + QStringLiteral(".damaged-")));
    EXPECT_TRUE(waitFor(QStringLiteral("joinCreate")));
    tap(QStringLiteral("joinImportKept"));
    ASSERT_TRUE(waitUntil([&] { return importedFiles.size() == 1; }));
    EXPECT_TRUE(importedFiles.first().startsWith(pending->path() + QStringLiteral(".damaged-")));
    // The import answered false, and the set-aside file must survive that: it may be the only copy
    // of the key.
    EXPECT_TRUE(QFile::exists(importedFiles.first()));
}

// Writes the screenshots of docs/ when PEXLO_SCREENSHOT_DIR names a folder (run
// under a display, for example xvfb-run); otherwise it does nothing.
TEST_F(OnboardingScreenTest, Screenshots)
{
    if (screenshotFolder.isEmpty())
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    QDir().mkpath(screenshotFolder);
    ASSERT_TRUE(routeIs(QStringLiteral("/intro")));
    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Restarting drops the join page of the previous theme, so the second round begins with
        // unticked boxes and empty fields.
        window_objects::navigator().restart(QStringLiteral("/intro"));
        shoot(QStringLiteral("intro_") + theme);
        window_objects::navigator().push(QStringLiteral("/join"));
        tap(QStringLiteral("joinAgreeTermsBox"));
        shoot(QStringLiteral("join_terms_") + theme);
        tap(QStringLiteral("joinAgreeTermsView"));
        ASSERT_TRUE(waitFor(QStringLiteral("termsSheet")));
        shoot(QStringLiteral("join_terms_sheet_") + theme);
        tap(QStringLiteral("termsSheetAccept"));
        tap(QStringLiteral("joinAgreeAllBox"));
        tap(QStringLiteral("joinNext"));
        type(QStringLiteral("joinNameInput"), QStringLiteral("My key"));
        type(QStringLiteral("joinPasswordInput"), QStringLiteral("abcd"));
        // Differs from "abcd" in the last letter on purpose, so the picture shows the mismatch
        // message.
        type(QStringLiteral("joinConfirmationInput"), QStringLiteral("abcx"));
        shoot(QStringLiteral("join_create_key_") + theme);
    }
    // The kept key waiting for its citizen, as a later start shows it.
    const ruv_keystore::Keystore kept =
        makeKeystore(QByteArray::fromHex("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318"),
                     QStringLiteral("abcd"), QStringLiteral("My key"));
    // Stored as already registered, so the join page opens straight at the retry; the loop below
    // therefore taps no agreements.
    pending->save({PendingRegistration::Stage::Registered, QStringLiteral("00000000000a1b2c0001"), kept});
    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        window_objects::navigator().restart(QStringLiteral("/intro"));
        window_objects::navigator().push(QStringLiteral("/join"));
        ASSERT_TRUE(waitFor(QStringLiteral("joinRetry")));
        shoot(QStringLiteral("join_pending_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    // A kept key that cannot be read, named with its import.
    for (bool dark : {false, true}) {
        quick_find::useTheme(dark);
        // Repeated in each round, because opening the join page moves the damaged file aside and
        // leaves nothing for the next theme. The first round also overwrites the readable key
        // saved above.
        damagePending();
        window_objects::navigator().restart(QStringLiteral("/intro"));
        window_objects::navigator().push(QStringLiteral("/join"));
        tap(QStringLiteral("joinAgreeAllBox"));
        tap(QStringLiteral("joinNext"));
        ASSERT_TRUE(waitFor(QStringLiteral("joinImportKept")));
        shoot(QStringLiteral("join_pending_damaged_") +
              (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

} // namespace
