/*
 * Holds contract values as a type name plus raw bytes and turns them into ABI words. Static values
 * become one left-padded word, while dynamic ones become a length word followed by right-padded
 * data. Padding is added only on encoding, so value() keeps the bytes it was given.
 */
#include "ruv_web3/eth/erc_types.h"

#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3::eth {

QByteArray StaticErcType::encoded() const
{
    if (value().size() > 32)
        throw AbiException("ABI value longer than 32 bytes");
    // A 20-byte address gets 12 zero bytes in front; an empty value gives a word of zeros.
    return QByteArray(32 - value().size(), '\0') + value();
}

Uint::Uint(int bitSize, QByteArray value, std::optional<QString> type)
    : StaticErcType(bitSize, type.value_or(QStringLiteral("uint%1").arg(bitSize)), std::move(value))
{
}

std::shared_ptr<Uint> Uint::valueOf(const BigInt& value)
{
    return std::make_shared<Uint>(256, hexDecode(toHexString(value)));
}

BigInt Uint::toBigInt() const
{
    return bytesToBigInt(value());
}

Address::Address(const QString& address)
    : Uint(160, hexDecode(address.startsWith(QStringLiteral("0x")) ? address.mid(2) : address),
           QStringLiteral("address"))
{
}

QString Address::toHex() const
{
    return QStringLiteral("0x") + hexEncode(value());
}

Boolean::Boolean() : Uint(8, {}, QStringLiteral("boolean")) {}

QByteArray DynamicBytes::encoded() const
{
    const QByteArray& bytes = value();
    QByteArray out = padLeft(intBytes(bytes.size()), 32);
    out.append(bytes);
    // 5 bytes get 27 zeros, 64 bytes in all with the length word; exactly 32 bytes get none.
    const qsizetype tail = bytes.size() % 32;
    if (tail != 0)
        out.append(QByteArray(32 - tail, '\0'));
    return out;
}

std::shared_ptr<DynamicBytes> DynamicBytes::remake(const QByteArray& bytes) const
{
    return std::make_shared<DynamicBytes>(bytes);
}

Utf8String::Utf8String(const QString& text) : DynamicBytes(QStringLiteral("string"), text.toUtf8()) {}

std::shared_ptr<Utf8String> Utf8String::fromBytes(const QByteArray& bytes)
{
    // The Raw constructor is private, out of reach of make_shared. It stores the bytes untouched,
    // where a trip through QString would replace invalid UTF-8.
    return std::shared_ptr<Utf8String>(new Utf8String(Raw{}, bytes));
}

std::shared_ptr<DynamicBytes> Utf8String::remake(const QByteArray& bytes) const
{
    return fromBytes(bytes);
}

} // namespace ruv_web3::eth
