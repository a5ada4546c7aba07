/*
 * These tests take password entry from its smallest rule up to the real sheet: the error line for
 * a pattern and a text, the model that chooses which input to show, and the QML sheet opened
 * through the overlay prompt. The model tests run over a real DeviceUnlockStore whose memory
 * storage can be held or made to fail, so the checking phase can be stretched at will. A fake
 * authenticator stands for the phone's prompt. Models are configured first and started last, since
 * start() launches the probe that settles their content.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "flows/send/password_validator.h"
#include "sheet_window_fixture.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_field/password_bloc.h"
#include "widget/password_sheet/overlay_password_prompt.h"
#include "widget/password_sheet/password_sheet_model.h"

using namespace sheets_test;

namespace {

// The field's error line follows the latest published pair (the rules are the
// send engine's PasswordValidator).
TEST(PasswordBloc, ErrorStateFollowsTheLatestPair)
{
    // The cases pair a pattern with a text and the error expected, nullopt meaning a clear line.
    // An empty pattern falls back to the validator's own rule, where "Ab1!cdef" with 8 characters
    // fails and "Ab1!cdefg" with 9 passes.
    const QString invalid = PasswordValidator::INVALID_FORMAT;
    struct Case {
        QString pattern;
        QString text;
        std::optional<QString> error;
    };
    // The last two rows need the escaping. Read as a plain expression, "a.b+" would not match its
    // own text in full, because "+" repeats the "b", while a loose search would let "axb+"
    // through.
    const QList<Case> cases = {
        {QStringLiteral(".*"), QStringLiteral("anything at all"), std::nullopt}, // a field without a pattern
        {QStringLiteral("[^\n]{4}"), QStringLiteral("abc"), invalid},
        {QStringLiteral("[^\n]{4}"), QStringLiteral("abcd"), std::nullopt},
        {QString(), QStringLiteral("Ab1!cdef"), invalid},
        {QString(), QStringLiteral("Ab1!cdefg"), std::nullopt},
        {QStringLiteral(".{4,}"), QStringLiteral("0123456789"), std::nullopt},
        // The confirmation field: the first text taken literally.
        {PasswordValidator::literalPattern(QStringLiteral("a.b+")), QStringLiteral("a.b+"), std::nullopt},
        {PasswordValidator::literalPattern(QStringLiteral("a.b+")), QStringLiteral("axb+"), invalid},
    };
    // One bloc serves the whole table, so a valid row also proves that the error of the row before
    // is cleared: "abc" sets it and "abcd" must remove it.
    PasswordBloc bloc;
    QSignalSpy validated(&bloc, &PasswordBloc::validated);
    EXPECT_FALSE(bloc.hasError()); // nothing shown before the first change
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " / " + c.text.toStdString());
        bloc.onPasswordChanged(c.pattern, c.text);
        EXPECT_EQ(bloc.hasError(), c.error.has_value());
        EXPECT_EQ(bloc.error(), c.error.value_or(QString()));
    }
    // Every change publishes one signal, valid pairs included, so eight rows give eight. The count
    // is taken before the broken pattern below adds another.
    EXPECT_EQ(validated.count(), cases.size());
    // A pattern that does not compile is an error on the line, never a throw.
    bloc.onPasswordChanged(QStringLiteral("(["), QStringLiteral("x"));
    EXPECT_TRUE(bloc.hasError());
    // The message differs from the invalid-format one, which keeps an unusable pattern apart from
    // a text that breaks a usable one.
    EXPECT_NE(bloc.error(), invalid);
}

TEST(PasswordSheetModel, EnterRules)
{
    // Empty services are enough here: both rules answer from their arguments, without start(), a
    // store or an overlay.
    PasswordSheetModel model{PasswordSheetServices{}};
    EXPECT_FALSE(model.canEnter(QStringLiteral("abc")));
    EXPECT_TRUE(model.canEnter(QStringLiteral("abcd")));
    // Two equal texts still fail when they are shorter than four characters; equality alone does
    // not open the way.
    EXPECT_FALSE(model.verifyPassword(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(model.verifyPassword(QStringLiteral("a.b+"), QStringLiteral("a.b+")));
    // The first text is compared literally, so its dot must not stand for the "x".
    EXPECT_FALSE(model.verifyPassword(QStringLiteral("a.b+"), QStringLiteral("axb+")));
}

// The probe's store over memory storage and a keystore table.
struct ProbeFixture {
    // The order of these members matters. The settings file lies in prefsFolder and the store is
    // built from the storage, the settings and the database, so each must exist before its user.
    // Destruction runs in reverse, which lets QSettings write its file while the folder is still
    // there.
    SheetDatabases databases;
    QTemporaryDir prefsFolder;
    QSettings preferences{prefsFolder.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
    MemorySecureStorage storage;
    std::shared_ptr<DeviceUnlockStore> store =
        std::make_shared<DeviceUnlockStore>(storage, preferences, *databases.servicesDb);
};

TEST(PasswordSheetModel, DesktopShowsCheckingUntilTheProbeEndsThenTypedInput)
{
    struct Case {
        bool deviceAuth;
        bool verify;
        PasswordSheetModel::Content typed;
    };
    for (const Case c : {Case{true, false, PasswordSheetModel::DirectInput},
                         Case{false, false, PasswordSheetModel::DirectInput},
                         Case{true, true, PasswordSheetModel::InputWithVerify}}) {
        ProbeFixture f;
        // A key is already stored, yet the expected content is typed input in all three cases:
        // neither the key nor setDeviceAuth(true) brings up device unlock here.
        f.storage.entries.insert(DeviceUnlockStore::kAuthenticationKey, QString(64, QLatin1Char('a')));
        // Reads must be held before start(), or the probe could end before the Checking state is
        // looked at.
        f.storage.holdReads = true;
        PasswordSheetModel model{
            PasswordSheetServices{.store = f.store, .overlay = &window_objects::overlay()}};
        model.setDeviceAuth(c.deviceAuth);
        model.setVerify(c.verify);
        model.start();
        QTest::qWait(50);
        EXPECT_EQ(model.content(), PasswordSheetModel::Checking);
        EXPECT_EQ(model.titleIcon(), QStringLiteral("security"));
        f.storage.holdReads = false;
        // Even if both waits ran to their limits, 50 + 1500 ms stays below the 2 s timer.
        // Readiness seen here therefore comes from the released probe, not from the timeout.
        EXPECT_TRUE(waitUntil([&] { return model.ready(); }, 1500)); // well before the 2 s timer
        EXPECT_EQ(model.content(), c.typed);
        // The probe wrote "temp"; a desktop never offers device unlock.
        EXPECT_EQ(f.storage.entries.value(DeviceUnlockStore::kTempKey, QStringLiteral("unset")), QString());
        EXPECT_EQ(model.titleIcon(), QStringLiteral("security"));
    }
}

TEST(PasswordSheetModel, ReadyAfterTwoSecondsWhenTheProbeHangsOrFails)
{
    // A held read never answers and a failing storage answers with an error. Both must end the
    // same way, so a failure does not shorten the wait.
    for (bool failing : {false, true}) {
        ProbeFixture f;
        f.storage.holdReads = !failing;
        f.storage.failing = failing;
        PasswordSheetModel model{
            PasswordSheetServices{.store = f.store, .overlay = &window_objects::overlay()}};
        model.start();
        // The two waits bracket the timer: not ready at 1500 ms, ready at the latest 1500 ms after
        // that.
        QTest::qWait(1500);
        EXPECT_FALSE(model.ready());
        EXPECT_TRUE(waitUntil([&] { return model.ready(); }, 1500));
        EXPECT_EQ(model.content(), PasswordSheetModel::DirectInput);
        f.storage.holdReads = false;
    }
}

// A phone's device authentication, for the branch the sheet keeps for phones.
class FakeAuthenticator : public DeviceAuthenticator {
public:
    // The test keeps its own pointer to this object and changes these fields between sheets; the
    // coroutines read them when called, so the next sheet sees the new answer.
    bool screenLock = true;
    bool passes = true;
    int prompts = 0;
    QCoro::Task<bool> hasScreenLock() override { co_return screenLock; }
    QCoro::Task<bool> authenticate(QString) override
    {
        // Counted before the answer is given, so a refused prompt counts as well.
        ++prompts;
        co_return passes;
    }
};

TEST(PasswordSheetModel, DeviceUnlockStoresOnceThenReturnsTheStoredPassword)
{
    ProbeFixture f;
    // The first sheet tries a wrong password and then this keystore's one, expecting a rejection
    // and an acceptance.
    f.databases.addKeystore(3, QStringLiteral("wallet-pass"), QStringLiteral("main"), 0);
    auto authenticator = std::make_shared<FakeAuthenticator>();
    // All four sheets share this store and authenticator. What the first one saves is what the
    // second one reads, so the blocks must stay in this order.
    const PasswordSheetServices services{
        .store = f.store, .authenticator = authenticator, .overlay = &window_objects::overlay()};

    // First sheet: no key yet, so the new-authentication input after the prompt.
    {
        PasswordSheetModel model{services};
        model.setDeviceAuth(true);
        QSignalSpy accepted(&model, &PasswordSheetModel::accepted);
        QSignalSpy rejected(&model, &PasswordSheetModel::rejected);
        model.start();
        ASSERT_TRUE(waitUntil([&] { return model.content() == PasswordSheetModel::NewAuthentication; }));
        EXPECT_EQ(model.titleIcon(), QStringLiteral("fingerprint"));
        // A rejection leaves the model usable: the next call on the same model is accepted.
        model.storeNewAuthentication(QStringLiteral("wrong-pass"));
        ASSERT_TRUE(waitUntil([&] { return rejected.count() == 1; }));
        model.storeNewAuthentication(QStringLiteral("wallet-pass"));
        ASSERT_TRUE(waitUntil([&] { return accepted.count() == 1; }));
        EXPECT_EQ(accepted.at(0).at(0).toString(), QStringLiteral("wallet-pass"));
    }
    ASSERT_TRUE(f.storage.entries.contains(DeviceUnlockStore::kAuthenticationKey));

    // Second sheet: the prompt passes and the stored password comes back untyped,
    // also when the caller asked for the two-field form.
    {
        PasswordSheetModel model{services};
        model.setDeviceAuth(true);
        model.setVerify(true);
        // The spy is connected before start() because this sheet accepts without any further call
        // from the test.
        QSignalSpy accepted(&model, &PasswordSheetModel::accepted);
        model.start();
        ASSERT_TRUE(waitUntil([&] { return accepted.count() == 1; }));
        EXPECT_EQ(accepted.at(0).at(0).toString(), QStringLiteral("wallet-pass"));
    }

    // A refused prompt falls back to typed input for good.
    authenticator->passes = false;
    {
        PasswordSheetModel model{services};
        model.setDeviceAuth(true);
        model.start();
        ASSERT_TRUE(waitUntil([&] { return model.content() == PasswordSheetModel::DirectInput; }));
        EXPECT_EQ(model.titleIcon(), QStringLiteral("security"));
    }
    // No screen lock: typed input without a prompt.
    authenticator->passes = true;
    authenticator->screenLock = false;
    // The count so far is kept and compared, so the check does not depend on how many prompts the
    // earlier sheets caused.
    const int prompts = authenticator->prompts;
    {
        PasswordSheetModel model{services};
        model.setDeviceAuth(true);
        model.start();
        ASSERT_TRUE(waitUntil([&] { return model.content() == PasswordSheetModel::DirectInput; }));
        EXPECT_EQ(authenticator->prompts, prompts);
    }
}

// Through the real QML: the prompt of the keystore file flows opens the sheet,
// "enter" follows the rules, and the sheet closes with the typed text.
TEST(PasswordSheetQml, PromptYieldsTheTypedPasswordAndTheFieldsAreEmptiedOnClose)
{
    ProbeFixture f;
    // The window is declared after the fixture and so goes first; the services callback set below
    // refers to the fixture.
    SheetWindow window(f.databases);
    window.widgets().passwordSheet = [&f] {
        return PasswordSheetServices{.store = f.store, .overlay = &window_objects::overlay()};
    };
    OverlayPasswordPrompt prompt(window_objects::overlay());

    // The task is kept while the test types and clicks, and is only awaited once "enter" has been
    // pressed.
    auto asked = prompt.askPassword(
        PasswordSheetRequest{.deviceUnlock = true,
                             .message = QStringLiteral("exporting_keystores_input_new_password"),
                             .confirm = true});
    // The fields appear only after the checking phase, which may last the full 2 s, hence the
    // longer limit.
    QQuickItem* first = window.find(QStringLiteral("passwordField"), 4000);
    ASSERT_TRUE(first);
    QQuickItem* second = window.find(QStringLiteral("verifyField"));
    ASSERT_TRUE(second);
    QQuickItem* enter = window.find(QStringLiteral("enterButton"));
    ASSERT_TRUE(enter);

    window.type(first, QStringLiteral("a.b+"));
    window.type(second, QStringLiteral("a.b"));
    EXPECT_FALSE(enter->property("enabledTap").toBool());
    // Typing appends: "a.b" becomes "a.b+", and only then do the two fields agree and "enter"
    // unlocks.
    window.type(second, QStringLiteral("+"));
    EXPECT_TRUE(enter->property("enabledTap").toBool());
    window.click(enter);
    EXPECT_EQ(runTask(std::move(asked)), std::optional<QString>(QStringLiteral("a.b+")));
    // The first sheet must be gone before the next prompt, or the search for "passwordField" could
    // find the old field.
    window.waitClosed();

    // Closing with the close control gives nothing.
    auto closed = prompt.askPassword(PasswordSheetRequest{});
    // Closing may destroy the field. The QPointer then turns null, and the last check accepts
    // either a destroyed field or an emptied one.
    QPointer<QQuickItem> field = window.find(QStringLiteral("passwordField"), 4000);
    ASSERT_TRUE(field);
    window.type(field, QStringLiteral("secret"));
    QQuickItem* sheet = window.find(QStringLiteral("passwordSheet"));
    ASSERT_TRUE(sheet);
    window.click(window.find(QStringLiteral("sheetClose")));
    EXPECT_EQ(runTask(std::move(closed)), std::nullopt);
    EXPECT_TRUE(!field || field->property("text").toString().isEmpty());
}

} // namespace
