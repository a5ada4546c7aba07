/*
 * Runs the Bech32 decoder and the segwit address decoder built on the same text format against
 * tables of known good and bad strings. Bech32::decode reports which of the two checksum variants
 * matched, while SegwitAddress::decode yields a witness version and program. Both return an
 * optional that is empty on refusal, so the tests look at has_value() before reading a result. The
 * tables are local to their tests and no state is shared.
 */
#include <gtest/gtest.h>

#include "ruv_web3/bitcoin/bech32.h"

using btc::Bech32::Encoding;

namespace {

// Builds a string whose first character is unprintable or outside ASCII. Passing it as a code unit
// keeps 0x7f and 0x80 visible in the tables and independent of the source file's encoding.
QString withPrefixChar(char16_t c, const char* rest)
{
    return QString(QChar(c)) + QString::fromLatin1(rest);
}

} // namespace

TEST(Bech32, PublishedValidStrings)
{
    struct Case {
        const char* text;
        Encoding encoding;
    };
    // The last '1' is the separator, so a prefix may contain that digit: "11qqq…" has the prefix
    // "1". In "a12uel5l" the prefix is "a" and the remaining "2uel5l" is the six-character
    // checksum, which leaves no data at all. Upper and lower case are both accepted as long as
    // they are not mixed.
    const Case cases[] = {
        {"A12UEL5L", Encoding::Bech32},
        {"a12uel5l", Encoding::Bech32},
        {"an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs",
         Encoding::Bech32},
        {"abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw", Encoding::Bech32},
        {"11qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqc8247j",
         Encoding::Bech32},
        {"split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w", Encoding::Bech32},
        {"?1ezyfcl", Encoding::Bech32},
        {"A1LQFN3A", Encoding::Bech32m},
        {"a1lqfn3a", Encoding::Bech32m},
        {"an83characterlonghumanreadablepartthatcontainsthetheexcludedcharactersbioandnumber11sg7hg6",
         Encoding::Bech32m},
        {"abcdef1l7aum6echk45nj3s0wdvt2fg8x9yrzpqzd3ryx", Encoding::Bech32m},
        {"11llllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllludsr8",
         Encoding::Bech32m},
        {"split1checkupstagehandshakeupstreamerranterredcaperredlc445v", Encoding::Bech32m},
        {"?1v759aa", Encoding::Bech32m},
    };
    for (const Case& c : cases) {
        const auto decoded = btc::Bech32::decode(QString::fromLatin1(c.text));
        // A fatal assertion, because the next line dereferences the optional. It ends the test at
        // the first string that fails to decode.
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(decoded->encoding, c.encoding) << c.text;
    }
}

TEST(Bech32, PublishedInvalidStrings)
{
    // The first half ends in Bech32 style checksums and the second in Bech32m ones, with the same
    // kinds of error in each: a prefix character outside 33 to 126, more than 90 characters, no
    // separator, an empty prefix, a character outside the alphabet, or a checksum that is too
    // short. An 84-character prefix gives 84 + 1 + 6 = 91, one too many. In "li1dgmt3" just five
    // characters follow the separator.
    const QString cases[] = {
        withPrefixChar(0x20, "1nwldj5"),
        withPrefixChar(0x7f, "1axkwrx"),
        withPrefixChar(0x80, "1eym55h"),
        QStringLiteral(
            "an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1569pvx"),
        QStringLiteral("pzry9x0s0muk"),
        QStringLiteral("1pzry9x0s0muk"),
        QStringLiteral("x1b4n0q5v"),
        QStringLiteral("li1dgmt3"),
        QStringLiteral("de1lg7wt") + QChar(0xff),
        QStringLiteral("A1G7SGD8"),
        QStringLiteral("10a06t8"),
        QStringLiteral("1qzzfhee"),
        withPrefixChar(0x20, "1xj0phk"),
        withPrefixChar(0x7f, "1g6xzxy"),
        withPrefixChar(0x80, "1vctc34"),
        QStringLiteral(
            "an84characterslonghumanreadablepartthatcontainsthetheexcludedcharactersbioandnumber11d6pts4"),
        QStringLiteral("qyrz8wqd2c9m"),
        QStringLiteral("1qyrz8wqd2c9m"),
        QStringLiteral("y1b0jsk6g"),
        QStringLiteral("lt1igcx5c0"),
        QStringLiteral("in1muywd"),
        QStringLiteral("mm1crxm3i"),
        QStringLiteral("au1s5cgom"),
        QStringLiteral("M1VUXWEZ"),
        QStringLiteral("16plkw9"),
        QStringLiteral("1p2gdwpf"),
    };
    for (const QString& text : cases)
        EXPECT_FALSE(btc::Bech32::decode(text).has_value()) << text.toStdString();
}

TEST(SegwitAddress, PublishedValidAddresses)
{
    // Address and the output script it pays to: OP_n, the push length, the program.
    struct Case {
        const char* address;
        const char* script;
    };
    const Case cases[] = {
        {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4", "0014751e76e8199196d454941c45d1b3a323f1433bd6"},
        {"tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7",
         "00201863143c14c5166804bd19203356da136c985678cd4d27a1b8c6329604903262"},
        {"bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kt5nd6y",
         "5128751e76e8199196d454941c45d1b3a323f1433bd6751e76e8199196d454941c45d1b3a323f1433bd6"},
        {"BC1SW50QGDZ25J", "6002751e"},
        {"tb1qqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesrxh6hy",
         "0020000000c4a5cad46221b2a187905e5266362b99d5e91c6ce24d165dab93e86433"},
        {"tb1pqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesf3hn0c",
         "5120000000c4a5cad46221b2a187905e5266362b99d5e91c6ce24d165dab93e86433"},
        {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0",
         "512079be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"},
    };
    for (const Case& c : cases) {
        const auto decoded = btc::SegwitAddress::decode(QString::fromLatin1(c.address));
        ASSERT_TRUE(decoded.has_value()) << c.address;
        // The expected script is taken apart again, so one hex string per row supplies both the
        // version and the program.
        const QByteArray script = QByteArray::fromHex(c.script);
        // Going through quint8 keeps the opcode from turning negative where char is signed.
        const int opcode = static_cast<quint8>(script[0]);
        // OP_1 to OP_16 are 0x51 to 0x60, so subtracting 0x50 gives the version: 0x60 becomes 16.
        // OP_0 is 0x00 and needs its own branch.
        EXPECT_EQ(decoded->version, opcode == 0 ? 0 : opcode - 0x50) << c.address;
        // Skips the opcode and the push length. For 6002751e this leaves 751e, a two-byte program.
        EXPECT_EQ(decoded->program, script.mid(2)) << c.address;
    }
}

TEST(SegwitAddress, PublishedInvalidAddresses)
{
    // Version 0 must carry a Bech32 checksum and later versions Bech32m, so a valid checksum of
    // the wrong variant is refused. Other rows break the network prefix, the version ('3' stands
    // for 17, above the limit of 16), the letter case, the padding bits or the program length. In
    // "bc1pw5dgrnzv" the two data characters after the version hold 10 bits, which make a single
    // byte, below the minimum of two.
    const char* cases[] = {
        "tc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq5zuyut",
        "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqh2y7hd",
        "tb1z0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqglt7rf",
        "BC1S0XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ54WELL",
        "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kemeawh",
        "tb1q0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq24jc47",
        "bc1p38j9r5y49hruaue7wxjce0updqjuyyx0kh56v8s25huc6995vvpql3jow4",
        "BC130XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ7ZWS8R",
        "bc1pw5dgrnzv",
        "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v8n0nx0muaewav253zgeav",
        "BC1QR508D6QEJXTDG4Y5R3ZARVARYV98GJ9P",
        "tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq47Zagq",
        "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v07qwwzcrf",
        "tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vpggkg4j",
        "bc1gmk9yu",
        "",
    };
    for (const char* address : cases)
        EXPECT_FALSE(btc::SegwitAddress::decode(QString::fromLatin1(address)).has_value()) << address;
}
