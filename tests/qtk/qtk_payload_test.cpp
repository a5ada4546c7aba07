/*
 * Pins what payload objects built from typed values turn into: bytes or at least their number,
 * gas, type codes and JSON. A case makes a method and hands it to a struct, which is then encoded
 * with encodeParameters and priced with calcQtkNeedGas. Further tests look inside a batch record,
 * follow text through encoding and parsing, expect bad values to throw on construction, and swap
 * the method of a parsed payload. The expected figures are constants, so a change to the layout or
 * the gas rules shows up here.
 */
#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include <QJsonArray>

#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/qtk/qtk22_struct.h"
#include "ruv_web3/qtk/qtk30_struct.h"
#include "ruv_web3/qtk/qtk40_struct.h"
#include "ruv_web3/qtk/qtk50_struct.h"
#include "ruv_web3/qtk/qtk51_struct.h"
#include "ruv_web3/utils/errors.h"

using namespace ruv_web3;

namespace {

const QString kRuvId = QStringLiteral("0x1a2b3c4d5e6f7a8b0102");
const QString kRuvId2 = QStringLiteral("0x0102030405060708090a");

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// The arguments are captured by copy, so the function can outlive them and be called more than
// once; a call returns a new struct that owns a new method.
template <class S, class M, class... Args> std::function<std::unique_ptr<QtkStruct>()> make(Args... args)
{
    return [=] { return std::make_unique<S>(std::make_unique<M>(args...)); };
}

Qtk30Item item(const char* a, const char* b, int n, const char* c, const char* d, const char* e)
{
    return Qtk30Item(a, b, n, c, d, e);
}

// Eleven of the 13 fields take one byte each and the two addresses eleven each with their prefix,
// 33 in all. With the list header the record has 34 bytes, a number the tests below rely on.
Qtk51Poll poll()
{
    return Qtk51Poll(1, 2, "Q", "A", kRuvId, 3, 4, kRuvId, 5, 6, 7, 8, 9);
}

struct PayloadCase {
    const char* name;
    std::function<std::unique_ptr<QtkStruct>()> build;
    QByteArray bytes; // empty when only the length is known
    int length;
    long long gas;
};

} // namespace

// Byte layouts and gas figures of known payloads, one family after another.
TEST(QtkPayload, BytesAndGas)
{
    // The gas figures are a base amount plus 680 for each payload byte: 20 transfer is 56,000 + 20
    // * 680 = 69,600. For batches the byte part is multiplied by the number of records: one item
    // gives 79,000 + 12 * 680 = 87,160, two give 79,000 + 2 * 20 * 680 = 106,200, and an empty
    // coupon batch costs the bare 79,000. The rows of families 50 and 51 have no base amount, so
    // removing no creator costs 0.
    const PayloadCase cases[] = {
        {"20 transfer", make<Qtk20Struct, Qtk20Transfer>(kRuvId, BigInt(123456789)),
         hex("d31401d08a1a2b3c4d5e6f7a8b010284075bcd15"), 20, 69'600},
        {"20 pause", make<Qtk20Struct, Qtk20Pause>(), hex("c31407c0"), 4, 55'720},
        {"20 create", make<Qtk20Struct, Qtk20Create>(QString("Abc"), QString("ABC"), BigInt(1000), kRuvId),
         hex("d91480d683416263834142438203e88a1a2b3c4d5e6f7a8b0102"), 26, 8'066'680},
        {"21 transfer", make<Qtk21Struct, Qtk21Transfer>(kRuvId, BigInt(1)),
         hex("cf1501cc8a1a2b3c4d5e6f7a8b010201"), 16, 67'880},
        {"21 add lock amount", make<Qtk21Struct, Qtk21AddLockAmount>(BigInt(5)), hex("c4150dc105"), 5,
         58'400},
        {"22 set authority", make<Qtk22Struct, Qtk22SetAuthority>(), hex("c31608c0"), 4, 55'720},
        {"30 create item",
         [] {
             return std::make_unique<Qtk30Struct>(
                 std::make_unique<Qtk30CreateItem>(std::vector{item("a", "b", 1, "c", "d", "e")}));
         },
         hex("cb1e01c887c66162016364"
             "65"),
         12, 87'160},
        {"30 create item twice",
         [] {
             // Equal records are not merged: the payload has 4 bytes of headers and codes and then
             // 8 for each copy, 20 in all.
             const auto one = item("a", "b", 1, "c", "d", "e");
             return std::make_unique<Qtk30Struct>(std::make_unique<Qtk30CreateItem>(std::vector{one, one}));
         },
         {},
         20,
         106'200},
        {"30 create",
         make<Qtk30Struct, Qtk30Create>(QString("Abc"), QString("ABC"), kRuvId),
         {},
         23,
         8'094'640},
        {"30 transfer owner", make<Qtk30Struct, Qtk30TransferOwner>(kRuvId), {}, 15, 63'200},
        {"40 create coupon, none",
         [] { return std::make_unique<Qtk40Struct>(std::make_unique<Qtk40CreateCoupon>()); }, hex("c32801c0"),
         4, 79'000},
        {"40 coupon use", make<Qtk40Struct, Qtk40CouponUse>(BigInt(7)), hex("c42805c107"), 5, 61'400},
        {"40 transfer owner", make<Qtk40Struct, Qtk40TransferOwner>(kRuvId), {}, 15, 99'200},
        {"50 create", make<Qtk50Struct, Qtk50Create>(QString("abc"), kRuvId, kRuvId2), {}, 30, 20'400},
        {"50 add two creators",
         make<Qtk50Struct, Qtk50AddPollCreators>(QStringList{kRuvId, kRuvId2}),
         {},
         26,
         35'360},
        {"50 remove one creator", make<Qtk50Struct, Qtk50RemovePollCreators>(QStringList{kRuvId}),
         hex("ce3202cb8a1a2b3c4d5e6f7a8b0102"), 15, 10'200},
        {"50 remove no creator", make<Qtk50Struct, Qtk50RemovePollCreators>(QStringList{}), hex("c33202c0"),
         4, 0},
        {"51 create poll",
         [] { return std::make_unique<Qtk51Struct>(std::make_unique<Qtk51Create>(std::vector{poll()})); },
         {},
         39,
         26'520},
        {"51 vote yes", make<Qtk51Struct, Qtk51VoteInPoll>(BigInt(3), true), hex("c53301c20301"), 6, 4'080},
        {"51 vote no", make<Qtk51Struct, Qtk51VoteInPoll>(BigInt(3), false), hex("c53301c20380"), 6, 4'080},
        {"51 unstake", make<Qtk51Struct, Qtk51UnStakeTokens>(BigInt(9)), hex("c43302c109"), 5, 3'400},
        {"51 finish", make<Qtk51Struct, Qtk51FinishPoll>(), hex("c33304c0"), 4, 2'720},
        {"51 results",
         [] {
             return std::make_unique<Qtk51Struct>(
                 std::make_unique<Qtk51WritePollResult>(Qtk51Result({1, 2, 3, 4, 5, 6, 7})));
         },
         hex("ca3305c701020304050607"), 11, 7'480},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = c.build();
        const QByteArray bytes = payload->encodeParameters();
        // Rows without bytes are still held to their length and gas by the checks that follow.
        if (!c.bytes.isEmpty())
            EXPECT_EQ(bytes.toHex().toStdString(), c.bytes.toHex().toStdString());
        EXPECT_EQ(bytes.size(), c.length);
        EXPECT_EQ(calcQtkNeedGas(*payload), BigInt(c.gas));
    }
}

// A poll is carried as one byte string that holds the RLP list of its fields.
TEST(QtkPayload, BatchRecordIsAByteStringHoldingItsList)
{
    const Qtk51Create create({poll()});
    // The count is of polls, not of their fields. It has to be an ASSERT, because front() on an
    // empty list is undefined.
    ASSERT_EQ(create.getParameterCount(), 1);
    const QByteArray record = create.getParams().front();
    EXPECT_EQ(record.size(), 34);
    const RlpItem fields = decodeRlp(record);
    ASSERT_TRUE(fields.isList());
    EXPECT_EQ(fields.list().size(), 13u);
    const QByteArray payload =
        Qtk51Struct(std::make_unique<Qtk51Create>(std::vector{poll()})).encodeParameters();
    EXPECT_TRUE(payload.endsWith(hex("a2") + record)); // a 34-byte string
}

TEST(QtkPayload, CodeTextsAndInit)
{
    struct Case {
        std::function<std::unique_ptr<QtkStruct>(std::unique_ptr<QtkMethod>)> build;
        QString type;
    };
    const Case cases[] = {
        {[](auto m) { return std::make_unique<Qtk20Struct>(std::move(m)); }, "0x14"},
        {[](auto m) { return std::make_unique<Qtk21Struct>(std::move(m)); }, "0x15"},
        {[](auto m) { return std::make_unique<Qtk22Struct>(std::move(m)); }, "0x16"},
        {[](auto m) { return std::make_unique<Qtk30Struct>(std::move(m)); }, "0x1e"},
        {[](auto m) { return std::make_unique<Qtk40Struct>(std::move(m)); }, "0x28"},
        {[](auto m) { return std::make_unique<Qtk50Struct>(std::move(m)); }, "0x32"},
        {[](auto m) { return std::make_unique<Qtk51Struct>(std::move(m)); }, "0x33"},
    };
    // The same family 20 method goes into each struct class, which shows that type() comes from
    // the struct and not from the method it holds.
    for (const Case& c : cases)
        EXPECT_EQ(c.build(std::make_unique<Qtk20Pause>())->type(), c.type);

    // The send sheet's estimate: the longest transfer payload made through init.
    const QString largest = "0x" + QString(20, 'f');
    // The largest value of 32 bytes. One more would need a 33rd byte and make the payload longer
    // than the estimate below assumes.
    const BigInt most = (BigInt(1) << 256) - 1;
    const auto viaInit = Qtk21Struct::init(21, std::make_unique<Qtk21Transfer>(largest, most));
    const Qtk21Struct direct(std::make_unique<Qtk21Transfer>(largest, most));
    EXPECT_EQ(viaInit->type(), "0x15");
    EXPECT_EQ(viaInit->encodeParameters(), direct.encodeParameters());
    EXPECT_EQ(calcQtkNeedGas(*viaInit), calcQtkNeedGas(direct));
    // 48 bytes: the outer header, family, method and inner header take one each, the address 11
    // and the amount 33 with their prefixes. Both lists stay under 56 bytes, the point from which
    // an RLP header needs a separate length byte.
    EXPECT_EQ(calcQtkNeedGas(*Qtk20Struct::init(20, std::make_unique<Qtk20Transfer>(largest, most))),
              BigInt(49'000 + 7'000 + 680 * 48));
}

TEST(QtkPayload, JsonForms)
{
    Qtk20Struct payload(std::make_unique<Qtk20Transfer>(kRuvId, BigInt(123456789)));
    const QJsonObject method = payload.method().toJson();
    EXPECT_EQ(method.value("name").toString(), "TRANSFER");
    EXPECT_EQ(method.value("qtkType").toString(), "0x14");
    EXPECT_EQ(method.value("methodType").toString(), "0x01");
    EXPECT_EQ(method.value("params").toArray(), (QJsonArray{"0x1a2b3c4d5e6f7a8b0102", "0x075bcd15"}));
    EXPECT_EQ(payload.toJson(), (QJsonObject{{"type", "0x14"}, {"method", method}}));
    EXPECT_EQ(Qtk20Pause().toJson().value("params").toArray(), QJsonArray());

    // Without "qtkType" a map names family 20; parameters may be lists of integers.
    const auto parsed = QtkMethod::fromJson(
        {{"methodType", "0x01"}, {"params", QVariantList{QVariantList{1, 2}, QByteArray("\x05", 1)}}});
    ASSERT_TRUE(dynamic_cast<const Qtk20Transfer*>(parsed.get()));
    // The integers 1 and 2 are joined into the single parameter 0102, one byte for each list
    // element.
    EXPECT_EQ(parsed->getParams(), (QtkParams{hex("0102"), hex("05")}));
}

TEST(QtkPayload, TextParametersTakeTheLowByteOfEachCodeUnit)
{
    struct Case {
        QString text;
        QByteArray bytes;
        QString readBack;
    };
    // U+00E9 becomes the one byte e9, not the two bytes of UTF-8. U+20AC keeps only ac, which
    // reads back as U+00AC, so the original text cannot be recovered from the payload.
    const Case cases[] = {
        {"Abc", "Abc", "Abc"},
        {"", "", ""},
        {QString::fromUtf8("caf\u00e9"), hex("636166e9"), QString::fromUtf8("caf\u00e9")},
        {QString::fromUtf8("\u20ac1"), hex("ac31"), QString::fromUtf8("\u00ac1")}, // beyond Latin-1: lossy
    };
    for (const Case& c : cases) {
        const Qtk22Struct payload(std::make_unique<Qtk22Create>(c.text, "x", BigInt(1), kRuvId));
        EXPECT_EQ(payload.method().getParams().front(), c.bytes);
        const auto parsed = QtkStruct::fromRawData(payload.encodeParameters());
        // A cast to a reference throws std::bad_cast on the wrong class, so the test fails here
        // and does not go on with a null pointer.
        const auto& create = dynamic_cast<const Qtk22Create&>(parsed->method());
        EXPECT_EQ(QString::fromLatin1(create.getParams().front()), c.readBack);
        EXPECT_EQ(create.toJson(), Qtk22Create(c.readBack, "x", BigInt(1), kRuvId).toJson());
    }
}

TEST(QtkPayload, BuildingRejectsBadValues)
{
    // Written out as try and catch because the message is checked as well as the exception type.
    try {
        Qtk20Transfer("0xnothex", 1);
        FAIL() << "an address that is not hex was accepted";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "It is not hex decimal.");
    }
    // The address is valid, so the negative amount is the only reason left to throw.
    EXPECT_THROW(Qtk21Transfer(kRuvId, -1), FormatException);
    EXPECT_THROW(Qtk20Struct(nullptr), std::invalid_argument);
}

// A caller may put a new method into a parsed payload and encode it again.
TEST(QtkPayload, MethodCanBeReplaced)
{
    auto payload = QtkStruct::fromRawData(hex("d31401d08a1a2b3c4d5e6f7a8b0102840000cd15"));
    // The recipient is copied into a string of its own before setMethod puts another method in the
    // place of the one it was read from.
    const QString recipient = "0x" + QString::fromLatin1(payload->method().getParams().front().toHex());
    payload->setMethod(std::make_unique<Qtk20Transfer>(recipient, 7));
    // The new amount 7 is a single byte without a prefix, so the parameter list holds 11 + 1 = 12
    // bytes (cc) and the outer list 15 (cf). Nothing of the parsed amount cd15 is left.
    EXPECT_EQ(payload->encodeParameters(), hex("cf1401cc8a1a2b3c4d5e6f7a8b010207"));
}
