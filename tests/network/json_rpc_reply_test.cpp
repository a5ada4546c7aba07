// Reading node replies: the response base, its getter rules and the records.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "common/fakes/qt_printers.h"

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/request.h"
#include "ruv_web3/core/response/ruv_responses.h"
#include "ruv_web3/eth/eth_responses.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/log_print.h"

using namespace ruv_web3;

namespace {
// Feeds literal reply texts to the response classes and checks the value, the stored error or the
// exception that results. fromJsonString parses the text and raises on wrong types; the getters
// then decide what an error or unusable result means, some falling back to 0, "0x" or a default
// record and others raising. Records are also built straight from JSON objects, to show their
// defaults and strictness. The request id counter and the print switch are shared between tests,
// so ids are compared relative to each other and printing is switched off after use.
const QString kEmptyResult = QStringLiteral("Invalid JSON was received by the server.\n"
                                            "An error occurred on the server while parsing the JSON text.\n"
                                            "\"result\" is empty.");

// Text that does not parse, or is not an object, yields an empty object without an error, so a
// slip in a literal would quietly test the defaults instead.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

TEST(JsonRpcEnvelope, MembersInOrderAndIdsGrowByOneAcrossHalves)
{
    const OrderedJson first = jsonrpc("ruv_getBalance", OrderedJson::array({"0xabc", "latest"}));
    const OrderedJson second = jsonrpc("eth_gasPrice", OrderedJson::array());
    // Earlier tests may have moved the counter, so the first id is read back and not assumed. The
    // second must follow it although the methods belong to different halves.
    const qint64 id = first.value("id").toInteger();
    EXPECT_EQ(second.value("id").toInteger(), id + 1);
    EXPECT_EQ(first.toJson(),
              QByteArray("{\"id\":") + QByteArray::number(id) +
                  ",\"jsonrpc\":\"2.0\",\"method\":\"ruv_getBalance\",\"params\":[\"0xabc\",\"latest\"]}");
    // The plain form drops the quotes around keys and strings; it is text for reading and cannot
    // be parsed back.
    EXPECT_EQ(paramsPlainText(OrderedJson::array({"a", OrderedJson::object({{"to", "b"}, {"data", "0x"}})})),
              "[a, {to: b, data: 0x}]");
    // Non-ASCII text stays itself; quotes and control characters are escaped.
    EXPECT_EQ(OrderedJson(QStringLiteral("é\"\n")).toJson(), QByteArray("\"\xc3\xa9\\\"\\n\""));
    // A lone surrogate is written as an escape, as Qt's writer does, so it reads back unchanged.
    const QString lone = QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b") + QChar(0xdc00);
    // D800 is followed by "b" and DC00 by nothing, so neither forms a pair, and UTF-8 has no valid
    // bytes for half a pair.
    EXPECT_EQ(OrderedJson(lone).toJson(), QByteArray("\"a\\ud800b\\udc00\""));
    EXPECT_EQ(json_read::decode(OrderedJson(lone).toJson()).toString(), lone);
}

TEST(JsonRpcReply, ResultErrorAndFallbacks)
{
    struct Case {
        const char* body;
        std::optional<QString> result;
        std::optional<qint64> errorCode;
        QString errorMessage;
        int balance;
    };
    // Results are read as hexadecimal with or without the prefix: 2a is 2 * 16 + 10 = 42. With
    // neither result nor error, the reply gets error -32700 of its own. An error without a code
    // has code 0, and one without a message says "unknown error". An empty result still counts as
    // present, so no error is added.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"result":"0x2a"})", "0x2a", {}, {}, 42},
        {R"({"jsonrpc":"2.0","id":7,"result":"2a"})", "2a", {}, {}, 42},
        {R"({"jsonrpc":"2.0","id":1})", {}, -32700, kEmptyResult, 0},
        {R"({"id":1,"result":null,"error":{"code":-32000}})", {}, -32000, "unknown error", 0},
        {R"({"id":1,"error":{}})", {}, 0, "unknown error", 0},
        {R"({"id":1,"result":"0x10","error":{"code":3,"message":"m"}})", "0x10", 3, "m", 0},
        {R"({"result":""})", "", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto reply = GetBalanceResponse::fromJsonString(QByteArray(c.body));
        EXPECT_EQ(reply.result, c.result);
        EXPECT_EQ(reply.error.has_value(), c.errorCode.has_value());
        // The error is read only if there is one; the line above has already compared its
        // presence.
        if (reply.error) {
            EXPECT_EQ(reply.error->code, *c.errorCode);
            EXPECT_EQ(reply.error->message, c.errorMessage);
        }
        // An error outweighs a result: the row with "0x10" and code 3 keeps its result text, yet
        // the balance is 0 and not 16.
        EXPECT_EQ(reply.getBalance(), c.balance);
    }
}

TEST(JsonRpcReply, ToJsonShowsTheEmptyResultError)
{
    const auto reply = GetBalanceResponse::fromJsonString(QByteArray(R"({"jsonrpc":"2.0","id":"x"})"));
    // An id that is text is kept as it came. The literal already opens the message string, so
    // mid(1) removes the opening quote of the encoded text and leaves its closing one.
    EXPECT_EQ(
        reply.toJson().toJsonText(),
        QStringLiteral(R"({"id":"x","jsonrpc":"2.0","result":null,"error":{"code":-32700,"message":")") +
            OrderedJson(kEmptyResult).toJsonText().mid(1) + QStringLiteral("}}"));
    const auto ok = GetDepositResponse::fromJsonString(QByteArray(R"({"result":{"balance":"0x1"}})"));
    // The reply had neither id nor version, and its deposit only a balance; the output fills these
    // with 0, "2.0" and "0x".
    EXPECT_EQ(
        ok.toJson().toJsonText(),
        R"({"id":0,"jsonrpc":"2.0","result":{"account":"0x","balance":"0x1","deposit":"0x"},"error":null})");
}

TEST(JsonRpcReply, MalformedRepliesFail)
{
    // All of these are valid JSON of the wrong shape, which raises TypeError. A code of 1.5 is a
    // number but not an integer, and is not rounded.
    const char* typeErrors[] = {
        R"([1,2])",
        R"({"jsonrpc":2,"result":"0x1"})",
        R"({"error":"bad"})",
        R"({"error":{"code":"1"}})",
        R"({"error":{"code":1.5}})",
        R"({"error":{"message":5}})",
        R"({"result":5})",
    };
    for (const char* body : typeErrors) {
        SCOPED_TRACE(body);
        EXPECT_THROW(GetBalanceResponse::fromJsonString(QByteArray(body)), TypeError);
    }
    // A string is a fine result for a balance, but a deposit needs an object.
    EXPECT_THROW(GetDepositResponse::fromJsonString(QByteArray(R"({"result":"0x1"})")), TypeError);
    // Text that is not JSON at all, the empty reply included, raises FormatException, so callers
    // can tell it from a wrong shape.
    EXPECT_THROW(GetBalanceResponse::fromJsonString(QByteArray("<html>")), FormatException);
    EXPECT_THROW(GetBalanceResponse::fromJsonString(QByteArray("")), FormatException);
}

TEST(JsonRpcReply, NumericFallbackOnBadHexLogsToTheRuvelantGate)
{
    // The library has its own print switch, and the message is expected only while it is on.
    setNeedPrint(true);
    testing::internal::CaptureStdout();
    // A bare "0x" has no digits, so the getter returns 0 and prints why.
    const auto reply = GetBalanceResponse::fromJsonString(QByteArray(R"({"result":"0x"})"));
    EXPECT_EQ(reply.getBalance(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("It is not hex decimal."), std::string::npos);
    setNeedPrint(false);
}

// Values that feed a signature or what the user is told never fall back to 0/"0x".
TEST(JsonRpcReply, SigningValuesRaiseOnErrorOrMissingResult)
{
    // The three replies fail in different ways: the node reports an error, the result is absent,
    // or the result is there but is no number.
    const QByteArray error = R"({"id":1,"error":{"code":-32000,"message":"nonce too low"}})";
    const QByteArray missing = R"({"id":1,"jsonrpc":"2.0"})";
    const QByteArray notHex = R"({"id":1,"result":"0x"})";
    // Compares only the text, written as the code, " : " and the message; the type of the
    // exception is left open. A call that returns normally is recorded as a failure.
    auto expectMessage = [](auto&& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    expectMessage([&] { eth::GetGasPriceResponse::fromJsonString(error).getGasPrice(); },
                  "-32000 : nonce too low");
    expectMessage([&] { eth::EstimateResponse::fromJsonString(error).getGas(); }, "-32000 : nonce too low");
    expectMessage([&] { eth::GetTransactionCountResponse::fromJsonString(missing).getCount(); },
                  "-32700 : " + kEmptyResult.toStdString());
    expectMessage([&] { eth::SendTransactionResponse::fromJsonString(missing).getTransactionHash(); },
                  "-32700 : " + kEmptyResult.toStdString());
    expectMessage([&] { SendTransactionResponse::fromJsonString(error).getTransactionHash(); },
                  "-32000 : nonce too low");
    expectMessage([&] { GetTransactionCountResponse::fromJsonString(error).getCount(); },
                  "-32000 : nonce too low");
    expectMessage([&] { GetMaterialsResponse::fromJsonString(missing).getMaterials(); },
                  "-32700 : " + kEmptyResult.toStdString());
    // This reply carries no error, so the exception comes from reading the number and is a
    // FormatException.
    EXPECT_THROW(eth::GetGasPriceResponse::fromJsonString(notHex).getGasPrice(), FormatException);

    EXPECT_EQ(eth::GetGasPriceResponse::fromJsonString(QByteArray(R"({"result":"0x2a"})")).getGasPrice(), 42);
    // The same error reply does not raise here: a balance falls back to 0 and a call result to
    // "0x".
    EXPECT_EQ(eth::GetBalanceResponse::fromJsonString(error).getBalance(), 0);
    EXPECT_EQ(eth::CallResponse::fromJsonString(error).getResult(), "0x");
}

TEST(RuvelantRecords, DefaultsFromAnEmptyObject)
{
    const Materials m = Materials::fromJson({});
    EXPECT_EQ(m.chainId, 1);
    EXPECT_EQ(m.forkId, 0);
    EXPECT_EQ(m.nodeId, "0x");
    // The nonce starts as "0", a readable number, unlike nodeId, whose "0x" stands for an empty
    // value.
    EXPECT_EQ(m.nonce, "0");
    EXPECT_EQ(m.getNonce(), 0);

    const Contract c = Contract::fromJson({});
    EXPECT_EQ(c.type, "unknown");
    // A missing name or symbol stays unset, so it can be told from one that was sent; the text
    // fields below get "0x" instead.
    EXPECT_FALSE(c.name.has_value());
    EXPECT_FALSE(c.symbol.has_value());
    for (const QString& field : {c.cpoint, c.total, c.creator, c.owner, c.state, c.stateCode, c.lock})
        EXPECT_EQ(field, "0x");

    // An error reply still yields a contract, the default one, so callers recognise it by the type
    // "unknown".
    const auto errorReply = GetContractResponse::fromJsonString(QByteArray(R"({"error":{"code":1}})"));
    EXPECT_EQ(errorReply.getContract().type, "unknown");
}

TEST(RuvelantRecords, MaterialsNonceForms)
{
    // With the prefix the nonce is hexadecimal, 1 * 16 + 15 = 31; without it, decimal. "1f"
    // therefore gives 0, unlike a balance, where "2a" is read as hexadecimal.
    const std::pair<const char*, int> cases[] = {{"0x1f", 31},
                                                 {"31", 31},
                                                 {"1f", 0},
                                                 {"", 0},
                                                 {"0x", 0},
                                                 // base 10 despite the zero; nothing after the digits
                                                 {"010", 10},
                                                 {"017", 17},
                                                 {"31\n", 0},
                                                 {"0x1f\n", 0}};
    for (const auto& [nonce, expected] : cases) {
        SCOPED_TRACE(nonce);
        EXPECT_EQ(Materials::fromJson(QJsonObject{{"nonce", nonce}}).getNonce(), expected);
    }
    // Unlike the nonce, the two numeric members accept no text or fraction and raise instead of
    // falling back.
    EXPECT_THROW(Materials::fromJson(object(R"({"chainId":"1"})")), TypeError);
    EXPECT_THROW(Materials::fromJson(object(R"({"forkId":1.5})")), TypeError);
    EXPECT_EQ(Materials::fromJson(object(R"({"chainId":7,"forkId":2,"nodeId":"0xn","nonce":"5"})"))
                  .toJson()
                  .toJsonText(),
              R"({"chainId":7,"forkId":2,"nodeId":"0xn","nonce":"5"})");
}

TEST(RuvelantRecords, ContractAccountIndexAndOrder)
{
    // A null index is treated as an empty list.
    EXPECT_TRUE(ContractAccount::fromJson(object(R"({"index":null})")).index.isEmpty());
    const ContractAccount a =
        ContractAccount::fromJson(object(R"({"index":["a","b"],"balance":"0x2a","state":"s"})"));
    EXPECT_EQ(a.index, QStringList({"a", "b"}));
    EXPECT_EQ(a.getBalance(), 42);
    EXPECT_EQ(a.toJson().toJsonText(),
              R"({"balance":"0x2a","lockBalance":"0x","state":"s","stateCode":"0x","index":["a","b"]})");
    // One item that is not a string fails the whole record; it is not skipped.
    EXPECT_THROW(ContractAccount::fromJson(object(R"({"index":["a",1]})")), TypeError);
    EXPECT_THROW(ContractAccount::fromJson(object(R"({"index":"a"})")), TypeError);
}

TEST(RuvelantRecords, DepositAmountsAndCitizenKeys)
{
    setNeedPrint(true);
    testing::internal::CaptureStdout();
    const Deposit d = Deposit::fromJson(object(R"({"balance":"0x2a"})"));
    EXPECT_EQ(d.getBalance(), 42);
    // The lock balance is absent and so "0x", which reads as 0 and causes the message looked for
    // below.
    EXPECT_EQ(d.getLockBalance(), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    setNeedPrint(false);
    EXPECT_NE(log.find("It is not hex decimal."), std::string::npos);

    const Citizen citizen = Citizen::fromJson(object(R"({"ruvId":"0x01","role":"r"})"));
    const OrderedJson json = citizen.toJson();
    QStringList keys;
    for (const auto& member : json.members()) {
        keys << member.first;
        EXPECT_TRUE(member.second.isString());
    }
    // The order of the members is part of the check, with "ruvId" in eighth place although the
    // input named it first.
    EXPECT_EQ(keys, QStringList({"ca", "aKeyPubH", "country", "credit", "from", "role", "status", "ruvId",
                                 "to", "vFlag", "refCode", "nonce"}));
    EXPECT_EQ(json.value("ruvId").toString(), "0x01");
    // Members missing from the input are written out as "0x", not left out.
    EXPECT_EQ(json.value("ca").toString(), "0x");
    EXPECT_THROW(Citizen::fromJson(object(R"({"role":1})")), TypeError);
}
