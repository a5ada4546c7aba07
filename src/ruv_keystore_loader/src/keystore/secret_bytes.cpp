#include "ruv_keystore_loader/src/keystore/secret_bytes.h"

#include <optional>

#include <openssl/crypto.h>

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

namespace ruv_keystore {
namespace {

// Decodes straight into the result, leaving no other copy of the digits behind;
// an empty optional for a character that is neither a hex digit nor a blank.
std::optional<QByteArray> decodeHex(const QString& text)
{
    qsizetype digits = 0;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (ruv_web3::hexDigit(c) < 0)
            return std::nullopt;
        ++digits;
    }
    QByteArray out((digits + 1) / 2, '\0');
    // An odd count reads as if a "0" stood in front.
    qsizetype nibble = digits % 2;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        const int v = ruv_web3::hexDigit(c);
        char& byte = out[nibble / 2];
        byte = static_cast<char>(nibble % 2 == 0 ? v << 4 : (static_cast<unsigned char>(byte) | v));
        ++nibble;
    }
    return out;
}

} // namespace

void wipeBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

QByteArray detachedCopy(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray keystoreHexDecode(const QString& text)
{
    std::optional<QByteArray> bytes = decodeHex(text);
    if (!bytes)
        throw ruv_web3::FormatException(QStringLiteral("Non-hex character detected in ") + text);
    return *std::move(bytes);
}

QByteArray secretHexDecode(const QString& text, const QString& label)
{
    std::optional<QByteArray> bytes = decodeHex(text);
    if (!bytes)
        throw ruv_web3::FormatException(QStringLiteral("Non-hex character detected in ") + label);
    return *std::move(bytes);
}

QString keystoreHexEncode(const QByteArray& bytes)
{
    return ruv_web3::hexEncode(bytes);
}

} // namespace ruv_keystore
