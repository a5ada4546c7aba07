/*
 * Turns an address into the locking script that pays to it. lockingScript lays out opcodes and
 * data as chunks in script order, and build() flattens them into bytes. Base58 addresses go
 * through addPublicKeyHash, which compares the decoded version byte with the one expected for the
 * requested type and network; segregated-witness addresses go through addScriptHash. Decoding
 * failures leave here as InvalidAddressException, so callers need not know the decoders' own
 * errors.
 */
#include "ruv_web3/bitcoin/script_builder.h"

#include <QStringList>

#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/bech32.h"
#include "ruv_web3/bitcoin/btc_errors.h"

namespace btc {
namespace {

// Script lengths 1 to 75 are themselves the push opcode; longer data needs a separate opcode in
// front of its length.
constexpr int kMaxOneBytePush = 75;

QByteArray pushLength(qsizetype length)
{
    return QByteArray(1, static_cast<char>(length));
}

} // namespace

namespace {

// The version byte a Base58Check address must carry to be paid as `type`: the
// network comes from the address's leading character.
quint8 expectedBase58Version(const QString& address, AddressType type)
{
    const auto typing = AddressTypeUtil::findAddressType(address);
    if (!typing->isMainnet() && !typing->isTestnet())
        throw InvalidAddressException(QStringLiteral("unknown network"));
    // The dereference relies on the callers passing only P2PKH or P2SH, the two types that have a
    // version byte.
    return *base58VersionByte(type, typing->isMainnet());
}

} // namespace

// With a 20-byte hash these bytes make the text start with "1" (00), "m" or "n" (6F), "3" (05) or
// "2" (C4), the same characters findAddressType reads.
std::optional<quint8> base58VersionByte(AddressType type, bool mainNet)
{
    switch (type) {
    case AddressType::P2PKH:
        return mainNet ? 0x00 : 0x6F;
    case AddressType::P2SH:
        return mainNet ? 0x05 : 0xC4;
    case AddressType::P2WSH:
    case AddressType::UNKNOWN:
        break;
    }
    return std::nullopt;
}

// Appends only the length byte and the hash, so it serves script hashes as well; the opcodes
// around it come from lockingScript.
ScriptBuilder& ScriptBuilder::addPublicKeyHash(const QString& address, quint8 expectedVersion)
{
    QByteArray decoded;
    try {
        decoded = btc::Base58Check::base58ToBytes(address);
    } catch (const std::exception&) {
        throw InvalidAddressException(QStringLiteral("not valid Base58Check"));
    }
    // One version byte and a 20-byte hash. The size check also comes first because decoded[0]
    // needs a byte to read.
    if (decoded.size() != 21)
        throw InvalidAddressException(QStringLiteral("a Base58 address holds 21 bytes"));
    // Catches a type that does not fit the address: one starting with "3" asked for as P2PKH
    // expects 00 but decodes to 05.
    if (static_cast<quint8>(decoded[0]) != expectedVersion)
        throw InvalidAddressException(
            QStringLiteral("version byte %1 does not match the address kind and network")
                .arg(static_cast<quint8>(decoded[0]), 2, 16, QLatin1Char('0')));
    const QByteArray hash = decoded.mid(1);
    chunks.emplace_back(pushLength(hash.size()));
    chunks.emplace_back(hash);
    return *this;
}

ScriptBuilder& ScriptBuilder::addScriptHash(const QString& address)
{
    const auto decoded = SegwitAddress::decode(address);
    if (!decoded)
        throw InvalidAddressException(QStringLiteral("not a valid segregated-witness address"));
    // The decoder accepts versions up to 16, but lockingScript has already put Op0 in front, so
    // only version 0 programs may follow.
    if (decoded->version != 0)
        throw InvalidAddressException(
            QStringLiteral("witness version %1 is not supported").arg(decoded->version));
    chunks.emplace_back(pushLength(decoded->program.size()));
    chunks.emplace_back(decoded->program);
    return *this;
}

QByteArray ScriptBuilder::build() const
{
    QByteArray out;
    // Data chunks are copied as they are; their length bytes were added earlier as chunks of their
    // own.
    for (const Chunk& chunk : chunks) {
        if (const Op* op = std::get_if<Op>(&chunk))
            out.append(static_cast<char>(op->opValue));
        else
            out.append(std::get<QByteArray>(chunk));
    }
    return out;
}

QString ScriptBuilder::toString() const
{
    QStringList parts;
    for (const Chunk& chunk : chunks) {
        if (const Op* op = std::get_if<Op>(&chunk))
            parts << op->name;
        else
            parts << QString::fromLatin1(std::get<QByteArray>(chunk).toHex());
    }
    return parts.join(QLatin1Char(' '));
}

QByteArray ScriptBuilder::lockingScript(const QString& address, AddressType type)
{
    ScriptBuilder builder;
    switch (type) {
    // Comes to 25 bytes: two opcodes, the length 14, the 20-byte hash and two more opcodes.
    case AddressType::P2PKH: {
        const quint8 version = expectedBase58Version(address, type);
        builder.chunks.emplace_back(OpDup());
        builder.chunks.emplace_back(OpHash160());
        builder.addPublicKeyHash(address, version);
        builder.chunks.emplace_back(OpEqualVerify());
        builder.chunks.emplace_back(OpCheckSig());
        break;
    }
    // The same hash push between only two opcodes, 23 bytes in all.
    case AddressType::P2SH: {
        const quint8 version = expectedBase58Version(address, type);
        builder.chunks.emplace_back(OpHash160());
        builder.addPublicKeyHash(address, version);
        builder.chunks.emplace_back(OpEqual());
        break;
    }
    // Covers both program sizes of version 0: 20 bytes give a 22-byte script and 32 bytes one of
    // 34.
    case AddressType::P2WSH:
        builder.chunks.emplace_back(Op0());
        builder.addScriptHash(address);
        break;
    case AddressType::UNKNOWN:
        throw InvalidAddressException(QStringLiteral("unknown address type"));
    }
    return builder.build();
}

QByteArray Witness::message() const
{
    // A DER signature with its hash type takes at most 73 bytes and a compressed key 33, so both
    // fit; longer data would have its length byte read as another opcode.
    if (data.size() > kMaxOneBytePush)
        throw TransactionBuildException(
            QStringLiteral("A script push of %1 bytes does not fit one length byte.").arg(data.size()));
    return pushLength(data.size()) + data;
}

} // namespace btc
