// The session cipher, the sealed token, the URL rule and the amounts.
#include <map>

#include <gtest/gtest.h>

#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "extinterface/ext_session.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

using namespace extinterface;
using ruv_web3::BigInt;

namespace {
// 64 hex digits, which is 32 bytes. The RuvID below has 20 digits after its prefix.
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kRuvId = QStringLiteral("0x00000000000a1b2c0001");
} // namespace

TEST(ExtSession, CipherKeyAndIvComeFromTokenAndRuvId)
{
    const SessionCipher cipher = SessionCipher::of(kRuvId, kToken);
    // The key and IV are dereferenced below, so an unusable cipher has to end the test here.
    ASSERT_TRUE(cipher.usable());
    // The token's first 52 digits, then digits 5 to 16 of the RuvID.
    EXPECT_EQ(cipher.key->toHex(), kToken.left(52).toLatin1() + "0000000a1b2c");
    // The 52 and 12 digits of the key make 64, or 32 bytes. The IV is the last 16 of the 32 hash
    // bytes and depends on the token alone, so within a session equal plaintext gives equal
    // ciphertext.
    EXPECT_EQ(*cipher.iv, Tandrel_Hash::sha3_256(QByteArray::fromHex(kToken.toLatin1())).right(16));
    EXPECT_EQ(cipher.decrypt(cipher.encrypt("payload")), QByteArray("payload"));

    // Unusable input yields a cipher without throwing, so callers have to ask usable(). The
    // 60-digit token would still supply the 52 digits of the key and is refused all the same.
    for (const auto& [ruvId, token] : {std::pair{kRuvId, QString()}, std::pair{kRuvId, kToken.left(60)},
                                       std::pair{QStringLiteral("0x12"), kToken}})
        EXPECT_FALSE(SessionCipher::of(ruvId, token).usable())
            << ruvId.toStdString() << " " << token.toStdString();
}

TEST(ExtSession, EncryptedHashOfAFullHashHas96Digits)
{
    const SessionCipher cipher = SessionCipher::of(kRuvId, kToken);
    const QString hash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));
    // The hash is decoded first, so 32 bytes are encrypted and not 64 characters. Padding adds a
    // whole block even to full ones: 32 + 16 = 48 bytes, or 96 digits.
    const QString encrypted = encryptedTxHash(cipher, hash);
    EXPECT_EQ(encrypted.size(), 96);
    EXPECT_EQ(cipher.decrypt(ruv_web3::hexDecode(encrypted)), QByteArray(32, char(0xaa)));
    EXPECT_EQ(encryptedTxHash(cipher, hash.mid(2)), encrypted) << "\"0x\" is optional";
}

TEST(ExtSession, DamagedCiphertextFails)
{
    const SessionCipher cipher = SessionCipher::of(kRuvId, kToken);
    QByteArray data = cipher.encrypt("some transaction data");
    // The key, IV and text are fixed, so the damaged last byte leads to the same result on every
    // run.
    data[data.size() - 1] = char(data[data.size() - 1] ^ 0x55);
    EXPECT_ANY_THROW(cipher.decrypt(data));
    // 15 bytes are one short of a cipher block.
    EXPECT_ANY_THROW(cipher.decrypt(QByteArray(15, 'x')));
}

TEST(ExtSession, SealedTokenOpensOnlyWithItsKeyAndUnchanged)
{
    const AesSessionTokenSealer sealer(AesSessionTokenSealer::generateKey());
    const QString sealed = sealer.seal(kToken);
    EXPECT_FALSE(sealed.contains(kToken));
    EXPECT_NE(sealer.seal(kToken), sealed) << "a fresh IV each time";
    EXPECT_EQ(sealer.open(sealed), kToken);

    // A sealer with another key must throw, not return garbage that could pass for a token.
    const AesSessionTokenSealer other(AesSessionTokenSealer::generateKey());
    EXPECT_ANY_THROW(other.open(sealed));
    QString changed = sealed;
    // The replacement differs from the old character whatever that was: '0' becomes '1', and
    // anything else becomes '0'.
    changed[40] = changed[40] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_ANY_THROW(sealer.open(changed));
    // A token that was never sealed is not passed through as it is, and neither is an empty text.
    EXPECT_ANY_THROW(sealer.open(kToken));
    EXPECT_ANY_THROW(sealer.open(QString()));
}

TEST(ExtSession, ServiceUrls)
{
    const QString scope = QStringLiteral("https://shop.example/api/scope");
    // An origin is scheme, host and port. Port 443 equals no port for https, and the case of the
    // host does not matter. A host that merely begins with the right name, or a URL with a user
    // name in it, is refused.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://shop.example/callback", true},
        {"https://SHOP.example:443/pull?x=1", true},
        {"https://shop.example:8443/callback", false},
        {"http://shop.example/callback", false},
        {"https://evil.example/callback", false},
        {"https://shop.example.evil.example/callback", false},
        {"https://user@shop.example/callback", false},
        {"ftp://shop.example/x", false},
        {"/relative", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A refusal is reported by throwing, so the flag stays true unless the call throws. The
        // text passed as the third argument comes back as the error's message.
        bool allowed = true;
        try {
            checkSameOrigin(QString::fromUtf8(c.url), scope, QStringLiteral("refused"));
        } catch (const ExtInterfaceError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("refused"));
            allowed = false;
        }
        EXPECT_EQ(allowed, c.allowed) << c.url;
    }
    // Plain http only to this machine.
    EXPECT_NO_THROW(checkServiceUrl(QStringLiteral("http://127.0.0.1:8080/s"), QStringLiteral("r")));
    EXPECT_NO_THROW(checkServiceUrl(QStringLiteral("http://localhost/s"), QStringLiteral("r")));
    // An address in a private network is still another machine.
    EXPECT_THROW(checkServiceUrl(QStringLiteral("http://10.0.0.1/s"), QStringLiteral("r")),
                 ExtInterfaceError);
}

TEST(ExtSession, AmountsAndCurrencies)
{
    // An unknown currency gives no value instead of a default, since a guessed scale would shift
    // the amount by powers of ten.
    EXPECT_EQ(currencyDecimals(QStringLiteral("000000000001")), 18);
    EXPECT_EQ(currencyDecimals(QStringLiteral("010000000002")), 18);
    EXPECT_EQ(currencyDecimals(QStringLiteral("020000000003")), 8);
    EXPECT_EQ(currencyDecimals(QStringLiteral("990000000001")), std::nullopt);
    EXPECT_EQ(currencyDecimals(QString()), std::nullopt);

    // Entered amounts are read exactly as typed, never through a double.
    EXPECT_EQ(amountToUnits("1.5", 18), BigInt("1500000000000000000"));
    EXPECT_EQ(amountToUnits("0.1", 18), BigInt("100000000000000000"));
    EXPECT_EQ(amountToUnits("123456.789", 18), BigInt("123456789000000000000000"));
    // 2.5 * 10^8 = 250000000.
    EXPECT_EQ(amountToUnits("2.5", 8), BigInt("250000000"));
    EXPECT_EQ(amountToUnits("0", 18), BigInt(0));
    EXPECT_EQ(amountToUnits("007", 0), BigInt(7));
    // 1.123456789 has nine fraction digits where eight are allowed, and it is refused, not
    // rounded. A trailing newline is refused as well.
    for (const char* refused : {"-1", "1e5", "1.123456789", "", ".5", "1.5\n", "0x10", "1,5"})
        EXPECT_EQ(amountToUnits(QString::fromLatin1(refused), 8), std::nullopt) << refused;

    // Trailing zeros of the fraction are dropped and leading ones kept: 4900000000000000 / 10^18
    // is 0.0049, and 16 units need all 18 places.
    EXPECT_EQ(formatUnits(BigInt("1500000000000000000"), 18), QStringLiteral("1.5"));
    EXPECT_EQ(formatUnits(16, 18), QStringLiteral("0.000000000000000016"));
    EXPECT_EQ(formatUnits(0, 18), QStringLiteral("0"));
    EXPECT_EQ(formatUnits(BigInt("4900000000000000"), 18), QStringLiteral("0.0049"));
    EXPECT_EQ(formatUnits(123, 0), QStringLiteral("123"));
}

namespace {
// Keeps the entries in a map and counts the writes, which lets the test below tell a key that was
// read back from one that was made anew.
class MemorySecretStore : public SecretStore {
public:
    std::map<QString, QString> entries;
    int writes = 0;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = entries.find(key);
        std::optional<QString> value;
        if (it != entries.end())
            value = it->second;
        co_return value;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        entries[key] = value;
        co_return;
    }
};
} // namespace

TEST(ExtSession, SessionTokenKeyIsMadeOnceAndKept)
{
    MemorySecretStore store;
    const auto first = runTask(openSessionTokenSealer(store));
    ASSERT_EQ(store.writes, 1);
    // 64 hex digits hold a 32-byte key.
    EXPECT_EQ(store.entries[kSessionTokenKeyEntry].size(), 64);
    // The second sealer is built from the stored entry. That it opens this text shows it has the
    // same key, and the unchanged write count shows that none was made.
    const QString sealed = first->seal(kToken);
    EXPECT_EQ(runTask(openSessionTokenSealer(store))->open(sealed), kToken);
    EXPECT_EQ(store.writes, 1);

    // An unreadable entry is replaced with a new key instead of failing. The price is that tokens
    // sealed before can no longer be opened.
    store.entries[kSessionTokenKeyEntry] = QStringLiteral("not a key");
    const auto renewed = runTask(openSessionTokenSealer(store));
    EXPECT_EQ(store.writes, 2);
    EXPECT_ANY_THROW(renewed->open(sealed));
}
