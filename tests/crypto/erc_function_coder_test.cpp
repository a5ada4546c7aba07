/*
 * Checks how contract calls become ABI bytes and how returned bytes become typed values. A call is
 * a four-byte selector followed by 32-byte words, so expected data is spelled out as a chain of
 * word() pieces. Decoding is steered by the ErcFunction that was called, and return data that is
 * too short or points outside itself must raise AbiException.
 */
#include <gtest/gtest.h>

#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/utils/errors.h"

using namespace ruv_web3;
using namespace ruv_web3::eth;

namespace {

QByteArray hex(const QByteArray& digits)
{
    return QByteArray::fromHex(digits);
}
// One big-endian ABI word. The value must lie between 0 and 255, since just the last byte is set.
QByteArray word(int value)
{
    return QByteArray(31, '\0') + QByteArray(1, static_cast<char>(value));
}

const QString kOwner = "0x7e5f4552091a69125d5dfcb7b8c2659029395bdf";

} // namespace

TEST(ErcFunctionCoder, Selectors)
{
    struct Case {
        ErcFunction function;
        const char* signature;
        const char* selector;
    };
    // A selector is the first four bytes of the Keccak-256 hash of the signature text, so a change
    // in a name or a parameter type changes it.
    const Case cases[] = {
        {ErcFunction::decimals(), "decimals()", "313ce567"},
        {ErcFunction::balanceOf(kOwner), "balanceOf(address)", "70a08231"},
        {ErcFunction::transfer(kOwner, 1), "transfer(address,uint256)", "a9059cbb"},
        {ErcFunction::receiptAccountOf(kOwner), "receiptAccountOf(address)", "120cb15c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.function.methodIdSignature(), c.signature);
        EXPECT_EQ(c.function.methodId().toHex(), c.selector) << c.signature;
    }
}

TEST(ErcFunctionCoder, EncodesCalls)
{
    // An address fills a whole word, with 12 zero bytes before its 20. mid(2) drops the 0x.
    const QByteArray owner = QByteArray(12, '\0') + hex(kOwner.mid(2).toLatin1());
    EXPECT_EQ(ErcFunctionCoder::encode(ErcFunction::decimals()).toHex(), "313ce567");
    EXPECT_EQ(ErcFunctionCoder::encode(ErcFunction::balanceOf(kOwner)), hex("70a08231") + owner);
    EXPECT_EQ(ErcFunctionCoder::encode(ErcFunction::transfer(kOwner, 1)), hex("a9059cbb") + owner + word(1));
    EXPECT_EQ(ErcFunctionCoder::encode(ErcFunction::transfer(kOwner, 0)), hex("a9059cbb") + owner + word(0));
    EXPECT_EQ(ErcFunctionCoder::encode(ErcFunction::transfer(kOwner, BigInt("1000000000000000000")))
                  .right(8)
                  .toHex(),
              "0de0b6b3a7640000");

    // A dynamic input: its head is the offset of its tail.
    const ErcFunction call("setNote", {Uint::valueOf(7), std::make_shared<Utf8String>("abc")}, {});
    // Behind the selector come 7 and then 64, the offset of the text counted from the first
    // argument word (two head words of 32 bytes). The tail is the length 3, the text and 29 zeros
    // that fill its word.
    EXPECT_EQ(ErcFunctionCoder::encode(call).mid(4),
              word(7) + word(64) + word(3) + QByteArray("abc") + QByteArray(29, '\0'));

    // 2^256 is the first amount that does not fit a uint256.
    EXPECT_THROW(ErcFunctionCoder::encode(ErcFunction::transfer(kOwner, BigInt(1) << 256)), AbiException);
    // A bad address is refused while the call is being built, before encoding.
    EXPECT_THROW(ErcFunction::balanceOf("0xnothex"), FormatException);
}

TEST(ErcFunctionCoder, DynamicBytesChunks)
{
    struct Case {
        int size;
        int words;
    };
    // One length word, then the data rounded up to whole words: 32 bytes need no padding word and
    // give 2 in all, while 33 spill over and give 3.
    for (const Case& c : {Case{0, 1}, Case{3, 2}, Case{32, 2}, Case{33, 3}}) {
        const QByteArray data(c.size, 'z');
        const QByteArray encoded = DynamicBytes(data).encoded();
        EXPECT_EQ(encoded.size(), c.words * 32) << c.size;
        EXPECT_EQ(encoded.left(32), word(c.size));
        EXPECT_EQ(encoded.mid(32, c.size), data);
        // The rest must be zeros: for 33 bytes that is 96 - 32 - 33 = 31 of them.
        EXPECT_EQ(encoded.mid(32 + c.size), QByteArray(encoded.size() - 32 - c.size, '\0'));
    }
}

TEST(ErcFunctionCoder, DecodesReturnData)
{
    // The offset 32 points just behind its own word, where the length 5 stands; five data bytes
    // and 27 zeros fill the last word.
    const auto values = ErcFunctionCoder::decode(
        ErcFunction::receiptAccountOf(kOwner), word(32) + word(5) + hex("7b2261227d") + QByteArray(27, '\0'));
    ASSERT_EQ(values.size(), 1u);
    // Values come back as pointers to a base type, so the cast gives null if decode chose another
    // type.
    const auto text = std::dynamic_pointer_cast<const Utf8String>(values[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value(), hex("7b2261227d"));
    EXPECT_EQ(text->text(), "{\"a\"}");

    // A fixed-size result uses its first word, and the bytes after it are ignored.
    const auto balance =
        ErcFunctionCoder::decode(ErcFunction::balanceOf(kOwner), word(18) + QByteArray("extra"));
    const auto number = std::dynamic_pointer_cast<const Uint>(balance.at(0));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->toBigInt(), 18);
    EXPECT_EQ(number->type(), "uint256");
}

TEST(ErcFunctionCoder, MalformedReturnDataFails)
{
    const QByteArray huge(32, '\xff');
    // The rows break successive steps of reading a dynamic value: the offset word, where it
    // points, the length and the data. The words of ff stand for 2^256 - 1, which must be refused
    // rather than cut down to a smaller number that fits.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray(31, '\0'),
        word(64),                                // offset past the end
        huge,                                    // offset far past the end
        word(32) + word(6) + QByteArray(5, 'x'), // length past the end
        word(32) + huge,                         // length far past the end
    };
    for (const QByteArray& data : cases)
        EXPECT_THROW(ErcFunctionCoder::decode(ErcFunction::receiptAccountOf(kOwner), data), AbiException)
            << data.toHex().toStdString();
    EXPECT_THROW(ErcFunctionCoder::decode(ErcFunction::decimals(), QByteArray(31, '\0')), AbiException);

    // An offset that points at its own word reads that word (0) as the length.
    EXPECT_TRUE(
        ErcFunctionCoder::decode(ErcFunction::receiptAccountOf(kOwner), word(0)).at(0)->value().isEmpty());
}

TEST(RuvReceiptAccountOf, Json)
{
    // Amounts are decimal texts, and an absent one becomes "0", not an empty text.
    const RuvReceiptAccountOf none = RuvReceiptAccountOf::fromJson({});
    EXPECT_EQ(none.availableBalance, "0");
    EXPECT_EQ(none.chargeAmount, "0");
    EXPECT_EQ(none.unlockAmount, "0");

    const RuvReceiptAccountOf some =
        RuvReceiptAccountOf::fromJson({{"availableBalance", "15"}, {"unlockAmount", "3"}});
    // A defaulted amount is written out as well, so the result has all three keys.
    EXPECT_EQ(some.toJson(),
              (QJsonObject{{"availableBalance", "15"}, {"chargeAmount", "0"}, {"unlockAmount", "3"}}));
    // A JSON number is refused, not converted to text.
    EXPECT_THROW(RuvReceiptAccountOf::fromJson({{"chargeAmount", 5}}), FormatException);
}
