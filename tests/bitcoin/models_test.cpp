/*
 * Follows JSON replies through the provider's models into neutral records and back out to JSON.
 * Most tests parse a literal, build a Blockcypher model with fromJson, convert it with
 * BlockcypherMapping and then read fields or compare the written JSON. Fields are callable
 * objects: has_value() tells whether one is set, while calling it gives the value or a default.
 * That difference between unset and default decides what is written, so the tests check both. No
 * state is carried from one test to the next.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "network/bitcoin/blockcypher_mapping.h"

using namespace btc;

namespace {

// Uses the library's own reader, so malformed literals raise TypeError instead of quietly becoming
// an empty object.
QJsonObject parse(const char* text)
{
    return ruv_web3::json_read::parseObject(QByteArray(text));
}

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order their fields
// were inserted in. The exact string comparisons below depend on that.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One confirmed transaction with its details and one pending with three fields. The amounts agree:
// the input of 3226 equals the outputs of 2000 + 1000 plus the fee of 226. The unknown key "extra"
// and the null address list are there to show that neither makes the read fail.
const char* kFullAddressReply = R"({
  "address": "mvTt", "total_received": 5000, "total_sent": 1000, "balance": 4000,
  "unconfirmed_balance": 0, "final_balance": 4000, "n_tx": 2, "unconfirmed_n_tx": 1,
  "final_n_tx": 3, "hasMore": true, "extra": {"ignored": 1},
  "txs": [
    {"block_hash": "00ab", "block_height": 2000000, "block_index": 7, "hash": "aa11",
     "addresses": ["mvTt", "n2x"], "total": 3000, "fees": 226, "size": 225, "vsize": 225,
     "preference": "low", "relayed_by": "1.2.3.4", "confirmed": "2021-06-01T10:00:00Z",
     "received": "2021-06-01T09:59:00Z", "ver": 1, "double_spend": false, "vin_sz": 1,
     "vout_sz": 2, "confirmations": 12, "confidence": 1,
     "inputs": [{"prev_hash": "bb22", "output_index": 1, "script": "4830", "output_value": 3226,
                 "sequence": 4294967295, "addresses": ["mvTt"], "script_type": "pay-to-pubkey-hash",
                 "age": 1999990}],
     "outputs": [{"value": 2000, "script": "76a9", "addresses": ["n2x"], "script_type": "pay-to-pubkey-hash"},
                 {"value": 1000, "script": "76a9", "addresses": null, "script_type": "pay-to-pubkey-hash"}]},
    {"hash": "cc33", "received": "2021-06-02T00:00:00Z", "block_height": -1}
  ]
})";

} // namespace

TEST(BitcoinModels, FullAddressReplyMapsToNeutralRecords)
{
    const BTCAddress address =
        BlockcypherMapping::toAddress(BlockcypherAddress::fromJson(parse(kFullAddressReply)));
    EXPECT_EQ(address.address(), "mvTt");
    EXPECT_EQ(address.finalNTx(), 3);
    EXPECT_TRUE(address.hasMore());
    // Fatal, since the code below indexes both entries.
    ASSERT_EQ(address.txs().size(), 2);

    const AddressTransaction& first = address.txs()[0];
    EXPECT_EQ(first.blockHash(), "00ab");
    EXPECT_EQ(first.fees(), 226);
    EXPECT_EQ(first.addresses(), QStringList({"mvTt", "n2x"}));
    ASSERT_EQ(first.inputs().size(), 1);
    EXPECT_EQ(first.inputs()[0].outputValue(), 3226);
    // 4294967295 is the largest unsigned 32-bit number and would not fit a signed 32-bit field.
    EXPECT_EQ(first.inputs()[0].sequence(), 4294967295LL);
    ASSERT_EQ(first.outputs().size(), 2);
    // A JSON null in place of a list reads as an empty list, not as a type error.
    EXPECT_EQ(first.outputs()[1].addresses(), QStringList());

    // An unconfirmed transaction: every neutral field is set, with defaults.
    const AddressTransaction& pending = address.txs()[1];
    EXPECT_TRUE(pending.blockHash.has_value());
    EXPECT_EQ(pending.blockHash(), "");
    // This -1 comes from the reply itself and is passed on unchanged, unlike the empty block hash,
    // which is filled in.
    EXPECT_EQ(pending.blockHeight(), -1);
    EXPECT_TRUE(pending.confidence.has_value());
    EXPECT_TRUE(pending.inputs.has_value());
    EXPECT_TRUE(pending.inputs().isEmpty());
}

TEST(BitcoinModels, HistoryBodyRoundTrips)
{
    const BTCAddress address =
        BlockcypherMapping::toAddress(BlockcypherAddress::fromJson(parse(kFullAddressReply)));
    for (const AddressTransaction& tx : address.txs()) {
        const QJsonObject body = tx.toJson().toJsonObject();
        // The provider label sits on the whole address record and on inputs, but not on the
        // transaction object itself.
        EXPECT_FALSE(body.contains("_provider"));
        // The pending transaction has no inputs, so there is no first element to inspect.
        if (!tx.inputs().isEmpty())
            EXPECT_EQ(body["inputs"].toArray()[0].toObject()["_provider"].toString(), kProviderLabel);
        // Going through text, not just through the object, also covers what serialising and
        // parsing do to the numbers and strings.
        const AddressTransaction back =
            AddressTransaction::fromJson(ruv_web3::json_read::parseObject(compact(body)));
        EXPECT_TRUE(back == tx) << compact(body).toStdString();
    }
    const QJsonObject whole = address.toJson().toJsonObject();
    EXPECT_EQ(whole["_provider"].toString(), kProviderLabel);
    EXPECT_EQ(whole["txs"].toArray().size(), 2);
}

TEST(BitcoinModels, EmptyAndMissingValues)
{
    // Built straight from an empty object, without the mapping that fills in defaults. The address
    // list is set even so, while inputs stay unset; reading unset inputs still gives an empty
    // list, so callers can loop over it without a check.
    const AddressTransaction empty = AddressTransaction::fromJson(QJsonObject());
    EXPECT_TRUE(empty.addresses.has_value());
    EXPECT_TRUE(empty.addresses().isEmpty());
    EXPECT_FALSE(empty.inputs.has_value());
    EXPECT_TRUE(empty.inputs().isEmpty());
    EXPECT_TRUE(empty.outputs().isEmpty());
    EXPECT_EQ(empty.confirmed(), "");
    EXPECT_EQ(empty.size(), 0);
    EXPECT_FALSE(empty.doubleSpend());
    EXPECT_TRUE(empty.toJson().toJsonObject()["block_hash"].isNull());
    EXPECT_TRUE(empty.toJson().toJsonObject()["inputs"].isNull());

    // A reply without "txs" gives a set, empty list that is written as [].
    const BTCAddress address =
        BlockcypherMapping::toAddress(BlockcypherAddress::fromJson(parse(R"({"address":"x"})")));
    EXPECT_TRUE(address.txs.has_value());
    EXPECT_TRUE(address.toJson().toJsonObject()["txs"].isArray());
    EXPECT_EQ(address.toJson().toJsonObject()["txs"].toArray().size(), 0);

    BTCFeesRecommended fees;
    // Setting one field is enough: the others are written as 0 and not left out.
    fees.fastestFee = 9;
    EXPECT_EQ(compact(fees.toJson().toJsonObject()), R"({"fastestFee":9,"hourFee":0,"lowFee":0})");
    EXPECT_EQ(compact(FeesRecommended().toJson().toJsonObject()),
              R"({"fastestFee":0,"halfHourFee":0,"hourFee":0})");
}

TEST(BitcoinModels, WrongJsonTypesFailTheRead)
{
    // Each row puts one wrong type at a different depth: in the reply, in a transaction or inside
    // a list. A single bad element, such as the 1 in ["a", 1], fails the whole read. 1e30 is a
    // number but exceeds the 64-bit integer range.
    const char* cases[] = {
        R"({"txs": [{"confidence": "high"}]})",
        R"({"txs": [{"hash": 12}]})",
        R"({"txs": [{"double_spend": "no"}]})",
        R"({"txs": [{"addresses": ["a", 1]}]})",
        R"({"txs": [{"inputs": {}}]})",
        R"({"txs": [7]})",
        R"({"txs": {}})",
        R"({"balance": "100"})",
        R"({"n_tx": 1e30})",
    };
    for (const char* text : cases)
        EXPECT_THROW(BlockcypherAddress::fromJson(parse(text)), ruv_web3::TypeError) << text;
    EXPECT_THROW(ruv_web3::json_read::parseObject(QByteArray("[1]")), ruv_web3::TypeError);
    EXPECT_THROW(ruv_web3::json_read::parseObject(QByteArray("not json")), ruv_web3::TypeError);
    // Whole numbers written with a decimal point are still integers, so 2.0 is accepted as 2.
    EXPECT_EQ(BlockcypherAddress::fromJson(parse(R"({"balance": 2.0})")).balance(), 2);
}

TEST(BitcoinModels, UnspentsKeepOrderAndProviderJson)
{
    const BlockcypherUnspent reply = BlockcypherUnspent::fromJson(parse(R"({
      "address": "mvTt", "tx_url": "https://x/", "txrefs": [
        {"tx_hash": "aa", "block_height": 5, "tx_input_n": -1, "tx_output_n": 0, "value": 700,
         "ref_balance": 900, "spent": false, "confirmations": 3, "confirmed": "2021-01-01T00:00:00Z",
         "double_spend": false, "script": "76a914"},
        {"tx_hash": "bb", "tx_output_n": 2, "value": 200}]})"));
    // The second entry lacks most fields, which must neither drop it nor change its place in the
    // list.
    const QList<BTCTxUnspent> unspents = BlockcypherMapping::toUnspents(reply);
    ASSERT_EQ(unspents.size(), 2);
    EXPECT_EQ(unspents[0].txHash(), "aa");
    EXPECT_EQ(unspents[1].txOutputN(), 2);
    EXPECT_EQ(unspents[1].value(), 200);
    // The neutral record writes the same JSON as the provider's entry, so either form can be
    // handed to a reader of the other.
    EXPECT_EQ(compact(unspents[0].toJson().toJsonObject()),
              compact(reply.txrefs()[0].toJson().toJsonObject()));
    EXPECT_TRUE(BlockcypherMapping::toUnspents(BlockcypherUnspent::fromJson(QJsonObject())).isEmpty());
}

TEST(BitcoinModels, BalanceUsesTheAskedAddress)
{
    // The reply names "other" but the result must say "mine": the address comes from the argument.
    // The absent unconfirmed balance is written as 0.
    const BTCBalance balance = BlockcypherMapping::toBalance(
        BlockcypherBalance::fromJson(parse(R"({"address":"other","balance":10,"final_balance":12})")),
        "mine");
    EXPECT_EQ(compact(balance.toJson().toJsonObject()),
              R"({"address":"mine","balance":10,"final_balance":12,"unconfirmed_balance":0})");
}

TEST(BitcoinModels, FeeRule)
{
    struct Case {
        const char* reply;
        qint64 fastest;
        qint64 hour;
        qint64 low;
    };
    // In the rows that give a positive hour rate, the low rate equals that rate divided by 50 and
    // rounded up: 50 gives 1, 51 gives 2 and 101 gives 3. Without a usable hour rate, hour and low
    // fall back together to 20 and 10. The fastest rate falls back to 30 on its own, so
    // {"fastestFee":5} keeps its 5. The half-hour rate does not appear in the result.
    const Case cases[] = {
        {R"({"fastestFee":40,"halfHourFee":30,"hourFee":20})", 40, 20, 1},
        {R"({"fastestFee":1,"hourFee":1})", 1, 1, 1},
        {R"({"hourFee":50})", 30, 50, 1},
        {R"({"hourFee":51})", 30, 51, 2},
        {R"({"hourFee":101})", 30, 101, 3},
        // A missing rate, 0 or a negative one is the fallback's, never 0.
        {R"({"fastestFee":5})", 5, 20, 10},
        {R"({})", 30, 20, 10},
        {R"({"fastestFee":0,"halfHourFee":0,"hourFee":0})", 30, 20, 10},
        {R"({"fastestFee":-3,"hourFee":-1})", 30, 20, 10},
    };
    for (const Case& c : cases) {
        const BTCFeesRecommended fees = BlockcypherMapping::toFees(FeesRecommended::fromJson(parse(c.reply)));
        EXPECT_EQ(fees.fastestFee(), c.fastest) << c.reply;
        EXPECT_EQ(fees.hourFee(), c.hour) << c.reply;
        EXPECT_EQ(fees.lowFee(), c.low) << c.reply;
    }
}

TEST(BitcoinModels, PushReply)
{
    EXPECT_EQ(
        BlockcypherPushResponse::fromJson(parse(R"({"tx":{"hash":"ab","block_height":-1}})")).tx().hash(),
        "ab");
    // A reply without "tx" does not throw; the hash reads as empty, and that is what a caller can
    // test for.
    EXPECT_EQ(BlockcypherPushResponse::fromJson(parse(R"({"error":"x"})")).tx().hash(), "");
    EXPECT_THROW(BlockcypherPushResponse::fromJson(parse(R"({"tx":"ab"})")), ruv_web3::TypeError);
    const QJsonObject tx =
        BlockcypherPushResponse::fromJson(parse(R"({"tx":{"hash":"ab"}})")).tx().toJson().toJsonObject();
    // Here absent fields are left out of the JSON altogether, except "received", which is written
    // even though the reply had none.
    EXPECT_FALSE(tx.contains("block_hash"));
    EXPECT_FALSE(tx.contains("confirmed"));
    EXPECT_FALSE(tx.contains("confidence"));
    EXPECT_TRUE(tx.contains("received"));
}

TEST(BitcoinModels, FractionalConfidenceOfAnUnconfirmedTransactionIsKept)
{
    const BTCAddress address = BlockcypherMapping::toAddress(
        BlockcypherAddress::fromJson(parse(R"({"txs": [{"hash": "cc", "confidence": 0.9836}]})")));
    ASSERT_EQ(address.txs().size(), 1);
    // The value must stay a double on the way in and out; an integer field would cut 0.9836 down
    // to 0.
    EXPECT_DOUBLE_EQ(address.txs()[0].confidence(), 0.9836);
    const AddressTransaction again = AddressTransaction::fromJson(address.txs()[0].toJson().toJsonObject());
    EXPECT_DOUBLE_EQ(again.confidence(), 0.9836);
}
