#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_keystore_loader/src/keystore/aes_cipherparams.h"
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"
#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// The `crypto` block of a keystore: a private key encrypted under a password.
// DK = scrypt(password); DK[0..16) is the AES-128-CTR key and DK[16..) the MAC
// key; mac = SHA3-256(DK[16..) ‖ last 32 bytes of the ciphertext).
//
// The asynchronous operations run scrypt and AES on worker threads that get a
// JSON copy of the block, so a block is used as it stands when the operation
// starts. Every one that decrypts checks the MAC first and throws "invalid mac."
// for a wrong password or derived key.
class Crypto {
public:
    Crypto(AES128_CTR_CipherParams cipherParams, QByteArray ciphertext, ScryptKdfParams kdfParams,
           QByteArray mac);

    // A fresh block: random 8-byte IV and 32-byte salt, default scrypt parameters,
    // empty ciphertext and MAC.
    static Crypto newInstance();

    // Checks, in this order: "cipher" ("cipherParams is null."), the IV
    // ("invalid iv."), "kdf" and "kdfparams" ("kdfParams is null."), the salt
    // ("invalid salt.") and the scrypt numbers, "ciphertext" ("invalid
    // ciphertext."), "mac" ("invalid mac."). Keys it does not know are ignored.
    static Crypto fromJson(const QJsonObject& json);
    // "cipher", "cipherparams", "ciphertext", "kdf", "kdfparams", "mac".
    ruv_web3::OrderedJson toJson() const;

    QString getCipher() const { return m_cipherParams.getCipher(); }
    QString getKdf() const { return m_kdfParams.getKdf(); }
    const AES128_CTR_CipherParams& getCipherParams() const { return m_cipherParams; }
    const ScryptKdfParams& getKdfParams() const { return m_kdfParams; }
    const QByteArray& getCiphertext() const { return m_ciphertext; }
    const QByteArray& getMac() const { return m_mac; }

    // SHA3-256 of derivedKey[16..) followed by the last 32 ciphertext bytes.
    // Throws for a key shorter than 16 bytes or a ciphertext shorter than 32.
    static QByteArray makeMac(const QByteArray& derivedKey, const QByteArray& ciphertext);
    // Whether the derived key gives this block's MAC (compared in constant time).
    bool verifyWithKdf(const QByteArray& derivedKey) const;

    // DK for a password, derived on a worker with the native routine.
    QCoro::Task<QByteArray> asyncDeriveKey(const QString& password) const;
    // Whether the password is the one the block was made with.
    QCoro::Task<bool> asyncVerify(const QString& password) const;
    // The decrypted private key for a derived key; "invalid mac." when the key
    // does not match the block.
    QCoro::Task<QByteArray> asyncDecrypt(const QByteArray& derivedKey) const;
    // Derives and decrypts; "invalid mac." for a wrong password.
    QCoro::Task<QByteArray> asyncRestoreKey(const QString& password) const;
    // Re-encrypts the block in place under the new password with a fresh IV, salt
    // and default parameters. The old password is checked first ("invalid mac.");
    // on any failure the block is left as it was. The block must outlive the task.
    QCoro::Task<void> asyncRenewKey(QString oldPassword, QString newPassword);

    bool operator==(const Crypto&) const = default;

private:
    AES128_CTR_CipherParams m_cipherParams;
    QByteArray m_ciphertext;
    ScryptKdfParams m_kdfParams;
    QByteArray m_mac;
};

// Messages to the key-derivation workers. A request holds the block's JSON and
// the secret it needs; the worker owns it and wipes the secret when done.
struct DeriveKeyRequest {
    QJsonObject crypto;
    QByteArray password; // UTF-8
    bool needNative = true;
};

struct DecryptRequest {
    QJsonObject crypto;
    QByteArray restoreKdf; // a derived key
};

// Run one request on a worker thread and yield its reply; a failure inside the
// worker ends the task with that error.
QCoro::Task<QByteArray> _asyncDeriveKey(DeriveKeyRequest request);
QCoro::Task<QByteArray> _asyncDecrypt(DecryptRequest request);

// The workers' bodies, run on the worker thread: read the block back from its
// JSON, then derive, or check the MAC and decrypt. They wipe the request's secret.
QByteArray _runningDeriveKey(DeriveKeyRequest& request);
QByteArray _runningDecrypt(DecryptRequest& request);

} // namespace ruv_keystore
