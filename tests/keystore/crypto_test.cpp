/*
 * Checks the encrypted key block of a keystore, from its JSON text through password derivation,
 * MAC check and AES counter mode back to the private key. The tests share one fixed block with its
 * known password, derived key and private key, and parse it afresh for each use, so a change made
 * in one test can't reach another. A password becomes a derived key, the MAC over that key and the
 * ciphertext is compared, and decryption follows only if it matches. runTask drives the coroutines
 * to their end, and errorOf turns a thrown error into its text, so the tests pin exact messages as
 * well as refusals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>

#include "common/error_of.h"
#include "common/task_helpers.h"
#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_web3/utils/errors.h"

using namespace ruv_keystore;

namespace {

// fromHex skips characters that aren't hex digits, so a typo in a literal here shortens the bytes
// without an error. The reader under test is stricter and throws on "zz".
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A block made independently (Python's hashlib.scrypt, AES-128-ECB key stream,
// hashlib.sha3_256) for private key 1 under "pexlo-test", N = 1024.
const char* const kBlockText =
    R"({"cipher":"aes-128-ctr","cipherparams":{"cipher":"aes-128-ctr","bitLen":128,"iv":"0102030405060708"},)"
    R"("ciphertext":"dbbdf144f2240c9c6ac59b73c604494ba79478619f5817e00894e2cffee0798f","kdf":"scrypt",)"
    R"("kdfparams":{"dklen":32,"n":1024,"p":1,"r":8,)"
    R"("salt":"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},)"
    R"("mac":"f4fab3e10d2d4cd0d976a9f4bfc07f4384259cf200ed4f0c3da612425d37c989"})";
// The password, both keys and the block text belong together: the derived key holds only for this
// password with the block's salt and scrypt settings. Changing one means computing the others
// again.
const QString kPassword = QStringLiteral("pexlo-test");
const QByteArray kPrivateKey = hex("0000000000000000000000000000000000000000000000000000000000000001");
const QByteArray kDerivedKey = hex("fd1f71725227934b6cbb322aaca58078556b14971f47850c1f4f9fd75d819ca7");

// Parses anew on each call and returns a value, so callers may edit the result freely.
QJsonObject blockJson()
{
    return QJsonDocument::fromJson(kBlockText).object();
}
Crypto block()
{
    return Crypto::fromJson(blockJson());
}

} // namespace

// A QJsonObject sorts its keys, so the order in the text is lost on reading and the writer has to
// restore it. In this block only "cipherparams" shows the difference: it has "cipher" before
// "bitLen", which sorting would swap. The comparison is byte for byte, so spacing and the case of
// hex digits count too.
TEST(Crypto, ReadsAndWritesTheBlockInKeyOrder)
{
    EXPECT_EQ(block().toJson().toJson(), QByteArray(kBlockText));
}

TEST(Crypto, OpensAKnownBlock)
{
    const Crypto crypto = block();
    // The steps are first run one at a time, with the derived key passed along, then through the
    // two calls that start from the password. Both ways have to agree.
    const QByteArray key = runTask(crypto.asyncDeriveKey(kPassword));
    EXPECT_EQ(key, kDerivedKey);
    EXPECT_TRUE(crypto.verifyWithKdf(key));
    EXPECT_EQ(runTask(crypto.asyncDecrypt(key)), kPrivateKey);
    EXPECT_EQ(runTask(crypto.asyncRestoreKey(kPassword)), kPrivateKey);
    EXPECT_TRUE(runTask(crypto.asyncVerify(kPassword)));
}

TEST(Crypto, WrongPasswordIsRefusedWithoutDecrypting)
{
    const Crypto crypto = block();
    // A null password and one that differs only in the case of its last letter. Both still derive
    // a key of full length, so it is the MAC that refuses them.
    for (const QString& wrong : {QString(), QStringLiteral("pexlo-tesT")}) {
        EXPECT_FALSE(runTask(crypto.asyncVerify(wrong)));
        EXPECT_EQ(errorOf([&] { runTask(crypto.asyncRestoreKey(wrong)); }), "invalid mac.");
        const QByteArray key = runTask(crypto.asyncDeriveKey(wrong));
        EXPECT_FALSE(crypto.verifyWithKdf(key));
        EXPECT_EQ(errorOf([&] { runTask(crypto.asyncDecrypt(key)); }), "invalid mac.");
    }
    // A derived key too short for a MAC is an error, not a wrong password.
    EXPECT_EQ(errorOf([&] { runTask(crypto.asyncDecrypt(QByteArray(8, 'k'))); }), "invalid derived key.");
}

TEST(Crypto, RoundTripOfANewKey)
{
    const Crypto fresh = Crypto::newInstance();
    // Keeps the generated IV and salt but lowers N to 16, which makes the derivation cheap. The
    // ciphertext and MAC stay empty here because both need the derived key, which comes from these
    // very parameters.
    const Crypto small(fresh.getCipherParams(), {},
                       ScryptKdfParams(32, 16, 1, 8, fresh.getKdfParams().getSalt()), {});
    const QByteArray key = runTask(small.asyncDeriveKey(QStringLiteral("pw")));
    const QByteArray ciphertext = small.getCipherParams().encrypt(key, kPrivateKey);
    // The MAC covers the ciphertext, so encryption has to come first, and the same derived key
    // serves both.
    const Crypto made(small.getCipherParams(), ciphertext, small.getKdfParams(),
                      Crypto::makeMac(key, ciphertext));

    // Counter mode adds no padding: 32 bytes of key give 32 bytes of ciphertext.
    EXPECT_EQ(made.getCiphertext().size(), 32);
    EXPECT_EQ(made.getMac().size(), 32);
    const Crypto reread = Crypto::fromJson(made.toJson().toJsonValue().toObject());
    EXPECT_EQ(reread, made);
    EXPECT_EQ(runTask(reread.asyncRestoreKey(QStringLiteral("pw"))), kPrivateKey);
}

TEST(Crypto, FreshBlockDefaults)
{
    const QJsonObject json = Crypto::newInstance().toJson().toJsonValue().toObject();
    const QJsonObject kdf = json[QStringLiteral("kdfparams")].toObject();
    // Lengths count hex digits: 16 digits are an 8-byte IV, 64 digits a 32-byte salt.
    EXPECT_EQ(json[QStringLiteral("cipherparams")][QStringLiteral("iv")].toString().size(), 16);
    EXPECT_EQ(kdf[QStringLiteral("salt")].toString().size(), 64);
    EXPECT_EQ(kdf[QStringLiteral("n")].toInteger(), 262144);
    EXPECT_EQ(kdf[QStringLiteral("r")].toInteger(), 8);
    EXPECT_EQ(kdf[QStringLiteral("p")].toInteger(), 1);
    EXPECT_EQ(kdf[QStringLiteral("dklen")].toInteger(), 32);
    EXPECT_EQ(json[QStringLiteral("ciphertext")].toString(), QString());
    EXPECT_EQ(json[QStringLiteral("mac")].toString(), QString());
    // Nothing can be checked against a block without a ciphertext.
    EXPECT_EQ(errorOf([] { runTask(Crypto::newInstance().asyncVerify(QString())); }), "invalid ciphertext.");
}

// Tests that are not about the cost make new blocks cheap; only new blocks change,
// and only while the setting lives.
TEST(Crypto, TestCostAppliesToNewBlocksWhileItLives)
{
    {
        // The setting needs a name: an unnamed temporary would end at its semicolon, before the
        // next line makes a block. The inner braces end its life ahead of the check of the default
        // below.
        const ScryptKdfParams::TestCost cheap(1024);
        EXPECT_EQ(Crypto::newInstance().getKdfParams().getN(), 1024);
        EXPECT_EQ(Crypto::fromJson(blockJson()).getKdfParams().getN(), block().getKdfParams().getN());
    }
    EXPECT_EQ(Crypto::newInstance().getKdfParams().getN(), ScryptKdfParams::DEFAULT_N);
    // The test cost has limits as well: 1000 is not a power of two, and the next value is twice
    // the maximum.
    EXPECT_THROW(ScryptKdfParams::TestCost(1000), std::invalid_argument);
    EXPECT_THROW(ScryptKdfParams::TestCost(ScryptKdfParams::MAX_N * 2), std::invalid_argument);
}

TEST(Crypto, ReadingIsLenientWhereTheFormatAllowsIt)
{
    QJsonObject json = blockJson();
    // The same bytes as in the fixed block, in upper case and with a space inside.
    json[QStringLiteral("ciphertext")] =
        QStringLiteral("DBBDF144 F2240C9C6AC59B73C604494BA79478619F5817E00894E2CFFEE0798F");
    // toObject returns a copy, so the edited object must be stored back into the block to take
    // effect.
    QJsonObject cipher = json[QStringLiteral("cipherparams")].toObject();
    cipher[QStringLiteral("cipher")] = QStringLiteral("aes-256-cbc");
    cipher[QStringLiteral("bitLen")] = 256;
    cipher[QStringLiteral("iv")] = QStringLiteral("102030405060708"); // odd: a "0" in front
    json[QStringLiteral("cipherparams")] = cipher;
    // Only the salt is given, so dklen, n, p and r must come from the defaults. Sixteen times "ab"
    // is 16 bytes, which is accepted, while 8 bytes are refused in the test of bad blocks.
    json[QStringLiteral("kdfparams")] =
        QJsonObject{{QStringLiteral("salt"), QString(QStringLiteral("ab")).repeated(16)}};

    const Crypto crypto = Crypto::fromJson(json);
    EXPECT_EQ(crypto.getCiphertext(), block().getCiphertext());
    EXPECT_EQ(crypto.getCipherParams().getIv(), hex("0102030405060708"));
    // The cipher name and bit length inside "cipherparams" are not taken from the input:
    // "aes-256-cbc" and 256 went in, and the fixed values come out.
    EXPECT_EQ(crypto.getCipherParams().getCipher(), QStringLiteral("aes-128-ctr"));
    EXPECT_EQ(crypto.getCipherParams().getBitLen(), 128);
    const ScryptKdfParams& kdf = crypto.getKdfParams();
    EXPECT_EQ((std::vector<qint64>{kdf.getDklen(), kdf.getN(), kdf.getP(), kdf.getR()}),
              (std::vector<qint64>{32, 262144, 1, 8}));
    // Writing normalises what was read leniently: the IV regains its leading zero and the
    // ciphertext is in lower case without the space.
    const QByteArray text = crypto.toJson().toJson();
    EXPECT_TRUE(
        text.contains(R"("cipherparams":{"cipher":"aes-128-ctr","bitLen":128,"iv":"0102030405060708"})"));
    EXPECT_TRUE(text.contains(R"("ciphertext":"dbbdf144f2240c9c)"));
}

TEST(Crypto, RefusesBadBlocksInOrder)
{
    using Edit = std::function<void(QJsonObject&)>;
    // Makes an edit of one member of "kdfparams"; an undefined value removes the member. The
    // lambdas keep only the key's pointer, so pass a string literal, which outlives the case
    // table.
    const auto kdfEdit = [](const char* key, QJsonValue value) -> Edit {
        return [key, value](QJsonObject& json) {
            QJsonObject kdf = json[QStringLiteral("kdfparams")].toObject();
            if (value.isUndefined())
                kdf.remove(QLatin1String(key));
            else
                kdf[QLatin1String(key)] = value;
            json[QStringLiteral("kdfparams")] = kdf;
        };
    };
    const auto set = [](const char* key, QJsonValue value) -> Edit {
        return [key, value](QJsonObject& json) {
            if (value.isUndefined())
                json.remove(QLatin1String(key));
            else
                json[QLatin1String(key)] = value;
        };
    };
    // Replaces the whole "cipherparams" object, so its cipher name and bit length go too. That
    // leaves the IV as the only possible cause of the error, since reading doesn't depend on the
    // other two.
    const auto iv = [](const char* text) -> Edit {
        return [text](QJsonObject& json) {
            json[QStringLiteral("cipherparams")] = QJsonObject{{QStringLiteral("iv"), QLatin1String(text)}};
        };
    };
    // Undefined is not the same as JSON null, which a default-built QJsonValue would hold. The
    // edits take only undefined as "remove".
    const QJsonValue absent(QJsonValue::Undefined);
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::string error;
    };
    // Cases with several faults fix the order of the checks: cipher, IV, kdf, salt, ciphertext,
    // MAC. Scrypt needs about 128·N·r bytes, so N = 2^20 with r = 16 asks for 2 GiB, over the
    // bound. With r = 1 and p = 64 memory is only 128 MiB, but N·r·p is 2^26 against 2^21 for the
    // defaults, so the separate bound on work has to catch it.
    const std::vector<Case> cases = {
        {"no cipher", {set("cipher", absent)}, "cipherParams is null."},
        {"cipher in upper case", {set("cipher", QStringLiteral("AES-128-CTR"))}, "cipherParams is null."},
        {"before everything else",
         {set("cipher", absent), set("kdf", absent), set("mac", absent)},
         "cipherParams is null."},
        {"no cipherparams", {set("cipherparams", absent)}, "invalid iv."},
        {"cipherparams without iv", {set("cipherparams", QJsonObject())}, "invalid iv."},
        {"iv of 4 bytes", {iv("01020304")}, "invalid iv."},
        {"iv of 12 bytes", {iv("0102030405060708090a0b0c")}, "invalid iv."},
        {"iv before kdf", {iv(""), set("kdf", absent)}, "invalid iv."},
        {"iv not hex", {iv("01020304050607zz")}, "Non-hex character detected in 01020304050607zz"},
        {"no kdf", {set("kdf", absent)}, "kdfParams is null."},
        {"other kdf", {set("kdf", QStringLiteral("pbkdf2"))}, "kdfParams is null."},
        {"no kdfparams", {set("kdfparams", absent)}, "kdfParams is null."},
        {"no salt", {kdfEdit("salt", absent)}, "invalid salt."},
        {"salt of 8 bytes", {kdfEdit("salt", QStringLiteral("0102030405060708"))}, "invalid salt."},
        {"salt before ciphertext", {kdfEdit("salt", absent), set("ciphertext", absent)}, "invalid salt."},
        {"dklen 64", {kdfEdit("dklen", 64)}, "invalid dklen."},
        {"n not a power of two", {kdfEdit("n", 1000)}, "invalid n."},
        {"n of 1", {kdfEdit("n", 1)}, "invalid n."},
        {"n above 2^20", {kdfEdit("n", 1 << 21)}, "invalid n."},
        {"n negative", {kdfEdit("n", -1024)}, "invalid n."},
        {"n as text", {kdfEdit("n", QStringLiteral("1024"))}, "invalid n."},
        {"n with a fraction", {kdfEdit("n", 1024.5)}, "invalid n."},
        {"r of 0", {kdfEdit("r", 0)}, "invalid r or p."},
        {"r times p above 64", {kdfEdit("r", 16), kdfEdit("p", 8)}, "invalid r or p."},
        {"p as huge number", {kdfEdit("p", 1e30)}, "invalid r or p."},
        {"memory above 1 GiB", {kdfEdit("n", 1 << 20), kdfEdit("r", 16)}, "invalid kdfparams."},
        // Within the memory bound, but 32 times the work of a default derivation.
        {"work above N·r·p = 2^23",
         {kdfEdit("n", 1 << 20), kdfEdit("r", 1), kdfEdit("p", 64)},
         "invalid kdfparams."},
        {"work above N·r·p = 2^23 at r = 8",
         {kdfEdit("n", 1 << 20), kdfEdit("r", 8), kdfEdit("p", 2)},
         "invalid kdfparams."},
        {"no ciphertext", {set("ciphertext", absent)}, "invalid ciphertext."},
        {"ciphertext before mac", {set("ciphertext", absent), set("mac", absent)}, "invalid ciphertext."},
        {"no mac", {set("mac", absent)}, "invalid mac."},
        {"mac as number", {set("mac", 5)}, "invalid mac."},
    };
    for (const Case& c : cases) {
        // Each case starts from an unedited block, so edits don't add up across cases.
        QJsonObject json = blockJson();
        for (const Edit& edit : c.edits)
            edit(json);
        EXPECT_EQ(errorOf([&] { Crypto::fromJson(json); }), c.error) << c.name;
    }
    // The strongest settings common tools write still read (N = 2^20, r = 8, p = 1;
    // N = 2^14, r = 8, p = 8).
    for (const auto& [n, r, p] : {std::tuple{1 << 20, 8, 1}, std::tuple{1 << 14, 8, 8}}) {
        // These sit exactly on the limits, which are therefore inclusive. The first gives
        // 128·2^20·8 bytes = 1 GiB and N·r·p = 2^23; the second gives r·p = 64.
        QJsonObject json = blockJson();
        kdfEdit("n", n)(json);
        kdfEdit("r", r)(json);
        kdfEdit("p", p)(json);
        EXPECT_EQ(errorOf([&] { Crypto::fromJson(json); }), "(no error)") << n << " " << r << " " << p;
    }
}

TEST(Crypto, CounterModeKeyStream)
{
    // Expected outputs: AES-128-ECB of the counter blocks, XORed in by hand.
    struct Case {
        const char* name;
        const char* key;
        const char* iv;
        // Null stands for the shared 40 bytes below.
        const char* plaintext;
        const char* ciphertext;
    };
    // Two whole AES blocks of 16 bytes and 8 bytes more, so the last piece of key stream is used
    // only in part.
    const QByteArray bytes40 =
        hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627");
    const Case cases[] = {
        // NIST SP 800-38A F.5.1: the counter carries from byte 15 into byte 14.
        {"nist", "2b7e151628aed2a6abf7158809cf4f3c", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
        // ...bbfffffffe, ...bbffffffff, ...bc00000000: a carry across five bytes,
        // and a final partial block.
        {"carry", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbfffffffe", nullptr,
         "3fbf0b00d7febb5bd68bf816a3be5af7d4aa9e4069229bd7c7cc20451546cfd333494050b418e836"},
        // An 8-byte IV fills the first half of the counter block.
        {"8-byte iv", "000102030405060708090a0b0c0d0e0f", "0102030405060708", nullptr,
         "18bb6bb84264f8e2afc594caab3cec77df80bf8dc9ecd873434844389eccd6d340234ac152803b20"},
        {"8-byte iv as 16", "000102030405060708090a0b0c0d0e0f", "01020304050607080000000000000000", nullptr,
         "18bb6bb84264f8e2afc594caab3cec77df80bf8dc9ecd873434844389eccd6d340234ac152803b20"},
    };
    for (const Case& c : cases) {
        const AES128_CTR_CipherParams params = AES128_CTR_CipherParams::fromIv(hex(c.iv));
        const QByteArray plaintext = c.plaintext ? hex(c.plaintext) : bytes40;
        EXPECT_EQ(params.encrypt(hex(c.key), plaintext).toHex(), QByteArray(c.ciphertext)) << c.name;
        // Decryption XORs the same key stream again, so each case checks both directions.
        EXPECT_EQ(params.decrypt(hex(c.key), hex(c.ciphertext)), plaintext) << c.name;
    }
    const AES128_CTR_CipherParams params = AES128_CTR_CipherParams::fromIv(QByteArray(8, '\0'));
    EXPECT_EQ(errorOf([&] { params.encrypt(QByteArray(15, 'k'), bytes40); }), "invalid key length.");
    // Both calls are inside the lambda, so the test accepts the refusal from either one. The
    // plaintext is empty, which shows that a bad IV is refused even with nothing to encrypt.
    EXPECT_EQ(errorOf([&] {
                  AES128_CTR_CipherParams::fromIv(QByteArray(17, '\0')).encrypt(QByteArray(16, 'k'), {});
              }),
              "invalid iv.");
}

TEST(Crypto, MacNeedsAWholeKeyAndCiphertext)
{
    // Recomputes the MAC of the fixed block from its derived key, then tries each input one byte
    // below an accepted size: 15 for the key, 31 for the ciphertext.
    EXPECT_EQ(Crypto::makeMac(kDerivedKey, block().getCiphertext()), block().getMac());
    EXPECT_EQ(errorOf([] { Crypto::makeMac(QByteArray(15, 'k'), QByteArray(32, 'c')); }),
              "invalid derived key.");
    EXPECT_EQ(errorOf([] { Crypto::makeMac(kDerivedKey, QByteArray(31, 'c')); }), "invalid ciphertext.");
}

TEST(Crypto, RenewWithAWrongPasswordLeavesTheBlockAlone)
{
    // Renewal changes the object in place, so the old password must be proved before any field is
    // replaced. A new salt or IV beside the old ciphertext would leave a block that no password
    // opens. Comparing the whole block catches a change in any compared field.
    Crypto crypto = block();
    EXPECT_EQ(errorOf([&] { runTask(crypto.asyncRenewKey(QStringLiteral("wrong"), QStringLiteral("new"))); }),
              "invalid mac.");
    EXPECT_EQ(crypto, block());
}

// The one test at the real default cost, N = 2^18 (256 MiB per derivation).
TEST(Crypto, RenewMovesTheKeyToANewPasswordAtDefaultCost)
{
    // The fixed block has N = 1024, so finding the default afterwards shows that renewal takes a
    // new cost and doesn't carry the old one over. A live TestCost would lower that value, so none
    // may be in scope here.
    Crypto crypto = block();
    runTask(crypto.asyncRenewKey(kPassword, QStringLiteral("new password")));

    // A new IV and a new salt are both required. The private key stays the same, and only the
    // password and the values around it change.
    EXPECT_NE(crypto.getCipherParams().getIv(), block().getCipherParams().getIv());
    EXPECT_NE(crypto.getKdfParams().getSalt(), block().getKdfParams().getSalt());
    EXPECT_EQ(crypto.getKdfParams().getN(), ScryptKdfParams::DEFAULT_N);
    // Derives with the renewed salt and cost, then opens the block to show that the same private
    // key survived the move.
    const QByteArray key = runTask(crypto.asyncDeriveKey(QStringLiteral("new password")));
    EXPECT_TRUE(crypto.verifyWithKdf(key));
    EXPECT_EQ(runTask(crypto.asyncDecrypt(key)), kPrivateKey);
}
