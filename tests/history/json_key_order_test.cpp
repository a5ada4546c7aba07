// Stored row bodies and request bodies keep their keys in the records' own order,
// whatever order the reply gave them in.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "flows/send/fee_options.h"
#include "flows/send/share_data.h"
#include "network/bitcoin/blockcypher_models.h"
#include "network/bitcoin/btc_models.h"
#include "network/bitcoin/fees_recommended.h"
#include "network/data/ercscan_response.h"
#include "network/data/ethscan_response.h"
#include "network/ruvscan_v2/ruvscan_request.h"
#include "network/ruvscan_v2/ruvscan_response.h"

namespace {

// Text that is not valid JSON gives an empty object and no error, so a slip in a literal shows up
// as a failed comparison further on. QJsonObject keeps its keys sorted, so the order in the
// literal does not survive parsing; the order in the output has to come from the record itself.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// One comparison: the record's name for the failure message, the bytes it wrote and the bytes
// expected. The two char pointers own nothing, so what they point at has to live until expectTexts
// returns.
struct Written {
    const char* record;
    QByteArray text;
    const char* expected;
};

// Compares whole byte strings, so spacing, number format and explicit nulls count as well as key
// order. A mismatch does not stop the loop; the remaining records are still checked, and the name
// tells which one failed.
void expectTexts(const std::vector<Written>& cases)
{
    for (const Written& c : cases)
        EXPECT_EQ(c.text, QByteArray(c.expected)) << c.record;
}

// The same platform transaction, its keys reversed on input.
constexpr const char* kMainTxReversed =
    R"({"s":"0x5","r":"0x4","v":"0x1c","extraData":"0x","workNodes":["n1","n2"],)"
    R"("timestamp":"2024-01-02T03:04:05","status":1,"type":"QTK","nonce":"7","qtkMethod":3,"qtkType":"20",)"
    R"("input":"0xab","errCode":"","gasPrice":"10","gasUsed":"21000","gas":"30000","value":"1.5","to":"0xto",)"
    R"("from":"0xfrom","hash":"0xhash","transactionIndex":2,"blockHash":"0xbh","blockNumber":"12"})";
// blockNumber comes before blockHash here, which sorted keys would turn round, so a record written
// through a plain QJsonObject would fail. Array elements keep their given order: workNodes is n1,
// n2 in both texts.
constexpr const char* kMainTx =
    R"({"blockNumber":"12","blockHash":"0xbh","transactionIndex":2,"hash":"0xhash","from":"0xfrom","to":"0xto",)"
    R"("value":"1.5","gas":"30000","gasUsed":"21000","gasPrice":"10","errCode":"","input":"0xab","qtkType":"20",)"
    R"("qtkMethod":3,"nonce":"7","type":"QTK","status":1,"timestamp":"2024-01-02T03:04:05",)"
    R"("workNodes":["n1","n2"],"extraData":"0x","v":"0x1c","r":"0x4","s":"0x5"})";

// Puts the expected transaction inside an enclosing record's text. The result is a temporary that
// the cases below turn into a char pointer, valid until the end of the full expression. Calls
// therefore belong inside the expectTexts argument; a list of cases built beforehand would be left
// with dangling pointers.
QByteArray withMainTx(const char* before, const char* after)
{
    return QByteArray(before) + kMainTx + after;
}

} // namespace

// Checks single records and the pages that contain them. The nested transaction is given through
// the same reversed text, so the order has to hold at both levels.
TEST(JsonKeyOrder, ExplorerRecordsAndBridgeResult)
{
    const QJsonObject mainTx = parse(kMainTxReversed);
    QJsonObject page = parse(R"({"content":[],"numberOfElements":1,"size":100,"number":0,"totalPages":1,)"
                             R"("totalElements":1})");
    // Replaces the empty array from the literal with one that holds the transaction, so its text
    // does not have to be repeated inside the page.
    page.insert(QStringLiteral("content"), QJsonArray{mainTx});
    QJsonObject bridge = parse(R"({"txs":[],"request_count":2,"working_time":"5 ms","count":1})");
    bridge.insert(QStringLiteral("txs"), QJsonArray{mainTx});

    // Each record is read from JSON and written back; the first toJson builds the ordered form and
    // the second turns it into bytes. The Qtk2xTxsResponse case gives content alone and expects
    // the absent counters as null, not left out: a missing value still takes its place in the
    // order.
    expectTexts({
        {"MainTxContent", MainTxContent::fromJson(mainTx).toJson().toJson(), kMainTx},
        {"Qtk2xTxContent",
         Qtk2xTxContent::fromJson(
             parse(R"({"qtkFrom":"0xq","to":"0xt","amount":"5","timestamp":"2024-01-02T03:04:05",)"
                   R"("status":1,"from":"0xf","contract":"0xc","blockNumber":"9","txHash":"0xh",)"
                   R"("qtkMethod":1,"qtkType":"20"})"))
             .toJson()
             .toJson(),
         R"({"qtkType":"20","qtkMethod":1,"txHash":"0xh","blockNumber":"9","contract":"0xc","from":"0xf",)"
         R"("status":1,"timestamp":"2024-01-02T03:04:05","amount":"5","to":"0xt","qtkFrom":"0xq"})"},
        {"MainTxsResponse", MainTxsResponse::fromJson(page).toJson().toJson(),
         withMainTx(
             R"({"totalElements":1,"totalPages":1,"number":0,"size":100,"numberOfElements":1,"content":[)",
             "]}")},
        {"Qtk2xTxsResponse", Qtk2xTxsResponse::fromJson(parse(R"({"content":[]})")).toJson().toJson(),
         R"({"totalElements":null,"totalPages":null,"number":null,"size":null,"numberOfElements":null,)"
         R"("content":[]})"},
        {"RuvScanApiBridgeResponse", RuvScanApiBridgeResponse::fromJson(bridge).toJson().toJson(),
         withMainTx(R"({"count":1,"working_time":"5 ms","request_count":2,"txs":[)", "]}")},
    });
}

// Request bodies are built from constructor arguments, so their key order is independent of the
// argument order. Qtk2xTxsRequest takes the page first and writes it third.
TEST(JsonKeyOrder, ExplorerRequestBodies)
{
    // Some members are not passed in: size is 100 in the three list requests, and MainTxsRequest
    // adds txType ORIGINAL and a null blockNumber. The contract key also differs between requests,
    // qtkAddress in ClientRequest and qtk_address in Qtk2xTxsRequest.
    expectTexts({
        {"ClientRequest",
         ClientRequest(std::nullopt, "0xruv", "QTK", QStringLiteral("0xc")).toJson().toJson(),
         R"({"type":"QTK","ruvId":"0xruv","qtkAddress":"0xc","latestHash":null,"size":100})"},
        {"MainTxsRequest", MainTxsRequest("0xruv", 2).toJson().toJson(),
         R"({"address":"0xruv","blockNumber":null,"txType":"ORIGINAL","page":2,"size":100})"},
        {"MainTxRequest", MainTxRequest("0xh").toJson().toJson(), R"({"txHash":"0xh"})"},
        {"Qtk2xTxsRequest", Qtk2xTxsRequest(1, "0xc", "0xruv").toJson().toJson(),
         R"({"qtk_address":"0xc","ruvId":"0xruv","page":1,"size":100})"},
    });
}

// The two Result types look alike but have different key orders, so one expected text cannot serve
// for both. contractAddress follows from in a transfer and input in a transaction, and a transfer
// has neither isError nor txreceipt_status. Three members are given out of order and the rest must
// appear as null.
TEST(JsonKeyOrder, AccountApiRecords)
{
    expectTexts({
        {"transaction Result",
         ethscan_response::Result::fromJson(parse(R"({"confirmations":"3","hash":"0xh","blockNumber":"1"})"))
             .toJson()
             .toJson(),
         R"({"blockNumber":"1","timeStamp":null,"hash":"0xh","nonce":null,"blockHash":null,)"
         R"("transactionIndex":null,"from":null,"to":null,"value":null,"gas":null,"gasPrice":null,"isError":null,)"
         R"("txreceipt_status":null,"input":null,"contractAddress":null,"cumulativeGasUsed":null,"gasUsed":null,)"
         R"("confirmations":"3"})"},
        {"transfer Result",
         ercscan_response::Result::fromJson(
             parse(R"({"confirmations":"3","tokenName":"T","blockNumber":"1"})"))
             .toJson()
             .toJson(),
         R"({"blockNumber":"1","timeStamp":null,"hash":null,"nonce":null,"blockHash":null,"from":null,)"
         R"("contractAddress":null,"to":null,"value":null,"tokenName":"T","tokenSymbol":null,"tokenDecimal":null,)"
         R"("transactionIndex":null,"gas":null,"gasPrice":null,"gasUsed":null,"cumulativeGasUsed":null,)"
         R"("input":null,"confirmations":"3"})"},
        {"EtherScanResponse",
         EtherScanResponse::fromJson(parse(R"({"result":[],"message":"OK","status":"1"})")).toJson().toJson(),
         R"({"status":"1","message":"OK","result":[]})"},
    });
}

TEST(JsonKeyOrder, BitcoinRecords)
{
    // Gives outputs before inputs and leaves most members out, so the expected text shows both the
    // reordering and what stands in for a missing value.
    const QJsonObject tx = parse(R"({"outputs":[{"addresses":["b"],"value":5}],"inputs":[{"addresses":["a"],)"
                                 R"("prev_hash":"p"}],"confidence":0.5,"hash":"h","block_height":7})");
    // The _provider member is not in the parsed text; the record adds it. It appears in inputs and
    // outputs but not in the transaction around them.
    const char* inputs =
        R"("inputs":[{"_provider":"blockcypher","prev_hash":"p","output_index":null,"script":null,)"
        R"("output_value":null,"sequence":null,"addresses":["a"],"script_type":null,"age":null}])";
    const char* outputs =
        R"("outputs":[{"_provider":"blockcypher","value":5,"script":null,"addresses":["b"],)"
        R"("script_type":null}])";
    // Missing members become null, except addresses, which becomes an empty array. The
    // concatenation has to start with a QByteArray: inputs and outputs are plain char pointers,
    // and adding a comma to one of those directly would move the pointer instead of joining text.
    const QByteArray storedTx =
        QByteArray(
            R"({"block_hash":null,"block_height":7,"block_index":null,"hash":"h","addresses":[],)"
            R"("total":null,"fees":null,"size":null,"vsize":null,"preference":null,"relayed_by":null,)"
            R"("confirmed":null,"received":null,"ver":null,"double_spend":null,"vin_sz":null,"vout_sz":null,)"
            R"("confirmations":null,"confidence":0.5,)") +
        inputs + ',' + outputs + '}';

    // These records are filled field by field, since their writing is what is tested. The members
    // of address that are not set here are expected as null.
    btc::BTCBalance balance;
    balance.address = QStringLiteral("a");
    balance.balance = 1;
    balance.unconfirmedBalance = 2;
    balance.finalBalance = 3;
    btc::BTCAddress address;
    address.address = QStringLiteral("a");
    address.hasMore = false;
    btc::BTCFeesRecommended fees;
    // The other two fees stay unset and are expected as 0, not null as in the records around it.
    fees.fastestFee = 9;

    // Key spelling is fixed along with the order: unconfirmedBalance is written as
    // unconfirmed_balance, while hasMore keeps its form. In BlockcypherUnspent, tx_url follows the
    // nested txrefs although the input gives it first.
    expectTexts({
        {"AddressTransaction", btc::AddressTransaction::fromJson(tx).toJson().toJson(), storedTx.constData()},
        {"BTCBalance", balance.toJson().toJson(),
         R"({"address":"a","balance":1,"unconfirmed_balance":2,"final_balance":3})"},
        {"BTCAddress", address.toJson().toJson(),
         R"({"_provider":"blockcypher","address":"a","total_received":null,"total_sent":null,"balance":null,)"
         R"("unconfirmed_balance":null,"final_balance":null,"n_tx":null,"unconfirmed_n_tx":null,)"
         R"("final_n_tx":null,"hasMore":false,"txs":null})"},
        {"BTCFeesRecommended", fees.toJson().toJson(), R"({"fastestFee":9,"hourFee":0,"lowFee":0})"},
        {"BlockcypherUnspent",
         btc::BlockcypherUnspent::fromJson(parse(R"({"tx_url":"u","txrefs":[{"script":"s","tx_hash":"t"}]})"))
             .toJson()
             .toJson(),
         R"({"address":null,"total_received":null,"total_sent":null,"balance":null,"unconfirmed_balance":null,)"
         R"("final_balance":null,"n_tx":null,"unconfirmed_n_tx":null,"final_n_tx":null,"txrefs":[{"tx_hash":"t",)"
         R"("block_height":null,"tx_input_n":null,"tx_output_n":null,"value":null,"ref_balance":null,)"
         R"("spent":null,"confirmations":null,"confirmed":null,"double_spend":null,"script":"s"}],"tx_url":"u"})"},
    });
}

// These values are converted as they are written. ShareData drops the 0x and pads with zeros, wid
// to 12 digits and t to 20, and writes 255 as the hexadecimal ff. FeeEstimateInfo turns 1500 into
// a unit value of 1.5 and puts its first argument, 30, last as est_time.
TEST(JsonKeyOrder, SendRecords)
{
    expectTexts({
        {"ShareData",
         ShareData::instance(QStringLiteral("0x1"), QStringLiteral("0xab"), 255).toJson().toJson(),
         R"({"wid":"000000000001","t":"000000000000000000ab","v":"ff"})"},
        {"FeeEstimateInfo",
         FeeEstimateInfo(30, QStringLiteral("wallet_send_fee_fast"), 1500, 3, 2).toJson().toJson(),
         R"({"fee_label":"wallet_send_fee_fast","fee_unit_value":1.5,"fee_value":15,"est_time":30})"},
    });
}
