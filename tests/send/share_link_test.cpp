// Share links: what the receive sheet writes must read back as the same coin,
// address and exact amount, and a link may only fill the sheet of its own coin.
#include <gtest/gtest.h>

#include "common/fakes/qt_printers.h"
#include "data/number_ext.h"
#include "flows/send/share_data.h"

using ruv_web3::BigInt;

// Identifiers are padded on the left to 12 digits and longer ones kept, as the 13-digit row shows.
// The address width depends on the coin: 20 digits for the first and fourth rows, 40 for the 01
// coin, none for Bitcoin. A missing amount and 0 both become "0"; others turn into lower-case hex
// without a prefix, so 150000 is 249f0.
TEST(ShareData, NormalisesItsThreeValues)
{
    struct Case {
        QString currencyId, address;
        std::optional<BigInt> value;
        QString wid, t, v;
    };
    const QString eth40 = "ab" + QString(38, '1');
    const Case cases[] = {
        {"0x1", "0xab", std::nullopt, "000000000001", QString(18, '0') + "ab", "0"},
        {"010000000002", eth40, 255, "010000000002", eth40, "ff"},
        {"010000000002", "0x" + QString(38, 'c'), 0, "010000000002", "00" + QString(38, 'c'), "0"},
        {"0000000000001", "ab", std::nullopt, "0000000000001", QString(18, '0') + "ab", "0"},
        // Bitcoin addresses stay as they are: "0" is no Base58 character.
        {"020000000003", "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", BigInt(150000), "020000000003",
         "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", "249f0"},
    };
    for (const Case& c : cases) {
        const ShareData data = ShareData::instance(c.currencyId, c.address, c.value);
        EXPECT_EQ(data.wid(), c.wid);
        EXPECT_EQ(data.t(), c.t);
        EXPECT_EQ(data.v(), c.v);
    }
}

TEST(ShareData, ReadsQueryValues)
{
    struct Case {
        QVariantMap map;
        QString v;
    };
    // Upper case and blanks around the amount are tolerated and a sign is kept, but a 0x prefix
    // makes the text unreadable here, and unreadable or missing amounts become "0".
    const Case cases[] = {
        {{{"wid", "1"}, {"t", "ab"}, {"v", "FF"}}, "ff"},
        {{{"wid", "1"}, {"t", "ab"}, {"v", " -a "}}, "-a"},
        {{{"wid", "1"}, {"t", "ab"}, {"v", "0x10"}}, "0"},
        {{{"wid", "1"}, {"t", "ab"}, {"v", "xyz"}}, "0"},
        {{{"wid", "1"}, {"t", "ab"}}, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareData::fromJson(c.map).v(), c.v) << c.map.value("v").toString().toStdString();
    // Only the amount has a default: without a coin or an address there is nothing to pay, so
    // reading throws.
    EXPECT_THROW(ShareData::fromJson({{"t", "ab"}}), std::invalid_argument);
    EXPECT_THROW(ShareData::fromJson({{"wid", "1"}}), std::invalid_argument);
}

TEST(ShareData, LinkRoundTripKeepsTheExactAmount)
{
    struct Case {
        QString currencyId, address;
        int decimals;
        QString typed;
    };
    // The first amount is 1234567 * 10^18 + 1 in smallest units, 25 digits, while a double keeps
    // about 16: any detour through floating point would lose the final 1. The row with 42 checks
    // the other end, that no trailing zeros or decimal point are added.
    const Case cases[] = {
        {"000000000001", "0x00000000000000010002", 18, "1234567.000000000000000001"},
        {"010000000002", "0x" + QString(40, 'a'), 18, "0.000000000000000001"},
        {"020000000003", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", 8, "20999999.99999999"},
        {"010000000007", "0x" + QString(40, 'b'), 6, "0.000001"},
        {"010000000007", "0x" + QString(40, 'b'), 6, "42"},
    };
    for (const Case& c : cases) {
        // The C locale fixes the point as decimal separator, so the result doesn't hang on the
        // machine's settings.
        const BigInt amount = ValueConverter::decimalStringToBigInt(c.typed, c.decimals, QLocale::c());
        const QUrl url = ShareData::instance(c.currencyId, c.address, amount).toUrl("wallet.example.org");
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.path(), "/share");

        // The amount travels in smallest units, so the reader must be given the coin's decimals:
        // 42 at 6 decimals is 42000000, written 280de80, and only the same 6 turns it back into
        // 42.
        const auto fill =
            send_flow::readShareLink(url.toString(), "wallet.example.org", c.currencyId, c.decimals);
        // The checks below dereference `fill`, so a refused link has to end the test here.
        ASSERT_TRUE(fill) << url.toString().toStdString();
        EXPECT_EQ(fill->amountText, c.typed) << "plain decimal at full precision, never rounded";
        EXPECT_EQ(ValueConverter::decimalStringToBigInt(fill->amountText, c.decimals, QLocale::c()), amount);
        EXPECT_EQ(fill->recipient, c.address) << "Bitcoin unpadded; others with their 0x again";
    }
}

TEST(ShareData, LinkOfAnotherCoinOrSiteIsRefused)
{
    const QString token = "010000000007";
    const QUrl link = ShareData::instance(token, "0x" + QString(40, 'a'), 5).toUrl("wallet.example.org");
    // The token's link must never fill the Ether sheet, and the reverse.
    EXPECT_FALSE(send_flow::readShareLink(link.toString(), "wallet.example.org", "010000000002", 18));
    // The same link is accepted for its own coin and host, which shows that the refusals around it
    // come from the one argument that differs.
    EXPECT_TRUE(send_flow::readShareLink(link.toString(), "wallet.example.org", token, 6));
    EXPECT_FALSE(send_flow::readShareLink(link.toString(), "other.example.org", token, 6));
    // This link and the next have the right host and coin; they are refused for the path and for
    // the scheme.
    EXPECT_FALSE(send_flow::readShareLink("https://wallet.example.org/other?wid=010000000007&t=aa",
                                          "wallet.example.org", token, 6));
    EXPECT_FALSE(send_flow::readShareLink("ftp://wallet.example.org/share?wid=010000000007&t=aa",
                                          "wallet.example.org", token, 6));
    // A signed amount reads as the link dispatch reads it: no amount, 0.
    const auto negative = send_flow::readShareLink(
        "https://wallet.example.org/share?wid=010000000007&t=aa&v=-5", "wallet.example.org", token, 6);
    // The link is still accepted and only its amount is dropped. It also shows that an address as
    // short as "aa" is not what got the two links above refused.
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->amountText, "0");
    // A link without its coin gives an empty result, whereas fromJson throws for the same gap.
    EXPECT_FALSE(
        send_flow::readShareLink("https://wallet.example.org/share?t=aa", "wallet.example.org", token, 6));
    // An amount of more than 64 hex digits is no amount, never an exception.
    const QString longAmount = "https://wallet.example.org/share?wid=010000000007&t=aa&v=" + QString(65, '1');
    // Declared outside the macro so that the value assigned within it can be checked afterwards.
    std::optional<send_flow::ShareLinkFill> fill;
    EXPECT_NO_THROW(fill = send_flow::readShareLink(longAmount, "wallet.example.org", token, 6));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->amountText, "0");
    // Only the absence of an exception matters here; the result is dropped.
    EXPECT_NO_THROW(send_flow::readPaymentLink(QUrl(longAmount), "wallet.example.org"));
}

// A payment link reads as the link dispatch reads it, short and long names alike.
TEST(ShareData, PaymentLinksFillTheSheetOfTheirCoin)
{
    const QString ruv = "00000000000012ab0099";
    struct Case {
        const char* name;
        QString link;
        std::optional<QString> recipient;
        QString amount;
    };
    // de0b6b3a7640000 is 10^18 in hex, which is 1 at 18 decimals, and 1bc16d674ec80000 is twice
    // that. The long-name row also carries 0x on both address and amount, and both must be
    // accepted. Refused rows leave the recipient empty, and their amount is never compared.
    const Case cases[] = {
        {"short names", "ruvelant://transaction?wid=000000000001&t=" + ruv + "&v=de0b6b3a7640000", "0x" + ruv,
         "1"},
        {"long names", "ruvelant://contract?walletId=000000000001&to=0x" + ruv + "&value=0x1bc16d674ec80000",
         "0x" + ruv, "2"},
        {"no amount", "ruvelant://transaction?wid=000000000001&t=" + ruv, "0x" + ruv, "0"},
        {"another coin", "ruvelant://transaction?wid=010000000002&t=" + QString(40, 'a'), std::nullopt, ""},
        {"another host", "ruvelant://extinterface?wid=000000000001&t=" + ruv, std::nullopt, ""},
        {"negative amount", "ruvelant://transaction?wid=000000000001&t=" + ruv + "&v=-5", "0x" + ruv, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fill = send_flow::readShareLink(c.link, "wallet.example.org", "000000000001", 18);
        // Once both sides agree, a filled result implies an expected recipient, so `*c.recipient`
        // below is valid.
        ASSERT_EQ(fill.has_value(), c.recipient.has_value());
        if (fill) {
            EXPECT_EQ(fill->recipient, *c.recipient);
            EXPECT_EQ(fill->amountText, c.amount);
        }
    }
}

// A pasted text is read for the one link of this wallet it holds, with blanks,
// words and a sentence's punctuation around it; with two links it is no link.
TEST(ShareData, TheOneLinkOfAPastedTextIsRead)
{
    const QString ruv = "00000000000012ab0099";
    // The amount stands last, so punctuation of the surrounding sentence touches it directly. Were
    // ")." or "." taken as part of it, the text would no longer be plain hex and the expected 2 or
    // 1 would be missed.
    const QString link = "https://wallet.example.org/share?wid=000000000001&t=" + ruv + "&v=1bc16d674ec80000";
    const QString payment = "ruvelant://transaction?wid=000000000001&t=" + ruv + "&v=de0b6b3a7640000";
    struct Case {
        const char* name;
        QString text;
        QString amount; // "": no link read
    };
    // Repeating a link counts as two, even though both copies ask for the same payment: the rule
    // goes by occurrences, not by distinct links.
    const Case cases[] = {
        {"link alone", link, "2"},
        {"blanks and a line break around", " \t" + link + "\n", "2"},
        {"the wallet's own share text", link + "\nOpen this link to pay me with Pexlo.", "2"},
        {"inside a sentence", "Please pay me (" + link + "). Thanks!", "2"},
        {"payment link in a sentence", "Pay here: " + payment + ".", "1"},
        {"two links", link + " or " + payment, ""},
        {"the same link twice", link + "\n" + link, ""},
        {"link of another site", "https://other.example.org/share?wid=000000000001&t=" + ruv, ""},
        {"no link", "Open this link to pay me with Pexlo.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fill = send_flow::readShareLink(c.text, "wallet.example.org", "000000000001", 18);
        // An empty amount can mark refusal because an accepted link without an amount reads as
        // "0", never as an empty text.
        ASSERT_EQ(fill.has_value(), !c.amount.isEmpty());
        if (fill) {
            EXPECT_EQ(fill->recipient, "0x" + ruv);
            EXPECT_EQ(fill->amountText, c.amount);
        }
    }
}
