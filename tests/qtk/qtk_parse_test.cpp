/*
 * Checks the way from payload bytes or a QVariantMap to QtkStruct and QtkMethod objects, and back
 * to bytes. Some tests start from built objects, encode them and parse the result with
 * QtkStruct::fromRawData; others start from fixed hex payloads and compare classes, codes,
 * parameters and the re-encoded form. QtkMethod::fromJson is tested for the spellings of a method
 * code that it takes and refuses. The last tests feed broken input and pin which exception classes
 * may come out.
 */
#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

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
const QByteArray kRuvIdBytes = QByteArray::fromHex("1a2b3c4d5e6f7a8b0102");

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// Taking the object by reference lets typeid find the dynamic class of a polymorphic object, so a
// QtkMethod reference to a Qtk20Transfer gives the name of Qtk20Transfer. The text depends on the
// compiler and is good only for comparing with other typeid names.
template <class T> std::string className(const T& object)
{
    return typeid(object).name();
}

using Builder = std::function<std::unique_ptr<QtkStruct>()>;

// The lambda keeps its own copies of the arguments, so they may be temporaries in a case table,
// and each call makes a new method owned by a new struct.
template <class S, class M, class... Args> Builder make(Args... args)
{
    return [=] { return std::make_unique<S>(std::make_unique<M>(args...)); };
}

} // namespace

// Build, encode, parse: the same classes, family, method and bytes come back.
TEST(QtkParse, RoundTripOneMethodPerFamily)
{
    // The values reach different encodings: a zero amount, 1 << 80, which needs eleven bytes, 300,
    // which needs two, empty texts, and batches of one and two records.
    const std::pair<const char*, Builder> cases[] = {
        {"20 create", make<Qtk20Struct, Qtk20Create>(QString("Abc"), QString("ABC"), BigInt(1000), kRuvId)},
        {"21 lock transfer", make<Qtk21Struct, Qtk21LockTransfer>(kRuvId, BigInt(0), BigInt(1) << 80)},
        {"22 transfer from", make<Qtk22Struct, Qtk22TransferFrom>(kRuvId, kRuvId2, BigInt(5))},
        {"30 create item",
         [] {
             return std::make_unique<Qtk30Struct>(std::make_unique<Qtk30CreateItem>(
                 std::vector{Qtk30Item("a", "b", 1, "c", "d", "e"), Qtk30Item("", "x", 0, "y", "", "z")}));
         }},
        {"40 create coupon",
         [] {
             return std::make_unique<Qtk40Struct>(
                 std::make_unique<Qtk40CreateCoupon>(std::vector{Qtk40Coupon("c1", "n", 300, "", "u", "v")}));
         }},
        {"50 add creators", make<Qtk50Struct, Qtk50AddPollCreators>(QStringList{kRuvId, kRuvId2})},
        {"51 create poll",
         [] {
             return std::make_unique<Qtk51Struct>(std::make_unique<Qtk51Create>(
                 std::vector{Qtk51Poll(1, 2, "Q", "A", kRuvId, 3, 0, kRuvId2, 5, 6, 7, 8, 9)}));
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        const auto built = build();
        const auto parsed = QtkStruct::fromRawData(built->encodeParameters());
        EXPECT_EQ(className(*parsed), className(*built));
        EXPECT_EQ(className(parsed->method()), className(built->method()));
        EXPECT_EQ(parsed->type(), built->type());
        EXPECT_EQ(parsed->toJson(), built->toJson());
        // Encoding the parsed object again must give the same bytes, so parsing may lose nothing
        // that the encoder writes.
        EXPECT_EQ(parsed->encodeParameters().toHex().toStdString(),
                  built->encodeParameters().toHex().toStdString());
        EXPECT_EQ(calcQtkNeedGas(*parsed), calcQtkNeedGas(*built));
    }
}

TEST(QtkParse, KnownPayloads)
{
    // d3 opens a list of 19 bytes: 14 is the family, 01 the method and d0 a list of 16 bytes. In
    // it 8a announces the ten address bytes and 84 the four amount bytes 075bcd15, which is
    // 123456789.
    const auto transfer = QtkStruct::fromRawData(hex("d31401d08a1a2b3c4d5e6f7a8b010284075bcd15"));
    ASSERT_TRUE(dynamic_cast<const Qtk20Struct*>(transfer.get()));
    EXPECT_EQ(transfer->type(), "0x14");
    ASSERT_TRUE(dynamic_cast<const Qtk20Transfer*>(&transfer->method()));
    EXPECT_EQ(transfer->method().name(), "TRANSFER");
    EXPECT_EQ(transfer->method().methodType(), "0x01");
    EXPECT_EQ(transfer->method().getParams(), (QtkParams{kRuvIdBytes, hex("075bcd15")}));

    // Method code 0 is written as 80; the method made carries "0x00".
    const auto create = QtkStruct::fromRawData(hex("d91480d683416263834142438203e88a1a2b3c4d5e6f7a8b0102"));
    ASSERT_TRUE(dynamic_cast<const Qtk20Create*>(&create->method()));
    EXPECT_EQ(create->method().methodType(), "0x00");
    EXPECT_EQ(create->method().getParams(), (QtkParams{"Abc", "ABC", hex("03e8"), kRuvIdBytes}));

    // std::type_info cannot be copied, so a case holds a reference. It stays valid because typeid
    // objects live until the program ends.
    struct Case {
        const char* payload;
        const std::type_info& method;
        QString type;
        const char* reencoded; // canonical form after parsing
    };
    // A shorter value also changes the headers around it. In the Qtk20Transfer row 0000cd15
    // shrinks to cd15, so the inner list header falls from d0 to ce and the outer one from d3 to
    // d1. The last row has 80, an empty string, in place of the parameter list; it is read as an
    // empty list and written back as c0.
    const Case cases[] = {
        // No parameter list at all.
        {"c21407", typeid(Qtk20Pause), "0x14", "c31407c0"},
        // Parameters on a method that takes none, and elements after the third, are dropped.
        {"c61608c201027f", typeid(Qtk22SetAuthority), "0x16", "c31608c0"},
        // Amounts lose leading zero bytes; a zero amount is written as 80.
        {"d31401d08a1a2b3c4d5e6f7a8b0102840000cd15", typeid(Qtk20Transfer), "0x14",
         "d11401ce8a1a2b3c4d5e6f7a8b010282cd15"},
        {"d11501ce8a1a2b3c4d5e6f7a8b0102820000", typeid(Qtk21Transfer), "0x15",
         "cf1501cc8a1a2b3c4d5e6f7a8b010280"},
        // Extra parameters beyond those a method reads are ignored.
        {"c53302c20908", typeid(Qtk51UnStakeTokens), "0x33", "c43302c109"},
        // A vote flag other than 1 is a "no".
        {"c53301c20302", typeid(Qtk51VoteInPoll), "0x33", "c53301c20380"},
        {"c3320280", typeid(Qtk50RemovePollCreators), "0x32", "c33202c0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const auto parsed = QtkStruct::fromRawData(hex(c.payload));
        EXPECT_EQ(className(parsed->method()), c.method.name());
        EXPECT_EQ(parsed->type(), c.type);
        EXPECT_EQ(parsed->encodeParameters().toHex().toStdString(), c.reencoded);
    }
}

// The builder writes each batch record as a byte string holding its RLP list;
// payloads that carry the record as a nested list read the same.
TEST(QtkParse, BatchRecordsInBothForms)
{
    const auto nested = QtkStruct::fromRawData(hex("ca1e01c7c66162016364"
                                                   "65"));
    // Here 87 wraps the seven bytes of the record, c6 and its six one-byte fields, as a string.
    // That extra byte raises both outer headers by one against the nested form, from c7 to c8 and
    // from ca to cb.
    const auto written = QtkStruct::fromRawData(hex("cb1e01c887c66162016364"
                                                    "65"));
    ASSERT_TRUE(dynamic_cast<const Qtk30CreateItem*>(&nested->method()));
    EXPECT_EQ(nested->toJson(), written->toJson());
    // The parsed object does not keep the form it came in, so the nested payload is written back
    // with the byte string.
    EXPECT_EQ(nested->encodeParameters(), hex("cb1e01c887c66162016364"
                                              "65"));
    EXPECT_EQ(nested->method().getParams(),
              Qtk30CreateItem({Qtk30Item("a", "b", 1, "c", "d", "e")}).getParams());
}

TEST(QtkParse, MethodCodeSpellings)
{
    const QVariantList address{kRuvIdBytes};
    const QVariantList three{kRuvIdBytes, QByteArray("\x01", 1), QByteArray("\x02", 1)};
    const QVariantList createParams{QByteArray("n"), QByteArray("s"), QByteArray("\x01", 1), kRuvIdBytes};
    struct Case {
        const char* qtkType;
        const char* methodType;
        QVariantList params;
        const char* name; // nullptr: unknown code
        // For an accepted code this is the two-digit text that methodType() gives; for a refused
        // one it is the name that must stand in quotes in the error message.
        const char* normalized;
    };
    // Missing digits are filled up to two, so 0x, 0x0 and 0x00 all give 0x00. The family text gets
    // no such padding: 0x0014 is refused. A code has meaning only within its family, as 0x03 is
    // APPROVE in 0x14 but MINT in 0x16.
    const Case cases[] = {
        {"0x14", "0x", createParams, "CREATE", "0x00"},
        {"0x14", "0x0", createParams, "CREATE", "0x00"},
        {"0x14", "0x00", createParams, "CREATE", "0x00"},
        {"0x14", "0x7", {}, "PAUSE", "0x07"},
        {"0x14", "0x07", {}, "PAUSE", "0x07"},
        {"0x14", "0x9", address, "TRANSFER_OWNER", "0x09"},
        {"0x14", "0x09", address, "TRANSFER_OWNER", "0x09"},
        {"0x14", "0x03", three, "APPROVE", "0x03"},
        {"0x16", "0x03", three, "MINT", "0x03"},
        {"0x16", "0x08", three, "SET_AUTHORITY", "0x08"},
        {"0x15", "0x0a", three, "LOCK_TRANSFER", "0x0a"},
        {"0x15", "0x0f", address, "ACCOUNT_LOCK", "0x0f"},
        {"0x15", "0x10", address, "ACCOUNT_UNLOCK", "0x10"},
        {"0x28", "0x08", address, "TRANSFER_OWNER", "0x08"},
        {"0x33", "0x3", {}, "EMERGENCY_STOP_POLL", "0x03"},
        {"0x33", "0x03", {}, "EMERGENCY_STOP_POLL", "0x03"},
        {"0x32", "0x1", {}, "ADD_POLL_CREATORS", "0x01"},
        // Codes from 10 on only in two digits; lower case only; no longer forms.
        {"0x15", "0xa", three, nullptr, "qtk21method"},
        {"0x15", "0x0A", three, nullptr, "qtk21method"},
        {"0x15", "0x11", three, nullptr, "qtk21method"},
        {"0x14", "0x0a", three, nullptr, "qtk20method"},
        {"0x14", "0x007", {}, nullptr, "qtk20method"},
        {"0x14", "7", {}, nullptr, "qtk20method"},
        {"0x16", "0x09", {}, nullptr, "qtk22method"},
        {"0x1e", "0x08", address, nullptr, "qtk30method"},
        {"0x28", "0x09", address, nullptr, "qtk40method"},
        {"0x32", "0x03", {}, nullptr, "qtk50method"},
        {"0x33", "0x06", {}, nullptr, "qtk51method"},
        {"0x17", "0x01", {}, nullptr, "qtkMethod"},
        {"0x0014", "0x01", {}, nullptr, "qtkMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qtkType) + " " + c.methodType);
        const QVariantMap map{{"qtkType", c.qtkType}, {"methodType", c.methodType}, {"params", c.params}};
        if (c.name) {
            const auto method = QtkMethod::fromJson(map);
            EXPECT_EQ(method->name(), c.name);
            EXPECT_EQ(method->methodType(), c.normalized);
            EXPECT_EQ(method->qtkType(), c.qtkType);
        } else {
            try {
                QtkMethod::fromJson(map);
                ADD_FAILURE() << "accepted";
            } catch (const QtkUnknownCodeError& e) {
                // The quotes make the whole name match. It tells which lookup failed: 'qtkMethod'
                // for the family, a name such as 'qtk20method' for the method code.
                EXPECT_NE(std::string(e.what()).find(std::string("'") + c.normalized + "'"),
                          std::string::npos)
                    << e.what();
            }
        }
    }
    // SET_AUTHORITY takes no parameters, so the three given are dropped and params() is an empty
    // optional, not an empty list.
    EXPECT_TRUE(QtkMethod::fromJson({{"qtkType", "0x16"}, {"methodType", "0x08"}, {"params", three}})
                    ->params()
                    .has_value() == false);
}

// Kinds of failure, each tied to one exception class by the switch below: bytes that are not valid
// RLP, an item of the wrong kind, too few items, and a family or method code that is not known.
enum class Fault { NotRlp, Type, Range, UnknownCode };

TEST(QtkParse, MalformedPayloadsFailClearly)
{
    struct Case {
        const char* name;
        const char* payload;
        Fault fault;
    };
    // The truncated transfer announces 19 bytes after d3, but only 10 follow. An empty record is
    // NotRlp because the content of a record is decoded as RLP in its turn. The code 0007 is
    // refused although its value is 7. PAUSE, method 07 of family 20, reads no parameters, yet a
    // non-empty string in their place is an error there, unlike for method 04 of family 51.
    const Case cases[] = {
        {"empty input", "", Fault::NotRlp},
        {"truncated transfer", "d31401d08a1a2b3c4d5e6f", Fault::NotRlp},
        {"list header past the end", "f8ff1401", Fault::NotRlp},
        {"string length past the end", "c51401c28201", Fault::NotRlp},
        {"a byte string, not a list", "831401c0", Fault::Type},
        {"empty list", "c0", Fault::Range},
        {"family alone", "c114", Fault::Range},
        {"family is a list", "c4c1140107", Fault::Type},
        {"method is a list", "c414c10107", Fault::Type},
        {"transfer without parameters", "c31401c0", Fault::Range},
        {"transfer with one parameter", "c41401c101", Fault::Range},
        {"parameter list is a non-empty string (family 20)", "c3140705", Fault::Type},
        {"parameter list is a non-empty string (family 51, read)", "c3330105", Fault::Type},
        {"parameter is a list", "c61401c3c10101", Fault::Type},
        {"unknown family", "c31701c0", Fault::UnknownCode},
        {"unknown method", "c3140ac0", Fault::UnknownCode},
        {"two-byte method code", "c514820007c0", Fault::UnknownCode},
        {"item record holds no list", "c41e01c161", Fault::Type},
        {"item record is empty", "c41e01c180", Fault::NotRlp},
        {"item record too short", "c61e01c3c26162", Fault::Range},
        {"item field is a list", "cb1e01c8c7c0c16162636465", Fault::Type},
        {"poll record too short", "c93300c6c50102030405", Fault::Range},
        {"poll expected, byte found in coupon batch", "c42801c101", Fault::Type},
        {"result with six numbers", "c93305c6010203040506", Fault::Range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = hex(c.payload);
        // EXPECT_THROW needs the exception type at compile time, so the table can only hold an
        // enum value that is turned into a type here.
        switch (c.fault) {
        case Fault::NotRlp:
            EXPECT_THROW(QtkStruct::fromRawData(bytes), RlpException);
            break;
        case Fault::Type:
            EXPECT_THROW(QtkStruct::fromRawData(bytes), QtkTypeError);
            break;
        case Fault::Range:
            EXPECT_THROW(QtkStruct::fromRawData(bytes), QtkRangeError);
            break;
        case Fault::UnknownCode:
            EXPECT_THROW(QtkStruct::fromRawData(bytes), QtkUnknownCodeError);
            break;
        }
    }
    // A method that reads no parameters does not look at a stray byte string.
    EXPECT_NO_THROW(QtkStruct::fromRawData(hex("c3330405")));
}

// Every prefix and many single-byte changes of valid payloads either parse or fail
// with one of the library's errors; nothing else escapes and nothing crashes.
TEST(QtkParse, DamagedPayloadsNeverEscapeAsOtherErrors)
{
    // Starting from well-formed payloads lets a single changed byte reach the code behind the
    // outer list header, where random bytes would often fail at once.
    const std::vector<QByteArray> seeds = {
        hex("d31401d08a1a2b3c4d5e6f7a8b010284075bcd15"),
        hex("d91480d683416263834142438203e88a1a2b3c4d5e6f7a8b0102"),
        hex("cb1e01c887c66162016364"
            "65"),
        hex("ca1e01c7c66162016364"
            "65"),
        hex("ca3305c701020304050607"),
        Qtk51Struct(std::make_unique<Qtk51Create>(
                        std::vector{Qtk51Poll(1, 2, "Q", "A", kRuvId, 3, 4, kRuvId, 5, 6, 7, 8, 9)}))
            .encodeParameters(),
        hex("ce3202cb8a1a2b3c4d5e6f7a8b0102"),
    };
    // Handlers are tried in order, so std::exception has to stay last. Placed first, it would also
    // take the library errors derived from it and report them as failures.
    auto tryParse = [](const QByteArray& bytes) {
        try {
            QtkStruct::fromRawData(bytes);
        } catch (const QtkException&) {
        } catch (const RlpException&) {
        } catch (const FormatException&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << bytes.toHex().toStdString() << ": " << typeid(e).name() << " " << e.what();
        }
    };
    // Several values sit at the edges of the RLP prefix ranges: 7f is the last byte that stands
    // for itself, 80 is the empty string, b8 starts a long string, c0 is the empty list, and f8
    // and ff start long lists. 14 is the code of family 20.
    const char replacements[] = {'\x00', '\x01', '\x14', '\x7f', '\x80', '\xb8', '\xc0', '\xf8', '\xff'};
    for (const QByteArray& seed : seeds) {
        // The end is included, so the input runs from no bytes to the whole seed. For the first
        // seed of 20 bytes this makes 21 prefixes, and the loop below adds 20 times 9 changed
        // copies.
        for (int length = 0; length <= seed.size(); ++length)
            tryParse(seed.left(length));
        for (int i = 0; i < seed.size(); ++i) {
            for (char r : replacements) {
                // A new copy for each change keeps the damage to one byte at a time. Qt detaches
                // the copy when it is written to, so the seed stays whole.
                QByteArray damaged = seed;
                damaged[i] = r;
                tryParse(damaged);
            }
        }
    }
}
