#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QString>

#include "ruv_web3/utils/big_int.h"

// The value types of the Ethereum contract ABI that the wallet's ERC-20 calls use.
namespace ruv_web3::eth {

// ABI data that cannot be encoded (a value longer than its 32-byte word) or return
// data that does not hold what the call's outputs announce (too short, or an
// offset or length that points past its end).
class AbiException : public std::range_error {
public:
    explicit AbiException(const std::string& what) : std::range_error(what) {}
};

class ErcType {
public:
    virtual ~ErcType() = default;
    // The ABI type name that enters the function signature ("uint256", "address", …).
    const QString& type() const { return m_type; }
    // The value as bytes (big-endian for numbers and addresses).
    const QByteArray& value() const { return m_value; }
    virtual bool isDynamic() const = 0;
    // The value's ABI encoding: one 32-byte word for static types; the length
    // word and the data in 32-byte chunks for dynamic ones.
    virtual QByteArray encoded() const = 0;

protected:
    ErcType(QString type, QByteArray value) : m_type(std::move(type)), m_value(std::move(value)) {}

private:
    QString m_type;
    QByteArray m_value;
};

using ErcValue = std::shared_ptr<const ErcType>;

class StaticErcType : public ErcType {
public:
    int bitSize() const { return m_bitSize; }
    bool isDynamic() const override { return false; }
    // The value left-padded with zero bytes to 32; AbiException when longer.
    QByteArray encoded() const override;

protected:
    StaticErcType(int bitSize, QString type, QByteArray value)
        : ErcType(std::move(type), std::move(value)), m_bitSize(bitSize)
    {
    }

private:
    int m_bitSize;
};

// An unsigned number of bitSize bits; the type name defaults to "uint<bitSize>".
class Uint : public StaticErcType {
public:
    explicit Uint(int bitSize, QByteArray value = {}, std::optional<QString> type = std::nullopt);
    // uint256 of a non-negative number (0 gives the single byte 00).
    static std::shared_ptr<Uint> valueOf(const BigInt& value);
    BigInt toBigInt() const;
};

// A 20-byte address from its text ("0x" optional); throws FormatException when
// the text is not hex.
class Address : public Uint {
public:
    explicit Address(const QString& address);
    // "0x" followed by the 40 hex digits of the address.
    QString toHex() const;
};

// The declared output of transfer(address,uint256); never encoded or decoded.
class Boolean : public Uint {
public:
    Boolean();
};

class DynamicErcType : public ErcType {
public:
    bool isDynamic() const override { return true; }

protected:
    using ErcType::ErcType;
};

class DynamicBytes : public DynamicErcType {
public:
    explicit DynamicBytes(QByteArray value = {}) : DynamicBytes(QStringLiteral("bytes"), std::move(value)) {}
    // Length word, then the bytes in 32-byte chunks (the last right-padded with
    // zeros); an empty value gives the length word alone.
    QByteArray encoded() const override;
    // A new value of the same type holding bytes.
    virtual std::shared_ptr<DynamicBytes> remake(const QByteArray& bytes) const;

protected:
    DynamicBytes(QString type, QByteArray value) : DynamicErcType(std::move(type), std::move(value)) {}
};

// A UTF-8 text ("string").
class Utf8String : public DynamicBytes {
public:
    explicit Utf8String(const QString& text = {});
    static std::shared_ptr<Utf8String> fromBytes(const QByteArray& bytes);
    QString text() const { return QString::fromUtf8(value()); }
    std::shared_ptr<DynamicBytes> remake(const QByteArray& bytes) const override;

private:
    struct Raw {};
    Utf8String(Raw, QByteArray bytes) : DynamicBytes(QStringLiteral("string"), std::move(bytes)) {}
};

} // namespace ruv_web3::eth
