/*
 * Converts secp256k1 keys and signatures between byte, number and text forms, and recovers a
 * signer's key from a signature. A PublicKey made here holds a 65-byte encoding that libsecp256k1
 * wrote after parsing, so the coordinates are cut from fixed offsets. Recovery packs r, s and the
 * hash into fixed words, and its result goes through the same parsing as a key from outside.
 */
#include "ruv_web3/crypto/ec_signature.h"

#include "ruv_web3/crypto/secp256k1_support.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3 {

using crypto_detail::secp256k1Context;

namespace {

// 32-byte big-endian form of a value in 0..2^256-1.
bool toWord(const BigInt& value, unsigned char* out)
{
    // The range check keeps the byte form within 32 bytes; a longer one would make the offset 32 -
    // size negative and write before out.
    if (value < 0 || value >= (BigInt(1) << 256))
        return false;
    const QByteArray bytes = bigIntBytes(value);
    std::fill(out, out + 32, 0);
    // The value sits at the right end: 0x0102 fills bytes 30 and 31, and the zeros written before
    // it stay in front.
    std::copy(bytes.begin(), bytes.end(), out + (32 - bytes.size()));
    return true;
}

} // namespace

PublicKey PublicKey::fromBytes(const QByteArray& encoded)
{
    secp256k1_pubkey key;
    if (secp256k1_ec_pubkey_parse(secp256k1Context(), &key,
                                  reinterpret_cast<const unsigned char*>(encoded.constData()),
                                  static_cast<size_t>(encoded.size())) != 1)
        throw SignatureException("Not a secp256k1 public key");
    PublicKey out;
    out.m_uncompressed = crypto_detail::serializeUncompressed(key);
    return out;
}

BigInt PublicKey::x() const
{
    // Byte 0 is the 04 prefix, so X takes bytes 1 to 32 and Y bytes 33 to 64.
    return bytesToBigInt(m_uncompressed.mid(1, 32));
}

BigInt PublicKey::y() const
{
    return bytesToBigInt(m_uncompressed.mid(33, 32));
}

QByteArray PublicKey::compressedBytes() const
{
    // A default-constructed key holds no bytes and gives an empty result.
    if (m_uncompressed.size() != 65)
        return {};
    // Y is big-endian, so its lowest bit, the parity, is in the last byte, index 64.
    const bool oddY = (static_cast<unsigned char>(m_uncompressed[64]) & 1) != 0;
    return QByteArray(1, oddY ? '\x03' : '\x02') + m_uncompressed.mid(1, 32);
}

QString ECSignature::toRawHex() const
{
    return toHexString(r).rightJustified(64, QLatin1Char('0')) +
           toHexString(s).rightJustified(64, QLatin1Char('0'));
}

PublicKey ECSignature::recoverPublicKey(const BigInt& messageHash, std::int64_t /*chainId*/) const
{
    // Must come before the parse: libsecp256k1 treats an id outside 0 to 3 as an illegal argument,
    // which aborts the process by default instead of returning 0. An Ethereum v such as 27 is
    // therefore refused here.
    if (v < 0 || v > 3)
        throw SignatureException("The recovery id must be 0 to 3");
    unsigned char compact[64];
    unsigned char hash[32];
    if (!toWord(r, compact) || !toWord(s, compact + 32) || !toWord(messageHash, hash))
        throw SignatureException("Could not recover the public key");
    const secp256k1_context* context = secp256k1Context();
    secp256k1_ecdsa_recoverable_signature signature;
    secp256k1_pubkey key;
    if (secp256k1_ecdsa_recoverable_signature_parse_compact(context, &signature, compact,
                                                            static_cast<int>(v)) != 1 ||
        secp256k1_ecdsa_recover(context, &key, &signature, hash) != 1)
        throw SignatureException("Could not recover the public key");
    return PublicKey::fromBytes(crypto_detail::serializeUncompressed(key));
}

} // namespace ruv_web3
