/*
 * Checks how explorer replies are read into records and pages and written back. Text goes through
 * a JSON decoder into an object, fromJson turns that into a record with fallbacks for absent
 * fields, and toJson gives the form that is compared. Where the spelling of a number matters,
 * parseObjectKeepingKinds also returns the places of numbers written with a fraction or exponent,
 * and that second result has to be passed to fromJson along with the object. Fields of the wrong
 * kind end in a TypeError, unless a page is read with a list for skipped entries.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "network/ruvscan_v2/ruvscan_response.h"
#include "ruv_web3/core/json_read.h"

namespace {

// Text that is not valid JSON gives an empty object and no error, so a typo in a literal shows up
// as a record full of fallbacks. The spelling of numbers is lost here; tests that need it use
// parseObjectKeepingKinds.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

const QString kBlockHash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));

TEST(MainTxContent, EmptyObjectWritesEveryFallback)
{
    const QJsonObject json = MainTxContent::fromJson({}).toJson().toJsonObject();
    const QJsonObject expected = parse(R"({
        "blockNumber": "0", "blockHash": "0x", "transactionIndex": 0, "hash": "0x", "from": "0x",
        "to": "0x", "value": "0", "gas": "0", "gasUsed": "0", "gasPrice": "0", "errCode": "",
        "input": "0x", "qtkType": "", "qtkMethod": 0, "nonce": "0", "type": "", "status": 0,
        "workNodes": [], "extraData": "0x", "v": "0x", "r": "0x", "s": "0x"})");
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(json.value(it.key()), it.value()) << it.key().toStdString();
    // The 22 keys compared above plus "timestamp", which has no fixed value and is matched by
    // pattern below.
    EXPECT_EQ(json.size(), 23);
    // The time of the call, local, with milliseconds and optional microseconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"))
                    .match(json.value(QStringLiteral("timestamp")).toString())
                    .hasMatch());
}

TEST(MainTxContent, RewardEntriesDeriveHashAndSender)
{
    struct Case {
        std::optional<QString> blockHash;
        qint64 index;
        QString expectedHash;
    };
    // The derived hash is the block hash followed by the index in hex, padded to at least four
    // digits: 3 gives 0003 and 300 gives 012c. A longer index is not cut, so 74565 gives 12345.
    // Without a block hash its fallback "0x" is the prefix, so index 10 gives 0x000a.
    const Case cases[] = {
        {kBlockHash, 3, kBlockHash + QStringLiteral("0003")},
        {kBlockHash, 300, kBlockHash + QStringLiteral("012c")},
        {kBlockHash, 74565, kBlockHash + QStringLiteral("12345")},
        {std::nullopt, 10, QStringLiteral("0x000a")},
    };
    for (const Case& c : cases) {
        QJsonObject json{{QStringLiteral("hash"), QStringLiteral("REWARD_BLOCK")},
                         {QStringLiteral("from"), QStringLiteral("REWARD")},
                         {QStringLiteral("transactionIndex"), c.index}};
        if (c.blockHash)
            json.insert(QStringLiteral("blockHash"), *c.blockHash);
        const MainTxContent record = MainTxContent::fromJson(json);
        EXPECT_EQ(record.hash(), c.expectedHash);
        EXPECT_EQ(record.from(), QStringLiteral("0x00010000000000030002"));

        // Written and read again, the derived values stay and no longer count as a reward.
        const MainTxContent again = MainTxContent::fromJson(record.toJson().toJsonObject());
        // A second derivation would append the index again, so an unchanged hash shows that the
        // written record is read as an ordinary one.
        EXPECT_EQ(again.hash(), c.expectedHash);
        EXPECT_EQ(again.from(), QStringLiteral("0x00010000000000030002"));
    }
}

TEST(MainTxContent, OrdinaryHashAndSenderPassThrough)
{
    // The block hash and index are present but must not touch the hash, since neither "hash" nor
    // "from" carries a reward mark.
    const MainTxContent record = MainTxContent::fromJson(parse(
        R"({"hash": "0xabc", "from": "0x0001000000000012000a", "blockHash": "0xff", "transactionIndex": 2,
            "timestamp": "2021-03-04T15:30:00", "workNodes": ["n1", "n2"], "status": 1})"));
    EXPECT_EQ(record.hash(), QStringLiteral("0xabc"));
    EXPECT_EQ(record.from(), QStringLiteral("0x0001000000000012000a"));
    EXPECT_EQ(record.timestamp(), QStringLiteral("2021-03-04T15:30:00"));
    EXPECT_EQ(record.workNodes(), (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
    EXPECT_EQ(record.status(), 1);
}

TEST(MainTxContent, TypeValue)
{
    // The match is exact and case-sensitive; other text, like an absent type, gives 0.
    const std::pair<const char*, int> cases[] = {
        {"QTK", 1}, {"DEPOSIT", 2}, {"deposit", 0}, {"qtk", 0}, {"", 0}};
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(MainTxContent::fromJson({{QStringLiteral("type"), QLatin1String(type)}}).typeValue(),
                  expected)
            << type;
    EXPECT_EQ(MainTxContent::fromJson({}).typeValue(), 0);
}

TEST(MainTxContent, WrongKindsFailTheRead)
{
    // Nothing is converted: a digit string is no integer, a boolean is no number, and one bad
    // element fails the whole list.
    const char* cases[] = {
        R"({"transactionIndex": "3"})", R"({"status": 1.5})",
        R"({"workNodes": ["a", 1]})",   R"({"hash": 5})",
        R"({"workNodes": "a"})",        R"({"qtkMethod": true})",
    };
    for (const char* text : cases)
        EXPECT_THROW(MainTxContent::fromJson(parse(text)), ruv_web3::TypeError) << text;
    // Null counts as absent.
    EXPECT_EQ(MainTxContent::fromJson(parse(R"({"hash": null})")).hash(), QStringLiteral("0x"));
}

// The decoder reads "1.0" as the integer 1; the reply text tells them apart.
TEST(ExplorerRecords, IntegerFieldsRefuseNumbersWrittenWithFractionOrExponent)
{
    struct Case {
        const char* reply;
        const char* refusedKey; // nullptr: read, with status 1
    };
    const Case cases[] = {
        {R"({"status": 1.0})", "status"},
        {R"({"transactionIndex": 1e0})", "transactionIndex"},
        {R"({"qtkMethod": 1E2})", "qtkMethod"},
        {R"({"status": -0.0})", "status"},
        {R"({"st\u0061tus": 1.0})", "status"},
        {"\xEF\xBB\xBF{\"status\": 1.0}", "status"},
        {R"({"status": 1})", nullptr},
        {R"({"input": "{\"status\": 1.0}", "status": 1})", nullptr},
        {R"({"input": "\\", "status": 1, "workNodes": ["2.5e3"]})", nullptr},
        // A repeated key: the later value counts, as in the decoded object.
        {R"({"status": 1.0, "status": 1})", nullptr},
    };
    for (const Case& c : cases) {
        const auto parsed = ruv_web3::json_read::parseObjectKeepingKinds(c.reply);
        if (!c.refusedKey) {
            EXPECT_EQ(MainTxContent::fromJson(parsed.object, parsed.fractions).status(), 1) << c.reply;
            continue;
        }
        // A try block instead of EXPECT_THROW, because the message has to name the refused key as
        // well.
        try {
            MainTxContent::fromJson(parsed.object, parsed.fractions);
            ADD_FAILURE() << "read: " << c.reply;
        } catch (const ruv_web3::TypeError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.refusedKey)))
                << error.what();
        }
    }
}

// The marks form a tree that mirrors the object: contains() asks about a direct child, at() steps
// down into an object or an array. An array element is addressed by its index, as text in
// contains() and as a number in at().
TEST(ExplorerRecords, FractionsAreFoundAtTheirPlaceOnly)
{
    const auto parsed = ruv_web3::json_read::parseObjectKeepingKinds(R"({
        "fee": 1.0, "a/b~": 2.0, "flags": [true, false, null, 3, 4.5],
        "pages": [[{"n": 1}, {"n": 1e1}]], "text": "x\"y\\", "size": 100})");
    const ruv_web3::json_read::WrittenFractions& fractions = parsed.fractions;
    // A field that takes fractions still reads "1.0".
    EXPECT_EQ(ruv_web3::json_read::optDouble(parsed.object, QStringLiteral("fee")), 1.0);
    EXPECT_TRUE(fractions.contains(QStringLiteral("fee")));
    // The slash and tilde are part of the key and need no escaping in a lookup.
    EXPECT_TRUE(fractions.contains(QStringLiteral("a/b~")));
    // Only the element 4.5 at index 4 is marked. The array "flags" itself is not, as the loop
    // below checks.
    EXPECT_TRUE(fractions.at(QStringLiteral("flags")).contains(QStringLiteral("4")));
    // The path is pages, first inner array, second object; its n is 1e1, while n in the first
    // object is a plain 1.
    EXPECT_TRUE(fractions.at(QStringLiteral("pages")).at(0).at(1).contains(QStringLiteral("n")));
    for (const char* key : {"size", "text", "flags", "pages"})
        EXPECT_FALSE(fractions.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(fractions.at(QStringLiteral("pages")).at(0).at(0).contains(QStringLiteral("n")));
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE(fractions.at(QStringLiteral("flags")).contains(QString::number(index))) << index;
}

TEST(Qtk2xTxContent, FallbacksAndRoundTrip)
{
    const Qtk2xTxContent empty = Qtk2xTxContent::fromJson({});
    EXPECT_EQ(empty.txHash(), QStringLiteral("0x"));
    EXPECT_EQ(empty.amount(), QStringLiteral("0"));
    EXPECT_EQ(empty.toJson().toJsonObject().size(), 11);

    const QJsonObject json =
        parse(R"({"qtkType": "0x14", "qtkMethod": 1, "txHash": "0x12", "blockNumber": "7",
        "contract": "0xcc", "from": "0xaa", "status": 1, "timestamp": "t", "amount": "5", "to": "0xbb",
        "qtkFrom": "0xaa"})");
    // The input has all eleven keys, so no fallback can hide a field that is lost on the way.
    EXPECT_EQ(Qtk2xTxContent::fromJson(json).toJson().toJsonObject(), json);
}

TEST(ExplorerPages, ContentRules)
{
    // The two page types differ. The main page takes a null content as an empty list and writes
    // absent counts as 0; the token page refuses a missing content and writes an absent count as
    // null.
    const MainTxsResponse empty = MainTxsResponse::fromJson(parse(R"({"content": null})"));
    EXPECT_TRUE(empty.content().isEmpty());
    const QJsonObject written = empty.toJson().toJsonObject();
    for (const char* key : {"totalElements", "totalPages", "number", "size", "numberOfElements"})
        EXPECT_EQ(written.value(QLatin1String(key)), QJsonValue(0)) << key;
    EXPECT_EQ(written.value(QStringLiteral("content")), QJsonValue(QJsonArray()));

    EXPECT_THROW(Qtk2xTxsResponse::fromJson(parse(R"({"totalPages": 1})")), ruv_web3::TypeError);
    const Qtk2xTxsResponse tokenPage =
        Qtk2xTxsResponse::fromJson(parse(R"({"content": [{"txHash": "0x1"}]})"));
    ASSERT_EQ(tokenPage.content().size(), 1);
    EXPECT_EQ(tokenPage.toJson().toJsonObject().value(QStringLiteral("totalPages")),
              QJsonValue(QJsonValue::Null));
}

TEST(ExplorerPages, MalformedEntryFailsStrictReadAndIsSkippedWhenCollected)
{
    // Two of the four entries are bad in different ways: one has a number as its hash, the other
    // is not an object at all.
    const QJsonObject page = parse(R"({"content": [{"hash": "0x1"}, {"hash": 7}, 5, {"hash": "0x3"}]})");
    EXPECT_THROW(MainTxsResponse::fromJson(page), ruv_web3::TypeError);

    QStringList skipped;
    // Starts at a value no count can have, so a call that leaves it unset fails the check below.
    int rawCount = -1;
    // Passing a skip list is what makes the read lenient. The good entries keep their order, the
    // skip list gets one text for each dropped entry, and rawCount holds the number before
    // dropping: 4 = 2 kept + 2 skipped.
    const MainTxsResponse lenient = MainTxsResponse::fromJson(page, &skipped, &rawCount);
    ASSERT_EQ(lenient.content().size(), 2);
    EXPECT_EQ(lenient.content()[0].hash(), QStringLiteral("0x1"));
    EXPECT_EQ(lenient.content()[1].hash(), QStringLiteral("0x3"));
    EXPECT_EQ(skipped.size(), 2);
    EXPECT_EQ(rawCount, 4);
}

TEST(ExplorerPages, RecordWithAnIntegerWrittenAsFractionIsSkippedTheOthersKept)
{
    const auto parsed = ruv_web3::json_read::parseObjectKeepingKinds(R"({"totalPages": 1, "content": [
        {"txHash": "0x1", "status": 1}, {"txHash": "0x2", "status": 1.0}, {"txHash": "0x3", "status": 1}]})");
    QStringList skipped;
    // Without the fractions argument the second record would look like status 1 and be kept.
    const Qtk2xTxsResponse page =
        Qtk2xTxsResponse::fromJson(parsed.object, &skipped, nullptr, parsed.fractions);
    ASSERT_EQ(page.content().size(), 2);
    EXPECT_EQ(page.content()[0].txHash(), QStringLiteral("0x1"));
    EXPECT_EQ(page.content()[1].txHash(), QStringLiteral("0x3"));
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped[0].contains(QLatin1String("status")));

    // The page's own counts and the bridge's records follow the same rule.
    const char* refused[] = {R"({"totalPages": 1.0, "content": []})", R"({"txs": [{"status": 1e0}]})"};
    const auto counts = ruv_web3::json_read::parseObjectKeepingKinds(refused[0]);
    // The skip list covers entries of the content only; a bad count of the page itself still
    // throws.
    EXPECT_THROW(MainTxsResponse::fromJson(counts.object, &skipped, nullptr, counts.fractions),
                 ruv_web3::TypeError);
    const auto bridge = ruv_web3::json_read::parseObjectKeepingKinds(refused[1]);
    // The bridge reply is read without a skip list, so one bad record fails the whole reply.
    EXPECT_THROW(RuvScanApiBridgeResponse::fromJson(bridge.object, bridge.fractions), ruv_web3::TypeError);
}

TEST(RuvScanApiBridgeResponse, EmptyAndRoundTrip)
{
    const RuvScanApiBridgeResponse empty = RuvScanApiBridgeResponse::fromJson({});
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.workingTime(), QStringLiteral("0 ms"));
    EXPECT_EQ(empty.requestCount(), 0);
    EXPECT_TRUE(empty.txs().isEmpty());

    const QJsonObject bridge = parse(R"({"count": 1, "working_time": "12 ms", "request_count": 2,
        "txs": [{"hash": "0x1", "timestamp": "2021-01-01T00:00:00"}]})");
    const RuvScanApiBridgeResponse read = RuvScanApiBridgeResponse::fromJson(bridge);
    ASSERT_EQ(read.txs().size(), 1);
    // Compares two written forms, not the written form with the input, so fallbacks filled in by
    // the first read do not matter.
    EXPECT_EQ(RuvScanApiBridgeResponse::fromJson(read.toJson().toJsonObject()).toJson().toJsonObject(),
              read.toJson().toJsonObject());
}

} // namespace
