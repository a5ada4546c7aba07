/*
 * Compares KeyDerivationMethod with fixed results: AES-CBC encryption and decryption, the session
 * key and initial vector made from a token and a RuvID, the random nonce, and the sealed device
 * unlock record. The expected bytes come from published vectors or other tools, so a mistake
 * shared by encrypt and decrypt would still show. Two kinds of refusal are kept apart: some input
 * yields nullopt, other input throws, and errorOf turns the thrown message into text. The last
 * test joins the pieces by sealing a password and opening it again with the key text the seal
 * returned.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "common/error_of.h"
#include "flows/key_derivation_method.h"

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped literal gives a
// shorter or shifted array rather than an error.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// 64 bytes, exactly four AES blocks, so the padding block stands apart from the four published
// ones.
const QByteArray kNistPlaintext = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const QByteArray kIv = hex("000102030405060708090a0b0c0d0e0f");

// A session token (64 hex digits) and a RuvID ("0x" + 20 digits) whose digits 5
// to 16 are "aabbccddeeff".
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kRuvId = QStringLiteral("0x1111aabbccddeeff2222");

} // namespace

TEST(KeyDerivationMethod, CbcMatchesPublishedVectors)
{
    // NIST SP 800-38A F.2.1 (AES-128) and F.2.5 (AES-256); PKCS7 adds one block.
    struct Case {
        // The length of the key alone selects the cipher: 32 hex digits (16 bytes) give AES-128,
        // 64 digits (32 bytes) AES-256.
        const char* key;
        const char* ciphertext;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        const QByteArray encrypted = KeyDerivationMethod::encrypt(hex(c.key), kIv, kNistPlaintext);
        // The plaintext already fills its blocks, yet padding is still added: 64 + 16 = 80.
        EXPECT_EQ(encrypted.size(), 80);
        // The published ciphertext has no padding, so only the first 64 bytes can be compared; the
        // fifth block is covered by the decryption below.
        EXPECT_EQ(encrypted.left(64).toHex(), QByteArray(c.ciphertext));
        EXPECT_EQ(KeyDerivationMethod::decrypt(hex(c.key), kIv, encrypted), kNistPlaintext);
    }
    const QByteArray key256 = hex(cases[1].key);
    // A lone padding block, checked against `openssl enc -aes-256-cbc`.
    EXPECT_EQ(KeyDerivationMethod::encrypt(key256, kIv, {}).toHex(),
              QByteArray("7e9248e5d829ca7593f0c549db2f5b8c"));
    // 16 bytes become 32, because a full last block is followed by a whole block of padding.
    EXPECT_EQ(KeyDerivationMethod::encrypt(key256, kIv, QByteArray(16, 'x')).size(), 32);
}

TEST(KeyDerivationMethod, DecryptRefusesWhatItCannotOpen)
{
    const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray encrypted = KeyDerivationMethod::encrypt(key, kIv, QByteArrayLiteral("wallet password"));
    // A missing key or IV is a normal "nothing to open" answer, not an exception. The cases after
    // these two do throw.
    EXPECT_EQ(KeyDerivationMethod::decrypt(std::nullopt, kIv, encrypted), std::nullopt);
    EXPECT_EQ(KeyDerivationMethod::decrypt(key, std::nullopt, encrypted), std::nullopt);
    QByteArray otherKey = key;
    // The first key byte is 0x60, so zero really changes it. A wrong key can by chance leave valid
    // padding, roughly once in 256 tries; with key, IV and text all fixed, this result stays the
    // same on every run.
    otherKey[0] = 0;
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::decrypt(otherKey, kIv, encrypted); }), "invalid padding.");
    // The 15-byte password seals to one 16-byte block; cutting one byte leaves no whole block,
    // which is reported like bad padding.
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::decrypt(key, kIv, encrypted.left(15)); }),
              "invalid padding.");
    // AES takes keys of 16, 24 or 32 bytes, so 20 is refused before any data matters; the IV below
    // must be 16 bytes, not 8.
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::encrypt(key.left(20), kIv, {}); }), "invalid key length.");
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::encrypt(key, kIv.left(8), {}); }), "invalid iv.");
}

TEST(KeyDerivationMethod, SessionKeys)
{
    // Token digits 1-52, then RuvID digits 5-16.
    const QByteArray withRuvId = hex("0123456789abcdef0123456789abcdef0123456789abcdef0123aabbccddeeff");
    struct Case {
        const char* name;
        QString ruvId;
        QString token;
        // nullopt means makeKey refuses the pair without throwing.
        std::optional<QByteArray> key;
    };
    const std::optional<QByteArray> none;
    // A key is 52 token digits plus 12 more, 64 digits or 32 bytes. The 12 come from the RuvID, or
    // from a hash of the token when the RuvID is empty. Letter case and the outer RuvID digits
    // make no difference. The line break case matters because "$" in a regular expression also
    // matches just before a final newline.
    const std::vector<Case> cases = {
        {"with 0x", kRuvId, kToken, withRuvId},
        {"without 0x", kRuvId.mid(2), kToken, withRuvId},
        {"other first and last 4 digits", QStringLiteral("0x9999AABBCCDDEEFF0000"), kToken, withRuvId},
        // SHA3-256(SHA3-256(token bytes)) ends in 796ba8c0f645 (Python hashlib).
        {"without RuvID", QString(), kToken,
         hex("0123456789abcdef0123456789abcdef0123456789abcdef0123796ba8c0f645")},
        {"RuvID of 19 digits", kRuvId.left(21), kToken, none},
        {"RuvID of 21 digits", kRuvId + QLatin1Char('0'), kToken, none},
        {"RuvID not hex", QStringLiteral("0x0123456789abcdefg999"), kToken, none},
        {"token of 63", kRuvId, kToken.left(63), none},
        {"token of 65", kRuvId, kToken + QLatin1Char('0'), none},
        {"token with a line break", kRuvId, kToken + QLatin1Char('\n'), none},
        {"token of 63 without RuvID", QString(), kToken.left(63), none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyDerivationMethod::makeKey(c.ruvId, c.token), c.key) << c.name;

    // The token pattern admits every letter; a letter beyond f fails the hex reading,
    // and the error does not repeat the token.
    const QString letters = QStringLiteral("g").repeated(52) + kToken.right(12);
    // Both ways of building the key read the token as hex, so both must end in the same message.
    // The 52 + 12 characters have the right length and get past the pattern.
    for (const QString& ruvId : {kRuvId, QString()}) {
        const std::string error = errorOf([&] { KeyDerivationMethod::makeKey(ruvId, letters); });
        EXPECT_EQ(error, "Non-hex character detected in the session token");
    }
}

TEST(KeyDerivationMethod, SessionInitialVector)
{
    EXPECT_EQ(KeyDerivationMethod::initialVector(QString()), std::nullopt);
    // The last 16 bytes of SHA3-256 of the token bytes (Python hashlib).
    EXPECT_EQ(KeyDerivationMethod::initialVector(kToken), hex("053e7ce7084a87e92ac25c0d8b83ff91"));
}

TEST(KeyDerivationMethod, RandomNonceHasNoZeroAndNoRepeatedNeighbour)
{
    // The bytes are random, so one nonce proves little: 32 unfiltered bytes hold no zero about 88%
    // of the time. Over 200 rounds, 6400 bytes, a missing filter would almost surely show.
    for (int round = 0; round < 200; ++round) {
        const QByteArray nonce = KeyDerivationMethod::random();
        ASSERT_EQ(nonce.size(), 32);
        for (qsizetype i = 0; i < nonce.size(); ++i) {
            ASSERT_NE(nonce[i], '\0');
            // The first byte has no left neighbour to compare with.
            if (i > 0)
                ASSERT_NE(nonce[i], nonce[i - 1]);
        }
    }
}

TEST(KeyDerivationMethod, DeviceUnlockRecord)
{
    // The 8 stored bytes are widened to the 16 that CBC needs: reversed first, then in their own
    // order.
    EXPECT_EQ(KeyDerivationMethod::deviceUnlockIv(hex("0102030405060708")),
              hex("08070605040302010102030405060708"));

    // A record sealed by `openssl enc -aes-256-cbc` with the IV above.
    const QString crypto = QStringLiteral(
        R"({"cipher":"aes-128-ctr","cipherparams":{"cipher":"aes-128-ctr","bitLen":128,"iv":"0102030405060708"},)"
        R"("ciphertext":"49a9ec66993b5bf522284f12c8f73ee1","kdf":"scrypt","kdfparams":{"dklen":32,"n":262144,)"
        R"("p":1,"r":8,"salt":"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},"mac":""})");
    const QString key = QStringLiteral("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // Differs from the right key in the first hex digit only.
    const QString otherKey =
        QStringLiteral("100102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    EXPECT_EQ(KeyDerivationMethod::openPassword(crypto, key), QStringLiteral("pexlo"));
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::openPassword(crypto, otherKey); }), "invalid padding.");
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::openPassword(std::nullopt, key); }), "crypto is null.");
    // A broken key text is reported without repeating it.
    EXPECT_EQ(errorOf([&] { KeyDerivationMethod::openPassword(crypto, QStringLiteral("zz")); }),
              "Non-hex character detected in the unlock key");

    // The letters outside ASCII show that the text encoding survives sealing and opening.
    const QString password = QStringLiteral("wället pässword");
    const KeyDerivationMethod::DeviceUnlockRecord record = KeyDerivationMethod::sealPassword(password);
    // 64 lower-case hex digits, that is 32 bytes. This text is the key openPassword needs below.
    EXPECT_EQ(record.authentication.size(), 64);
    EXPECT_EQ(record.authentication, record.authentication.toLower());
    const QJsonObject block = QJsonDocument::fromJson(record.crypto.toUtf8()).object();
    // 16 hex digits are the 8 bytes that deviceUnlockIv widens.
    EXPECT_EQ(block[QStringLiteral("cipherparams")][QStringLiteral("iv")].toString().size(), 16);
    EXPECT_EQ(block[QStringLiteral("mac")].toString(), QString());
    EXPECT_EQ(KeyDerivationMethod::openPassword(record.crypto, record.authentication), password);
}
