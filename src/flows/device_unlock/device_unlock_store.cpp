/*
 * Keeps the wallet password split over two places: the encrypted record goes to the preferences
 * and its key to the secure storage. Writing verifies the password against the first keystore,
 * seals it, and stores the record before the key. Reading joins the preference with the key that
 * the caller passes in, which probe() can supply. A rejected password and an unreadable record
 * both end in clear(), which empties the two places together.
 */
#include "flows/device_unlock/device_unlock_store.h"

#include <exception>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "database/services_db.h"
#include "flows/device_unlock/secure_storage.h"
#include "flows/key_derivation_method.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/utils/log_print.h"

namespace {
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void wipe(QString& text)
{
    text.fill(QChar(0));
}
} // namespace

QCoro::Task<std::optional<QString>> DeviceUnlockStore::probe()
{
    // If this write fails, the exception ends the task before the read, so an unusable storage is
    // not mistaken for an empty one.
    co_await m_storage.write(kTempKey, QString());
    co_return co_await m_storage.read(kAuthenticationKey);
}

QCoro::Task<DeviceUnlockStore::SealResult> DeviceUnlockStore::postEncryptProcessing(QString password)
{
    std::exception_ptr failure;
    try {
        const QList<KeystoreData> rows = co_await m_servicesDb.allKeystoreList().get();
        if (rows.isEmpty())
            throw std::runtime_error("no keystore to verify the password with.");
        const ruv_keystore::Keystore first =
            ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(rows.first().body.toUtf8()).object());
        const bool verified = co_await first.crypto().asyncVerify(password);
        if (!verified) {
            wipe(password);
            co_await clear();
            co_return SealResult::Rejected;
        }
        KeyDerivationMethod::DeviceUnlockRecord record = KeyDerivationMethod::sealPassword(password);
        wipe(password);
        m_preferences.setValue(kCryptoPreference, record.crypto);
        m_preferences.sync();
        // QSettings reports a write error through status(), not by throwing, and sync() makes it
        // try the file now. Checking here keeps a new key from being stored for a record that was
        // not saved.
        if (m_preferences.status() != QSettings::NoError)
            throw std::runtime_error("the preference \"crypto\" could not be written.");
        co_await m_storage.write(kAuthenticationKey, record.authentication);
        wipe(record.authentication);
        co_return SealResult::Stored;
    } catch (...) {
        failure = std::current_exception();
    }
    wipe(password);
    ruv_web3::logPrint(QStringLiteral("[DeviceUnlock] storing the password failed : ") + errorText(failure));
    co_return SealResult::Failed;
}

QCoro::Task<std::optional<QString>> DeviceUnlockStore::postDecryptProcessing(QString storedKey)
{
    std::exception_ptr failure;
    try {
        const QVariant stored = m_preferences.value(kCryptoPreference);
        const std::optional<QString> crypto =
            stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        QString password = KeyDerivationMethod::openPassword(crypto, storedKey);
        wipe(storedKey);
        co_return password;
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is held here and
        // clear() runs after the block.
        failure = std::current_exception();
    }
    wipe(storedKey);
    ruv_web3::logPrint(QStringLiteral("[DeviceUnlock] reading the password failed : ") + errorText(failure));
    co_await clear();
    co_return std::nullopt;
}

QCoro::Task<> DeviceUnlockStore::clear()
{
    // The record goes first and outside the try, so a key that the storage refuses to delete is
    // left without its record.
    m_preferences.remove(kCryptoPreference);
    m_preferences.sync();
    try {
        co_await m_storage.remove(kAuthenticationKey);
    } catch (...) {
        ruv_web3::logPrint(QStringLiteral("[DeviceUnlock] removing the key failed : ") +
                           errorText(std::current_exception()));
    }
}
