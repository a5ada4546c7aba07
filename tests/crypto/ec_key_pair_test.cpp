/*
 * Tests secp256k1 key pairs: what is derived from a private key, which private keys are accepted,
 * and signing with random or deterministic nonces. Random nonces make the signature bytes
 * unpredictable, so those tests recover the public key from signature and hash and compare it with
 * the pair's. Recovery wants v as a bare recovery id, so tests that sign for a chain first
 * subtract the base that the scheme added.
 */
#include <gtest/gtest.h>

#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;

namespace {

QByteArray hex(const QByteArray& digits)
{
    return QByteArray::fromHex(digits);
}

// A 32-byte big-endian private key. The value must stay below 256, since only its low byte is
// kept.
QByteArray key(unsigned value)
{
    return QByteArray(31, '\0') + QByteArray(1, static_cast<char>(value));
}

const QByteArray kGx = hex("79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
const QByteArray kGy = hex("483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8");
const BigInt kOrder("0xfffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");

// Fixes the width at 32 bytes, the length of a full private key.
QByteArray word(const BigInt& value)
{
    return padLeft(bigIntBytes(value), 32);
}

// True when the top bit of the first byte is clear. DER integers are signed, so a first byte of 80
// or more would need an extra 00 in front; 7f would not.
bool beginsLow(const BigInt& value)
{
    return static_cast<unsigned char>(bigIntBytes(value)[0]) < 0x80;
}

} // namespace

TEST(ECKeyPair, KeyOneIsTheGenerator)
{
    const ECKeyPair pair(key(1));
    EXPECT_EQ(pair.publicKeyBytes(), hex("04") + kGx + kGy);
    EXPECT_EQ(pair.publicKey().x(), bytesToBigInt(kGx));
    EXPECT_EQ(pair.publicKey().y(), bytesToBigInt(kGy));
    // The prefix 02 marks an even Y, and kGy ends in b8. An odd Y would take 03.
    EXPECT_EQ(pair.compressedPublicKeyBytes(), hex("02") + kGx);
    EXPECT_EQ(pair.publicKey().toHex(), "04" + QString::fromLatin1((kGx + kGy).toHex()));
    EXPECT_EQ(pair.address().toHex(), "7e5f4552091a69125d5dfcb7b8c2659029395bdf");
    // SHA3-256 (FIPS 202), not Keccak-256, over X and Y.
    EXPECT_EQ(pair.pubKeyHash().toHex(), "0502987e630ea7ebb2bf1d84a65a727109385bcf");
    EXPECT_EQ(pair.privateKeyBytes(), key(1));
}

TEST(ECKeyPair, ShortCoordinateIsPaddedBeforeHashing)
{
    // 122·G has a Y coordinate below 2^248 (its first byte is 00).
    const ECKeyPair pair(key(122));
    // Skips the 04 prefix and the 32 bytes of X.
    const QByteArray y = pair.publicKeyBytes().mid(33);
    ASSERT_EQ(y.size(), 32);
    EXPECT_EQ(y[0], '\0');
    // If the leading 00 were dropped before hashing, 63 bytes would go in instead of 64 and the
    // hash would differ.
    EXPECT_EQ(pair.pubKeyHash().toHex(), "179348c747dfcac172e9f3dbee22513b55a84485");
    // The address is the last 20 bytes of the Keccak-256 hash over X and Y, without the 04 prefix.
    EXPECT_EQ(pair.address(), Tandrel_Hash::keccak_256(pair.publicKeyBytes().mid(1)).right(20));
}

TEST(ECKeyPair, PrivateKeyMustBeInRange)
{
    // Valid keys run from 1 to kOrder - 1. The rows cover empty input, zero, the first two values
    // above the range and larger ones, the last being 33 bytes long.
    const QByteArray rejected[] = {
        QByteArray(),     QByteArray(32, '\0'),   word(kOrder),
        word(kOrder + 1), QByteArray(32, '\xff'), hex("01") + QByteArray(32, '\0'), // 2^256
    };
    for (const QByteArray& bytes : rejected)
        EXPECT_THROW(ECKeyPair{bytes}, SignatureException) << bytes.toHex().toStdString();

    // The highest valid key; with kOrder rejected above, this pins the upper limit.
    EXPECT_NO_THROW(ECKeyPair{word(kOrder - 1)});
    // A key given without its leading zero bytes, or with one too many, is the same key.
    EXPECT_EQ(ECKeyPair(hex("01")).address(), ECKeyPair(key(1)).address());
    // The value decides, not the length: these 33 bytes are accepted, while 01 followed by 32
    // zeros is rejected.
    EXPECT_EQ(ECKeyPair(hex("00") + key(1)).privateKeyBytes(), key(1));
}

TEST(ECKeyPair, GeneratedPairsAreDistinctAndValid)
{
    const ECKeyPair a = ECKeyPair::generatePair();
    const ECKeyPair b = ECKeyPair::generatePair();
    EXPECT_EQ(a.privateKeyBytes().size(), 32);
    EXPECT_NE(a.privateKeyBytes(), b.privateKeyBytes());
    // Deriving the public key again from the private bytes shows that the generated halves belong
    // together.
    EXPECT_EQ(ECKeyPair(a.privateKeyBytes()).publicKey(), a.publicKey());
}

TEST(ECKeyPair, VFollowsTheScheme)
{
    struct Case {
        HashAlgorithm algorithm;
        std::int64_t chainId;
        std::int64_t base;
    };
    // With SHA3-256, v is the bare recovery id for each chain here. With Keccak-256 it is 27 plus
    // the id when there is no chain (-1), else chainId·2 + 35 plus the id: chain 1 starts at 37,
    // chain 3 at 41.
    const Case cases[] = {
        {HashAlgorithm::SHA3_256, -1, 0},  {HashAlgorithm::SHA3_256, 1, 0},
        {HashAlgorithm::SHA3_256, 7, 0},   {HashAlgorithm::Keccak256, -1, 27},
        {HashAlgorithm::Keccak256, 1, 37}, {HashAlgorithm::Keccak256, 3, 41},
    };
    const ECKeyPair pair = ECKeyPair::generatePair();
    const QByteArray data("some transaction bytes");
    for (const Case& c : cases) {
        // The id varies with the random nonce, so several signatures make it likely that both
        // values of v are met.
        for (int i = 0; i < 8; ++i) {
            ECSignature sig = pair.signature(data, c.chainId, c.algorithm);
            ASSERT_TRUE(sig.v == c.base || sig.v == c.base + 1) << sig.v << " chain " << c.chainId;
            const QByteArray hash = c.algorithm == HashAlgorithm::SHA3_256 ? Tandrel_Hash::sha3_256(data)
                                                                           : Tandrel_Hash::keccak_256(data);
            sig.v -= c.base;
            EXPECT_EQ(sig.recoverPublicKey(bytesToBigInt(hash), c.chainId), pair.publicKey());
        }
    }
}

TEST(ECKeyPair, SignaturesAreFreshAndDerFriendly)
{
    const ECKeyPair pair = ECKeyPair::generatePair();
    const QByteArray hash = Tandrel_Hash::sha3_256("payload");
    // If (r, s) is a valid signature, so is (r, kOrder - s). Keeping s in the lower half admits
    // just one of the two.
    const BigInt halfOrder = kOrder / 2;
    ECSignature previous;
    for (int i = 0; i < 64; ++i) {
        const ECSignature sig = pair.rsvSign(hash);
        // A random r has its top bit clear only about half the time, so 64 passes in a row show
        // that rsvSign selects such values.
        EXPECT_TRUE(beginsLow(sig.r) && beginsLow(sig.s)) << sig.toRawHex().toStdString();
        EXPECT_LE(sig.s, halfOrder);
        EXPECT_NE(sig, previous);
        // An equal r would mean a repeated nonce, and signing two different hashes with one nonce
        // reveals the private key.
        EXPECT_NE(sig.r, previous.r);
        previous = sig;
    }
    // rsvSign takes a finished 32-byte hash; a shorter one is refused, not padded.
    EXPECT_THROW(pair.rsvSign(hash.left(31)), SignatureException);

    const ECKeyPair fixed(pair.privateKeyBytes(), NonceMode::Deterministic);
    EXPECT_EQ(fixed.rsvSign(hash), fixed.rsvSign(hash));
}

TEST(ECKeyPair, DeterministicModeMatchesRfc6979)
{
    // The EIP-155 example: key 0x4646…46 signs the Keccak-256 hash of the
    // transaction's signing list.
    const QByteArray signingHash = hex("daf5a779ae972f972197303d7b574746c7ef83eadac0f2791ad23db92e4c8e53");
    const ECKeyPair pair(QByteArray(32, '\x46'), NonceMode::Deterministic);
    const ECSignature sig = pair.rsvSign(signingHash);
    EXPECT_EQ(sig.toRawHex(), "28ef61340bd939bc2195fe537567866003e1a15d3c71ff63e1590620aa636276"
                              "67cbe9d8997f761aecb703304b3800ccf555c9f3dc64214b297fb1966a3b6d83");
    EXPECT_EQ(sig.v, 0);
}

TEST(ECSignature, RawHexAndRecoveryErrors)
{
    // r and s take 64 hex digits each, zeros included, so the text can be split in the middle. It
    // does not carry v.
    EXPECT_EQ(ECSignature(1, 2, 0).toRawHex(), QString(63, '0') + "1" + QString(63, '0') + "2");
    EXPECT_EQ(ECSignature(1, 2, 0).toString(), ECSignature(1, 2, 0).toRawHex());

    const ECKeyPair pair(key(7));
    const QByteArray hash = Tandrel_Hash::sha3_256("x");
    const ECSignature good = pair.rsvSign(hash);
    const BigInt z = bytesToBigInt(hash);
    EXPECT_EQ(good.recoverPublicKey(z), pair.publicKey());
    // A wrong hash does not make recovery fail: it yields another key, so the caller has to
    // compare keys.
    EXPECT_NE(good.recoverPublicKey(z + 1), pair.publicKey());

    // The rows have v outside 0 to 3, r or s at zero, r equal to the order, and r too large for
    // 256 bits.
    const ECSignature bad[] = {
        ECSignature(good.r, good.s, 4),      ECSignature(good.r, good.s, -1),
        ECSignature(0, good.s, good.v),      ECSignature(good.r, 0, good.v),
        ECSignature(kOrder, good.s, good.v), ECSignature(BigInt(1) << 256, 1, 0),
    };
    for (const ECSignature& sig : bad)
        EXPECT_THROW(sig.recoverPublicKey(z), SignatureException) << sig.toRawHex().toStdString();
    EXPECT_THROW(good.recoverPublicKey(BigInt(1) << 256), SignatureException);
}

TEST(ECKeyPair, SignMessageAppendsChainItems)
{
    // Recovering the signer over the expected signing list proves which list was signed.
    struct Case {
        HashAlgorithm algorithm;
        std::int64_t chainId;
        std::int64_t forkId;
        RLPList extra;
        std::int64_t vBase;
    };
    // Without a chain (-1) nothing is appended and the fork id has no effect. Otherwise three
    // items follow the fields: the chain id, a fork item and an empty one. The fork item is 06 for
    // chain 2 with fork 3, and empty in the rows with fork id 0 and in the Keccak-256 row.
    const Case cases[] = {
        {HashAlgorithm::SHA3_256, -1, 5, {}, 0},
        {HashAlgorithm::SHA3_256, 1, 0, {hex("01"), QByteArray(), QByteArray()}, 0},
        {HashAlgorithm::SHA3_256, 2, 0, {hex("02"), QByteArray(), QByteArray()}, 0},
        {HashAlgorithm::SHA3_256, 2, 3, {hex("02"), hex("06"), QByteArray()}, 0},
        {HashAlgorithm::Keccak256, -1, 3, {}, 27},
        {HashAlgorithm::Keccak256, 1, 3, {hex("01"), QByteArray(), QByteArray()}, 37},
    };
    const ECKeyPair pair = ECKeyPair::generatePair();
    const RLPList fields{QString("0x00000000000000010001"), 0, 1, BigInt(21000), QByteArray()};
    for (const Case& c : cases) {
        const RlpItem signedTx = decodeRlp(pair.signMessage(fields, c.chainId, c.forkId, c.algorithm));
        ASSERT_EQ(signedTx.list().size(), fields.size() + 3);
        RLPList signingList = fields;
        signingList.insert(signingList.end(), c.extra.begin(), c.extra.end());
        const QByteArray encoded = encodeRlp(signingList);
        const QByteArray hash = c.algorithm == HashAlgorithm::SHA3_256 ? Tandrel_Hash::sha3_256(encoded)
                                                                       : Tandrel_Hash::keccak_256(encoded);
        const auto& items = signedTx.list();
        // The five fields are followed by v, r and s, at indexes 5, 6 and 7. The items appended
        // for signing are not in the signed list.
        const ECSignature sig(bytesToBigInt(items[6].bytes()), bytesToBigInt(items[7].bytes()),
                              static_cast<std::int64_t>(bytesToBigInt(items[5].bytes())) - c.vBase);
        EXPECT_EQ(sig.recoverPublicKey(bytesToBigInt(hash)), pair.publicKey())
            << c.chainId << "/" << c.forkId;
    }
}
