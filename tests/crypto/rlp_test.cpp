/*
 * Tests RLP encoding and decoding with known byte vectors, loosely typed values and malformed
 * input. encodeRlp takes a list, so its result starts with a list header, and vectors for single
 * items have to be adapted by wrapped(). decodeRlp gives back a tree of byte strings and lists, so
 * integers, booleans and hex texts come out of a round trip as plain bytes. Lengths that do not
 * fit the input, or nesting deeper than kMaxRlpDepth, must end in RlpException.
 */
#include <gtest/gtest.h>

#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/errors.h"

using namespace ruv_web3;

namespace {

QByteArray hex(const QByteArray& digits)
{
    return QByteArray::fromHex(digits);
}
QByteArray str(const char* text)
{
    return QByteArray(text);
}
// The text ends at its first zero byte, so binary values are built from hex() instead.
RlpItem item(const char* text)
{
    return RlpItem(QByteArray(text));
}
RlpItem items(std::vector<RlpItem> list)
{
    return RlpItem(std::move(list));
}

// Takes decimal text because the values passed here are too large for a C++ integer literal.
BigInt big(const char* decimal)
{
    return BigInt(decimal);
}

// The output is hex text, not bytes. The vector test decodes and wraps it first; the test of
// loosely typed values compares it with the result's hex as it stands.
struct EncodeCase {
    const char* name;
    RLPList input;
    QByteArray output;
};

// Public Ethereum RLP vectors. Each list below stands for the vector's input wrapped
// in one list, so the expected bytes are the vector's output behind a list header.
QByteArray wrapped(const QByteArray& encoded)
{
    QByteArray out;
    // Up to 55 bytes, the length is added to the header byte: four bytes give c4. Above that, f8
    // is followed by one length byte, so this helper works for encodings of up to 255 bytes; 66
    // bytes give f842.
    if (encoded.size() <= 55) {
        out.append(static_cast<char>(0xc0 + encoded.size()));
    } else {
        out.append(char(0xf8));
        out.append(static_cast<char>(encoded.size()));
    }
    return out + encoded;
}

// Two texts on either side of the short-form limit: 55 bytes still fit the one-byte header b7 (80
// + 37 in hex), while 56 need b8 and a length byte, 38.
const char* kLorem55 = "Lorem ipsum dolor sit amet, consectetur adipisicing eli";
const char* kLorem56 = "Lorem ipsum dolor sit amet, consectetur adipisicing elit";

} // namespace

TEST(Rlp, EncodesEthereumVectors)
{
    // Three strings of 1 + 4 bytes each make a payload of 15, hence the cf that begins each inner
    // list of longList1.
    const RLPList asdf{str("asdf"), str("qwer"), str("zxcv")};
    // Integers are big-endian without leading zeros, 0 is the empty string 80, and a single byte
    // up to 7f stands for itself: 127 gives 7f, 128 gives 8180 and 1000 gives 8203e8. RlpValue
    // around a list makes that list one element of the outer one.
    const EncodeCase cases[] = {
        {"emptystring", {QByteArray()}, "80"},
        {"bytestring01", {hex("01")}, "01"},
        {"bytestring7F", {hex("7f")}, "7f"},
        {"shortstring", {str("dog")}, "83646f67"},
        {"shortstring2",
         {str(kLorem55)},
         "b74c6f72656d20697073756d20646f6c6f722073697420616d65742c20636f6e7365637465747572206164697069736963"
         "696e6720656c69"},
        {"longstring",
         {str(kLorem56)},
         "b8384c6f72656d20697073756d20646f6c6f722073697420616d65742c20636f6e73656374657475722061646970697369"
         "63696e6720656c6974"},
        {"zero", {0}, "80"},
        {"smallint", {1}, "01"},
        {"smallint2", {16}, "10"},
        {"smallint3", {79}, "4f"},
        {"smallint4", {127}, "7f"},
        {"mediumint1", {128}, "8180"},
        {"mediumint2", {1000}, "8203e8"},
        {"mediumint3", {100000}, "830186a0"},
        {"mediumint4", {big("83729609699884896815286331701780722")}, "8f102030405060708090a0b0c0d0e0f2"},
        {"mediumint5",
         {big("105315505618206987246253880190783558935785933862974822347068935681")},
         "9c0100020003000400050006000700080009000a000b000c000d000e01"},
        {"bigint",
         {BigInt(1) << 256},
         "a1010000000000000000000000000000000000000000000000000000000000000000"},
        {"emptylist", {RlpValue(RLPList{})}, "c0"},
        {"stringlist", {RlpValue(RLPList{str("dog"), str("god"), str("cat")})}, "cc83646f6783676f6483636174"},
        {"multilist", {RlpValue(RLPList{str("zw"), RLPList{4}, 1})}, "c6827a77c10401"},
        {"shortListMax1",
         {RlpValue(RLPList{str("asdf"), str("qwer"), str("zxcv"), str("asdf"), str("qwer"), str("zxcv"),
                           str("asdf"), str("qwer"), str("zxcv"), str("asdf"), str("qwer")})},
         "f784617364668471776572847a78637684617364668471776572847a78637684617364668471776572847a7863768461736"
         "4"
         "668471776572"},
        {"longList1",
         {RlpValue(RLPList{asdf, asdf, asdf, asdf})},
         "f840cf84617364668471776572847a786376cf84617364668471776572847a786376cf84617364668471776572847a78637"
         "6cf84617364668471776572847a786376"},
        {"listsoflists", {RlpValue(RLPList{RLPList{RLPList{}, RLPList{}}, RLPList{}})}, "c4c2c0c0c0"},
        {"listsoflists2",
         {RlpValue(RLPList{RLPList{}, RLPList{RlpValue(RLPList{})},
                           RLPList{RLPList{}, RLPList{RlpValue(RLPList{})}}})},
         "c7c0c1c0c3c0c1c0"},
        {"dictTest1",
         {RlpValue(RLPList{RLPList{str("key1"), str("val1")}, RLPList{str("key2"), str("val2")},
                           RLPList{str("key3"), str("val3")}, RLPList{str("key4"), str("val4")}})},
         "ecca846b6579318476616c31ca846b6579328476616c32ca846b6579338476616c33ca846b6579348476616c34"},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(encodeRlp(c.input).toHex(), wrapped(hex(c.output)).toHex()) << c.name;
}

TEST(Rlp, EncodesLooselyTypedValues)
{
    // The inner header counts towards the outer length. The 55-byte string with its b7 is 56
    // bytes, which already needs the long list form f838, while a 54-byte string with its b6 is 55
    // and still gets f7.
    const QByteArray bytes55(55, 'a');
    const QByteArray bytes56(56, 'b');
    // The number 1 takes a single byte, so 56 of them reach the long form through the count of
    // elements alone.
    RLPList payload56;
    for (int i = 0; i < 56; ++i)
        payload56.push_back(1);
    // A lone 00 byte and the text 0x00 become the empty string, just as the number 0 does, yet
    // longer bytes keep their leading zeros, as in 0000c0c001. Text is read as hex with or without
    // 0x, and an odd number of digits gets a 0 in front: abc becomes 0abc.
    const EncodeCase cases[] = {
        {"empty list", {}, "c0"},
        {"nested empty list", {RlpValue(RLPList{})}, "c1c0"},
        {"empty bytes", {QByteArray()}, "c180"},
        {"integer 0", {0}, "c180"},
        {"lone zero byte", {hex("00")}, "c180"},
        {"text 0x00", {QString("0x00")}, "c180"},
        {"integer 127", {127}, "c17f"},
        {"integer 128", {128}, "c28180"},
        {"integer 1024", {1024}, "c3820400"},
        {"booleans", {true, false}, "c20180"},
        {"empty text", {QString()}, "c180"},
        {"hex text", {QString("0x0a0b")}, "c3820a0b"},
        {"odd hex text", {QString("abc")}, "c3820abc"},
        {"nothing", {RlpValue()}, "c180"},
        {"bytes that look like a list", {hex("0000c0c001")}, "c6850000c0c001"},
        {"55-byte string", {bytes55}, QByteArray("f8 38 b7").replace(" ", "").append(bytes55.toHex())},
        {"56-byte string", {bytes56}, QByteArray("f8 3a b8 38").replace(" ", "").append(bytes56.toHex())},
        {"55-byte payload", {QByteArray(54, 'c')}, QByteArray("f7b6").append(QByteArray(54, 'c').toHex())},
        {"56-byte payload", payload56, QByteArray("f838").append(QByteArray(56, '\x01').toHex())},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(encodeRlp(c.input).toHex(), c.output) << c.name;
}

TEST(Rlp, EncoderRejectsBadValues)
{
    // The message is checked as well as the type, hence the explicit catch; FAIL covers the case
    // that nothing is thrown.
    try {
        encodeRlp({QString("0xzz")});
        FAIL() << "a text that is not hex must fail";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "It is not hex decimal.");
    }
    // RLP has no sign. The -1 sits in an inner list to show that an error there reaches the
    // caller.
    EXPECT_THROW(encodeRlp({RLPList{1, -1}}), FormatException);
}

TEST(Rlp, DecodesItems)
{
    struct Case {
        const char* input;
        RlpItem expected;
    };
    const QByteArray sixty(60, 'x');
    // The outermost item may be a string as well as a list, and c0 stays an empty list at that
    // level. In c483616263ff the header covers four bytes, so the trailing ff is ignored.
    const Case cases[] = {
        {"c0", items({})},
        {"c2c001", items({item(""), RlpItem(hex("01"))})},
        {"83616263", item("abc")},
        {"c483616263ff", items({item("abc")})},
        {"7f", RlpItem(hex("7f"))},
        {"80", item("")},
        {"cc83646f6783676f6483636174", items({item("dog"), item("god"), item("cat")})},
        {"c6827a77c10401", items({item("zw"), items({RlpItem(hex("04"))}), RlpItem(hex("01"))})},
        // Nested empty lists come back as empty byte strings.
        {"c7c0c1c0c3c0c1c0", items({item(""), items({item("")}), items({item(""), items({item("")})})})},
        {"b8384c6f72656d20697073756d20646f6c6f722073697420616d65742c20636f6e736563746574757220616469706973696"
         "3"
         "696e6720656c6974",
         item(kLorem56)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeRlp(hex(c.input)), c.expected) << c.input;

    // 3e is 62: the 60 bytes of the string and its two header bytes b8 3c. Both levels use the
    // long form here.
    const RlpItem longList = decodeRlp(hex("f83eb83c") + sixty);
    ASSERT_TRUE(longList.isList());
    ASSERT_EQ(longList.list().size(), 1u);
    EXPECT_EQ(longList.list()[0].bytes(), sixty);
}

TEST(Rlp, DecodesWhatItEncodes)
{
    const RLPList tx{9,
                     BigInt("20000000000"),
                     21000,
                     QString("0x3535353535353535353535353535353535353535"),
                     BigInt("1000000000000000000"),
                     QByteArray(),
                     RLPList{QString("0x00112233445566778899")},
                     QByteArray(300, '\x7e')};
    const RlpItem decoded = decodeRlp(encodeRlp(tx));
    ASSERT_TRUE(decoded.isList());
    ASSERT_EQ(decoded.list().size(), tx.size());
    // 20000000000 is 04a817c800 in hex, five bytes with no padding.
    EXPECT_EQ(decoded.list()[1].bytes(), hex("04a817c800"));
    EXPECT_EQ(decoded.list()[3].bytes(), QByteArray(20, '\x35'));
    EXPECT_EQ(decoded.list()[5].bytes(), QByteArray());
    EXPECT_EQ(decoded.list()[6], items({RlpItem(hex("00112233445566778899"))}));
    // 300 is 012c, so this string needs a length field of two bytes.
    EXPECT_EQ(decoded.list()[7].bytes(), QByteArray(300, '\x7e'));
}

TEST(Rlp, MalformedInputFailsCleanly)
{
    // Starts as one list and is wrapped kMaxRlpDepth times, which makes kMaxRlpDepth + 1 levels.
    RLPList nested{1};
    for (int i = 0; i < kMaxRlpDepth; ++i)
        nested = RLPList{RlpValue(nested)};

    // An item has to fit the list around it, not just the input: in c28201 the list holds two
    // bytes, of which 82 is a header announcing two more while one is left. The rows of ff
    // announce lengths near the 64-bit limit, where adding the length to a position could wrap
    // round and seem to fit.
    const QByteArray cases[] = {
        QByteArray(),
        hex("c28201"),                       // inner string longer than the list
        hex("8201"),                         // string longer than the input
        hex("b8"),                           // length field missing
        hex("b90100") + QByteArray(10, 'a'), // 256 bytes announced, 10 present
        hex("bfffffffffffffffff00"),         // 2^64-1 bytes announced
        hex("c5"),                           // list payload missing
        hex("f840") + QByteArray(10, '\x01'),
        hex("ffffffffffffffffff"), // list length overflow
        hex("c3b8ff00"),           // nested string with length past the list
        encodeRlp(nested),         // one level more than accepted
        QByteArray(200000, char(0xc1)),
    };
    // Just the first 16 bytes are printed, since the last row is 200000 bytes long.
    for (const QByteArray& c : cases)
        EXPECT_THROW(decodeRlp(c), RlpException) << c.left(16).toHex().toStdString();

    // One wrap fewer gives exactly kMaxRlpDepth levels, the deepest input accepted, so the two
    // cases together pin the limit.
    RLPList deepest{1};
    for (int i = 0; i < kMaxRlpDepth - 1; ++i)
        deepest = RLPList{RlpValue(deepest)};
    EXPECT_NO_THROW(decodeRlp(encodeRlp(deepest)));
}

TEST(Rlp, ValueConversions)
{
    // The second argument is a width in bits: 256 pads the result to 32 bytes.
    EXPECT_EQ(RLPBigInt::toRlp(1, 256), QByteArray(31, '\0') + hex("01"));
    // 258 is 0102. A width of 8 bits keeps the low byte 02 and drops the rest without an error.
    EXPECT_EQ(RLPBigInt::toRlp(258, 8), hex("02"));
    // Without a width the shortest form is used, but 0 still gives one 00 byte, unlike encodeRlp,
    // which writes it as an empty string.
    EXPECT_EQ(RLPBigInt::toRlp(0), hex("00"));
    EXPECT_EQ(RLPBigInt::toRlp(65535), hex("ffff"));
    EXPECT_THROW(RLPBigInt::toRlp(-1), FormatException);

    EXPECT_EQ(RLPString::toAddress(""), QByteArray());
    EXPECT_EQ(RLPString::toAddress("0x"), QByteArray());
    // Leading zeros belong to an address and are kept: 20 digits give 10 bytes.
    EXPECT_EQ(RLPString::toAddress("0x00000000000000010001"), hex("00000000000000010001"));
    EXPECT_EQ(RLPString::toRlp("0xabc"), hex("0abc"));
    EXPECT_THROW(RLPString::toAddress("0xnothex"), FormatException);
}
