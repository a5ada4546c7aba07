/*
 * Checks a store that keeps a wallet password in two halves: a key in the keychain and an
 * encrypted record in the preferences. postEncryptProcessing tries the password on a keystore row
 * and, if it opens, writes both halves; probe hands back the key, and postDecryptProcessing needs
 * that key plus the record to recover the password. The fixture passes the same storage,
 * preferences and database objects to the store, so the tests can look at the halves or spoil them
 * directly. A rejected password or a failed read must leave neither half behind.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "common/task_helpers.h"
#include "database/services_db.h"
#include "flows/device_unlock/device_unlock_store.h"
#include "flows/device_unlock/secure_storage.h"
#include "keystore_files/keystore_files_fixture.h"

using keystore_files_test::makeKeystore;
using keystore_files_test::privateKey;

namespace {

// Hangul and accented letters take several bytes in UTF-8, so a round trip that narrows the text
// to Latin-1 or mistakes characters for bytes would not give it back.
const QString kWalletPassword = QStringLiteral("지갑-Pässwörd-1");

// A real Secret Service entry space of its own per test, a preferences file and a
// keystore table holding one keystore sealed under kWalletPassword.
class DeviceUnlockStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here leaves the pointers below null; gtest then skips the test body,
        // so nothing dereferences them.
        ASSERT_TRUE(folder.isValid());
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        storage = std::make_unique<KeychainSecureStorage>(QStringLiteral("PexloTest.") + info->name());
        preferences =
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        db = std::make_unique<ServicesDb>(Network::MAIN_NET, folder.path());
        store = std::make_unique<DeviceUnlockStore>(*storage, *preferences, *db);
    }

    // Different n give different private keys, so rows do not replace one another. A lower
    // priority value puts a row first.
    void addKeystore(int n, const QString& password, qint64 priority)
    {
        const ruv_keystore::Keystore keystore = makeKeystore(privateKey(n), password, QStringLiteral("k"));
        KeystoreData row;
        row.pubHash = keystore.pubHash();
        row.priority = priority;
        row.body = keystore.toJson().toJsonText();
        runTask(db->insertOnConflictUpdate(db->keystore(), row));
    }

    // Reads the keychain past the store. An absent entry is nullopt, which differs from an entry
    // holding an empty text.
    std::optional<QString> storedKey()
    {
        return runTask(storage->read(DeviceUnlockStore::kAuthenticationKey));
    }
    bool hasRecord() const { return preferences->contains(DeviceUnlockStore::kCryptoPreference); }

    // Members are destroyed in reverse order: the store first, then the objects it was built from,
    // and the folder last, once nothing works on the files inside it.
    QTemporaryDir folder;
    std::unique_ptr<KeychainSecureStorage> storage;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<ServicesDb> db;
    std::unique_ptr<DeviceUnlockStore> store;
};

TEST_F(DeviceUnlockStoreTest, VerifiedPasswordIsStoredAndComesBackUnchanged)
{
    addKeystore(7, kWalletPassword, 0);
    EXPECT_EQ(runTask(store->probe()), std::nullopt);
    // The probe leaves "temp" with an empty value.
    EXPECT_EQ(runTask(storage->read(DeviceUnlockStore::kTempKey)), QString());

    ASSERT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)), DeviceUnlockStore::SealResult::Stored);

    const std::optional<QString> key = runTask(store->probe());
    ASSERT_TRUE(key.has_value());
    // 64 hex digits are a 32-byte key. The failure message prints the size, so the key itself
    // stays out of the test log.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(*key).hasMatch()) << key->size();

    // The record: a keystore crypto block whose ciphertext holds whole blocks and
    // which never carries the password in the clear.
    const QString record = preferences->value(DeviceUnlockStore::kCryptoPreference).toString();
    EXPECT_FALSE(record.contains(kWalletPassword));
    const QJsonObject crypto = QJsonDocument::fromJson(record.toUtf8()).object();
    EXPECT_EQ(crypto.value(QStringLiteral("cipher")).toString(), QStringLiteral("aes-128-ctr"));
    EXPECT_EQ(crypto.value(QStringLiteral("mac")).toString(), QString());
    EXPECT_EQ(
        crypto.value(QStringLiteral("cipherparams")).toObject().value(QStringLiteral("iv")).toString().size(),
        16);
    const QString ciphertext = crypto.value(QStringLiteral("ciphertext")).toString();
    // CTR mode yields as many bytes as it is given, so whole 16-byte blocks (32 hex digits) mean
    // the text was padded first. The 19 UTF-8 bytes of this password would fill two blocks. Zero
    // is a multiple of 32 too, hence the next check.
    EXPECT_EQ(ciphertext.size() % 32, 0);
    EXPECT_GT(ciphertext.size(), 0);

    EXPECT_EQ(runTask(store->postDecryptProcessing(*key)), kWalletPassword);
    // Reading does not use the store up.
    EXPECT_EQ(runTask(store->postDecryptProcessing(*key)), kWalletPassword);
}

TEST_F(DeviceUnlockStoreTest, PasswordIsVerifiedAgainstTheFirstKeystoreOnly)
{
    // The row with priority 0 is inserted second, so insertion order cannot explain which keystore
    // is tried.
    addKeystore(8, QStringLiteral("other-password"), 1);
    addKeystore(9, kWalletPassword, 0);
    EXPECT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)), DeviceUnlockStore::SealResult::Stored);
    // This password does open a keystore in the table, but not the first one, and that is not
    // enough.
    EXPECT_EQ(runTask(store->postEncryptProcessing(QStringLiteral("other-password"))),
              DeviceUnlockStore::SealResult::Rejected);
}

TEST_F(DeviceUnlockStoreTest, RejectedPasswordClearsBothEntries)
{
    addKeystore(7, kWalletPassword, 0);
    ASSERT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)), DeviceUnlockStore::SealResult::Stored);
    ASSERT_TRUE(storedKey().has_value());

    // The earlier good entries must go as well: a rejection does not fall back to the password
    // stored before.
    EXPECT_EQ(runTask(store->postEncryptProcessing(QStringLiteral("wrong password"))),
              DeviceUnlockStore::SealResult::Rejected);
    EXPECT_FALSE(hasRecord());
    EXPECT_EQ(storedKey(), std::nullopt);
}

TEST_F(DeviceUnlockStoreTest, NoKeystoreStoresNothing)
{
    // With no row to try the password on, the result is Failed; Rejected is for a password that
    // was tried and did not fit.
    EXPECT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)), DeviceUnlockStore::SealResult::Failed);
    EXPECT_FALSE(hasRecord());
    EXPECT_EQ(storedKey(), std::nullopt);
}

TEST_F(DeviceUnlockStoreTest, UnreadableRecordYieldsNothingAndClearsBothEntries)
{
    addKeystore(7, kWalletPassword, 0);
    struct Case {
        const char* name;
        // Changes the stored entries after a good store; yields the key to read with.
        std::function<QString(QSettings& preferences, const QString& goodKey)> spoil;
    };
    // The first and last cases leave the stored entries alone and spoil just the key passed in.
    // The 64 ones have the form of a real key, so a check of length and digits would let them
    // through.
    const QList<Case> cases = {
        {"a key of another record", [](QSettings&, const QString&) { return QString(64, QLatin1Char('1')); }},
        {"no record",
         [](QSettings& preferences, const QString& good) {
             preferences.remove(DeviceUnlockStore::kCryptoPreference);
             return good;
         }},
        {"a record that is no JSON",
         [](QSettings& preferences, const QString& good) {
             preferences.setValue(DeviceUnlockStore::kCryptoPreference, QStringLiteral("{not json"));
             return good;
         }},
        {"a key that is no hex", [](QSettings&, const QString&) { return QStringLiteral("zz"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored afresh in each round, because the round before ended with both entries cleared.
        ASSERT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)),
                  DeviceUnlockStore::SealResult::Stored);
        const std::optional<QString> good = storedKey();
        ASSERT_TRUE(good.has_value());
        const QString key = c.spoil(*preferences, *good);
        EXPECT_EQ(runTask(store->postDecryptProcessing(key)), std::nullopt);
        EXPECT_FALSE(hasRecord());
        EXPECT_EQ(storedKey(), std::nullopt);
    }
}

TEST_F(DeviceUnlockStoreTest, RecordWithoutItsKeyCountsAsEmptyAndIsOverwritten)
{
    addKeystore(7, kWalletPassword, 0);
    ASSERT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)), DeviceUnlockStore::SealResult::Stored);
    const QString firstRecord = preferences->value(DeviceUnlockStore::kCryptoPreference).toString();
    runTask(storage->remove(DeviceUnlockStore::kAuthenticationKey));

    EXPECT_EQ(runTask(store->probe()), std::nullopt);
    ASSERT_EQ(runTask(store->postEncryptProcessing(kWalletPassword)), DeviceUnlockStore::SealResult::Stored);
    // The same password gives a different record the second time, so the old record was replaced
    // rather than kept, and sealing is not deterministic.
    EXPECT_NE(preferences->value(DeviceUnlockStore::kCryptoPreference).toString(), firstRecord);
    EXPECT_EQ(runTask(store->postDecryptProcessing(*storedKey())), kWalletPassword);
}

TEST_F(DeviceUnlockStoreTest, KeychainEntriesReadWriteAndRemove)
{
    EXPECT_EQ(runTask(storage->read(QStringLiteral("absent"))), std::nullopt);
    runTask(storage->remove(QStringLiteral("absent"))); // not an error
    runTask(storage->write(QStringLiteral("entry"), QStringLiteral("value ✓")));
    EXPECT_EQ(runTask(storage->read(QStringLiteral("entry"))), QStringLiteral("value ✓"));
    runTask(storage->write(QStringLiteral("entry"), QString()));
    // An entry with an empty value still exists: the optional holds a text, and nullopt would not
    // compare equal. The removal below shows the other state.
    EXPECT_EQ(runTask(storage->read(QStringLiteral("entry"))), QString());
    runTask(storage->remove(QStringLiteral("entry")));
    EXPECT_EQ(runTask(storage->read(QStringLiteral("entry"))), std::nullopt);
}

} // namespace
