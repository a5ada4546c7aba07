#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>

#include "ruv_web3/crypto/ec_signature.h"
#include "ruv_web3/rlp/rlp.h"

namespace ruv_web3 {

// How the nonce of each signature is chosen. Both derive it from the key and the
// hash (RFC 6979) inside libsecp256k1; Randomized adds 32 fresh secure random
// bytes per signature (with the attempt number mixed in on retries), so that two
// signatures of the same data differ. Deterministic adds none on the first
// attempt (public test vectors reproduce) and the attempt number on retries; it
// is meant for tests.
enum class NonceMode { Randomized, Deterministic };

// A secp256k1 key pair. All curve arithmetic runs in libsecp256k1 (constant time).
// The private key is wiped when the pair is destroyed; it never reaches a log
// line or an exception text.
class ECKeyPair {
public:
    // From the big-endian private key (32 bytes; shorter input is read as a number
    // and left-padded). Throws SignatureException unless the key is in 1..n-1.
    explicit ECKeyPair(const QByteArray& privateKeyBytes, NonceMode mode = NonceMode::Randomized);
    ECKeyPair(const ECKeyPair& other) = default;
    ECKeyPair& operator=(const ECKeyPair& other) = default;
    ~ECKeyPair();

    // 32 secure random bytes forming a private key in 1..n-1 (uniform).
    static QByteArray generatePrivateKey();
    // A key pair of a new random private key.
    static ECKeyPair generatePair();

    // The 32 private-key bytes (a copy: wipe it when done).
    QByteArray privateKeyBytes() const;
    const PublicKey& publicKey() const { return m_publicKey; }
    // 65 bytes: 04, X, Y.
    QByteArray publicKeyBytes() const { return m_publicKey.bytes(); }
    // 33 bytes: 02/03, X (Bitcoin keys).
    QByteArray compressedPublicKeyBytes() const { return m_publicKey.compressedBytes(); }

    // Ethereum address: last 20 bytes of Keccak-256 over X and Y (32 bytes each).
    QByteArray address() const;
    // Ruvelant account key hash: last 20 bytes of SHA3-256 over X and Y (32 bytes each).
    QByteArray pubKeyHash() const;

    // Signs a 32-byte hash; v is the recovery id that libsecp256k1 takes from the
    // nonce point it signed with, so recovering with it gives this key back. s is
    // below n/2; r and s have minimal big-endian forms that begin below 0x80 (DER
    // without padding): attempts are repeated with a new nonce until both hold
    // (about two on average). Throws SignatureException for a hash that is not 32
    // bytes.
    ECSignature rsvSign(const QByteArray& hash) const;

    // Signs the hash of data (SHA3-256 or Keccak-256 by algorithm). v: the
    // recovery id for SHA3_256; for Keccak256 27 + id when chainId < 0, otherwise
    // chainId × 2 + 35 + id (EIP-155).
    ECSignature signature(const QByteArray& data, std::int64_t chainId, HashAlgorithm algorithm) const;

    // The signed transaction of a record's RLP fields: signs the RLP of fields
    // followed, when chainId >= 0, by [chainId, chainId × forkId, empty]
    // (SHA3_256) or [chainId, empty, empty] (Keccak256), numbers in minimal form
    // with 0 empty; returns the RLP of fields followed by v, r and s.
    QByteArray signMessage(const RLPList& fields, std::int64_t chainId, std::int64_t forkId,
                           HashAlgorithm algorithm) const;

private:
    std::array<unsigned char, 32> m_secret{};
    PublicKey m_publicKey;
    NonceMode m_nonceMode = NonceMode::Randomized;
};

} // namespace ruv_web3
