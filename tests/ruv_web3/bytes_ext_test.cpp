#include <gtest/gtest.h>

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;

namespace {
QByteArray bytes(const char* hex) { return QByteArray::fromHex(hex); }
} // namespace

TEST(BytesExt, BigIntToBytesAndHex)
{
    struct Case { BigInt value; QByteArray bytes; QString hex; QString padded; };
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
        EXPECT_EQ(bytesToBigInt(c.bytes), c.value);
    }
    EXPECT_THROW(bigIntBytes(-1), FormatException);
}

TEST(BytesExt, MachineIntegers)
{
    EXPECT_TRUE(intBytes(0).isEmpty());
    EXPECT_EQ(intToHexString(10), "0a");
    EXPECT_EQ(intBytes(0x1234), bytes("1234"));
    EXPECT_EQ(bytesToBigInt(bytes("0001")), 1);
    EXPECT_EQ(toUint8List({1, 256, -1}), bytes("0100ff"));
    EXPECT_EQ(toIntList(bytes("00ff")), (std::vector<int>{0, 255}));
}

TEST(BytesExt, HexDecoding)
{
    EXPECT_EQ(hexDecode("abc"), bytes("0abc"));
    EXPECT_EQ(hexDecode("AB cd"), bytes("abcd"));
    EXPECT_TRUE(hexDecode("").isEmpty());
    EXPECT_THROW(hexDecode("zz"), FormatException);
    EXPECT_EQ(hexEncode(bytes("00ABff")), "00abff");

    EXPECT_EQ(hexToBinary("0xabc"), bytes("0abc"));
    EXPECT_TRUE(hexToBinary("0x").isEmpty());
    EXPECT_TRUE(hexToBinary("0xzz").isEmpty());
    EXPECT_TRUE(hexToBinary("0X10").isEmpty()); // upper-case heading stays and X is no digit

    EXPECT_EQ(hexToBigInt("0x0f"), 15);
    EXPECT_EQ(hexToBigInt("0x"), 0);
    EXPECT_EQ(hexToBigInt("0xzz"), 0);
    EXPECT_THROW(parseHexBigInt("0x"), FormatException);
    EXPECT_EQ(parseHexBigInt("0xFF"), 255);
}

TEST(BytesExt, PadLeft)
{
    EXPECT_EQ(padLeft(bytes("01"), 4), bytes("00000001"));
    EXPECT_THROW(padLeft(bytes("0102"), 1), FormatException);
}

TEST(Hashes, PublishedDigests)
{
    struct Case { QByteArray input; const char* sha3; const char* keccak; };
    const Case cases[] = {
        {"", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
         "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"},
        {"abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532",
         "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tandrel_Hash::sha3_256(c.input).toHex(), c.sha3);
        EXPECT_EQ(Tandrel_Hash::keccak_256(c.input).toHex(), c.keccak);
    }
}
