#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

class QSettings;
class SecureStorage;
class ServicesDb;

// The device-unlock password store: the wallet password kept for unlocking by the
// device's own authentication. Two entries that belong together:
// - the preference "crypto": the password AES-256-CBC-encrypted in a keystore
//   crypto block (KeyDerivationMethod::sealPassword);
// - the secure-storage entry "authentication": the record's key as 64 lowercase
//   hex digits.
// A record without its key counts as an empty store. The password sheet is the
// only user; it probes the storage every time it opens, while the record itself
// is written and read only where the sheet offers device unlock.
//
// Nothing here reaches the screen: the sheet shows the overlays and toasts. No
// password or key reaches a log line or an exception text.
class DeviceUnlockStore {
public:
    static inline const QString kCryptoPreference = QStringLiteral("crypto");
    static inline const QString kAuthenticationKey = QStringLiteral("authentication");
    static inline const QString kTempKey = QStringLiteral("temp");

    // All three must outlive the store.
    DeviceUnlockStore(SecureStorage& storage, QSettings& preferences, ServicesDb& servicesDb)
        : m_storage(storage), m_preferences(preferences), m_servicesDb(servicesDb)
    {
    }

    // The start-up probe: writes "temp" with an empty value and reads
    // "authentication". Yields the stored key or nothing; a storage failure ends
    // the task with that failure.
    QCoro::Task<std::optional<QString>> probe();

    enum class SealResult {
        Stored,   // verified against the first keystore and stored
        Rejected, // not the wallet password: both entries were removed
        Failed,   // no keystore, or a storage failure; logged, entries already written stay
    };
    // The writer: verifies the password against the first keystore of the table
    // (priority order) and stores a new record and key.
    QCoro::Task<SealResult> postEncryptProcessing(QString password);

    // The reader: the stored password, or nothing when it cannot be read (no
    // record, bad JSON or hex, a key that does not fit, text that is not UTF-8);
    // then both entries are removed.
    QCoro::Task<std::optional<QString>> postDecryptProcessing(QString storedKey);

    // Removes both entries; failures are logged and swallowed.
    QCoro::Task<> clear();

private:
    SecureStorage& m_storage;
    QSettings& m_preferences;
    ServicesDb& m_servicesDb;
};
