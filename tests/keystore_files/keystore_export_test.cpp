/*
 * Checks the code that names, places and writes keystore files, then the whole export and backup
 * flows built on it. The helper tests call the naming, folder and writing functions directly. The
 * flow tests run against a scripted screen: answers are queued in its password list before the
 * flow starts, and the sheets, toasts, events and programs it recorded are read afterwards. Their
 * fixture points the documents folder at a new folder before each test, so a listing of the export
 * folder shows just what that test wrote.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "common/small_tmpfs.h"
#include "common/task_helpers.h"
#include "flows/keystore/keystore_export.h"
#include "keystore_files/keystore_files_fixture.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"

using namespace keystore_files_test;
using ruv_keystore::Keystore;
using ruv_keystore::Keystores;
using ToastKind = KeystoreFileContext::ToastKind;

namespace {

// Two different passwords, so that opening a record with one and not the other proves which of
// them sealed it.
const QString kWallet = QStringLiteral("wallet-pass");
const QString kExport = QStringLiteral("export-pass");

// A file that can't be opened reads as empty. The tests compare the result with non-empty text or
// parse records out of it, so a missing file still fails them.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool opens(const Keystore& keystore, const QString& password)
{
    return runTask(keystore.crypto().asyncVerify(password));
}

// Sorted by name. A folder that does not exist gives an empty list, so this also works where a
// flow stopped before creating the export folder.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class KeystoreExport : public ::testing::Test {
protected:
    // The folder has to be redirected before a flow runs, because the export path is derived from
    // the documents folder.
    void SetUp() override { documents = useTemporaryDocumentsFolder(); }
    // Builds the path without creating the folder, which lets a test put something else in its
    // place first.
    QString exportFolder() const { return documents + QStringLiteral("/Pexlo Exports"); }

    QString documents;
    FakeKeystoreFileContext context;
};

} // namespace

TEST(KeystoreFileName, PatternIsPrefixLocalTimeAndExtension)
{
    // Single-digit fields show the zero padding: 5 March 2024 at 7:08:09 becomes 20240305070809,
    // and midnight keeps its six zeros. The times carry no zone, so they are local times and the
    // expected digits don't shift with the machine's zone.
    const struct {
        QDateTime time;
        const char* prefix;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), "export_", "export_20240131235959.ruvkey"},
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "backup_", "backup_20240305070809.ruvkey"},
        {QDateTime(QDate(2025, 12, 1), QTime(0, 0, 0)), "export_", "export_20251201000000.ruvkey"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keystoreFileName(QString::fromLatin1(c.prefix), c.time), QString::fromLatin1(c.name));
}

TEST(KeystoreFileFolder, FolderAndItsOpenerByPlatform)
{
    // Redirected first, since the folders expected below are built on this path.
    const QString documents = useTemporaryDocumentsFolder();
    const struct {
        KeystoreFilePlatform platform;
        const char* folder;
        QStringList opener; // before the folder's path
    } cases[] = {
        {KeystoreFilePlatform::MacOS, "/export", {QStringLiteral("open")}},
        {KeystoreFilePlatform::Windows,
         "/Pexlo Exports",
         {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("explorer")}},
        {KeystoreFilePlatform::Linux, "/Pexlo Exports", {QStringLiteral("xdg-open")}},
    };
    // The folder is one separate item at the end of the command, even with a space in its name.
    // For Linux the list is "xdg-open" and then the documents path with "/Pexlo Exports" added.
    for (const auto& c : cases) {
        const QString folder = keystoreExportFolder(c.platform);
        EXPECT_EQ(folder, documents + QString::fromLatin1(c.folder));
        EXPECT_EQ(keystoreFolderOpener(c.platform, folder), c.opener + QStringList{folder});
    }
    // This build is the Linux one.
    EXPECT_EQ(kKeystoreFilePlatform, KeystoreFilePlatform::Linux);
    // Without an argument the build's own platform is used, which is why the flow tests can expect
    // the Linux folder and xdg-open.
    EXPECT_EQ(keystoreExportFolder(), documents + QStringLiteral("/Pexlo Exports"));
}

TEST(KeystoreFileWrite, SameSecondGetsDistinctNameAndNeverReplaces)
{
    // Removed with its contents when the test ends, so the files are read back while it is in
    // scope.
    QTemporaryDir folder;
    const QString name = QStringLiteral("export_20240131235959.ruvkey");
    const KeystoreFileWrite first = writeKeystoreFile(folder.path(), name, "[1]");
    // The name is taken by now, so a number goes in before the extension: the second write gets _2
    // and the third _3.
    const KeystoreFileWrite second = writeKeystoreFile(folder.path(), name, "[2]");
    const KeystoreFileWrite third = writeKeystoreFile(folder.path(), name, "[3]");

    ASSERT_TRUE(first.success && second.success && third.success);
    EXPECT_EQ(first.fileName, name);
    EXPECT_EQ(second.fileName, QStringLiteral("export_20240131235959_2.ruvkey"));
    EXPECT_EQ(third.fileName, QStringLiteral("export_20240131235959_3.ruvkey"));
    // Reading all three back after the last write shows that no later write touched an earlier
    // file.
    EXPECT_EQ(readFile(first.path), "[1]");
    EXPECT_EQ(readFile(second.path), "[2]");
    EXPECT_EQ(readFile(third.path), "[3]");
    // Readable and writable by the user alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const KeystoreFileWrite& write : {first, second, third}) {
        // Both owner bits must be set, while a single group or other bit is enough to make the
        // masked value non-zero and fail.
        const QFileDevice::Permissions permissions = QFile::permissions(write.path);
        EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_FALSE(permissions & others) << write.fileName.toStdString();
    }
}

TEST(KeystoreFileWrite, MissingFolderFailsWithReason)
{
    QTemporaryDir folder;
    // The writer reports the missing folder instead of creating it, so a flow has to create the
    // export folder before it calls the writer.
    const KeystoreFileWrite write =
        writeKeystoreFile(folder.filePath(QStringLiteral("absent")), QStringLiteral("backup_1.ruvkey"), "[]");
    EXPECT_FALSE(write.success);
    EXPECT_FALSE(write.reason.isEmpty());
    EXPECT_TRUE(write.path.isEmpty());
}

// A full disk (a real small one; needs root) is said as such, and leaves nothing.
TEST(KeystoreFileWrite, AFullDiskIsSaidAndLeavesNoFile)
{
    // The disk must be small enough to fill, and the 64 KiB written below can't fit once it is
    // full.
    SmallTmpfs disk(256 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    disk.fill();
    const KeystoreFileWrite write =
        writeKeystoreFile(disk.path(), QStringLiteral("backup_1.ruvkey"), QByteArray(64 * 1024, '['));
    EXPECT_FALSE(write.success);
    EXPECT_TRUE(write.diskFull) << write.reason.toStdString();
    // Hidden files are listed too, so a partly written file under a dot name would also show up.
    // What remains is the file that filled the disk.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

TEST_F(KeystoreExport, ReencryptsEveryKeystoreUnderTheNewPasswordIntoAFile)
{
    const QList<Keystore> keystores{makeKeystore(privateKey(1), kWallet, QStringLiteral("first")),
                                    makeKeystore(privateKey(2), kWallet, QStringLiteral("second"))};
    // The first sheet takes the wallet password, the second the password for the new file.
    context.passwords = {kWallet, kExport};

    const KeystoreFileResult result = runTask(exportKeystoreToPlatformFileSystem(context, keystores));

    const QStringList files = filesIn(exportFolder());
    ASSERT_EQ(files.size(), 1);
    // The name carries the time of the run, so only its shape can be tested: fourteen digits and
    // no number after them, as the folder was empty.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^export_\\d{14}\\.ruvkey$")).match(files.first()).hasMatch());
    EXPECT_EQ(result.value(keystore_file_result::fileName), files.first());
    EXPECT_EQ(result.value(keystore_file_result::path), QDir(exportFolder()).filePath(files.first()));
    const QByteArray text = readFile(result.value(keystore_file_result::path));
    EXPECT_EQ(result.value(keystore_file_result::contents), QString::fromUtf8(text));

    // A compact JSON array of the records in list order, sealed under the new password.
    EXPECT_FALSE(text.contains(' ') || text.contains('\n'));
    // Read back through the normal parser, so the test covers the file as a later import would see
    // it. The check for spaces above works because neither keystore name contains one.
    const Keystores written = Keystores::fromJsonString(QString::fromUtf8(text));
    ASSERT_EQ(written.length(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(written[i].pubHash(), keystores[i].pubHash());
        EXPECT_EQ(written[i].name(), keystores[i].name());
        // The restored key must equal the original bytes, which a mere password check would not
        // show. Index 0 was made from key 1, hence i + 1.
        EXPECT_EQ(runTask(written[i].crypto().asyncRestoreKey(kExport)), privateKey(i + 1));
    }
    EXPECT_FALSE(opens(written[0], kWallet));
    // The caller's keystores still open with the wallet password.
    EXPECT_TRUE(opens(keystores[1], kWallet));

    ASSERT_EQ(context.sheets.size(), 2);
    // The wallet password is checked by the sheet, which names the keystore when
    // it is wrong.
    PasswordSheetRequest first = context.sheets[0];
    // Asserted because the check is called below. It runs there after the flow has returned, so it
    // must not lean on state that ended with the flow.
    ASSERT_TRUE(first.check);
    EXPECT_EQ(first.wrongNotice, (OverlayNotice{QStringLiteral("wallet_send_input_password_check_error_for"),
                                                QStringLiteral("first")}));
    EXPECT_TRUE(runTask(first.check(kWallet)));
    EXPECT_FALSE(runTask(first.check(QStringLiteral("nope"))));
    // Both were tested above. Clearing them in this copy lets the rest be compared with a request
    // that sets just the device unlock and the message.
    first.check = nullptr;
    first.wrongNotice = {};
    EXPECT_EQ(first,
              (PasswordSheetRequest{.deviceUnlock = true,
                                    .message = QStringLiteral("exporting_keystores_input_verify_password")}));
    // This password is new, so there is nothing to check it against; it is confirmed by typing it
    // again instead.
    EXPECT_EQ(context.sheets[1],
              (PasswordSheetRequest{.message = QStringLiteral("exporting_keystores_input_new_password"),
                                    .confirm = true}));
    const auto& toast = context.onlyToast();
    EXPECT_EQ(toast.kind, ToastKind::Success);
    // The toast names the whole path; after its time the folder opens.
    EXPECT_EQ(toast.notice, (OverlayNotice{QStringLiteral("exporting_keystores_completed"),
                                           result.value(keystore_file_result::path)}));
    EXPECT_TRUE(toast.masked);
    // Cutting the list at the toast leaves out the earlier steps and shows that the wait is the
    // one event recorded after it.
    EXPECT_EQ(context.events.mid(context.events.indexOf(QStringLiteral("toast"))),
              (QStringList{QStringLiteral("toast"), QStringLiteral("delay:2000")}));
    EXPECT_EQ(context.programs, (QList<QStringList>{{QStringLiteral("xdg-open"), exportFolder()}}));
    EXPECT_FALSE(context.loadingShown);
    // A count under the loading overlay as each keystore is done.
    EXPECT_EQ(context.progress, (QStringList{QStringLiteral("exporting_keystores 1/2"),
                                             QStringLiteral("exporting_keystores 2/2")}));
}

TEST_F(KeystoreExport, StopsBeforeWritingAnything)
{
    // Only this keystore opens with the wallet password. The other two share a password that no
    // case types.
    const Keystore first = makeKeystore(privateKey(1), kWallet, QStringLiteral("first"));
    const Keystore other = makeKeystore(privateKey(2), QStringLiteral("other"), QStringLiteral("other"));
    const Keystore otherToo =
        makeKeystore(privateKey(3), QStringLiteral("other"), QStringLiteral("other too"));
    // An empty password list dismisses the first sheet, while QString() is an answer left blank;
    // both end in the same notice. In the last case the first keystore opens, "other" is the first
    // that does not, and so it is named instead of "other too".
    const struct {
        const char* name;
        QList<Keystore> keystores;
        QList<std::optional<QString>> passwords;
        OverlayNotice notice;
    } cases[] = {
        {"empty list", {}, {}, {QStringLiteral("exporting_keystores_empty_list"), {}}},
        {"first sheet dismissed", {first}, {}, {QStringLiteral("wallet_send_input_password_is_empty"), {}}},
        {"first sheet empty",
         {first},
         {QString()},
         {QStringLiteral("wallet_send_input_password_is_empty"), {}}},
        // The sheet stays open under "not correct for first"; then it is closed.
        {"wrong wallet password",
         {first},
         {QStringLiteral("nope")},
         {QStringLiteral("wallet_send_input_password_is_empty"), {}}},
        {"second sheet empty",
         {first},
         {kWallet, QString()},
         {QStringLiteral("wallet_send_input_password_is_empty"), {}}},
        {"a later keystore under another password",
         {first, other},
         {kWallet, kExport},
         {QStringLiteral("wallet_send_input_password_check_error_for"), QStringLiteral("other")}},
        {"two under other passwords: the first in the list is named",
         {first, other, otherToo, first},
         {kWallet, kExport},
         {QStringLiteral("wallet_send_input_password_check_error_for"), QStringLiteral("other")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's context, so each case starts with no recorded toasts and onlyToast()
        // counts this case alone.
        FakeKeystoreFileContext context;
        context.passwords = c.passwords;
        const KeystoreFileResult result = runTask(exportKeystoreToPlatformFileSystem(context, c.keystores));
        // Not even the contents are returned here, unlike after a failed write.
        EXPECT_TRUE(result.isEmpty());
        EXPECT_EQ(context.onlyToast().kind, ToastKind::Error);
        EXPECT_EQ(context.onlyToast().notice, c.notice);
        EXPECT_FALSE(context.loadingShown);
        EXPECT_TRUE(context.programs.isEmpty());
        // The folder is shared by the cases, so a file left by one would fail the later ones too.
        EXPECT_TRUE(filesIn(exportFolder()).isEmpty());
    }
}

TEST_F(KeystoreExport, BackupWritesTheRecordsAsStoredWithoutAsking)
{
    const QList<Keystore> keystores{makeKeystore(privateKey(3), kWallet, QStringLiteral("a")),
                                    makeKeystore(privateKey(4), kWallet, QStringLiteral("b"))};

    // Reported by the write step (its toast, then the folder), or left to the
    // caller, which says itself where the file went.
    for (const KeystoreFileReport report : {KeystoreFileReport::Toast, KeystoreFileReport::ByCaller}) {
        const bool byCaller = report == KeystoreFileReport::ByCaller;
        SCOPED_TRACE(byCaller ? "by the caller" : "by the write step");
        // Both rounds use the fixture's context, so the first round's toast and program must not
        // count in the second. The sheets are not cleared, as none may appear in either round.
        context.toasts.clear();
        context.programs.clear();
        const KeystoreFileResult result =
            runTask(backupKeystoreToPlatformFileSystem(context, keystores, report));

        EXPECT_TRUE(context.sheets.isEmpty());
        // Both rounds can fall in the same second, and the second file then gets a number, so only
        // the prefix is compared.
        EXPECT_TRUE(result.value(keystore_file_result::fileName).startsWith(QStringLiteral("backup_")));
        // Equal to the text of the unchanged records, so nothing was sealed again on the way.
        EXPECT_EQ(readFile(result.value(keystore_file_result::path)), Keystores(keystores).toJsonText());
        if (byCaller) {
            EXPECT_TRUE(context.toasts.isEmpty());
            EXPECT_TRUE(context.programs.isEmpty());
        } else {
            EXPECT_EQ(context.onlyToast().kind, ToastKind::Success);
            EXPECT_EQ(context.programs, (QList<QStringList>{{QStringLiteral("xdg-open"), exportFolder()}}));
        }
    }
}

TEST_F(KeystoreExport, WriteFailureYieldsContentsAndShowsTheReason)
{
    // A file stands where the export folder belongs.
    QFile blocker(exportFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QList<Keystore> keystores{makeKeystore(privateKey(5), kWallet, QStringLiteral("a"))};

    const KeystoreFileResult result = runTask(backupKeystoreToPlatformFileSystem(context, keystores));

    // With no path or file name in the result a caller can tell that nothing was written, yet it
    // still holds the text to save elsewhere.
    EXPECT_EQ(result.keys(), QStringList{keystore_file_result::contents});
    EXPECT_EQ(result.value(keystore_file_result::contents),
              QString::fromUtf8(Keystores(keystores).toJsonText()));
    const auto& toast = context.onlyToast();
    EXPECT_EQ(toast.kind, ToastKind::Error);
    // The reason is already plain text, so it travels in the detail and the message key stays
    // empty.
    EXPECT_TRUE(toast.notice.key.isEmpty());
    EXPECT_FALSE(toast.notice.detail.isEmpty());
    EXPECT_TRUE(context.programs.isEmpty());
}
