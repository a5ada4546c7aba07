/*
 * Pins how explorer replies are read into records and written back, for the EtherScan and ErcScan
 * forms. Literal JSON goes through fromJson, then the tests look at the accessors or at what
 * toJson gives. The two record kinds differ in their fallback values and in the keys they write,
 * so they get parallel tests.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "network/data/ercscan_response.h"
#include "network/data/ethscan_response.h"

namespace {

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(AccountRecords, EnvelopeResultForms)
{
    // An absent result, a null one and an empty array all read as an empty list, whatever the
    // status says.
    const char* emptyCases[] = {
        R"({"status": "0", "message": "No transactions found", "result": []})",
        R"({"status": "1", "message": "OK"})",
        R"({"result": null})",
    };
    for (const char* text : emptyCases) {
        EXPECT_TRUE(EtherScanResponse::fromJson(parse(text)).result().isEmpty()) << text;
        EXPECT_TRUE(ErcScanResponse::fromJson(parse(text)).result().isEmpty()) << text;
    }
    // Status "0" alone is no error, as the first empty case shows. What throws is a wrong JSON
    // type: text in place of the array, an element that is no object, a numeric field or a numeric
    // status.
    const char* failing[] = {
        R"({"status": "0", "message": "NOTOK", "result": "Max rate limit reached"})",
        R"({"result": [5]})",
        R"({"result": ["x"]})",
        R"({"result": [{"value": 5}]})",
        R"({"status": 1, "result": []})",
    };
    for (const char* text : failing) {
        EXPECT_THROW(EtherScanResponse::fromJson(parse(text)), ruv_web3::TypeError) << text;
        EXPECT_THROW(ErcScanResponse::fromJson(parse(text)), ruv_web3::TypeError) << text;
    }
}

TEST(AccountRecords, MalformedItemIsSkippedWhenCollected)
{
    const QJsonObject reply = parse(R"({"result": [{"hash": "0x1"}, {"hash": 2}, {"hash": "0x3"}]})");
    QStringList skipped;
    // With a list passed in, a bad item is skipped and noted there instead of throwing. The
    // numeric hash 2 drops out, so "0x3" moves from index 2 to index 1.
    const EtherScanResponse response = EtherScanResponse::fromJson(reply, &skipped);
    ASSERT_EQ(response.result().size(), 2);
    EXPECT_EQ(response.result()[1].hash(), QStringLiteral("0x3"));
    EXPECT_EQ(skipped.size(), 1);
}

TEST(AccountRecords, TransactionFallbacksAndNullWriter)
{
    // The fallbacks belong to the accessors, not to the stored data: the same item that answers
    // "0x" or "0" here is written with nulls below.
    const ethscan_response::Result item = ethscan_response::Result::fromJson({});
    EXPECT_EQ(item.hash(), QStringLiteral("0x"));
    EXPECT_EQ(item.from(), QStringLiteral("0x"));
    EXPECT_EQ(item.to(), QStringLiteral("0x"));
    EXPECT_EQ(item.value(), QStringLiteral("0"));
    EXPECT_EQ(item.gasPrice(), QStringLiteral("0"));
    EXPECT_EQ(item.gasUsed(), QStringLiteral("0"));
    EXPECT_EQ(item.timeStamp(), QStringLiteral("0"));
    EXPECT_EQ(item.txreceiptStatus(), QStringLiteral("0"));
    EXPECT_EQ(item.input(), QStringLiteral("0x"));
    const QJsonObject written = item.toJson().toJsonObject();
    // Absent fields keep their key with a null value, so the written object has the same 18 keys
    // however little was read.
    EXPECT_EQ(written.size(), 18);
    for (const QJsonValue& value : written)
        EXPECT_TRUE(value.isNull());
    EXPECT_TRUE(written.contains(QStringLiteral("txreceipt_status")));
}

TEST(AccountRecords, TransferFallbacksAndNullWriter)
{
    const ercscan_response::Result item = ercscan_response::Result::fromJson({});
    // QString treats null and empty as equal in comparisons, so these three lines accept either.
    EXPECT_EQ(item.input(), QString());
    EXPECT_EQ(item.tokenName(), QString());
    EXPECT_EQ(item.tokenSymbol(), QString());
    EXPECT_EQ(item.tokenDecimal(), QStringLiteral("0"));
    const QJsonObject written = item.toJson().toJsonObject();
    EXPECT_EQ(written.size(), 19);
    for (const QJsonValue& value : written)
        EXPECT_TRUE(value.isNull());
    // This key belongs to the transaction form alone; a transfer must not gain it.
    EXPECT_FALSE(written.contains(QStringLiteral("txreceipt_status")));
}

TEST(AccountRecords, ItemsRoundTripThroughTheirWriter)
{
    const QJsonObject tx = parse(R"({"blockNumber": "12", "timeStamp": "1614868200", "hash": "0xh",
        "nonce": "1", "blockHash": "0xb", "transactionIndex": "0", "from": "0xf", "to": "0xt",
        "value": "1000", "gas": "21000", "gasPrice": "1", "isError": "0", "txreceipt_status": "1",
        "input": "0x", "contractAddress": "", "cumulativeGasUsed": "5", "gasUsed": "21000",
        "confirmations": "3", "unknownKey": "ignored"})");
    const auto item = ethscan_response::Result::fromJson(tx);
    // Reading, writing and reading again must give an equal record, so a field lost by the writer
    // shows up here.
    EXPECT_EQ(ethscan_response::Result::fromJson(item.toJson().toJsonObject()), item);
    EXPECT_FALSE(item.toJson().toJsonObject().contains(QStringLiteral("unknownKey")));
    EXPECT_EQ(item.txreceiptStatus(), QStringLiteral("1"));

    const QJsonObject transfer = parse(R"({"hash": "0xh", "tokenDecimal": "6", "value": "1500000",
        "contractAddress": "0xc", "tokenSymbol": "USDT"})");
    const auto token = ercscan_response::Result::fromJson(transfer);
    EXPECT_EQ(ercscan_response::Result::fromJson(token.toJson().toJsonObject()), token);
    EXPECT_EQ(token.tokenDecimal(), QStringLiteral("6"));
    // This accessor returns an optional, so an absent address stays distinguishable from an empty
    // one.
    EXPECT_EQ(token.contractAddress(), std::optional<QString>(QStringLiteral("0xc")));

    const ErcScanResponse envelope = ErcScanResponse::fromJson(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("result"), QJsonArray{transfer}}});
    // Envelopes are compared by their written JSON, which also covers the message that was never
    // given.
    EXPECT_EQ(ErcScanResponse::fromJson(envelope.toJson().toJsonObject()).toJson().toJsonObject(),
              envelope.toJson().toJsonObject());
}

} // namespace
