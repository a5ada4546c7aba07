/*
 * Pins down the conversions between big integers, machine integers, bytes and hex text at their
 * edges, and checks two hash functions against fixed digests. The readers fall into two groups:
 * `hexToBinary` and `hexToBigInt` answer empty or 0 for text they can't read, while `hexDecode`
 * and the `parse` functions throw `FormatException`. The tests share only a small hex helper and
 * no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;

namespace {
// `fromHex` skips characters that aren't hex digits instead of failing, so a typo in a literal
// silently changes the expected bytes.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

TEST(BytesExt, BigIntToBytesAndHex)
{
    // `hex` is the shortest text and `padded` has an even digit count: 256 gives "100" and "0100",
    // with bytes 01 00. Zero has no bytes at all, yet still prints as "0" or "00".
    struct Case {
        BigInt value;
        QByteArray bytes;
        QString hex;
        QString padded;
    };
    const Case cases[] = {
        {0, {}, "0", "00"},
        {255, bytes("ff"), "ff", "ff"},
        {256, bytes("0100"), "100", "0100"},
        {4096, bytes("1000"), "1000", "1000"},
        {BigInt(1) << 64, bytes("010000000000000000"), "10000000000000000", "010000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bigIntBytes(c.value), c.bytes) << c.hex.toStdString();
        EXPECT_EQ(toHexString(c.value), c.hex);
        EXPECT_EQ(toHexString(c.value, true), c.padded);
        // The way back also covers zero: an empty array reads as 0.
        EXPECT_EQ(bytesToBigInt(c.bytes), c.value);
    }
    EXPECT_THROW(bigIntBytes(-1), FormatException);
}

TEST(BytesExt, MachineIntegers)
{
    EXPECT_TRUE(intBytes(0).isEmpty());
    // Pads to whole bytes without being asked, unlike `toHexString`, which needs its second
    // argument for that.
    EXPECT_EQ(intToHexString(10), "0a");
    EXPECT_EQ(intBytes(0x1234), bytes("1234"));
    // Leading zero bytes don't count, so a fixed-width value loses its width on the way through a
    // number; `padLeft` restores it.
    EXPECT_EQ(bytesToBigInt(bytes("0001")), 1);
    // Keeps the low eight bits of each number: 256 becomes 00 and -1 becomes ff.
    EXPECT_EQ(toUint8List({1, 256, -1}), bytes("0100ff"));
    EXPECT_EQ(toIntList(bytes("00ff")), (std::vector<int>{0, 255}));
}

TEST(BytesExt, HexDecoding)
{
    // An odd digit count gets a zero in front, so "abc" is read as 0a bc and not ab 0c.
    EXPECT_EQ(hexDecode("abc"), bytes("0abc"));
    EXPECT_EQ(hexDecode("AB cd"), bytes("abcd"));
    EXPECT_TRUE(hexDecode("").isEmpty());
    EXPECT_THROW(hexDecode("zz"), FormatException);
    EXPECT_EQ(hexEncode(bytes("00ABff")), "00abff");

    // Drops the "0x" and then pads as above. Unreadable text gives the same empty result as a bare
    // "0x", so a caller can't tell the two apart.
    EXPECT_EQ(hexToBinary("0xabc"), bytes("0abc"));
    EXPECT_TRUE(hexToBinary("0x").isEmpty());
    EXPECT_TRUE(hexToBinary("0xzz").isEmpty());
    EXPECT_TRUE(hexToBinary("0X10").isEmpty()); // upper-case heading stays and X is no digit

    EXPECT_EQ(hexToBigInt("0x0f"), 15);
    EXPECT_EQ(hexToBigInt("0x"), 0);
    EXPECT_EQ(hexToBigInt("0xzz"), 0);
    // The strict reader refuses the bare prefix that `hexToBigInt` reads as 0 just above.
    EXPECT_THROW(parseHexBigInt("0x"), FormatException);
    EXPECT_EQ(parseHexBigInt("0xFF"), 255);
}

TEST(BytesExt, PadLeft)
{
    EXPECT_EQ(padLeft(bytes("01"), 4), bytes("00000001"));
    // Input longer than the width is refused rather than cut.
    EXPECT_THROW(padLeft(bytes("0102"), 1), FormatException);
}

TEST(Hashes, PublishedDigests)
{
    // The two functions use different padding, so even the empty input gives unrelated digests,
    // and swapping them fails every row.
    struct Case {
        QByteArray input;
        const char* sha3;
        const char* keccak;
    };
    const Case cases[] = {
        {"", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
         "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"},
        {"abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532",
         "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"},
    };
    for (const Case& c : cases) {
        // `toHex` writes lower-case letters, so the expected digests must be lower-case too.
        EXPECT_EQ(Tandrel_Hash::sha3_256(c.input).toHex(), c.sha3);
        EXPECT_EQ(Tandrel_Hash::keccak_256(c.input).toHex(), c.keccak);
    }
}

TEST(BytesExt, OutsideIntegerTexts)
{
    // Texts from nodes and explorers: exact, base 10 or 16 as asked, bounded.
    const std::pair<const char*, const char*> decimals[] = {
        {"0", "0"},
        {"010", "10"},
        {"09", "9"},
        {"000000", "0"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
    };
    // Leading zeros never switch the base: "010" is 10, where a reader that guesses octal would
    // give 8 and refuse "09".
    for (const auto& [text, value] : decimals)
        EXPECT_EQ(parseDecimalBigInt(QLatin1String(text)), BigInt(value)) << text;
    const std::pair<const char*, const char*> hexes[] = {
        {"0x0", "0"}, {"0x010", "16"}, {"ff", "255"}, {"0xfF", "255"}, {"0x1", "1"}, {"0x123", "291"},
    };
    for (const auto& [text, value] : hexes)
        EXPECT_EQ(parseHexBigInt(QLatin1String(text)), BigInt(value)) << text;

    // 64 hex digits are 256 bits, the longest text accepted by default; the "0x" isn't counted.
    const QString maxUint256 = QStringLiteral("0x") + QString(64, QLatin1Char('f'));
    EXPECT_EQ(parseHexBigInt(maxUint256), (BigInt(1) << 256) - 1);
    // The decimal limit is on length, not value: 2^256 - 1 has 78 digits, and 78 nines are larger
    // than that but still pass.
    EXPECT_EQ(parseDecimalBigInt(QString::fromLatin1(std::string(78, '9').c_str())),
              BigInt(std::string(78, '9')));

    // The last entry is a digit one from another script. Unicode calls it a digit, but only 0 to 9
    // may pass.
    for (const char* bad : {"", "+1", "-1", "1\n", " 1", "1 ", "1.0", "1e3", "0x10", "١"})
        EXPECT_THROW(parseDecimalBigInt(QString::fromUtf8(bad)), FormatException) << bad;
    for (const char* bad : {"", "0x", "0x1\n", "0xg", " 0x1", "0x-1", "+0x1", "0x 1", "0XFF"})
        EXPECT_THROW(parseHexBigInt(QString::fromUtf8(bad)), FormatException) << bad;
    // One digit over the limit is refused, here and for hex below, so both bounds are pinned from
    // either side.
    EXPECT_THROW(parseDecimalBigInt(QString(79, QLatin1Char('1'))), FormatException);
    EXPECT_THROW(parseHexBigInt(QStringLiteral("0x") + QString(65, QLatin1Char('1'))), FormatException);
    // A field documented longer passes its own bound.
    EXPECT_EQ(parseHexBigInt(QString(80, QLatin1Char('f')), 80), (BigInt(1) << 320) - 1);
    // A hostile reply of 400 000 digits is refused before any work.
    EXPECT_THROW(parseHexBigInt(QString(400000, QLatin1Char('f'))), FormatException);
    EXPECT_THROW(parseDecimalBigInt(QString(400000, QLatin1Char('9'))), FormatException);
    // The lenient reader still answers 0 for what it cannot read.
    EXPECT_EQ(hexToBigInt(QString(100, QLatin1Char('f'))), 0);
}
