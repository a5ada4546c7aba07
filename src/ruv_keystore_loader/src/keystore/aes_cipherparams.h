#pragma once

#include <QByteArray>
#include <QJsonObject>

#include "ruv_keystore_loader/src/keystore/cipherparams.h"
#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// AES-128 in counter mode. The first counter block is the IV followed by zero
// bytes up to 16 (an 8-byte IV fills bytes 0 to 7); it then counts up as one
// 128-bit big-endian number. Encryption and decryption are the same operation.
class AES128_CTR_CipherParams : public CipherParams {
public:
    static constexpr qint64 BIT_LENGTH = 128;

    static AES128_CTR_CipherParams fromIv(const QByteArray& iv);
    // Reads "iv" only; the cipher and bit length are always AES-128-CTR.
    // Throws "invalid iv." when it is missing or not 8 or 16 bytes.
    static AES128_CTR_CipherParams fromJson(const QJsonObject& json);
    // "cipher", "bitLen", "iv", in that order.
    ruv_web3::OrderedJson toJson() const;

    const QByteArray& getIv() const { return m_iv; }

    // Uses the first 16 bytes of the key; throws for a key shorter than 16 bytes or
    // an IV longer than 16. Yields as many bytes as it is given.
    QByteArray encrypt(const QByteArray& key, const QByteArray& plaintext) const;
    QByteArray decrypt(const QByteArray& key, const QByteArray& ciphertext) const;

    bool operator==(const AES128_CTR_CipherParams&) const = default;

private:
    explicit AES128_CTR_CipherParams(QByteArray iv);

    QByteArray m_iv;
};

} // namespace ruv_keystore
