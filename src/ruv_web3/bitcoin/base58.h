#pragma once

#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QString>

#include "ruv_web3/utils/big_int.h"

namespace btc {

// A Base58 or Base58Check text that does not decode, or no bytes to encode.
class Base58Exception : public std::runtime_error {
public:
    explicit Base58Exception(const std::string& what) : std::runtime_error(what) {}
};

// Base58Check text of Bitcoin addresses: Base58 in the Bitcoin alphabet of the
// payload followed by the first 4 bytes of its double SHA-256. Every leading zero
// byte is written as one "1".
struct Base58Check {
    static const QString ALPHABET;
    static const ruv_web3::BigInt ALPHABET_SIZE;

    // Base58Check text of the payload (for an address: version byte + 20-byte hash).
    static QString bytesToBase58(const QByteArray& payload);
    // The payload followed by its 4 checksum bytes.
    static QByteArray addCheckHash(const QByteArray& payload);
    // Plain Base58 of the bytes; throws Base58Exception for no bytes at all.
    static QString rawBytesToBase58(const QByteArray& bytes);
    // Plain Base58 decoding (the result still holds any checksum); "" gives no
    // bytes. Throws Base58Exception("Invalid character for Base58Check") for a
    // character outside ALPHABET.
    static QByteArray base58ToRawBytes(const QString& text);
    // Base58Check decoding: the payload after checking and removing the checksum.
    // Throws Base58Exception for a bad character, a text shorter than 4 bytes or a
    // checksum that does not match.
    static QByteArray base58ToBytes(const QString& text);

    static QByteArray sha256Hash(const QByteArray& bytes);
    static QByteArray sha256DoubleHash(const QByteArray& bytes);
};

} // namespace btc
