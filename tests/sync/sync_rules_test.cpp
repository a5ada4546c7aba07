/*
 * Checks the rules behind the balance, coin-list and exchange-rate refreshes on plain values,
 * without a server or a database. Node results are built as hex text by two small helpers and
 * passed to the readers, whose numbers are then scaled to whole coins. The coin-list part runs a
 * planner that remembers what it has already handed out, so there the order of calls matters. The
 * last test only builds a URL and sends nothing.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "network/data/balance_rules.h"
#include "network/data/coin_list_rules.h"
#include "network/data/exchange_ratio_update.h"
#include "ruv_web3/eth/erc_types.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

using namespace balance_rules;
using ruv_web3::BigInt;

namespace {

// An eth_call result holding one ABI string.
QString abiStringResult(const QByteArray& text)
{
    // The first word holds 32, the offset of the string: it starts right after that word. The
    // encoded text follows.
    const QByteArray data =
        ruv_web3::padLeft(ruv_web3::intBytes(32), 32) + ruv_web3::eth::Utf8String::fromBytes(text)->encoded();
    return QStringLiteral("0x") + ruv_web3::hexEncode(data);
}

// Pads on the left to 64 hex digits, the 32 bytes of one ABI word, so "12" becomes a word of value
// 18.
QString word(const QString& hex)
{
    return QStringLiteral("0x") + hex.rightJustified(64, QLatin1Char('0'));
}

} // namespace

TEST(BalanceRules, ChainFollowsTheCurrencyIdPrefix)
{
    // The two digits after an optional "0x" decide: 00, 01 and 02 name a chain, and others such as
    // 03 name none. The prefix counts in lower case only, so "0X01…" matches no chain.
    const struct {
        const char* id;
        Chain chain;
    } cases[] = {
        {"000000000001", Chain::Ruvelant},   {"000000000123", Chain::Ruvelant},
        {"0x000000000001", Chain::Ruvelant}, {"010000000002", Chain::Ethereum},
        {"0x010000000009", Chain::Ethereum}, {"020000000003", Chain::Bitcoin},
        {"030000000001", Chain::None},       {"", Chain::None},
        {"0X010000000002", Chain::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chainOf(QString::fromLatin1(c.id)), c.chain) << c.id;
}

TEST(BalanceRules, PlatformTokenIsAskedAtItsReceiptContractWhateverTheLetterCase)
{
    const QString token = QStringLiteral("0xAbCdef0000000000000000000000000000000001");
    const QString receipt = QStringLiteral("0x00000000000000000000000000000000000000ff");

    const TokenAddresses exact =
        tokenAddresses(QStringLiteral("AbCdef0000000000000000000000000000000001"), token, receipt);
    EXPECT_EQ(exact.token, token);
    EXPECT_EQ(exact.receipt, receipt);

    // The listed contract differs from the configured token only in letter case. It still matches,
    // and the configured spelling is what comes back.
    const TokenAddresses lower =
        tokenAddresses(QStringLiteral("abcdef0000000000000000000000000000000001"), token, receipt);
    EXPECT_EQ(lower.token, token);
    EXPECT_EQ(lower.receipt, receipt);

    const TokenAddresses other =
        tokenAddresses(QStringLiteral("1111110000000000000000000000000000000001"), token, receipt);
    EXPECT_EQ(other.token, QStringLiteral("0x1111110000000000000000000000000000000001"));
    // Other tokens have no separate receipt contract, so both addresses are the token's own, with
    // "0x" added.
    EXPECT_EQ(other.receipt, other.token);
}

TEST(BalanceRules, AmountsAreWholeCoins)
{
    // The raw number is divided by ten to the power of the decimals: 3·10^18 at 18 decimals is 3,
    // and 150000000 at 8 is 1.5. With 0 decimals the number stays as it is.
    EXPECT_DOUBLE_EQ(scaledAmount(BigInt("3000000000000000000"), 18), 3.0);
    EXPECT_DOUBLE_EQ(scaledAmount(BigInt(150000000), 8), 1.5);
    EXPECT_DOUBLE_EQ(scaledAmount(BigInt(42), 0), 42.0);
    EXPECT_DOUBLE_EQ(scaledAmount(BigInt(0), 6), 0.0);
}

TEST(BalanceRules, DecimalsMustBeReadable)
{
    EXPECT_EQ(readErcDecimals(word(QStringLiteral("12"))), 18);
    EXPECT_EQ(readErcDecimals(word(QStringLiteral("6"))), 6);
    // A full word is not required; a short hex number is read too.
    EXPECT_EQ(readErcDecimals(QStringLiteral("0x0")), 0);
    // "0x" has no digits, and 0x100 is 256, too large for the uint8 that ERC-20 uses for decimals.
    // Failing matters here, because a wrong scale would give a wrong balance without notice.
    for (const char* bad : {"0x", "", "0xzz", "hello", "0x100", "0xffffffffffffffffffffffffffffffff"})
        EXPECT_THROW(readErcDecimals(QString::fromLatin1(bad)), ruv_web3::FormatException) << bad;
}

TEST(BalanceRules, BalanceOfMustBeAHexNumber)
{
    EXPECT_EQ(readErcUint(word(QStringLiteral("de0b6b3a7640000"))), BigInt("1000000000000000000"));
    EXPECT_THROW(readErcUint(QStringLiteral("0x")), ruv_web3::FormatException);
    // The whole text must be hex, so even a trailing line break is refused.
    EXPECT_THROW(readErcUint(QStringLiteral("0x12\n")), ruv_web3::FormatException);
    // A number far longer than one word is refused instead of being turned into a huge integer.
    EXPECT_THROW(readErcUint(QStringLiteral("0x") + QString(100000, QLatin1Char('f'))),
                 ruv_web3::FormatException);
    EXPECT_THROW(readErcUint(QStringLiteral("0xnothex")), ruv_web3::FormatException);
}

TEST(BalanceRules, ReceiptAccountIsAnAbiStringOfJson)
{
    // The locked amount is not a member of its own: it is chargeAmount minus unlockAmount, here
    // 2.0 - 0.5 = 1.5. That it equals the available balance is a coincidence of these numbers.
    const auto account = readReceiptAccount(abiStringResult(
        R"({"availableBalance":"1500000000000000000","chargeAmount":"2000000000000000000","unlockAmount":"500000000000000000"})"));
    const ReceiptAmounts amounts = receiptAmounts(account, 18);
    EXPECT_DOUBLE_EQ(amounts.balance, 1.5);
    EXPECT_DOUBLE_EQ(amounts.chargeBalance, 2.0);
    EXPECT_DOUBLE_EQ(amounts.lockBalance, 1.5);

    // Absent amounts count as zero, so the locked amount is 0 - 0 = 0 and the available 7 does not
    // enter into it.
    const ReceiptAmounts missing =
        receiptAmounts(readReceiptAccount(abiStringResult(R"({"availableBalance":"7"})")), 0);
    EXPECT_DOUBLE_EQ(missing.balance, 7.0);
    EXPECT_DOUBLE_EQ(missing.chargeBalance, 0.0);
    EXPECT_DOUBLE_EQ(missing.lockBalance, 0.0);
}

TEST(BalanceRules, UnreadableReceiptAccountsFail)
{
    const QString bad[] = {
        QStringLiteral("0x"),
        QStringLiteral("0x1234"),                         // shorter than one word
        abiStringResult("not json"),                      //
        abiStringResult("[1,2]"),                         // JSON but no object
        abiStringResult(R"({"availableBalance":1})"),     // a number, not a text
        abiStringResult(R"({"availableBalance":"1.5"})"), // not an integer
        abiStringResult(R"({"chargeAmount":"-3"})"),
    };
    // Any exception type will do, since the inputs break at different stages: hex, ABI, JSON or
    // the amounts.
    for (const QString& result : bad)
        EXPECT_ANY_THROW(readReceiptAccount(result)) << result.toStdString();
}

TEST(BalanceRules, DecimalAmountsIgnoreLeadingZeros)
{
    EXPECT_EQ(parseDecimalAmount(QStringLiteral("0012")), BigInt(12));
    EXPECT_EQ(parseDecimalAmount(QStringLiteral("0")), BigInt(0));
    EXPECT_EQ(parseDecimalAmount(QStringLiteral("000")), BigInt(0));
    EXPECT_THROW(parseDecimalAmount(QString()), ruv_web3::FormatException);
    EXPECT_THROW(parseDecimalAmount(QStringLiteral("0x10")), ruv_web3::FormatException);
    // A leading zero does not mean octal: this is ten, not eight.
    EXPECT_EQ(parseDecimalAmount(QStringLiteral("010")), BigInt(10));
    // Signs and white space are refused. The last text has 79 digits, one more than the largest
    // 256-bit number has.
    for (const QString& bad :
         {QStringLiteral("12\n"), QStringLiteral("+1"), QStringLiteral(" 1"), QString(79, '9')})
        EXPECT_THROW(parseDecimalAmount(bad), ruv_web3::FormatException) << bad.toStdString();
}

TEST(CoinListRules, FixedCoinsGetTheirMarketIds)
{
    using coin_list_rules::fixedMarketCapId;
    EXPECT_EQ(fixedMarketCapId(QStringLiteral("000000000001")), QStringLiteral("ruvelant"));
    EXPECT_EQ(fixedMarketCapId(QStringLiteral("010000000003")), QStringLiteral("ruvelant"));
    EXPECT_EQ(fixedMarketCapId(QStringLiteral("010000000002")), QStringLiteral("ethereum"));
    EXPECT_EQ(fixedMarketCapId(QStringLiteral("020000000003")), QStringLiteral("bitcoin"));
    // The id must match exactly. The "0x" form that chainOf accepts finds no market id here.
    EXPECT_EQ(fixedMarketCapId(QStringLiteral("0x000000000001")), std::nullopt);
    EXPECT_EQ(fixedMarketCapId(QStringLiteral("000000000002")), std::nullopt);
}

TEST(CoinListRules, PrioritiesAreFixedKeptOrNew)
{
    // `stored` is the table before the refresh, `listed` the ids in service order, `priorities`
    // the answer for each id in turn, and `leftOver` the stored ids that were not asked for. In
    // "kept and reset", the stored 7 and 3 become the fixed 0 and 1 while ETH keeps 5.
    const struct {
        const char* name;
        QHash<QString, std::optional<qint64>> stored;
        QStringList listed;
        QList<std::optional<qint64>> priorities;
        QStringList leftOver;
    } cases[] = {
        {"empty table",
         {},
         {"000000000001", "010000000003", "010000000002", "020000000003"},
         {0, 1, 1000, 1001},
         {}},
        {"kept and reset",
         {{"010000000002", 5}, {"000000000001", 7}, {"010000000003", 3}},
         {"000000000001", "010000000003", "010000000002"},
         {0, 1, 5},
         {}},
        {"new coins between known ones count up",
         {{"010000000002", 5}, {"020000000003", 2}},
         {"010000000002", "00000000000a", "020000000003", "00000000000b"},
         {5, 1000, 2, 1001},
         {}},
        {"unlisted coins are left over",
         {{"0000000000ff", 9}, {"010000000002", 4}},
         {"010000000002"},
         {4},
         {"0000000000ff"}},
        {"listed twice", {{"00000000000a", 3}}, {"00000000000a", "00000000000a"}, {3, 1000}, {}},
        {"a stored row without priority keeps none",
         {{"00000000000a", std::nullopt}},
         {"00000000000a"},
         {std::nullopt},
         {}},
    };
    for (const auto& c : cases) {
        // One planner per case, because it carries the counter for new coins and the stored ids
        // not yet claimed.
        coin_list_rules::CoinPriorityPlanner planner(c.stored);
        QList<std::optional<qint64>> got;
        // Asked in list order, since the answers depend on earlier ones. In "listed twice", the
        // first call claims the stored 3, so the second finds nothing stored and gets 1000 like a
        // new coin.
        for (const QString& id : c.listed)
            got.append(planner.priorityFor(id));
        EXPECT_EQ(got, c.priorities) << c.name;
        // Read after the loop, when each listed id has been claimed; before it, listed coins could
        // still count as left over.
        EXPECT_EQ(planner.leftOver(), c.leftOver) << c.name;
    }
}

TEST(ExchangeRatio, MarketsUrlKeepsOrderAndDuplicatesAndDropsEmptyIds)
{
    const QString base = QStringLiteral("http://127.0.0.1:1");
    const QString prefix =
        base +
        QStringLiteral("/api/v3/coins/markets?vs_currency=KRW&order=market_cap_desc&per_page=250&page=1"
                       "&sparkline=false&ids=");
    EXPECT_EQ(marketsUrl(base, QStringLiteral("KRW"), {"ruvelant", "", "ethereum", "ruvelant", "bitcoin"}),
              prefix + QStringLiteral("ruvelant,ethereum,ruvelant,bitcoin"));
    // Without a usable id the URL still ends in "ids=", whether the list is empty or holds only an
    // empty id.
    EXPECT_EQ(marketsUrl(base, QStringLiteral("KRW"), {}), prefix);
    EXPECT_EQ(marketsUrl(base, QStringLiteral("KRW"), {""}), prefix);
    // An id from the service cannot add query members of its own.
    EXPECT_EQ(marketsUrl(base, QStringLiteral("KRW"), {"usd-coin", "a&vs_currency=x"}),
              prefix + QStringLiteral("usd-coin,a%26vs_currency%3Dx"));
}
