/*
 * Converts between bytes and Base58 by reading the bytes as one big-endian number and dividing or
 * multiplying by 58. A number cannot carry leading zeros, so both directions count them apart from
 * the arithmetic. The checked forms sit on top: encoding appends four bytes of a double SHA-256,
 * and decoding recomputes them over the rest before handing the payload out.
 */
#include "ruv_web3/bitcoin/base58.h"

#include <algorithm>

#include <openssl/evp.h>

namespace btc {

using ruv_web3::BigInt;

const QString Base58Check::ALPHABET =
    QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz");
const BigInt Base58Check::ALPHABET_SIZE = 58;

namespace {
constexpr int kChecksumSize = 4;
} // namespace

QString Base58Check::bytesToBase58(const QByteArray& payload)
{
    return rawBytesToBase58(addCheckHash(payload));
}

QByteArray Base58Check::addCheckHash(const QByteArray& payload)
{
    return payload + sha256DoubleHash(payload).left(kChecksumSize);
}

QString Base58Check::rawBytesToBase58(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        throw Base58Exception("No bytes to encode in Base58");
    BigInt x = 0;
    for (char c : bytes) {
        x <<= 8;
        x |= static_cast<unsigned char>(c);
    }
    QString out;
    // Digits come out least significant first, so the text stays backwards until the final
    // reverse.
    while (x != 0) {
        out.append(ALPHABET[static_cast<int>(x % ALPHABET_SIZE)]);
        x /= ALPHABET_SIZE;
    }
    // Leading zero bytes left no trace in x, so they go at the end of the still reversed text: 00
    // 01 gives "2", then "21", and "12" once reversed.
    for (char c : bytes) {
        if (c != '\0')
            break;
        out.append(ALPHABET[0]);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

QByteArray Base58Check::base58ToRawBytes(const QString& text)
{
    BigInt x = 0;
    for (QChar c : text) {
        const qsizetype value = ALPHABET.indexOf(c);
        if (value < 0)
            throw Base58Exception("Invalid character for Base58Check");
        x = x * ALPHABET_SIZE + static_cast<int>(value);
    }
    QByteArray number;
    while (x != 0) {
        number.append(static_cast<char>(static_cast<unsigned>(x & 0xff)));
        x >>= 8;
    }
    std::reverse(number.begin(), number.end());
    // Mirrors the encoder: "12" yields the number 01 and one leading "1", hence 00 01.
    QByteArray zeros;
    for (QChar c : text) {
        if (c != ALPHABET[0])
            break;
        zeros.append('\0');
    }
    return zeros + number;
}

QByteArray Base58Check::base58ToBytes(const QString& text)
{
    const QByteArray raw = base58ToRawBytes(text);
    // Keeps the length below from going negative; exactly four bytes pass and are judged as the
    // checksum of an empty payload.
    if (raw.size() < kChecksumSize)
        throw Base58Exception("Base58Check text too short");
    const QByteArray payload = raw.left(raw.size() - kChecksumSize);
    if (raw.right(kChecksumSize) != sha256DoubleHash(payload).left(kChecksumSize))
        throw Base58Exception("Invalid checksum for Base58Check");
    return payload;
}

QByteArray Base58Check::sha256Hash(const QByteArray& bytes)
{
    QByteArray digest(32, '\0');
    unsigned int size = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()),
                   reinterpret_cast<unsigned char*>(digest.data()), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

QByteArray Base58Check::sha256DoubleHash(const QByteArray& bytes)
{
    return sha256Hash(sha256Hash(bytes));
}

} // namespace btc
