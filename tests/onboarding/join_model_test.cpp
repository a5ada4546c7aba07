// The join screen's view models: the form's rules, the terms agreements and their
// sheets, and the key creation with its backup, reset and restart, or its
// translated failure and retry.
#include <algorithm>

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "network/web3_provider.h"
#include "onboarding_fixture.h"
#include "screen/join/join_create_key_model.h"
#include "screen/join/join_terms_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace onboarding_test;

// Joins the real overlay and navigator with the key creation services of the base fixture, while
// backup and config reset are replaced by recorders. A test sets up the fakes, runs one of the
// model's tasks and then reads the stored rows, the recorders and the route.
class JoinCreateKeyModelTest : public ::testing::Test, public KeyCreationFixture {
protected:
    void SetUp() override
    {
        AppLocalization::instance().setLocaleName(QStringLiteral("en"));
        // The navigator is shared by the whole process, so the stack is rebuilt for each test.
        // With "/join" on top, an unchanged current route later proves that the model did not
        // leave the page.
        window_objects::navigator().restart(QStringLiteral("/intro"));
        window_objects::navigator().push(QStringLiteral("/join"));
    }
    void TearDown() override { window_objects::navigator().restart(); }

    JoinServices joinServices()
    {
        JoinServices s;
        s.overlay = &window_objects::overlay();
        s.navigator = &window_objects::navigator();
        s.keyCreation = services();
        s.backup = [this](ruv_keystore::Keystore keystore) -> QCoro::Task<bool> {
            // Logged before the result is returned, so a backup that reports "not written" still
            // leaves its keystore in the list.
            backups.append(keystore);
            co_return backupWrites;
        };
        s.resetMainConfigs = [this]() -> QCoro::Task<> {
            ++resets;
            co_return;
        };
        return s;
    }

    void fill(JoinCreateKeyModel& model)
    {
        model.setName(QStringLiteral("My key"));
        model.setPassword(kPassword);
        model.setConfirmation(kPassword);
    }

    QList<ruv_keystore::Keystore> backups;
    // False means that the backup ended without writing a file, which is not an error; a backup
    // that throws is tested separately with its own lambda.
    bool backupWrites = true;
    int resets = 0;
};

TEST_F(JoinCreateKeyModelTest, TheFormFollowsItsRules)
{
    struct Case {
        QString name, password, confirmation;
        bool nameValid, passwordValid, confirmationValid, canCreate;
    };
    // Four characters are the shortest accepted password: "abc" fails where "abcd" passes. The
    // confirmation is judged only by equality, so "abc" twice is a valid confirmation of an
    // invalid password. The "a.*(b" rows show that it is compared as plain text: read as a
    // pattern, ".*" would accept other text and the lone "(" would be an error.
    const QList<Case> cases{
        {"a", "abcd", "abcd", true, true, true, true},   {"a", "abc", "abc", true, false, true, false},
        {"", "abcd", "abcd", false, true, true, false},  {"a", "abcd", "abcD", true, true, false, false},
        {"a", "a.*(b", "a.*(b", true, true, true, true}, {"a", "a.*(b", "ax*(b", true, true, false, false},
        {" ", "    ", "    ", true, true, true, true}, // nothing is trimmed
    };
    // One model serves all rows, so a verdict left over from the previous row would show up as a
    // failure.
    JoinCreateKeyModel model(joinServices());
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "|" + c.password + "|" + c.confirmation).toStdString());
        model.setName(c.name);
        model.setPassword(c.password);
        model.setConfirmation(c.confirmation);
        EXPECT_EQ(model.nameValid(), c.nameValid);
        EXPECT_EQ(model.passwordValid(), c.passwordValid);
        EXPECT_EQ(model.confirmationValid(), c.confirmationValid);
        EXPECT_EQ(model.canCreate(), c.canCreate);
    }
    // Changing the password re-validates the confirmation at once.
    model.setPassword(QStringLiteral("abcd"));
    model.setConfirmation(QStringLiteral("abcd"));
    model.setPassword(QStringLiteral("abcde"));
    EXPECT_FALSE(model.confirmationValid());
    // The confirmation is not touched here, yet it becomes valid again, so its verdict has to
    // follow the current value of both fields.
    model.setPassword(QStringLiteral("abcd"));
    EXPECT_TRUE(model.confirmationValid());
}

TEST_F(JoinCreateKeyModelTest, CreatingStoresBacksUpResetsAndRestarts)
{
    // Whether the backup was written or not, the page restarts without ever
    // showing the waiting state of a kept key.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "backup written" : "backup not written");
        // Both rounds store into the same database, so the rows are counted against this starting
        // value and not against one.
        const qsizetype stored = storedRows().size();
        backups.clear();
        resets = 0;
        backupWrites = written;
        // The first round ends with the stack at "/", so the second has to be put back on the join
        // page.
        window_objects::navigator().restart(QStringLiteral("/join"));
        JoinCreateKeyModel model(joinServices());
        fill(model);
        bool waitingShown = false;
        // The flag collects the state at each change signal, since a pending key shown only
        // briefly would be gone by the time the task ends. Passing the model as context ends the
        // connection together with it.
        QObject::connect(&model, &JoinCreateKeyModel::changed, &model,
                         [&] { waitingShown = waitingShown || model.hasPending(); });
        runTask(model.createTask());
        EXPECT_FALSE(waitingShown);
        const QList<KeystoreData> rows = storedRows();
        ASSERT_EQ(rows.size(), stored + 1);
        ASSERT_EQ(backups.size(), 1);
        // Searches all rows by public key hash, because the second round also finds the key of the
        // first one and the row order is not assumed.
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const KeystoreData& row) {
            return row.pubHash == backups.first().pubHash();
        }));
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/")});
        EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
    }
}

TEST_F(JoinCreateKeyModelTest, FailuresShowTranslatedMessagesAndKeepTheForm)
{
    struct Case {
        int status;
        fakes::FakeCitizenNode::Mode mode;
        QString key;
        bool pending;
        bool refusedKeyFile;
    };
    // Status 500 leaves the outcome open, so the key is kept and still counts as registering.
    // Status 403 is final: nothing stays pending, and the key is left in a file of its own. Status
    // 200 with a citizen that is never found keeps the key too, but its registration is over.
    const QList<Case> cases{
        {500, fakes::FakeCitizenNode::Mode::FoundFromCall, "join_error_registration_not_known", true, false},
        {403, fakes::FakeCitizenNode::Mode::FoundFromCall, "join_error_registration_refused", false, true},
        {200, fakes::FakeCitizenNode::Mode::Never, "join_error_citizen_missing", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // A new model picks up a kept key when it is constructed, so the key left by the 500 row
        // would otherwise leak into the 403 row.
        pending->clear();
        ca.status = c.status;
        node.mode = c.mode;
        JoinCreateKeyModel model(joinServices());
        fill(model);
        runTask(model.createTask());
        // Only the start is compared, because a kept key adds its own sentence at the end, which
        // is checked below.
        EXPECT_TRUE(model.errorText().startsWith(AppLocalization::tr(c.key)))
            << model.errorText().toStdString();
        EXPECT_NE(model.errorText(), c.key); // translated
        // A kept key says so.
        EXPECT_EQ(model.errorText().endsWith(AppLocalization::tr(QStringLiteral("join_key_kept"))),
                  c.pending);
        EXPECT_EQ(model.hasPending(), c.pending);
        EXPECT_EQ(model.pendingRegistering(), c.pending && c.status != 200);
        EXPECT_EQ(!model.refusedKeyFile().isEmpty(), c.refusedKeyFile);
        // Checks the disk and not just the reported name. For rows without a refused key the name
        // is empty, and an empty path does not exist, so one comparison covers both kinds.
        EXPECT_EQ(QFile::exists(model.refusedKeyFile()), c.refusedKeyFile);
        EXPECT_FALSE(model.busy());
        EXPECT_EQ(model.name(), QStringLiteral("My key"));
        // Storing and backing up come after a completed registration and lookup, so a failure in
        // either must leave no trace in both places.
        EXPECT_TRUE(storedRows().isEmpty());
        EXPECT_TRUE(backups.isEmpty());
        EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/join"));
    }
}

TEST_F(JoinCreateKeyModelTest, AKeptKeyIsCompletedByRetryOnTheSamePageOrAtTheNextOpening)
{
    node.mode = fakes::FakeCitizenNode::Mode::Never;
    {
        JoinCreateKeyModel model(joinServices());
        fill(model);
        runTask(model.createTask());
        ASSERT_TRUE(model.hasPending());
        EXPECT_FALSE(model.canCreate()); // no second key while one waits
        EXPECT_EQ(model.pendingName(), QStringLiteral("My key"));
        // Retry on the same page: still missing.
        runTask(model.retryTask());
        EXPECT_TRUE(model.hasPending());
        EXPECT_TRUE(
            model.errorText().startsWith(AppLocalization::tr(QStringLiteral("join_error_citizen_missing"))));
    }
    // The page opened again (a later start) shows the kept key and completes it.
    node.mode = fakes::FakeCitizenNode::Mode::FoundFromCall;
    // The threshold is an absolute lookup number, so it is set from the count so far: after 5
    // lookups, for example, number 6 would be the first to succeed, however many the failed
    // attempts used.
    node.foundFromCall = node.lookups() + 1;
    // Built on the same pending store as the first model, which is how the kept key survives the
    // page being closed.
    JoinCreateKeyModel reopened(joinServices());
    ASSERT_TRUE(reopened.hasPending());
    EXPECT_EQ(reopened.errorText(), AppLocalization::tr(QStringLiteral("join_pending_message")));
    runTask(reopened.retryTask());
    EXPECT_FALSE(reopened.hasPending());
    ASSERT_EQ(storedRows().size(), 1);
    EXPECT_EQ(backups.size(), 1);
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/")});
    // One registration across the first attempt and both retries: a retry of a key that is already
    // registered goes on with the lookup and does not register it again.
    EXPECT_EQ(ca.registrations().size(), 1);
}

TEST_F(JoinCreateKeyModelTest, AFailingBackupStopsAfterStoring)
{
    JoinServices s = joinServices();
    s.backup = [](ruv_keystore::Keystore) -> QCoro::Task<bool> {
        // The co_return below is never reached, but it makes the lambda a coroutine. Without it
        // the exception would be thrown by the call itself and not when the task is awaited.
        throw std::runtime_error("Access denied.");
        co_return false;
    };
    JoinCreateKeyModel model(s);
    fill(model);
    runTask(model.createTask());
    // The order is store, backup, reset, restart. A failure in the second step therefore leaves
    // the key stored but the configs untouched and the page where it was.
    EXPECT_EQ(storedRows().size(), 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(window_objects::navigator().currentRoute(), QStringLiteral("/join"));
    EXPECT_FALSE(model.busy());
}

// The page in the user's words: a full disk says so and that the key is kept; a
// kept key that cannot be read is named where it was kept, with its import.
TEST_F(JoinCreateKeyModelTest, AFullDiskAndAnUnreadableKeptKeyAreSaid)
{
    {
        JoinServices s = joinServices();
        // Only the pending store is swapped, and it uses the same path as the fixture's own, so
        // the file it leaves behind is the one the next block overwrites.
        s.keyCreation.pending = std::make_shared<FailingNthSave>(pending->path(), 2, failingCalls(1));
        JoinCreateKeyModel model(s);
        fill(model);
        runTask(model.createTask());
        EXPECT_TRUE(
            model.errorText().startsWith(AppLocalization::tr(QStringLiteral("not_enough_disk_space"))))
            << model.errorText().toStdString();
        EXPECT_TRUE(model.errorText().endsWith(AppLocalization::tr(QStringLiteral("join_key_kept"))));
        EXPECT_TRUE(model.hasPending());
        EXPECT_TRUE(model.pendingRegistering());
        EXPECT_TRUE(model.damagedPendingFile().isEmpty());
    }
    {
        // The surrounding braces destroy the file object, which closes and flushes it before the
        // model below reads the path.
        QFile file(pending->path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The JSON breaks off inside the keystore object, so it cannot be parsed although the id
        // before it is intact.
        file.write(R"({"ruvId":"00000000000a1b2c0003","keystore":{"cry)");
    }
    JoinServices s = joinServices();
    QStringList imported;
    s.importKeystoreFile = [&imported](QString path) -> QCoro::Task<bool> {
        imported.append(path);
        co_return true;
    };
    JoinCreateKeyModel model(s);
    EXPECT_FALSE(model.hasPending());
    // Constructing the model is enough to move the unreadable file aside under a longer name. That
    // frees the original path for a new key while the old bytes stay available for the import.
    EXPECT_TRUE(model.damagedPendingFile().startsWith(pending->path() + QStringLiteral(".damaged-")));
    EXPECT_TRUE(QFile::exists(model.damagedPendingFile()));
    fill(model);
    EXPECT_TRUE(model.canCreate()) << "a new key may be made";
    runTask(model.importKeptFileTask());
    EXPECT_EQ(imported, QStringList{model.damagedPendingFile()});
    // The creation in the first block failed before its reset, so this single reset belongs to the
    // import, which ends the same way as a completed creation.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/")});
}

// Closes every sheet the overlay service opens with `answer` (null: dismissed).
class SheetAnswerer : public QObject {
public:
    explicit SheetAnswerer(QVariant answer) : m_answer(std::move(answer))
    {
        // With this object as receiver, the connection ends when it is destroyed. Two answerers
        // used in successive scopes therefore never both answer the same sheet.
        connect(&window_objects::overlay(), &OverlayService::sheetRequested, this,
                [this](int id, const QString&, const QUrl& content, const QVariantMap& properties) {
                    contents.append(content);
                    titles.append(properties.value(QStringLiteral("title")).toString());
                    texts.append(properties.value(QStringLiteral("content")).toString());
                    // Queued so that the close runs from the event loop and not inside the signal,
                    // while the service is still opening the sheet. The id is captured by value
                    // because the signal's arguments are gone by then.
                    QMetaObject::invokeMethod(
                        this, [id, this] { window_objects::overlay().close(id, m_answer); },
                        Qt::QueuedConnection);
                });
    }
    QVariant m_answer;
    QList<QUrl> contents;
    QStringList titles;
    QStringList texts;
};

TEST(JoinTermsModel, AgreeToAllAndEachRow)
{
    JoinTermsModel terms(&window_objects::overlay());
    EXPECT_FALSE(terms.allAgrees());
    terms.setAllAgrees(true);
    EXPECT_TRUE(terms.termsOfUse() && terms.platformTerms() && terms.privacyPolicy() && terms.allAgrees());
    // The overall agreement follows the three rows: clearing one clears it and leaves the others
    // alone, and setting that row again restores it without a call to setAllAgrees.
    terms.setPlatformTerms(false);
    EXPECT_FALSE(terms.allAgrees());
    EXPECT_TRUE(terms.termsOfUse());
    terms.setPlatformTerms(true);
    EXPECT_TRUE(terms.allAgrees());
    terms.setAllAgrees(false);
    EXPECT_FALSE(terms.termsOfUse() || terms.platformTerms() || terms.privacyPolicy());
}

TEST(JoinTermsModel, ReadingADocumentSetsItsRowFromTheSheetsAnswer)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    JoinTermsModel terms(&window_objects::overlay());
    {
        SheetAnswerer accept(true);
        runTask(terms.showDocumentTask(JoinTermsModel::PrivacyPolicy));
        EXPECT_TRUE(terms.privacyPolicy());
        ASSERT_EQ(accept.titles.size(), 1);
        EXPECT_EQ(accept.titles.first(), AppLocalization::tr(QStringLiteral("join_privacy_policy")));
        EXPECT_FALSE(accept.texts.first().isEmpty());
    }
    {
        // Braces are needed here: with parentheses, "dismiss(QVariant())" would declare a function
        // instead of an object.
        SheetAnswerer dismiss{QVariant()};
        // The row is still true from the block above, so this shows a withdrawn agreement and not
        // just one that was never given.
        runTask(terms.showDocumentTask(JoinTermsModel::PrivacyPolicy));
        EXPECT_FALSE(terms.privacyPolicy()); // closing without accepting takes it back
    }
}

TEST(JoinTermsModel, DocumentsFollowThePlatformLocale)
{
    struct Case {
        JoinTermsModel::Document document;
        QString locale;
        QString path;
    };
    // The Korean text needs the full "ko_KR": the language alone is not enough, so "ko_US" gets
    // the English file like "en_US" and "de_DE" do. The platform terms exist as one file whatever
    // the locale.
    const QList<Case> cases{
        {JoinTermsModel::TermsOfUse, "ko_KR", ":/resources/raws/terms_of_use_ko_kr.html"},
        {JoinTermsModel::TermsOfUse, "ko_US", ":/resources/raws/terms_of_use_en_kr.html"},
        {JoinTermsModel::TermsOfUse, "en_US", ":/resources/raws/terms_of_use_en_kr.html"},
        {JoinTermsModel::PrivacyPolicy, "ko_KR", ":/resources/raws/privacy_policy_ko_kr.html"},
        {JoinTermsModel::PrivacyPolicy, "de_DE", ":/resources/raws/privacy_policy_en_kr.html"},
        {JoinTermsModel::PlatformTerms, "ko_KR", ":/resources/raws/ruvelant_terms_of_use.html"},
        {JoinTermsModel::PlatformTerms, "en_US", ":/resources/raws/ruvelant_terms_of_use.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.locale + " " + c.path).toStdString());
        EXPECT_EQ(JoinTermsModel::documentPath(c.document, c.locale), c.path);
        // The ":/" paths point into the resources built into the program, so this catches a
        // document that is named correctly but was not bundled.
        EXPECT_TRUE(QFile::exists(c.path));
    }
}

} // namespace
