#pragma once

#include <QString>

namespace ruv_keystore {

// What every cipher block of a keystore names: the cipher and its key length.
class CipherParams {
public:
    CipherParams(QString cipher, qint64 bitLen) : m_cipher(std::move(cipher)), m_bitLen(bitLen) {}

    const QString& getCipher() const { return m_cipher; }
    qint64 getBitLen() const { return m_bitLen; }

    bool operator==(const CipherParams&) const = default;

private:
    QString m_cipher;
    qint64 m_bitLen;
};

} // namespace ruv_keystore
