/*
 * Checks how history_row::present turns a stored transaction into one row of the history list: its
 * kind, failure mark, icon, circle colour, title and time. The outcome depends on the coin's
 * chain, on whether the sender is the keystore's own address, on the payload and on the status,
 * and the large table covers these in combination. The remaining tests cover the choice of Bitcoin
 * network, the local time and the lookup of a chain's base coin.
 */
#include <gtest/gtest.h>

#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "screen/wallet_detail/history_row_presenter.h"
#include "wallet_detail_fixture.h"

namespace {

using namespace wallet_detail_test;
using history_row::Kind;

// A title names just the family and method of a payload, so the receiver and the amount of 5 do
// not show up in an expected text.
QString transferPayloadHex()
{
    ruv_web3::Qtk20Struct payload(
        std::make_unique<ruv_web3::Qtk20Transfer>(kOtherRuvId, ruv_web3::BigInt(5)));
    return ruv_web3::hexEncode(payload.encodeParameters());
}

TEST(HistoryRow, KindIconAndTitleOfEveryChain)
{
    useEnglish();
    const QString me = kRuvId.mid(2);
    const QString other = kOtherRuvId.mid(2);
    struct Case {
        const char* name;
        CoinServiceInfo coin;
        HistoryData row;
        // Kind and failed are independent: a failed transfer is still Sent or Received and keeps
        // that wording in its title, while its icon and colour change to the failure look.
        Kind kind;
        bool failed;
        const char* icon;
        const char* color;
        const char* title;
    };
    // On the platform coin a payload that decodes makes a call, and so does a missing or "null"
    // receiver, which gives QTK0 UNKNOWN when there is no payload to name. A payload that does not
    // decode, such as zz01, leaves an ordinary transfer. On a token coin the same transfer payload
    // is the normal case and the row stays Sent. Status 0 marks neither a reward nor an Ether row
    // as failed. Sent Bitcoin adds the fee, 0.001 + 0.0002 = 0.0012, and received Bitcoin does
    // not.
    const Case cases[] = {
        {"platform sent", ruvCoin(), historyRow("000000000001", "t1", me, other, 1234.56789, 0.1), Kind::Sent,
         false, "arrow_upward", "primaryColor", "1,234.568 RUV sent"},
        {"platform sent, failed", ruvCoin(), historyRow("000000000001", "t2", me, other, 1, 0.1, 0),
         Kind::Sent, true, "do_not_disturb_on", "colorRuby", "1 RUV sent"},
        {"platform sent, status absent", ruvCoin(),
         historyRow("000000000001", "t2a", me, other, 1, 0.1, std::nullopt), Kind::Sent, true,
         "do_not_disturb_on", "colorRuby", "1 RUV sent"},
        {"platform QTK call with a receiver", ruvCoin(),
         historyRow("000000000001", "t3", me, kTokenContract, 0, 0.1, 1, transferPayloadHex()), Kind::QtkCall,
         false, "extension", "colorBotticelli", "QTK20 TRANSFER"},
        {"platform call without receiver", ruvCoin(),
         historyRow("000000000001", "t4", me, QStringLiteral("null"), 0, 0), Kind::QtkCall, false,
         "extension", "colorBotticelli", "QTK0 UNKNOWN"},
        {"platform call, recipient absent", ruvCoin(),
         historyRow("000000000001", "t5", me, std::nullopt, 0, 0), Kind::QtkCall, false, "extension",
         "colorBotticelli", "QTK0 UNKNOWN"},
        {"platform payload that does not decode", ruvCoin(),
         historyRow("000000000001", "t6", me, other, 2, 0, 1, QStringLiteral("zz01")), Kind::Sent, false,
         "arrow_upward", "primaryColor", "2 RUV sent"},
        {"platform reward, status 0", ruvCoin(),
         historyRow("000000000001", "t7", QStringLiteral("00010000000000030002"), me, 3.5, 0, 0),
         Kind::Reward, false, "sentiment_satisfied", "colorElectricPurple", "3.5 RUV rewards"},
        {"platform received, tiny", ruvCoin(), historyRow("000000000001", "t8", other, me, 0.0004, 0),
         Kind::Received, false, "arrow_downward", "pinkAccentColor", "0 RUV received"},
        {"platform received, failed", ruvCoin(), historyRow("000000000001", "t9", other, me, 1, 0, 2),
         Kind::Received, true, "do_not_disturb_on", "colorRuby", "1 RUV received"},
        {"QTK token sent with a payload", tokenCoin(),
         historyRow("000000000010", "q1", me, other, 2.5, 0.1, 1, transferPayloadHex()), Kind::Sent, false,
         "arrow_upward", "primaryColor", "2.5 QTT sent"},
        {"QTK token received", tokenCoin(), historyRow("000000000010", "q2", other, me, 7, 0), Kind::Received,
         false, "arrow_downward", "pinkAccentColor", "7 QTT received"},
        {"Ether sent, status 0", etherCoin(),
         historyRow("010000000002", "e1", kEth.mid(2), kOtherEth.mid(2), 0.5, 0.01, 0), Kind::Sent, false,
         "arrow_upward", "primaryColor", "0.5 ETH sent"},
        {"ERC-20 received", ercCoin(),
         historyRow("010000000003", "e2", kOtherEth.mid(2), kEth.mid(2), 1000, 0.01), Kind::Received, false,
         "arrow_downward", "pinkAccentColor", "1,000 ERUV received"},
        {"Bitcoin sent: amount and fee added exactly", bitcoinCoin(),
         historyRow("020000000003", "b1", kBtcMain + QStringLiteral(" + 2"), kBtcOther, 0.001, 0.0002),
         Kind::Sent, false, "arrow_upward", "primaryColor", "0.0012 BTC sent"},
        {"Bitcoin received", bitcoinCoin(),
         historyRow("020000000003", "b2", kBtcOther, kBtcMain, 2.0, 0.0001), Kind::Received, false,
         "arrow_downward", "pinkAccentColor", "2 BTC received"},
        {"another chain", coin(coinJson("990000000001", "XX", "XX")),
         historyRow("990000000001", "x1", me, other, 5, 0), Kind::Other, false, "", "", "5 XX"},
    };
    // The checks are not fatal and carry the case name, so one run reports every case that
    // differs.
    for (const Case& c : cases) {
        const history_row::RowView view = history_row::present(keystore(), c.coin, c.row, true);
        EXPECT_EQ(view.kind, c.kind) << c.name;
        EXPECT_EQ(view.failed, c.failed) << c.name;
        EXPECT_EQ(view.icon, QString::fromLatin1(c.icon)) << c.name;
        EXPECT_EQ(view.circleColor, QString::fromLatin1(c.color)) << c.name;
        // Titles round to three decimals outside Bitcoin and group thousands: 1234.56789 reads
        // 1,234.568 and 0.0004 reads 0.
        EXPECT_EQ(view.title, QString::fromUtf8(c.title)) << c.name;
    }
}

// The last argument of present selects the network, true for the main net and false for the test
// net. The same row is Sent on the test net, where its sender is the keystore's address, and
// Received on the main net, where that address does not match.
TEST(HistoryRow, BitcoinDirectionFollowsTheNetwork)
{
    useEnglish();
    // On the test network the keystore's test-net address is its own.
    const QString testAddress = keystore().getBitcoin(false);
    const HistoryData row = historyRow("020000000003", "b3", testAddress, kBtcOther, 1, 0.5);
    EXPECT_EQ(history_row::present(keystore(), bitcoinCoin(), row, false).kind, Kind::Sent);
    EXPECT_EQ(history_row::present(keystore(), bitcoinCoin(), row, true).kind, Kind::Received);
}

TEST(HistoryRow, TimeIsTheStoredInstantInLocalTime)
{
    // The addresses are placeholders, since the time does not depend on the direction of the
    // transfer.
    const HistoryData row =
        historyRow("000000000001", "t1", QStringLiteral("aa"), QStringLiteral("bb"), 1, 0);
    EXPECT_EQ(history_row::present(keystore(), ruvCoin(), row, true).time,
              row.txDt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    // Platform rows are not shifted against the other chains.
    const HistoryData ether =
        historyRow("010000000002", "e1", QStringLiteral("aa"), QStringLiteral("bb"), 1, 0);
    // Both rows get the same stored instant from historyRow, so equal texts mean that neither
    // chain adds an offset of its own.
    EXPECT_EQ(history_row::present(keystore(), ruvCoin(), row, true).time,
              history_row::present(keystore(), etherCoin(), ether, true).time);
}

// A token id maps to the coin that pays its fees, and a base coin such as Bitcoin maps to itself.
// A leading 0x is accepted and does not appear in the result. An id of an unknown chain gives an
// empty string, which callers must handle before they look up a coin.
TEST(HistoryRow, BaseCoins)
{
    EXPECT_EQ(history_row::baseCoinId(QStringLiteral("000000000010")), QStringLiteral("000000000001"));
    EXPECT_EQ(history_row::baseCoinId(QStringLiteral("0x010000000003")), QStringLiteral("010000000002"));
    EXPECT_EQ(history_row::baseCoinId(QStringLiteral("020000000003")), QStringLiteral("020000000003"));
    EXPECT_EQ(history_row::baseCoinId(QStringLiteral("990000000001")), QString());
}

} // namespace
