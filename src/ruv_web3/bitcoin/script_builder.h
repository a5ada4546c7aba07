#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "ruv_web3/bitcoin/address_type_util.h"

// Opcodes, locking scripts and the length-prefixed pushes of a scriptSig.
namespace btc {

struct Op {
    quint8 opValue;
    QString name;
};

struct Op0 : Op {
    Op0() : Op{0x00, QStringLiteral("OP_0")} {}
};
struct OpDup : Op {
    OpDup() : Op{0x76, QStringLiteral("OP_DUP")} {}
};
struct OpHash160 : Op {
    OpHash160() : Op{0xA9, QStringLiteral("OP_HASH_160")} {}
};
struct OpEqual : Op {
    OpEqual() : Op{0x87, QStringLiteral("OP_EQUAL")} {}
};
struct OpEqualVerify : Op {
    OpEqualVerify() : Op{0x88, QStringLiteral("OP_EQUAL_VERIFY")} {}
};
struct OpCheckSig : Op {
    OpCheckSig() : Op{0xAC, QStringLiteral("OP_CHECK_SIG")} {}
};

// The version byte that a Base58Check address of a kind and network carries:
// 00 / 6F for key-hash addresses, 05 / C4 for script-hash addresses.
std::optional<quint8> base58VersionByte(AddressType type, bool mainNet);

class ScriptBuilder {
public:
    using Chunk = std::variant<Op, QByteArray>;

    std::vector<Chunk> chunks;

    // Pushes the 20-byte hash of a Base58Check address. The address must decode
    // to exactly the version byte `expectedVersion` and 20 bytes; anything else
    // throws InvalidAddressException and appends nothing.
    ScriptBuilder& addPublicKeyHash(const QString& address, quint8 expectedVersion);

    // Pushes the witness program of a version-0 segregated-witness address (the
    // caller puts Op0 in front). Throws InvalidAddressException for an address
    // that does not decode, and for a witness version other than 0, whose output
    // would need another opcode than Op0.
    ScriptBuilder& addScriptHash(const QString& address);

    QByteArray build() const;
    QString toString() const;

    // The locking script that pays to an address of the given type; throws
    // InvalidAddressException when the address is not of that type or does not
    // decode, and for UNKNOWN.
    static QByteArray lockingScript(const QString& address, AddressType type);
};

// Something with a wire form.
class MessageImp {
public:
    virtual ~MessageImp() = default;
    virtual QByteArray message() const = 0;
};

// One push of a scriptSig: its length in one byte, then the data.
class Witness : public MessageImp {
public:
    explicit Witness(QByteArray data) : data(std::move(data)) {}
    QByteArray data;
    // Throws TransactionBuildException for data over 75 bytes, which a one-byte
    // push cannot carry.
    QByteArray message() const override;
};

// What signing one input gives: the signed preimage, the signature push and the
// public-key push.
struct WitnessPair {
    QByteArray message;
    Witness signatureWitness;
    Witness publicKeyWitness;
};

} // namespace btc
