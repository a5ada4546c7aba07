/*
 * Checks how explorer records of each kind become the values of a history row. Small parsers for
 * integers and times come first, as amounts, fees and dates in the rows depend on strict reading;
 * then each converter is run on a record built from JSON and its fields are compared. Text that
 * cannot be read throws and yields no row, while a Bitcoin transaction without a block hash gives
 * an empty result instead. Apart from the Bitcoin rows, the tests also read the row's body back
 * for RUV and ether records, since it keeps the source record as JSON.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "network/data/history_rows.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

namespace {

using namespace history_rows;
using ruv_web3::BigInt;

// Invalid JSON becomes an empty object without an error, so a test that expects a throw could pass
// because of a mistyped literal.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(HistoryRows, IntegerTexts)
{
    // Signs go with decimal digits, and the hex prefix may be in either case: 0x1f is 1·16 + 15 =
    // 31.
    const std::pair<const char*, const char*> good[] = {
        {"0", "0"},
        {"21000", "21000"},
        {"-5", "-5"},
        {"+7", "7"},
        {"0x1f", "31"},
        {"0XFF", "255"},
        {"007", "7"},
        {"1000000000000000000000000", "1000000000000000000000000"},
        // A leading zero is a zero, never an octal mark.
        {"010", "10"},
        {"+077", "77"},
        {"09", "9"},
        {"-010", "-10"},
    };
    for (const auto& [text, expected] : good)
        EXPECT_EQ(parseIntegerText(QLatin1String(text)), BigInt(expected)) << text;
    // The whole text must be a number: spaces, a line end, a second sign, a sign after 0x or a
    // prefix without digits all fail.
    for (const char* bad :
         {"", "1.5", "abc", "0x", "1e3", "0xzz", "1\n", " 1", "1 ", "--1", "+-1", "0x-1", "-", "1_000"})
        EXPECT_THROW(parseIntegerText(QLatin1String(bad)), ruv_web3::FormatException) << bad;
    // Arabic-Indic digits, and numbers longer than a uint256 can be.
    EXPECT_THROW(parseIntegerText(QString::fromUtf8("\u0663")), ruv_web3::FormatException);
    // The largest uint256 has 78 decimal or 64 hex digits, so 79 and 65 are one too many.
    EXPECT_THROW(parseIntegerText(QString(79, QLatin1Char('9'))), ruv_web3::FormatException);
    EXPECT_THROW(parseIntegerText(QStringLiteral("0x") + QString(65, QLatin1Char('f'))),
                 ruv_web3::FormatException);
    // The limit is on length, not on value: 78 nines are above the largest uint256 and are still
    // read.
    EXPECT_EQ(parseIntegerText(QString(78, QLatin1Char('9'))), BigInt(std::string(78, '9')));
}

TEST(HistoryRows, PlatformTimesAreUtcOnA24HourClock)
{
    // A time without a zone is taken as UTC, and fields may lack their leading zero. 12:30 and
    // 00:30 must stay twelve hours apart, which a 12-hour reading would mix up.
    const std::pair<const char*, QDateTime> cases[] = {
        {"2021-03-04T12:30:00", utc(2021, 3, 4, 12, 30, 0)},
        {"2021-03-04T00:30:00", utc(2021, 3, 4, 0, 30, 0)},
        {"2021-03-04T15:30:00.000Z", utc(2021, 3, 4, 15, 30, 0)},
        {"2021-3-4T5:6:7", utc(2021, 3, 4, 5, 6, 7)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsePlatformTimestamp(QLatin1String(text)), expected) << text;
    // The "T" separator is required, and month 13 or hour 25 is refused, not carried over into the
    // next year or day.
    for (const char* bad : {"2021-03-04 12:30:00.000", "2021-13-04T12:30:00", "2021-03-04T25:00:00", ""})
        EXPECT_THROW(parsePlatformTimestamp(QLatin1String(bad)), ruv_web3::FormatException) << bad;
}

TEST(HistoryRows, IsoTimes)
{
    // Microseconds are cut to milliseconds, as QDateTime holds no finer part: .123456 becomes 123
    // ms.
    EXPECT_EQ(parseIsoTimestamp(QStringLiteral("2019-07-18T09:15:43.123456Z")),
              utc(2019, 7, 18, 9, 15, 43).addMSecs(123));
    // The offset is applied, so 09:15:43 at +02:00 is 07:15:43 UTC.
    EXPECT_EQ(parseIsoTimestamp(QStringLiteral("2019-07-18T09:15:43+02:00")), utc(2019, 7, 18, 7, 15, 43));
    EXPECT_EQ(parseIsoTimestamp(QStringLiteral("2019-07-18T09:15:43")), utc(2019, 7, 18, 9, 15, 43));
    EXPECT_THROW(parseIsoTimestamp(QString()), ruv_web3::FormatException);
}

TEST(HistoryRows, RuvRecord)
{
    const MainTxContent record = MainTxContent::fromJson(parse(R"({
        "hash": "0xaa", "from": "0x0001000000000012000a", "to": "0x0001000000000034000b", "value": "1.5",
        "gasPrice": "1000000000", "gasUsed": "21000", "input": "0xbeef", "status": 1,
        "timestamp": "2021-03-04T12:30:00"})"));
    const RowValues row = ruvRow(record);
    EXPECT_EQ(row.txId, QStringLiteral("0xaa"));
    EXPECT_EQ(row.status, 1);
    // The row stores addresses without their 0x prefix.
    EXPECT_EQ(row.address, QStringLiteral("0001000000000012000a"));
    EXPECT_EQ(row.recipient, QStringLiteral("0001000000000034000b"));
    EXPECT_DOUBLE_EQ(*row.amount, 1.5);
    // gasPrice × gasUsed = 10^9 × 21000 = 2.1·10^13, divided by 10^18 gives 0.000021. The value
    // "1.5" above is already in whole coins and is not divided.
    EXPECT_DOUBLE_EQ(*row.fee, 0.000021);
    EXPECT_EQ(row.txDt, utc(2021, 3, 4, 12, 30, 0));
    EXPECT_EQ(row.data, QStringLiteral("beef"));
    // Compared through a second read, so the check does not depend on key order or spacing in the
    // stored text.
    EXPECT_EQ(
        MainTxContent::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object()).toJson().toJsonObject(),
        record.toJson().toJsonObject());

    // Longer texts such as REWARD_X also mark a reward. Index 26 is 1a in hex, so the hash becomes
    // 0xbb001a. There is no "to", so its fallback "0x" without the prefix leaves an empty
    // recipient.
    const MainTxContent reward = MainTxContent::fromJson(parse(R"({"hash": "REWARD", "from": "REWARD_X",
        "blockHash": "0xbb", "transactionIndex": 26, "value": "3", "timestamp": "2021-03-04T00:00:00"})"));
    const RowValues rewardRow = ruvRow(reward);
    EXPECT_EQ(rewardRow.address, kRewardAddress);
    EXPECT_EQ(rewardRow.txId, QStringLiteral("0xbb001a"));
    EXPECT_EQ(rewardRow.recipient, QString());
    // The paging key is taken from the stored body, which therefore has to hold the derived hash,
    // not the original REWARD text.
    EXPECT_EQ(rewardPagingKey(rewardRow.body), QStringLiteral("0xbb001a"));

    // The last record has no timestamp: its fallback is a local time with a space between date and
    // time, a form the platform time parser refuses.
    for (const char* bad :
         {R"({"value": "one", "timestamp": "2021-03-04T00:00:00"})",
          R"({"value": "1", "gasUsed": "1.5", "timestamp": "2021-03-04T00:00:00"})", R"({"value": "1"})"})
        EXPECT_ANY_THROW(ruvRow(MainTxContent::fromJson(parse(bad)))) << bad;
}

TEST(HistoryRows, QtkRecordReadsTheTransferPayload)
{
    using namespace ruv_web3;
    const QString recipient = QStringLiteral("0x0001000000000034000b");
    // Encodes the token method as a contract call would carry it and puts it in "input" as hex.
    // The "to" field names the contract, so a recipient in the row can only come from the payload.
    const auto transfer = [&](std::unique_ptr<Qtk20Method> method) {
        const QByteArray payload = Qtk20Struct(std::move(method)).encodeParameters();
        return MainTxContent::fromJson(
            QJsonObject{{QStringLiteral("input"), QStringLiteral("0x") + hexEncode(payload)},
                        {QStringLiteral("to"), QStringLiteral("0xcontract")},
                        {QStringLiteral("timestamp"), QStringLiteral("2021-03-04T00:00:00")}});
    };
    // 2.5·10^18 base units divided by 10^18 give 2.5 tokens.
    const RowValues sent =
        qtkRow(transfer(std::make_unique<Qtk20Transfer>(recipient, BigInt("2500000000000000000"))));
    EXPECT_DOUBLE_EQ(*sent.amount, 2.5);
    EXPECT_EQ(sent.recipient, QStringLiteral("0001000000000034000b"));

    // A transferFrom payload is valid but is not shown as a transfer: the row is still made, with
    // an empty recipient and amount 0.
    const RowValues thirdParty = qtkRow(transfer(std::make_unique<Qtk20TransferFrom>(
        QStringLiteral("0x0001000000000012000a"), recipient, BigInt("2500000000000000000"))));
    EXPECT_EQ(thirdParty.recipient, QString());
    EXPECT_DOUBLE_EQ(*thirdParty.amount, 0);

    EXPECT_ANY_THROW(
        qtkRow(MainTxContent::fromJson(parse(R"({"input": "0xzz", "timestamp": "2021-03-04T00:00:00"})"))));
}

TEST(HistoryRows, EtherAndErc20Items)
{
    // The value is in wei, so 1.5·10^18 gives 1.5 ether. The mixed case of the sender "0xAb" has
    // to survive.
    const auto ether =
        ethscan_response::Result::fromJson(parse(R"({"hash": "0xe1", "from": "0xAb", "to": "0xcd",
        "value": "1500000000000000000", "gasPrice": "1000000000", "gasUsed": "21000",
        "txreceipt_status": "1", "timeStamp": "1614861000", "input": "0x"})"));
    const RowValues etherValues = etherRow(ether);
    EXPECT_EQ(etherValues.status, 1);
    EXPECT_EQ(etherValues.address, QStringLiteral("Ab"));
    EXPECT_EQ(etherValues.recipient, QStringLiteral("cd"));
    EXPECT_DOUBLE_EQ(*etherValues.amount, 1.5);
    EXPECT_DOUBLE_EQ(*etherValues.fee, 0.000021);
    EXPECT_EQ(etherValues.txDt, QDateTime::fromSecsSinceEpoch(1614861000, Qt::UTC));
    // An input of "0x" gives data that is present but empty; a Bitcoin row has no data at all.
    EXPECT_EQ(etherValues.data, QString());
    EXPECT_EQ(ethscan_response::Result::fromJson(QJsonDocument::fromJson(etherValues.body.toUtf8()).object()),
              ether);

    const auto emptyStatus = ethscan_response::Result::fromJson(parse(R"({"txreceipt_status": ""})"));
    EXPECT_THROW(etherRow(emptyStatus), ruv_web3::FormatException);

    // The token's own decimals scale the amount, 1500000 / 10^6 = 1.5, but not the fee, which is
    // paid in ether: 2·10^9 × 50000 / 10^18 = 0.0001. The item carries no receipt status, and the
    // row gets status 1.
    const auto token =
        ercscan_response::Result::fromJson(parse(R"({"hash": "0xt1", "from": "0xaa", "to": "0xbb",
        "value": "1500000", "tokenDecimal": "6", "gasPrice": "2000000000", "gasUsed": "50000",
        "timeStamp": "1614861000"})"));
    const RowValues tokenValues = erc20Row(token);
    EXPECT_DOUBLE_EQ(*tokenValues.amount, 1.5);
    EXPECT_DOUBLE_EQ(*tokenValues.fee, 0.0001);
    EXPECT_EQ(tokenValues.status, 1);
    EXPECT_EQ(tokenValues.data, QString());
    EXPECT_THROW(erc20Row(ercscan_response::Result::fromJson(parse(R"({"tokenDecimal": "-1"})"))),
                 ruv_web3::FormatException);
}

// A Bitcoin transaction: inputs and outputs as (addresses, satoshi).
btc::AddressTransaction btcTx(const QList<std::pair<QStringList, qint64>>& inputs,
                              const QList<std::pair<QStringList, qint64>>& outputs, qint64 fees,
                              const QString& blockHash = QStringLiteral("00000000abc"))
{
    // Inputs and outputs name their amount differently, "output_value" here and "value" below;
    // with the wrong key the amount would not be found.
    QJsonArray in;
    for (const auto& [addresses, value] : inputs)
        in.append(QJsonObject{{QStringLiteral("addresses"), QJsonArray::fromStringList(addresses)},
                              {QStringLiteral("output_value"), value}});
    QJsonArray out;
    for (const auto& [addresses, value] : outputs)
        out.append(QJsonObject{{QStringLiteral("addresses"), QJsonArray::fromStringList(addresses)},
                               {QStringLiteral("value"), value}});
    // The hash and the time are the same for each transaction, so the loop in the classification
    // test can compare them with constants.
    return btc::AddressTransaction::fromJson(
        QJsonObject{{QStringLiteral("block_hash"), blockHash},
                    {QStringLiteral("hash"), QStringLiteral("btx")},
                    {QStringLiteral("fees"), fees},
                    {QStringLiteral("received"), QStringLiteral("2019-07-18T09:15:43Z")},
                    {QStringLiteral("inputs"), in},
                    {QStringLiteral("outputs"), out}});
}

TEST(HistoryRows, BitcoinClassification)
{
    const QString own = QStringLiteral("OWN");
    struct Case {
        const char* name;
        btc::AddressTransaction tx;
        QString sender;
        QString recipient;
        double amount;
    };
    // Own address among the inputs means sent: own inputs − own outputs − fee, so 100000 − 39000 −
    // 1000 = 60000 satoshi = 0.0006. Own address only among the outputs means received: the sum of
    // the own outputs, 12000 = 0.00012. In neither, it is handled as sent, and 0 − 0 − 1000 gives
    // −0.00001. Names are the first address plus the number of further ones; change back to the
    // own address counts as a recipient.
    const Case cases[] = {
        {"sent with change", btcTx({{{own}, 100000}}, {{{QStringLiteral("P")}, 60000}, {{own}, 39000}}, 1000),
         own, QStringLiteral("P + 1"), 0.0006},
        {"received from three",
         btcTx({{{QStringLiteral("A")}, 5000}, {{QStringLiteral("B")}, 5000}, {{QStringLiteral("C")}, 5000}},
               {{{own}, 12000}, {{QStringLiteral("CHANGE")}, 2000}}, 1000),
         QStringLiteral("A + 2"), own + QStringLiteral(" + 1"), 0.00012},
        {"received from no address", btcTx({{{}, 5000}}, {{{own}, 4000}}, 1000), QStringLiteral("empty"), own,
         0.00004},
        {"not involved", btcTx({{{QStringLiteral("A")}, 5000}}, {{{QStringLiteral("B")}, 4000}}, 1000), own,
         QStringLiteral("B"), -0.00001},
        {"sent from two inputs",
         btcTx({{{own}, 5000}, {{QStringLiteral("X")}, 5000}}, {{{QStringLiteral("B")}, 9000}}, 1000),
         own + QStringLiteral(" + 1"), QStringLiteral("B"), 0.00004},
    };
    for (const Case& c : cases) {
        const std::optional<RowValues> row = bitcoinRow(c.tx, own);
        // The row is optional and is dereferenced below, so the test has to stop here when there
        // is none.
        ASSERT_TRUE(row) << c.name;
        EXPECT_EQ(row->address, c.sender) << c.name;
        EXPECT_EQ(row->recipient, c.recipient) << c.name;
        EXPECT_DOUBLE_EQ(*row->amount, c.amount) << c.name;
        // Each case has a fee of 1000 satoshi, and 1000 / 10^8 = 0.00001.
        EXPECT_DOUBLE_EQ(*row->fee, 0.00001) << c.name;
        EXPECT_EQ(row->status, 1);
        EXPECT_EQ(row->txId, QStringLiteral("btx"));
        EXPECT_FALSE(row->data);
        EXPECT_EQ(row->txDt, utc(2019, 7, 18, 9, 15, 43));
    }
    // An empty block hash gives no row and no error.
    EXPECT_FALSE(bitcoinRow(btcTx({{{own}, 1}}, {}, 0, QString()), own));

    // The time is taken out of the written JSON because btcTx always sets it. Unlike the missing
    // block hash, a missing time is an error.
    QJsonObject noTime = btcTx({{{own}, 1}}, {}, 0).toJson().toJsonObject();
    noTime.remove(QStringLiteral("received"));
    EXPECT_THROW(bitcoinRow(btc::AddressTransaction::fromJson(noTime), own), ruv_web3::FormatException);
}

TEST(HistoryRows, BitcoinAmountsThatOverflowFailTheRecord)
{
    const QString own = QStringLiteral("OWN");
    // Fits into qint64, whose largest value is about 9.22·10^18, but twice this amount, 10^19,
    // does not.
    const qint64 huge = 5'000'000'000'000'000'000;
    // Two own inputs of 5·10^18 satoshi pass 64 bits; a negative value is no amount.
    EXPECT_THROW(bitcoinRow(btcTx({{{own}, huge}, {{own}, huge}}, {{{QStringLiteral("P")}, 1}}, 0), own),
                 ruv_web3::FormatException);
    // The same limit holds for the sum of own outputs on the receiving side.
    EXPECT_THROW(bitcoinRow(btcTx({{{QStringLiteral("A")}, 1}}, {{{own}, huge}, {{own}, huge}}, 0), own),
                 ruv_web3::FormatException);
    EXPECT_THROW(bitcoinRow(btcTx({{{own}, -5}}, {{{QStringLiteral("P")}, 1}}, 0), own),
                 ruv_web3::FormatException);
    // One such input alone is still a number the row can hold.
    EXPECT_TRUE(bitcoinRow(btcTx({{{own}, huge}}, {{{QStringLiteral("P")}, huge}}, 0), own));
}

TEST(HistoryRows, MoreListDescription)
{
    // Keeps distinct texts in the order they were added. The second "A" is not counted, so three
    // distinct entries read as the first one plus 2.
    MoreListDescription set;
    EXPECT_EQ(set.toMoreString(), QStringLiteral("empty"));
    set.add(QStringLiteral("A"));
    EXPECT_EQ(set.toMoreString(), QStringLiteral("A"));
    set.add(QStringLiteral("B"));
    set.add(QStringLiteral("A"));
    set.add(QStringLiteral("C"));
    EXPECT_EQ(set.toMoreString(), QStringLiteral("A + 2"));
}

} // namespace
