#include "ruv_web3/crypto/ec_key_pair.h"

#include <cstring>

#include <openssl/crypto.h>

#include "ruv_web3/crypto/secp256k1_support.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/console.h"

namespace ruv_web3 {

using crypto_detail::secp256k1Context;

namespace {

// Retries are needed about every other attempt (the first-byte rule on r and s);
// this many failures in a row mean something is broken, not bad luck.
constexpr int kMaxSignAttempts = 1000;

QByteArray digest(const QByteArray& data, HashAlgorithm algorithm)
{
    return algorithm == HashAlgorithm::SHA3_256 ? Tandrel_Hash::sha3_256(data)
                                                : Tandrel_Hash::keccak_256(data);
}

// True when the minimal big-endian form of the 32-byte word begins below 0x80.
bool minimalFormBeginsLow(const unsigned char* word)
{
    for (int i = 0; i < 32; ++i) {
        if (word[i] != 0)
            return word[i] < 0x80;
    }
    return true;
}

// 32 bytes of the secure random source for one signature's nonces. A call of
// the source costs a few microseconds whatever its size, so each thread draws a
// kilobyte at a time and hands it out in 32-byte seeds, wiping each as it goes.
// The seed only adds entropy to the key-and-hash nonce of RFC 6979: a seed seen
// twice (a forked process) would give the same signature of the same hash, never
// a nonce reused for another hash.
void drawNonceSeed(std::array<unsigned char, 32>& seed)
{
    struct Pool {
        std::array<unsigned char, 1024> bytes{};
        std::size_t used = bytes.size();
        ~Pool() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    };
    thread_local Pool pool;
    if (pool.used + seed.size() > pool.bytes.size()) {
        crypto_detail::secureRandomBytes(pool.bytes.data(), pool.bytes.size());
        pool.used = 0;
    }
    std::memcpy(seed.data(), pool.bytes.data() + pool.used, seed.size());
    OPENSSL_cleanse(pool.bytes.data() + pool.used, seed.size());
    pool.used += seed.size();
}

QString hexOf(const unsigned char* data, int size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), size).toHex());
}

} // namespace

ECKeyPair::ECKeyPair(const QByteArray& privateKeyBytes, NonceMode mode) : m_nonceMode(mode)
{
    qsizetype first = 0;
    while (first < privateKeyBytes.size() && privateKeyBytes[first] == '\0')
        ++first;
    const qsizetype length = privateKeyBytes.size() - first;
    if (length == 0 || length > 32)
        throw SignatureException("Invalid private key");
    std::copy(privateKeyBytes.begin() + first, privateKeyBytes.end(), m_secret.begin() + (32 - length));

    const secp256k1_context* context = secp256k1Context();
    secp256k1_pubkey key;
    if (secp256k1_ec_seckey_verify(context, m_secret.data()) != 1 ||
        secp256k1_ec_pubkey_create(context, &key, m_secret.data()) != 1) {
        OPENSSL_cleanse(m_secret.data(), m_secret.size());
        throw SignatureException("Invalid private key");
    }
    m_publicKey = PublicKey::fromBytes(crypto_detail::serializeUncompressed(key));
}

ECKeyPair::~ECKeyPair()
{
    OPENSSL_cleanse(m_secret.data(), m_secret.size());
}

QByteArray ECKeyPair::generatePrivateKey()
{
    std::array<unsigned char, 32> candidate{};
    do {
        crypto_detail::secureRandomBytes(candidate.data(), candidate.size());
    } while (secp256k1_ec_seckey_verify(secp256k1Context(), candidate.data()) != 1);
    QByteArray out(reinterpret_cast<const char*>(candidate.data()), 32);
    OPENSSL_cleanse(candidate.data(), candidate.size());
    return out;
}

ECKeyPair ECKeyPair::generatePair()
{
    QByteArray key = generatePrivateKey();
    ECKeyPair pair(key);
    OPENSSL_cleanse(key.data(), key.size());
    return pair;
}

QByteArray ECKeyPair::privateKeyBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(m_secret.data()), 32);
}

QByteArray ECKeyPair::address() const
{
    return Tandrel_Hash::keccak_256(m_publicKey.bytes().mid(1)).right(20);
}

QByteArray ECKeyPair::pubKeyHash() const
{
    return Tandrel_Hash::sha3_256(m_publicKey.bytes().mid(1)).right(20);
}

ECSignature ECKeyPair::rsvSign(const QByteArray& hash) const
{
    if (hash.size() != 32)
        throw SignatureException("The hash to sign must be 32 bytes");
    const auto* message = reinterpret_cast<const unsigned char*>(hash.constData());
    const secp256k1_context* context = secp256k1Context();

    // Extra data for the RFC 6979 nonce: one seed per signature (secure random
    // bytes, or zeros in deterministic mode) with the attempt number mixed into
    // its first bytes, so that every attempt gets a new nonce without another
    // draw from the random source. The deterministic mode's first attempt passes
    // none, so that public test vectors reproduce.
    std::array<unsigned char, 32> seed{};
    const bool randomized = m_nonceMode == NonceMode::Randomized;
    if (randomized)
        drawNonceSeed(seed);

    for (int attempt = 0; attempt < kMaxSignAttempts; ++attempt) {
        std::array<unsigned char, 32> extra = seed;
        for (int i = 0; i < 4; ++i)
            extra[i] ^= static_cast<unsigned char>(attempt >> (8 * i));
        const void* extraData = randomized || attempt > 0 ? extra.data() : nullptr;

        secp256k1_ecdsa_recoverable_signature signature;
        const int signedOk = secp256k1_ecdsa_sign_recoverable(context, &signature, message, m_secret.data(),
                                                              secp256k1_nonce_function_rfc6979, extraData);
        OPENSSL_cleanse(extra.data(), extra.size());
        if (signedOk != 1)
            continue;
        // The library gives s below n/2 and the recovery id of the nonce point it
        // used (the parity of its y and whether its x exceeded n); r is the only
        // part the retry rule usually rejects, and it is looked at first.
        unsigned char compact[64];
        int recId = -1;
        secp256k1_ecdsa_recoverable_signature_serialize_compact(context, compact, &recId, &signature);
        if (!minimalFormBeginsLow(compact) || !minimalFormBeginsLow(compact + 32))
            continue;
        if (recId < 0 || recId > 3) {
            writeConsoleLine(
                QStringLiteral("Could not construct a recoverable key. Are your credentials valid?"));
            continue;
        }
        OPENSSL_cleanse(seed.data(), seed.size());
        if (needPrint()) {
            logPrint(QStringLiteral("found!! [recId : %1]").arg(recId));
            logPrint(QStringLiteral("=== sign ==="));
            logPrint(QStringLiteral("z : ") + hexOf(message, 32));
            logPrint(QStringLiteral("r : ") + hexOf(compact, 32));
            logPrint(QStringLiteral("s : ") + hexOf(compact + 32, 32));
            logPrint(QStringLiteral("recId : %1").arg(recId));
            logPrint(QStringLiteral("=== ==="));
        }
        return ECSignature(bytesToBigInt(QByteArray(reinterpret_cast<const char*>(compact), 32)),
                           bytesToBigInt(QByteArray(reinterpret_cast<const char*>(compact + 32), 32)), recId);
    }
    OPENSSL_cleanse(seed.data(), seed.size());
    throw SignatureException("Could not construct a recoverable key. Are your credentials valid?");
}

ECSignature ECKeyPair::signature(const QByteArray& data, std::int64_t chainId, HashAlgorithm algorithm) const
{
    ECSignature result = rsvSign(digest(data, algorithm));
    if (algorithm == HashAlgorithm::Keccak256)
        result.v += chainId < 0 ? 27 : chainId * 2 + 35;
    return result;
}

QByteArray ECKeyPair::signMessage(const RLPList& fields, std::int64_t chainId, std::int64_t forkId,
                                  HashAlgorithm algorithm) const
{
    if (needPrint())
        logPrint(QStringLiteral("txMessage : ") + hexEncode(encodeRlp(fields)));
    RLPList signingList = fields;
    if (chainId >= 0) {
        signingList.emplace_back(intBytes(chainId));
        if (algorithm == HashAlgorithm::SHA3_256)
            signingList.emplace_back(bigIntBytes(BigInt(chainId) * forkId));
        else
            signingList.emplace_back(QByteArray());
        signingList.emplace_back(QByteArray());
    }
    const QByteArray encoded = encodeRlp(signingList);
    if (needPrint())
        logPrint(QStringLiteral("encodedTransaction : ") + hexEncode(encoded));
    const ECSignature sig = signature(encoded, chainId, algorithm);

    RLPList signedList = fields;
    signedList.emplace_back(bigIntBytes(BigInt(sig.v)));
    signedList.emplace_back(bigIntBytes(sig.r));
    signedList.emplace_back(bigIntBytes(sig.s));
    return encodeRlp(signedList);
}

} // namespace ruv_web3
