#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QString>

#include "ruv_web3/utils/big_int.h"

namespace ruv_web3 {

// The hash a signature is made over: SHA3-256 (FIPS 202) for Ruvelant
// transactions, Keccak-256 for Ethereum ones.
enum class HashAlgorithm { SHA3_256, Keccak256 };

// A key, signature or hash that the secp256k1 operations refuse. The text never
// carries key material.
class SignatureException : public std::runtime_error {
public:
    explicit SignatureException(const std::string& what) : std::runtime_error(what) {}
};

// A point on secp256k1 that is known to be valid.
class PublicKey {
public:
    // Parses a 65-byte uncompressed (04 X Y) or 33-byte compressed (02/03 X) key;
    // throws SignatureException when it is not a point of the curve.
    static PublicKey fromBytes(const QByteArray& encoded);

    BigInt x() const;
    BigInt y() const;
    // 65 bytes: 04, then X and Y as 32-byte big-endian values.
    QByteArray bytes() const { return m_uncompressed; }
    // 33 bytes: 02 for an even Y, 03 for an odd one, then X in 32 bytes.
    QByteArray compressedBytes() const;
    // "04" followed by X and Y as 64 hex digits each.
    QString toHex() const { return QString::fromLatin1(m_uncompressed.toHex()); }

    bool operator==(const PublicKey&) const = default;

private:
    QByteArray m_uncompressed;
};

// A recoverable ECDSA signature. v is the recovery id (0 to 3) for SHA3-256
// signatures and for rsvSign, 27 + id without a chain id and chainId × 2 + 35 + id
// (EIP-155) for Keccak-256 ones.
class ECSignature {
public:
    ECSignature() = default;
    ECSignature(BigInt r_, BigInt s_, std::int64_t v_) : r(std::move(r_)), s(std::move(s_)), v(v_) {}

    BigInt r = 0;
    BigInt s = 0;
    std::int64_t v = 0;

    // 128 hex digits: r then s, each left-padded with "0" to 64 digits; no v.
    QString toRawHex() const;
    QString toString() const { return toRawHex(); }

    // The signer's public key, with v taken as the recovery id (0 to 3).
    // messageHash is the signed 32-byte hash read as a big-endian number; chainId
    // is not used. Throws SignatureException when no key can be recovered.
    PublicKey recoverPublicKey(const BigInt& messageHash, std::int64_t chainId = -1) const;

    bool operator==(const ECSignature&) const = default;
};

} // namespace ruv_web3
