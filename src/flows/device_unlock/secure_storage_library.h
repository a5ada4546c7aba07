#pragma once

#include <optional>

#include <QString>
#include <QtPlugin>

#include <QCoro/QCoroTask>

// QtKeychain is used in a library of its own, libPexloSecureStorage.so in the
// program's plugin folder (built from src/ondemand/): a start that reads no stored secret loads
// neither QtKeychain nor what it links. KeychainSecureStorage loads the library on
// its first read, write or removal.

// What the secure-storage library offers (implemented there, found through
// QPluginLoader): one operation on the Secret Service's entry `key` filed under
// `service`, without QtKeychain's plaintext fallback.
class SecureStoragePlugin {
public:
    enum class Operation { Read, Write, Remove };
    struct Outcome {
        // Whether the operation succeeded; removing an entry that does not exist
        // does, and so does reading one (with no text).
        bool ok = false;
        // A read's text, or nothing when the entry does not exist.
        std::optional<QString> text;
        // The storage's reason when it failed.
        QString error;
    };

    virtual ~SecureStoragePlugin() = default;
    // `value` is the text to write (wiped once the storage holds it), empty for a
    // read or a removal.
    virtual QCoro::Task<Outcome> run(Operation operation, QString service, QString key,
                                     QString value) const = 0;
};

#define SecureStoragePlugin_iid "com.pexlo.wallet.SecureStoragePlugin/1.0"
Q_DECLARE_INTERFACE(SecureStoragePlugin, SecureStoragePlugin_iid)
