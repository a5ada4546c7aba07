// The records exchanged with services: strict readers, writers in the
// services' key order.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "common/fakes/qt_printers.h"
#include "extinterface/ext_records.h"
#include "ruv_web3/core/json_read.h"

using namespace extinterface;

namespace {
// Text that is not valid JSON, or whose top level is not an object, comes back as an empty object
// instead of an error. A typo in a literal below would therefore read like {} and could hide what
// a row means to check.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

TEST(ExtRecords, EmptyPayloadReadsAsAbsentFieldsWithAnEmptyBill)
{
    const TypeData data = TypeData::fromJson({});
    // One set field makes the whole expression true, so a single expectation shows that all eight
    // are absent.
    EXPECT_FALSE(data.session || data.callback || data.endpoint || data.contract || data.qtk || data.method ||
                 data.scope || data.pull);
    EXPECT_FALSE(data.bill.billingNum.has_value());
    EXPECT_TRUE(data.bill.orders.isEmpty());
    // The exact text is compared because a QJsonObject sorts its keys and would hide the order.
    // Absent fields are written as null, not left out, and an absent bill is still written as a
    // record with an empty order list.
    EXPECT_EQ(
        data.toJson().toJson(),
        R"({"session":null,"callback":null,"endpoint":null,"contract":null,"qtk":null,"method":null,)"
        R"("scope":null,"pull":null,"bill":{"billingDes":null,"billingNum":null,"orders":[],"storeName":null}})");
}

TEST(ExtRecords, OrdersKeepTheirArrayOrder)
{
    // "b" stands before "a" so that sorting by orderNum would show up here.
    const TypeData data = TypeData::fromJson(
        parse(R"({"bill":{"billingNum":"7","orders":[{"orderNum":"b","input":"0x01"},{"orderNum":"a"}]}})"));
    // This must stop the test on failure, because the indexing below needs both elements.
    ASSERT_EQ(data.bill.orders.size(), 2);
    EXPECT_EQ(data.bill.orders[0].orderNum, QStringLiteral("b"));
    EXPECT_EQ(data.bill.orders[0].input, QStringLiteral("0x01"));
    EXPECT_EQ(data.bill.orders[1].orderNum, QStringLiteral("a"));
    EXPECT_EQ(data.bill.orders[0].toJson().toJson(), R"({"input":"0x01","orderDes":null,"orderNum":"b"})");
}

TEST(ExtRecords, WrongJsonKindsFail)
{
    // Each row brings its own reader, since the rows cover different record types.
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    // An absent field is no error, but a present value of the wrong kind is: the number 1 is not
    // turned into a text, the text "20" is not turned into a number, and 1.5 is not cut to 1.
    const Case cases[] = {
        {"number as session", [] { TypeData::fromJson(parse(R"({"session":1})")); }},
        {"text as bill", [] { TypeData::fromJson(parse(R"({"bill":"x"})")); }},
        {"object as orders", [] { TypeData::fromJson(parse(R"({"bill":{"orders":{}}})")); }},
        {"text in orders", [] { TypeData::fromJson(parse(R"({"bill":{"orders":["x"]}})")); }},
        {"text as Vumo qtk", [] { Vumo::fromJson(parse(R"({"qtk":"20"})")); }},
        {"number in unsignedRawTxs", [] { Vumo::fromJson(parse(R"({"unsignedRawTxs":[1]})")); }},
        {"text as result", [] { SendSignResponse::fromJson(parse(R"({"result":"x"})")); }},
        {"array as message", [] { NonceResult::fromJson(parse(R"({"message":[]})")); }},
        {"number as rawdata", [] { PullResponse::fromJson(parse(R"({"result":{"rawdata":5}})")); }},
        {"text as reqNo", [] { BgwSendRawTxResult::fromJson(parse(R"({"reqNo":"1"})")); }},
        {"fraction as method", [] { Vumo::fromJson(parse(R"({"method":1.5})")); }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.read(), ruv_web3::TypeError) << c.what;
    // The payload's own "qtk" is a text.
    EXPECT_EQ(TypeData::fromJson(parse(R"({"qtk":"20"})")).qtk, QStringLiteral("20"));
}

TEST(ExtRecords, CertificateVAcceptsNumbersAndTexts)
{
    // A v that cannot be read gives 0 instead of an exception. 0x1b is 1 * 16 + 11 = 27.
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so the value
    // must not pass through one. 9223372036854775807 is 2^63 - 1, the largest qint64, and the last
    // row is 2^64.
    const struct {
        const char* json;
        qint64 v;
    } cases[] = {
        {R"({"v":27})", 27},
        {R"({"v":"27"})", 27},
        {R"({"v":"0x1b"})", 27},
        {R"({"v":"abc"})", 0},
        {R"({"v":27.5})", 0},
        {R"({})", 0},
        {R"({"v":null})", 0},
        {R"({"v":true})", 0},
        // Exact above 2^53, as a number and as a text; beyond 64 bits unreadable.
        {R"({"v":9007199254740993})", 9007199254740993LL},
        {R"({"v":"9007199254740993"})", 9007199254740993LL},
        {R"({"v":9223372036854775807})", 9223372036854775807LL},
        {R"({"v":18446744073709551616})", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Certificate::fromJson(parse(c.json)).v(), c.v) << c.json;
    // Hex digits of either case decode to the same bytes, and an empty text gives an empty array.
    const Certificate cert = Certificate::fromJson(parse(R"({"r":"0A0b","s":""})"));
    EXPECT_EQ(cert.r(), QByteArray::fromHex("0a0b"));
    EXPECT_TRUE(cert.s().isEmpty());
}

TEST(ExtRecords, MessageSerializationAndReturnMessage)
{
    const Message message(QStringLiteral("0a1b"), QStringLiteral("17"), QStringLiteral("ff"));
    // The signed text is ruvId, timestamp and nonce joined without separators, so their order
    // matters.
    EXPECT_EQ(message.serializeValue(), QStringLiteral("0a1b17ff"));
    // The return message has no nonce. Its serialization then holds the word "null", while its
    // JSON further down holds a real null.
    EXPECT_EQ(message.returnMessage().serializeValue(), QStringLiteral("0a1b17null"));
    const Message empty = Message::fromJson({});
    // Absent members fall back to "0x" and "0" here instead of staying null.
    EXPECT_EQ(empty.ruvId(), QStringLiteral("0x"));
    EXPECT_EQ(empty.timestamp(), QStringLiteral("0"));
    EXPECT_EQ(
        NonceRequest(message).toJson().toJson(),
        R"({"serviceId":"ruvelantAPICommon","message":{"ruvId":"0a1b","timestamp":"17","nonce":"ff"}})");
    EXPECT_EQ(
        SendSignRequest(message.returnMessage(),
                        Certificate(QStringLiteral("0x01"), 1, QStringLiteral("0a"), QStringLiteral("0b")))
            .toJson()
            .toJson(),
        R"({"serviceId":"ruvelantAPICommon","message":{"ruvId":"0a1b","timestamp":"17","nonce":null},)"
        R"("sign":{"ruvId":"0x01","v":1,"r":"0a","s":"0b"}})");
}

TEST(ExtRecords, SendSignResponseStatusFallsBackToCode)
{
    // A numeric code becomes text. With neither member the status is the text "null", and a
    // present httpStatus wins over code.
    EXPECT_EQ(SendSignResponse::fromJson(parse(R"({"code":201})")).httpStatus, QStringLiteral("201"));
    EXPECT_EQ(SendSignResponse::fromJson(parse(R"({})")).httpStatus, QStringLiteral("null"));
    EXPECT_EQ(SendSignResponse::fromJson(parse(R"({"httpStatus":"200","code":500})")).httpStatus,
              QStringLiteral("200"));
    const SendSignResult result = SendSignResponse::fromJson(parse(R"({"result":{"authKey":"k"}})")).result;
    EXPECT_EQ(result.authKey, QStringLiteral("k"));
    // Both nested records are missing from the reply and read as empty ones, so callers need no
    // check for their presence.
    EXPECT_TRUE(result.singleVumo.unsignedRawTxs().isEmpty());
    EXPECT_FALSE(result.massVumo.endpoint.has_value());
}

TEST(ExtRecords, ReceivedRecordsWriteTheirKeysInOrder)
{
    // The sign record is missing from the pull reply, yet it is written out with four nulls.
    EXPECT_EQ(
        Vumo::fromJson(parse(R"({"unsignedRawTxs":["aa"],"qtk":20,"callback":"c"})")).toJson().toJson(),
        R"({"callback":"c","endpoint":null,"contract":null,"qtk":20,"method":null,"unsignedRawTx":null,)"
        R"("unsignedRawTxs":["aa"]})");
    EXPECT_EQ(
        PullResponse::fromJson(parse(R"({"result":{"rawdata":"ab"}})")).toJson().toJson(),
        R"({"httpStatus":null,"message":null,"result":{"rawdata":"ab","sign":{"ruvId":null,"v":null,"r":null,"s":null}}})");
    EXPECT_EQ(BgwSendRawTxResult::fromJson(parse(R"({"txHash":"0xab","reqNo":3})")).toJson().toJson(),
              R"({"reqNo":3,"txHash":"0xab"})");
    EXPECT_EQ(PushBill(QStringLiteral("B"), {PushOrder(QStringLiteral("O"), QStringLiteral("0x01"))})
                  .toJson()
                  .toJson(),
              R"({"billingNum":"B","orders":[{"orderNum":"O","rawTx":"0x01"}]})");
}
