// Signatures of every scheme checked with an independent verifier (OpenSSL's
// ECDSA over secp256k1) and by recovering the signer's key with their v, for many
// keys and messages, in both nonce modes.
#include <gtest/gtest.h>

#include <memory>

#include <QCryptographicHash>

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;

namespace {

// The order of the secp256k1 group. Half of it is the upper bound the main test puts on s.
const BigInt kOrder("0xfffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");

// The free function is a template argument, so the deleter holds no state and each OpenSSL type
// gets a unique_ptr type of its own. A null pointer never reaches Free, because unique_ptr skips
// its deleter then.
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using EcdsaSig = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;

// OpenSSL's public key of the 65-byte uncompressed point.
PKey openSslKey(const QByteArray& point)
{
    // The parameter array is built from the builder's entries and is a separate allocation, so
    // both are freed, and only after EVP_PKEY_fromdata has read the array.
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "secp256k1", 0);
    OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.constData(), size_t(point.size()));
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    PKeyCtx context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    // A failure at either step returns an empty PKey, which the caller has to test before it
    // verifies anything.
    if (EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
        key = nullptr;
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    return PKey(key);
}

// Whether OpenSSL accepts (r, s) as the signature of the 32-byte hash.
bool openSslVerifies(EVP_PKEY* key, const QByteArray& hash, const ECSignature& sig)
{
    EcdsaSig ecdsa(ECDSA_SIG_new());
    // BN_bin2bn below reads exactly 32 bytes, so an r or s with fewer bytes needs zeros in front.
    const QByteArray r = padLeft(bigIntBytes(sig.r), 32);
    const QByteArray s = padLeft(bigIntBytes(sig.s), 32);
    // ECDSA_SIG_set0 takes ownership of both numbers: they are freed together with ecdsa and must
    // not be freed here.
    ECDSA_SIG_set0(ecdsa.get(), BN_bin2bn(reinterpret_cast<const unsigned char*>(r.constData()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(s.constData()), 32, nullptr));
    // With a null der, i2d_ECDSA_SIG allocates the buffer itself, which is why OPENSSL_free
    // follows on the way out.
    unsigned char* der = nullptr;
    const int derSize = i2d_ECDSA_SIG(ecdsa.get(), &der);
    PKeyCtx context(EVP_PKEY_CTX_new(key, nullptr));
    // The size is tested first, since a negative one cast to size_t would become huge.
    // EVP_PKEY_verify can also return 0 or a negative number, so only a result of exactly 1 counts
    // as accepted.
    const bool ok =
        derSize > 0 && EVP_PKEY_verify_init(context.get()) == 1 &&
        EVP_PKEY_verify(context.get(), der, size_t(derSize),
                        reinterpret_cast<const unsigned char*>(hash.constData()), size_t(hash.size())) == 1;
    OPENSSL_free(der);
    return ok;
}

bool beginsLow(const BigInt& value)
{
    const QByteArray bytes = bigIntBytes(value);
    return bytes.isEmpty() || static_cast<unsigned char>(bytes[0]) < 0x80;
}

// The three chains' ways to a signature: the hash that is signed and the v that
// holds the bare recovery id.
struct Scheme {
    const char* name;
    // Gives the hash that the verifier and the key recovery use, computed apart from sign, which
    // is handed the raw data.
    QByteArray (*hash)(const QByteArray& data);
    ECSignature (*sign)(const ECKeyPair& pair, const QByteArray& data);
    // Subtracted from the v of a signature to leave the recovery id.
    std::int64_t vBase;
};

const Scheme kSchemes[] = {
    {"Ruvelant", [](const QByteArray& data) { return Tandrel_Hash::sha3_256(data); },
     [](const ECKeyPair& pair, const QByteArray& data) {
         return pair.signature(data, 1, HashAlgorithm::SHA3_256);
     },
     0},
    {"Ethereum", [](const QByteArray& data) { return Tandrel_Hash::keccak_256(data); },
     [](const ECKeyPair& pair, const QByteArray& data) {
         // This 5 and the one in vBase must stay the same: 5 * 2 + 35 = 45, so a v of 46 leaves
         // recovery id 1.
         return pair.signature(data, 5, HashAlgorithm::Keccak256);
     },
     5 * 2 + 35},
    {"Bitcoin",
     [](const QByteArray& data) {
         return QCryptographicHash::hash(QCryptographicHash::hash(data, QCryptographicHash::Sha256),
                                         QCryptographicHash::Sha256);
     },
     [](const ECKeyPair& pair, const QByteArray& data) {
         // btc::Sign::sign is given the finished double hash, whereas the other two schemes pass
         // the data and name the algorithm.
         return btc::Sign::sign(pair, btc::RIPEMD256::digestSHA256(btc::RIPEMD256::digestSHA256(data)));
     },
     0},
};

} // namespace

// Makes 2 modes * 48 keys * 4 messages * 3 schemes = 1152 signatures.
TEST(Signing, ManyKeysAndMessagesVerifyAndRecover)
{
    // The order is odd, so the division rounds down, and s and order - s can never both pass the
    // bound.
    const BigInt halfOrder = kOrder / 2;
    for (const NonceMode mode : {NonceMode::Randomized, NonceMode::Deterministic}) {
        for (int k = 0; k < 48; ++k) {
            const QByteArray secret = ECKeyPair::generatePrivateKey();
            const ECKeyPair pair(secret, mode);
            const PKey verifier = openSslKey(pair.publicKeyBytes());
            ASSERT_TRUE(verifier);
            for (int m = 0; m < 4; ++m) {
                const QByteArray data =
                    QByteArray("transaction ") + QByteArray::number(k) + ' ' + QByteArray::number(m);
                for (const Scheme& scheme : kSchemes) {
                    SCOPED_TRACE(scheme.name);
                    const QByteArray hash = scheme.hash(data);
                    ECSignature sig = scheme.sign(pair, data);
                    // A first byte under 0x80 keeps DER from putting a zero byte in front of r or
                    // s.
                    EXPECT_TRUE(beginsLow(sig.r) && beginsLow(sig.s)) << sig.toRawHex().toStdString();
                    EXPECT_GT(sig.r, 0);
                    EXPECT_GT(sig.s, 0);
                    EXPECT_LE(sig.s, halfOrder);
                    EXPECT_TRUE(openSslVerifies(verifier.get(), hash, sig)) << sig.toRawHex().toStdString();
                    // Changes sig itself, so that recovery below sees the bare id. The range
                    // checks are ASSERTs because recovery makes no sense with an id outside 0 to
                    // 3.
                    sig.v -= scheme.vBase;
                    ASSERT_GE(sig.v, 0);
                    ASSERT_LE(sig.v, 3);
                    EXPECT_EQ(sig.recoverPublicKey(bytesToBigInt(hash), 0), pair.publicKey());
                }
            }
        }
    }
}

TEST(Signing, DeterministicRetriesStayReproducible)
{
    // Many hashes under one key: about half of them need a retry, whose nonce
    // comes from the attempt number alone.
    const ECKeyPair pair(QByteArray(31, '\0') + QByteArray(1, '\x07'), NonceMode::Deterministic);
    // A second object made from the exported key bytes shows that the signatures depend on the key
    // and hash, not on state kept in one pair.
    const ECKeyPair again(pair.privateKeyBytes(), NonceMode::Deterministic);
    for (int i = 0; i < 64; ++i) {
        const QByteArray hash = Tandrel_Hash::sha3_256(QByteArray::number(i));
        EXPECT_EQ(pair.rsvSign(hash), again.rsvSign(hash)) << i;
    }
}
