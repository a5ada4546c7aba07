/*
 * Checks Base58 in both directions against fixed vectors, then the random byte generator. The raw
 * calls convert between bytes and digits, while bytesToBase58 and base58ToBytes also append and
 * verify a checksum, so the tests of damaged text go through the latter.
 */
#include <gtest/gtest.h>

#include "ruv_keystore_loader/src/utils/random_generator.h"
#include "ruv_web3/bitcoin/base58.h"

using btc::Base58Check;
using btc::Base58Exception;
using ruv_keystore::RandomGenerator;

namespace {

QByteArray hex(const QByteArray& digits)
{
    return QByteArray::fromHex(digits);
}

} // namespace

TEST(Base58Check, PlainBase58Vectors)
{
    // A leading zero byte becomes one '1', so ten zero bytes give ten of them. For the first row,
    // 0x61 is 97 = 1·58 + 39, and digits 1 and 39 are '2' and 'g'.
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Published Base58 vectors (Bitcoin Core's base58_encode_decode.json).
    const Case cases[] = {
        {"61", "2g"},
        {"626262", "a3gV"},
        {"636363", "aPEr"},
        {"73696d706c792061206c6f6e6720737472696e67", "2cFupjhnEsSn59qHXstmK2ffpLv2"},
        {"00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
        {"516b6fcd0f", "ABnLTmg"},
        {"bf4f89001e670274dd", "3SEo3LWLoPntC"},
        {"572e4794", "3EFU7m"},
        {"ecac89cad93923c02321", "EJDM8drfXA6uyA"},
        {"10c8511e", "Rt5zm"},
        {"00000000000000000000", "1111111111"},
        {"00", "1"},
        {"0000", "11"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base58Check::rawBytesToBase58(hex(c.bytes)), c.text) << c.text;
        EXPECT_EQ(Base58Check::base58ToRawBytes(c.text), hex(c.bytes)) << c.text;
    }
    // The two directions treat empty input differently: empty text decodes to no bytes, but
    // encoding no bytes throws.
    EXPECT_EQ(Base58Check::base58ToRawBytes(""), QByteArray());
    EXPECT_THROW(Base58Check::rawBytesToBase58(QByteArray()), Base58Exception);
}

TEST(Base58Check, Addresses)
{
    // Private key 1: its compressed key pays to 1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH, its
    // uncompressed key to 1EHNa6Q4Jz2uvNExL497mE43ikXhwF6kZm (HASH160 values below).
    EXPECT_EQ(Base58Check::bytesToBase58(hex("00751e76e8199196d454941c45d1b3a323f1433bd6")),
              "1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH");
    EXPECT_EQ(Base58Check::bytesToBase58(hex("0091b24bf9f5288532960ac687abb035127b1d28a5")),
              "1EHNa6Q4Jz2uvNExL497mE43ikXhwF6kZm");
    EXPECT_EQ(Base58Check::sha256Hash("abc").toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    struct Case {
        const char* address;
        char version;
    };
    const Case cases[] = {
        {"1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH", '\x00'},
        {"1111111111111111111114oLvT2", '\x00'}, // 21 zero bytes
        {"mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", '\x6f'},
    };
    for (const Case& c : cases) {
        const QByteArray payload = Base58Check::base58ToBytes(c.address);
        // A version byte and a 20-byte hash; the checksum is already stripped.
        ASSERT_EQ(payload.size(), 21) << c.address;
        EXPECT_EQ(payload[0], c.version) << c.address;
        EXPECT_EQ(Base58Check::bytesToBase58(payload), c.address);
    }
    EXPECT_EQ(Base58Check::bytesToBase58(QByteArray(21, '\0')), "1111111111111111111114oLvT2");
}

TEST(Base58Check, RoundTripKeepsLeadingZeros)
{
    // The empty payload works here although the raw encoder refuses it, because the checksum
    // leaves something to encode.
    const QByteArray payloads[] = {QByteArray(), hex("00"), hex("000001"), hex("ff00"),
                                   QByteArray(40, '\x5a')};
    for (const QByteArray& p : payloads)
        EXPECT_EQ(Base58Check::base58ToBytes(Base58Check::bytesToBase58(p)), p) << p.toHex().toStdString();
}

TEST(Base58Check, RejectsBadTexts)
{
    const QString valid = "1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH";
    for (const char* bad : {"0", "O", "I", "l", " "}) {
        QString text = valid;
        text[5] = QLatin1Char(*bad);
        try {
            Base58Check::base58ToBytes(text);
            FAIL() << bad;
        } catch (const Base58Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid character for Base58Check");
        }
    }
    QString changed = valid;
    // '5' is a valid digit in place of 'r', so only the checksum can give the change away.
    changed[10] = QLatin1Char('5');
    EXPECT_THROW(Base58Check::base58ToBytes(changed), Base58Exception);
    EXPECT_THROW(Base58Check::base58ToBytes("111"), Base58Exception); // 3 bytes only
    EXPECT_THROW(Base58Check::base58ToBytes(""), Base58Exception);
}

TEST(RandomGenerator, LengthsAndFirstByte)
{
    struct Case {
        int bits;
        int bytes;
    };
    // Bits are divided by 8 and rounded down: 12 bits give one byte, 7 give none.
    for (const Case& c : {Case{64, 8}, Case{256, 32}, Case{12, 1}, Case{7, 0}, Case{0, 0}}) {
        const QByteArray out = RandomGenerator::generate(c.bits);
        EXPECT_EQ(out.size(), c.bytes) << c.bits;
    }
    // The first byte is never 0: 2000 one-byte draws would show a 0 with odds of
    // 1 - (255/256)^2000, about 99.96%, if it were allowed.
    for (int i = 0; i < 2000; ++i)
        ASSERT_NE(RandomGenerator::generate(8)[0], '\0');
    // Two fair 256-bit draws agree with negligible odds, so equal results would point to a stuck
    // generator.
    EXPECT_NE(RandomGenerator::generate(256), RandomGenerator::generate(256));
}
