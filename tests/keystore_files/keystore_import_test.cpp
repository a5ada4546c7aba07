/*
 * Checks the flow that reads a keystore file, tests its records, seals them under the wallet
 * password and stores them as database rows. A typical test writes a file, names it as the picked
 * one, queues the password answers, runs the flow and then reads the rows back. The order of the
 * answers matters: the first goes to the sheet for the file's password, the second to the sheet
 * for the wallet, which asks for a new password when the wallet is empty and verifies the existing
 * one otherwise. Refusals and errors are read from the toasts the scripted screen recorded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/small_tmpfs.h"
#include "common/task_helpers.h"
#include "database/services_db.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "keystore_files/keystore_files_fixture.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"

using namespace keystore_files_test;
using ruv_keystore::Keystore;
using ruv_keystore::Keystores;
using ToastKind = FilePickContext::ToastKind;

namespace {

// Files are sealed with one password and wallet rows with the other, so a row that opens with the
// wallet password must have been sealed again.
const QString kWallet = QStringLiteral("wallet-pass");
const QString kFile = QStringLiteral("file-pass");

// Gives a plain object that tests can alter field by field before it goes into a file.
QJsonObject json(const Keystore& keystore)
{
    return keystore.toJson().toJsonValue().toObject();
}

QByteArray listText(const QList<QJsonObject>& records)
{
    QJsonArray array;
    for (const QJsonObject& record : records)
        array.append(record);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Parses the stored body again, so the tests judge what the database holds and not an object kept
// in memory.
Keystore rowKeystore(const KeystoreData& row)
{
    return Keystore::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object());
}

class KeystoreImport : public ::testing::Test {
protected:
    // Returns the full path. Opening for writing empties an existing file, so a loop can reuse one
    // name. The check is an EXPECT because ASSERT can't be used in a function that returns a
    // value.
    QString writeFile(const QString& name, const QByteArray& contents)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return file.fileName();
    }
    // Puts a row in directly, without the flow, so that a test can choose its priority.
    void store(const Keystore& keystore, qint64 priority)
    {
        runTask(
            db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = keystore.pubHash(),
                                                                  .priority = priority,
                                                                  .body = keystore.toJson().toJsonText()}));
    }
    QList<KeystoreData> rows() { return runTask(db.allKeystoreList().get()); }
    // Keeps just the yes or no of the result; tests that need the counts call the flow themselves.
    bool import() { return runTask(importKeystoreFromPlatformFile(context, db)); }

    // Declared before the database, so it is destroyed after it and the folder is still there
    // while the database closes.
    QTemporaryDir dir;
    ServicesDb db{Network::MAIN_NET, dir.path()};
    FakeKeystoreFileContext context;
};

} // namespace

TEST(KeystoreRecordMismatch, StoredPubHashAndAddressesMustBeTheKeys)
{
    const Keystore own = makeKeystore(privateKey(7), kFile, QStringLiteral("own"));
    const Keystore other = makeKeystore(privateKey(8), kFile, QStringLiteral("other"));
    // Replaces one field of a good record and leaves the rest, so a mismatch can come from that
    // field alone.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject record = json(own);
        record.insert(QLatin1String(key), value);
        return Keystore::fromJson(record);
    };
    // Neither the prefix nor the case of the letters may count as a difference.
    const QString upperAddress = QStringLiteral("0x") + own.address().toUpper();
    // A missing address block is accepted, but a missing pubHash is not: the record must name its
    // key, while the addresses are compared only where they are given.
    const struct {
        const char* name;
        Keystore keystore;
        bool matches;
    } cases[] = {
        {"the key's own record", own, true},
        {"address with 0x in capitals", with("address", upperAddress), true},
        {"blocks without addresses", with("ethereum", QJsonObject()), true},
        {"empty bitcoin block", with("bitcoin", QJsonObject()), true},
        {"another key's pubHash", with("pubHash", other.pubHash()), false},
        {"no pubHash", with("pubHash", QString()), false},
        {"another address", with("address", other.address()), false},
        {"another ethereum block", with("ethereum", json(other).value(QLatin1String("ethereum"))), false},
        {"another bitcoin block", with("bitcoin", json(other).value(QLatin1String("bitcoin"))), false},
    };
    // The function returns a value when something is wrong, so it is negated to line up with
    // "matches". All cases are held against key 7.
    for (const auto& c : cases)
        EXPECT_EQ(!keystoreRecordMismatch(c.keystore, privateKey(7)).has_value(), c.matches) << c.name;
    EXPECT_TRUE(keystoreRecordMismatch(own, QByteArray(32, '\0')).has_value()) << "not a private key";
}

TEST_F(KeystoreImport, ExportedFileComesBackIntoAnEmptyWalletUnderANewPassword)
{
    // Must come before the export, which writes into the documents folder.
    useTemporaryDocumentsFolder();
    const QList<Keystore> keystores{makeKeystore(privateKey(1), kWallet, QStringLiteral("first")),
                                    makeKeystore(privateKey(2), kWallet, QStringLiteral("second"))};
    FakeKeystoreFileContext exporting;
    exporting.passwords = {kWallet, kFile};
    const KeystoreFileResult exported = runTask(exportKeystoreToPlatformFileSystem(exporting, keystores));
    // A failed write returns the contents without a path, and the import below needs a real file.
    ASSERT_TRUE(exported.contains(keystore_file_result::path));

    context.pickedFile = exported.value(keystore_file_result::path);
    // The first answer opens the file. The second becomes the password of the wallet, which is
    // still empty.
    context.passwords = {kFile, QStringLiteral("new-wallet")};
    EXPECT_TRUE(import());

    const QList<KeystoreData> stored = rows();
    ASSERT_EQ(stored.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(stored[i].pubHash, keystores[i].pubHash());
        // An empty wallet starts at priority 0, and the order of the file is kept: "first" gets 0
        // and "second" gets 1.
        EXPECT_EQ(stored[i].priority, i);
        const Keystore keystore = rowKeystore(stored[i]);
        EXPECT_EQ(keystore.name(), keystores[i].name());
        // By now the key has been sealed three times, under the wallet, file and new wallet
        // passwords, and must still be the same bytes.
        EXPECT_EQ(runTask(keystore.crypto().asyncRestoreKey(QStringLiteral("new-wallet"))),
                  privateKey(i + 1));
    }
    EXPECT_EQ(context.picks, QStringList{QStringLiteral("ruvkey")});
    // The file's password is checked by its sheet; the new wallet password is typed twice.
    ASSERT_EQ(context.sheets.size(), 2);
    EXPECT_TRUE(context.sheets[0].check);
    EXPECT_EQ(context.sheets[0].wrongNotice,
              (OverlayNotice{QStringLiteral("wallet_send_input_password_check_error_for"),
                             QFileInfo(exported.value(keystore_file_result::path)).fileName()}));
    EXPECT_EQ(context.sheets[0].message, QStringLiteral("importing_keystores_input_password"));
    // With no stored keystore there is nothing to verify a password against, so the sheet asks for
    // it to be confirmed.
    EXPECT_EQ(context.sheets[1],
              (PasswordSheetRequest{.message = QStringLiteral("importing_keystores_input_new_password"),
                                    .confirm = true}));
    // The lock is paused before the picker opens and resumed right after it, before any password
    // sheet.
    EXPECT_EQ(context.events.mid(0, 3),
              (QStringList{QStringLiteral("pause"), QStringLiteral("pick"), QStringLiteral("resume")}));
    EXPECT_TRUE(context.toasts.isEmpty());
    EXPECT_FALSE(context.loadingShown);
}

TEST_F(KeystoreImport, RefusesRecordsThatFailTheirChecksAndSkipsStoredKeys)
{
    // The wallet holds two keystores, the highest at priority 4.
    const Keystore existing = makeKeystore(privateKey(10), kWallet, QStringLiteral("existing"));
    // The priorities leave a gap on purpose. New rows must continue from the highest, 4, and not
    // from the number of rows, 2.
    store(makeKeystore(privateKey(11), kWallet, QStringLiteral("older")), 2);
    store(existing, 4);

    QJsonObject badMac = json(makeKeystore(privateKey(13), kFile, QStringLiteral("bad mac")));
    // Qt's JSON getters return copies, so the changed mac has to be put back into the crypto
    // object and that into the record.
    QJsonObject crypto = badMac.value(QLatin1String("crypto")).toObject();
    QString mac = crypto.value(QLatin1String("mac")).toString();
    // Swaps the first digit for a different one whatever it was: "0" becomes "1", and anything
    // else becomes "0".
    mac[0] = mac[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    crypto.insert(QLatin1String("mac"), mac);
    badMac.insert(QLatin1String("crypto"), crypto);

    // The password opens this record and its key is intact, but its ethereum block belongs to key
    // 15, so just the comparison with the key can refuse it.
    QJsonObject tampered = json(makeKeystore(privateKey(14), kFile, QStringLiteral("tampered")));
    tampered.insert(QLatin1String("ethereum"),
                    json(makeKeystore(privateKey(15), kFile, {})).value(QLatin1String("ethereum")));

    // The same key as the stored "existing", under another name and password. It counts as
    // present, not as refused.
    QJsonObject duplicate = json(makeKeystore(privateKey(10), kFile, QStringLiteral("renamed copy")));

    context.pickedFile = writeFile(
        QStringLiteral("mixed.ruvkey"),
        listText(
            {json(makeKeystore(privateKey(12), kFile, QStringLiteral("good one"))),
             json(makeKeystore(privateKey(16), QStringLiteral("other"), QStringLiteral("wrong password"))),
             badMac, tampered, duplicate,
             json(makeKeystore(privateKey(17), kFile, QStringLiteral("good two")))}));
    context.passwords = {kFile, kWallet};

    const KeystoreImportResult result = runTask(importKeystoreFromPlatformFile(context, db));
    // The six records split into two written, one already present and three refused. A refused
    // record does not stop those after it.
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.present, 1);

    const QList<KeystoreData> stored = rows();
    QStringList names;
    QList<std::optional<qint64>> priorities;
    for (const KeystoreData& row : stored) {
        names.append(rowKeystore(row).name());
        priorities.append(row.priority);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("older"), QStringLiteral("existing"),
                                  QStringLiteral("good one"), QStringLiteral("good two")}));
    // The stored rows keep 2 and 4, and the new ones follow in file order with 5 and 6.
    EXPECT_EQ(priorities, (QList<std::optional<qint64>>{2, 4, 5, 6}));
    // The stored key is left exactly as it was.
    EXPECT_EQ(stored[1].body, existing.toJson().toJsonText());
    EXPECT_TRUE(runTask(rowKeystore(stored[3]).crypto().asyncVerify(kWallet)));

    EXPECT_EQ(context.sheets.size(), 2);
    // A copy, so that the check and the notice can be cleared before the rest is compared. The
    // notice names "older", the row with the lowest priority.
    PasswordSheetRequest wallet = context.sheets[1];
    ASSERT_TRUE(wallet.check);
    EXPECT_EQ(wallet.wrongNotice, (OverlayNotice{QStringLiteral("wallet_send_input_password_check_error_for"),
                                                 QStringLiteral("older")}));
    wallet.check = nullptr;
    wallet.wrongNotice = {};
    EXPECT_EQ(wallet,
              (PasswordSheetRequest{.deviceUnlock = true,
                                    .message = QStringLiteral("importing_keystores_input_verify_password")}));
    const auto& toast = context.onlyToast();
    EXPECT_EQ(toast.kind, ToastKind::Error);
    // The refused records are named one per line in file order. The duplicate is left out, since
    // skipping it is no error.
    EXPECT_EQ(toast.notice, (OverlayNotice{QStringLiteral("importing_keystores_refused"),
                                           QStringLiteral("wrong password\nbad mac\ntampered")}));
    EXPECT_FALSE(context.loadingShown);
    // Counted over the five records not stored before.
    ASSERT_EQ(context.progress.size(), 5);
    EXPECT_EQ(context.progress.first(), QStringLiteral("importing_keystores 1/5"));
    EXPECT_EQ(context.progress.last(), QStringLiteral("importing_keystores 5/5"));
}

// A file of keys the wallet holds already writes nothing, and tells the caller so.
TEST_F(KeystoreImport, AFileOfStoredKeysWritesNothing)
{
    // The copy in the file has another name and password, so an overwritten row would show in the
    // body compared below.
    const Keystore existing = makeKeystore(privateKey(10), kWallet, QStringLiteral("existing"));
    store(existing, 0);
    context.pickedFile =
        writeFile(QStringLiteral("again.ruvkey"),
                  listText({json(makeKeystore(privateKey(10), kFile, QStringLiteral("again")))}));
    context.passwords = {kFile, kWallet};

    const KeystoreImportResult result = runTask(importKeystoreFromPlatformFile(context, db));
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.present, 1);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().body, existing.toJson().toJsonText());
}

TEST_F(KeystoreImport, SingleRecordFileAndRepeatedKeyIntoAnEmptyWallet)
{
    const Keystore keystore = makeKeystore(privateKey(20), kFile, QStringLiteral("single"));
    // Sealed separately and named differently, so the stored name tells which of the two records
    // was kept.
    const QJsonObject copy = json(makeKeystore(privateKey(20), kFile, QStringLiteral("copy")));
    // A file may hold a bare record instead of a list. When a key repeats within a list the first
    // record wins, so both cases end with "single", and the repeat causes no toast.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"one record object", keystore.toJson().toJson()},
        {"the same key twice", listText({json(keystore), copy})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database; otherwise the row from the first case would make the
        // key already present in the second.
        QTemporaryDir folder;
        ServicesDb empty{Network::MAIN_NET, folder.path()};
        FakeKeystoreFileContext context;
        context.pickedFile = writeFile(QStringLiteral("one.ruvkey"), c.text);
        context.passwords = {kFile, kWallet};

        EXPECT_TRUE(runTask(importKeystoreFromPlatformFile(context, empty)));

        const QList<KeystoreData> stored = runTask(empty.allKeystoreList().get());
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].priority, 0);
        EXPECT_EQ(rowKeystore(stored[0]).name(), QStringLiteral("single"));
        EXPECT_TRUE(context.toasts.isEmpty());
    }
}

TEST_F(KeystoreImport, StopsBeforeWritingWithFalse)
{
    const Keystore fileKeystore = makeKeystore(privateKey(30), kFile, QStringLiteral("file"));
    const QString good = writeFile(QStringLiteral("good.ruvkey"), listText({json(fileKeystore)}));
    // The same text as the good file under another extension, so the refusal comes from the name
    // alone.
    const QString notKeystore = writeFile(QStringLiteral("good.txt"), listText({json(fileKeystore)}));
    const OverlayNotice emptyPassword{QStringLiteral("wallet_send_input_password_is_empty"), {}};
    // Said under the field of the sheet that stays open, naming what it is for.
    const QString wrongFor = QStringLiteral("wallet_send_input_password_check_error_for");
    // Whether the wallet has keys decides what the second sheet asks. An unset notice means the
    // flow ends silently, as when the picker is cancelled. In the last case the file password
    // passes, "nope" fails and is noted against "wallet", and the sheet then closes for want of
    // another answer, which gives the empty password notice.
    const struct {
        const char* name;
        bool walletHasKeys;
        std::optional<QString> picked;
        bool pickerFails;
        QList<std::optional<QString>> passwords;
        std::optional<OverlayNotice> notice;
        QList<OverlayNotice> wrong;
    } cases[] = {
        {"picker cancelled", false, std::nullopt, false, {}, std::nullopt, {}},
        {"picker failed", false, std::nullopt, true, {}, std::nullopt, {}},
        {"not a keystore file",
         false,
         notKeystore,
         false,
         {},
         OverlayNotice{QStringLiteral("can_not_use"), notKeystore},
         {}},
        {"file password dismissed", false, good, false, {}, emptyPassword, {}},
        {"wrong file password, then the sheet closed",
         false,
         good,
         false,
         {QStringLiteral("nope")},
         emptyPassword,
         {{wrongFor, QStringLiteral("good.ruvkey")}}},
        {"new wallet password empty", false, good, false, {kFile, QString()}, emptyPassword, {}},
        {"wallet password dismissed", true, good, false, {kFile}, emptyPassword, {}},
        {"wrong wallet password, then the sheet closed",
         true,
         good,
         false,
         {kFile, QStringLiteral("nope")},
         emptyPassword,
         {{wrongFor, QStringLiteral("wallet")}}},
    };
    const Keystore walletKeystore = makeKeystore(privateKey(31), kWallet, QStringLiteral("wallet"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder, database and context are all new for each case and hide the fixture's own, so
        // neither rows nor toasts carry over.
        QTemporaryDir folder;
        ServicesDb db{Network::MAIN_NET, folder.path()};
        if (c.walletHasKeys)
            runTask(db.insertOnConflictUpdate(db.keystore(),
                                              KeystoreData{.pubHash = walletKeystore.pubHash(),
                                                           .priority = 0,
                                                           .body = walletKeystore.toJson().toJsonText()}));
        FakeKeystoreFileContext context;
        context.pickedFile = c.picked;
        context.pickerFails = c.pickerFails;
        context.passwords = c.passwords;

        EXPECT_FALSE(runTask(importKeystoreFromPlatformFile(context, db)));

        // The count must be what it was before the import: the one row put in above, or none.
        EXPECT_EQ(runTask(db.allKeystoreList().get()).size(), c.walletHasKeys ? 1 : 0);
        // Holds for the failing picker too: the lock must be resumed when picking throws, or it
        // would stay paused.
        EXPECT_TRUE(context.events.contains(QStringLiteral("resume")));
        EXPECT_FALSE(context.loadingShown);
        if (c.notice)
            EXPECT_EQ(context.onlyToast().notice, *c.notice);
        else
            EXPECT_TRUE(context.toasts.isEmpty());
        // Wrong answers show under the field and not as toasts, so they are compared apart from
        // the notice.
        EXPECT_EQ(context.wrong, c.wrong);
    }
}

TEST_F(KeystoreImport, UnreadableFilesEndWithTheirErrorBeforeAnyPassword)
{
    // Each text fails at a different point: parsing, decoding (the byte 0xFF never occurs in
    // UTF-8), reading numbers as records, and finding a list with nothing in it.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"not JSON", "not json"},
        {"not UTF-8", "[\xff\xfe]"},
        {"not keystore records", "[1, 2]"},
        {"no record at all", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeystoreFileContext context;
        context.pickedFile = writeFile(QStringLiteral("broken.ruvkey"), c.text);
        // Good answers are queued although none may be used, so the empty sheet list shows that
        // the flow stopped before asking and not for want of an answer.
        context.passwords = {kFile, kWallet};
        // A broken file ends in an exception, while a cancelled or refused import returns false.
        // The toast must be shown before the exception leaves the flow.
        EXPECT_ANY_THROW(runTask(importKeystoreFromPlatformFile(context, db)));
        EXPECT_TRUE(context.sheets.isEmpty());
        EXPECT_TRUE(rows().isEmpty());
        // The user is told the file's reason, not only the log.
        EXPECT_EQ(context.onlyToast().notice.key, QStringLiteral("can_not_use"));
        EXPECT_FALSE(context.onlyToast().notice.detail.isEmpty());
    }
}

// The kept copy of a new key (its pending registration, under any name) imports
// like a keystore file.
TEST_F(KeystoreImport, TheKeptCopyOfANewKeyImports)
{
    const Keystore kept = makeKeystore(privateKey(5), kFile, QStringLiteral("kept"));
    // The name does not end in the keystore extension, and the record sits under "keystore" beside
    // unrelated fields. Importing by path has to accept both.
    const QString path = writeFile(
        QStringLiteral("pending_registration_network_test_net.json.damaged-20250101-000000"),
        QJsonDocument(
            QJsonObject{{"ruvId", "00000000000a1b2c0003"}, {"keystore", json(kept)}, {"stage", "registered"}})
            .toJson());
    context.passwords = {kFile, kWallet};
    // The path is passed in and no picked file is set, so the flow can't have got it from the
    // picker.
    EXPECT_TRUE(runTask(importKeystoreFromFile(context, db, path)));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().first().pubHash, kept.pubHash());
    EXPECT_TRUE(context.picks.isEmpty()) << "no picker for a file the wallet names";
}

// An import onto a full disk says so (a real small disk; needs root).
TEST(KeystoreImportDiskFull, SaysNotEnoughDiskSpace)
{
    SmallTmpfs disk(512 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The file to import lies outside the small disk, so it can be written and read in full and
    // just the database runs out of room.
    QTemporaryDir files;
    ServicesDb db(Network::MAIN_NET, disk.path());
    runTask(db.allKeystoreList().get()); // the file exists before the disk fills
    const QString path = files.filePath(QStringLiteral("backup.ruvkey"));
    {
        // The inner block closes the file, which flushes it before the import reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QJsonArray records;
        for (int i = 1; i <= 3; ++i)
            records.append(json(makeKeystore(privateKey(i), kFile, QStringLiteral("k%1").arg(i))));
        file.write(QJsonDocument(records).toJson());
    }
    // Filled only now, when the database file already exists, so the failure comes from storing
    // the rows and not from opening the database.
    disk.fill();
    FakeKeystoreFileContext context;
    context.pickedFile = path;
    context.passwords = {kFile, kWallet};
    EXPECT_ANY_THROW(runTask(importKeystoreFromPlatformFile(context, db)));
    // Asserted first because last() needs a non-empty list. The final toast is the one that must
    // give the reason.
    ASSERT_FALSE(context.toasts.isEmpty());
    EXPECT_EQ(context.toasts.last().notice.key, QStringLiteral("not_enough_disk_space"));
    EXPECT_FALSE(context.loadingShown);
}
