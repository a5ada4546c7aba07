// Which recipients each chain can be paid to, on which network.
#include <gtest/gtest.h>

#include "common/fakes/qt_printers.h"
#include "flows/send/recipient_rules.h"

using namespace send_flow;

TEST(RecipientRules, ValidRecipientsPerChainAndNetwork)
{
    struct Case {
        // Decides which rule the text is held to. The same text can be right for one chain and
        // wrong for another, and Unsupported accepts nothing tried here.
        Chain chain;
        QString text;
        // Changes the result for Bitcoin, whose addresses carry their network: the "1", "3" and
        // "bc1" forms belong to the main network, "m" and "tb1" to the test network. The platform
        // form is the same on both.
        Network network;
        bool valid;
    };
    // A platform recipient is "0x" and 20 hex digits in either case. The third row is as long as a
    // valid one, 22 characters, and fails for the missing prefix; the fourth has 19 digits. An
    // Ethereum address in one case has no checksum to meet, while in mixed case one wrong letter
    // case is enough to refuse it.
    const Case cases[] = {
        {Chain::Ruvelant, "0x00000000000012ab0001", Network::MAIN_NET, true},
        {Chain::Ruvelant, "0x00000000000012AB0001", Network::TEST_NET, true},
        {Chain::Ruvelant, "00000000000012ab000100", Network::MAIN_NET, false},
        {Chain::Ruvelant, "0x00000000000012ab001", Network::MAIN_NET, false},
        {Chain::Ruvelant, "0x00000000000012ab00g1", Network::MAIN_NET, false},
        {Chain::Ethereum, "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", Network::MAIN_NET, true},
        {Chain::Ethereum, "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", Network::MAIN_NET, true},
        {Chain::Ethereum, "0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED", Network::MAIN_NET, true},
        {Chain::Ethereum, "0x5aaeb6053F3E94C9b9A09f33669435E7Ef1BeAed", Network::MAIN_NET, false}, // checksum
        {Chain::Ethereum, "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeA", Network::MAIN_NET, false},
        {Chain::Bitcoin, "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", Network::MAIN_NET, true},
        {Chain::Bitcoin, "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN3", Network::MAIN_NET, false}, // checksum
        {Chain::Bitcoin, "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", Network::TEST_NET, false},
        {Chain::Bitcoin, "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", Network::MAIN_NET, true},
        {Chain::Bitcoin, "mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", Network::TEST_NET, true},
        {Chain::Bitcoin, "mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", Network::MAIN_NET, false},
        {Chain::Bitcoin, "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", Network::MAIN_NET, true},
        {Chain::Bitcoin, "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", Network::TEST_NET, true},
        {Chain::Bitcoin, "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", Network::MAIN_NET, false},
        // Witness version 1 needs another output script than the builder writes.
        {Chain::Bitcoin, "bc1p5d7rjq7g6rdk2yhzks9smlaqtedr4dekq08ge8ztwac72sfr9rusxg3297", Network::MAIN_NET,
         false},
        {Chain::Bitcoin, "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5", Network::MAIN_NET, false},
        {Chain::Unsupported, "anything", Network::MAIN_NET, false},
    };
    for (const Case& c : cases) {
        // Validity is asked of the normalised text, the order a caller has to keep: capital Bech32
        // is tested below in just this way.
        const QString normalised = normalizeRecipient(c.chain, c.text);
        EXPECT_EQ(isValidRecipient(c.chain, normalised, c.network), c.valid) << c.text.toStdString();
    }
}

TEST(RecipientRules, CapitalBech32ReadsAsItsLowerCaseForm)
{
    const QString capital = "BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4";
    EXPECT_EQ(normalizeRecipient(Chain::Bitcoin, capital), capital.toLower());
    EXPECT_TRUE(
        isValidRecipient(Chain::Bitcoin, normalizeRecipient(Chain::Bitcoin, capital), Network::MAIN_NET));
    // Mixed case is no Bech32 at all and stays as typed.
    const QString mixed = "bc1qW508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
    EXPECT_EQ(normalizeRecipient(Chain::Bitcoin, mixed), mixed);
    EXPECT_FALSE(isValidRecipient(Chain::Bitcoin, mixed, Network::MAIN_NET));
    // Base58 addresses are case-sensitive: never changed.
    EXPECT_EQ(normalizeRecipient(Chain::Bitcoin, " 1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2 "),
              "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2");
}

TEST(RecipientRules, ChainOfCurrencyId)
{
    // The supported ids begin with 00, 01 and 02. An id beginning with 03 has no chain, and
    // "0x00000001" must not pass for the platform because it starts with a zero.
    EXPECT_EQ(chainOf("000000000001"), Chain::Ruvelant);
    EXPECT_EQ(chainOf("010000000002"), Chain::Ethereum);
    EXPECT_EQ(chainOf("020000000003"), Chain::Bitcoin);
    EXPECT_EQ(chainOf("0x00000001"), Chain::Unsupported);
    EXPECT_EQ(chainOf("030000000001"), Chain::Unsupported);
}
