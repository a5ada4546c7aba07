#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// AES-CBC for the two places that do not use the keystore's counter mode: the
// device-unlock record that keeps the wallet password for biometric unlock, and
// the session key and IV of the external-interface flows.
class KeyDerivationMethod {
public:
    // "0x" optional, then 20 hex digits; group 2 is digits 5 to 16.
    static const QString CITIZEN_RANDOM_PATTERN;
    // 64 letters or digits; group 1 is the first 52.
    static const QString TOKEN_PATTERN;

    // AES-CBC with PKCS7 padding; the key length (16, 24 or 32 bytes) chooses
    // AES-128/192/256 and the IV must be 16 bytes.
    static QByteArray encrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& data);
    // The inverse; nothing when the key or the IV is absent. Throws "invalid
    // padding." for data that is not whole blocks or whose padding is not PKCS7
    // (a wrong key or IV, or altered data).
    static std::optional<QByteArray> decrypt(const std::optional<QByteArray>& key,
                                             const std::optional<QByteArray>& iv, const QByteArray& data);

    // Session IV: the last 16 bytes of SHA3-256 of the token's hex decoding;
    // nothing for "".
    static std::optional<QByteArray> initialVector(const QString& token);
    // Session key (32 bytes): the token's first 52 hex digits followed by 12 more,
    // taken from the RuvID's citizen digits or, without a RuvID, from a double
    // SHA3-256 of the token. Nothing when an input does not match its pattern.
    static std::optional<QByteArray> makeKey(const QString& ruvId, const QString& token);
    // 32 random bytes, none 0 and no two neighbours equal: a nonce.
    static QByteArray random();

    // The device-unlock record: the wallet password AES-256-CBC-encrypted under a
    // fresh random key. `crypto` is the JSON text of a fresh keystore crypto block
    // whose ciphertext holds the password (stored as the preference "crypto");
    // `authentication` is the key as 64 lowercase hex digits (stored in the
    // system's secure storage under "authentication").
    struct DeviceUnlockRecord {
        QString crypto;
        QString authentication;
    };
    static DeviceUnlockRecord sealPassword(const QString& password);
    // The password back from the two stored values. Throws "crypto is null." when
    // the preference is absent, and the keystore block's or the decryption's
    // error otherwise; on any failure the caller removes both stored values and
    // asks for the password by hand.
    static QString openPassword(const std::optional<QString>& crypto, const QString& authentication);

    // The record's CBC IV: the block's 8 IV bytes reversed, then as they are.
    static QByteArray deviceUnlockIv(const QByteArray& blockIv);
};
