/*
 * Checks how keystore records are read from JSON, held and written back, and how Ethereum, Bitcoin
 * and RuvID blocks form their addresses. A full record of private key 1 serves as the base: tests
 * read it, replace one field at a time, or put it in a list, then compare the getters, the written
 * text or the error message. Absent blocks, empty blocks and blocks of the wrong kind each have
 * their own outcome. The Keystores tests cover whole files and the rule that a list read from a
 * file cannot grow or shrink through its element functions.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/error_of.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"

using namespace ruv_keystore;

namespace {

// 31 zero bytes and a final 1 make the big-endian number 1. Its public key is the curve's
// generator point, so its addresses are well known and easy to check elsewhere.
const QByteArray kPrivateKeyOne = QByteArray(31, '\0') + QByteArray(1, '\1');

// A complete record of private key 1, keys in the record's order.
const char* const kRecordText =
    R"({"crypto":{"cipher":"aes-128-ctr","cipherparams":{"cipher":"aes-128-ctr","bitLen":128,)"
    R"("iv":"0102030405060708"},"ciphertext":"dbbdf144f2240c9c6ac59b73c604494ba79478619f5817e00894e2cffee0798f",)"
    R"("kdf":"scrypt","kdfparams":{"dklen":32,"n":1024,"p":1,"r":8,)"
    R"("salt":"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},)"
    R"("mac":"f4fab3e10d2d4cd0d976a9f4bfc07f4384259cf200ed4f0c3da612425d37c989"},)"
    R"("pubHash":"0b7a3b1d5c4f0e8a9d6c2b1a0f9e8d7c6b5a4f3e","address":"7e5f4552091a69125d5dfcb7b8c2659029395bdf",)"
    R"("ruvId":{"citizenId":"00000000000012ab","accountNum":1},)"
    R"("ethereum":{"address":"7e5f4552091a69125d5dfcb7b8c2659029395bdf"},)"
    R"("bitcoin":{"address":"1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"},)"
    R"("id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Main","role":"0x","state":"0x",)"
    R"("created_at":1700000000123,"version":4})";

// Text that does not parse gives an empty object rather than an error, so a broken literal would
// show up only as missing fields.
QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// A record without a crypto block gets a random one: compare everything else.
QJsonObject withoutCrypto(const Keystore& keystore)
{
    // Going through QJsonObject sorts the keys by name. Tests of the written key order must
    // therefore use toJson().toJson() directly.
    QJsonObject json = keystore.toJson().toJsonValue().toObject();
    json.remove(QStringLiteral("crypto"));
    return json;
}

} // namespace

TEST(Keystore, AddressesOfPrivateKeyOne)
{
    // address() gives bare hex digits; the "0x" appears only in Keystore::getEthereum.
    EXPECT_EQ(Ethereum::fromPrivateKey(kPrivateKeyOne).address(),
              QStringLiteral("7e5f4552091a69125d5dfcb7b8c2659029395bdf"));
    // Both networks encode the same key hash, and only the version byte in front differs, which is
    // why one text starts with 1 and the other with m.
    const Bitcoin bitcoin = Bitcoin::fromPrivateKey(kPrivateKeyOne);
    EXPECT_EQ(bitcoin.getMainNet(), QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"));
    EXPECT_EQ(bitcoin.getTestNet(), QStringLiteral("mrLPsEotA6Y4pKdxnY8hejgRa13QvAIK1c"));
    // Any encoded public key: the uncompressed key of 1 has its own address.
    const QByteArray uncompressed =
        QByteArray::fromHex("0479be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"
                            "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8");
    // The hash covers the encoded bytes, so the 65-byte form (04, x, y) gives another address than
    // fromPrivateKey, which uses the compressed form. The flag selects the main net.
    EXPECT_EQ(Bitcoin::makeAddress(uncompressed, true), QStringLiteral("1EHNa6Q4Jz2uvNExL497mE43ikXhwF6kZm"));
}

TEST(Keystore, JsonRoundTripKeepsKeyOrder)
{
    QJsonObject json = object(kRecordText);
    // Keys the record does not know are dropped: the written text below must equal the original
    // without this one.
    json.insert(QStringLiteral("unknown"), 1);
    const Keystore keystore = Keystore::fromJson(json);
    // The QJsonObject that was read had lost the original order, so the order seen here is
    // produced by the writer.
    EXPECT_EQ(keystore.toJson().toJson(), QByteArray(kRecordText));
    // The 16 digits of citizenId are followed by accountNum as four hex digits, 1 becoming 0001.
    EXPECT_EQ(keystore.getRuvId(), QStringLiteral("0x00000000000012ab0001"));
    EXPECT_EQ(keystore.getEthereum(), QStringLiteral("0x7e5f4552091a69125d5dfcb7b8c2659029395bdf"));
    EXPECT_EQ(keystore.getBitcoin(true), QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"));
    EXPECT_EQ(keystore.getBitcoin(false), QStringLiteral("mrLPsEotA6Y4pKdxnY8hejgRa13QvAIK1c"));
    // Milliseconds since 1970 do not fit in 32 bits, so the value must stay 64 bits wide all the
    // way.
    EXPECT_EQ(keystore.createdAt(), 1700000000123);
}

TEST(Keystore, MissingBlocksReadAsNoneAndWriteAsEmptyObjects)
{
    // An empty object is a valid record: every block and field may be absent.
    const Keystore bare = Keystore::fromJson(QJsonObject());
    EXPECT_EQ(bare.getRuvId(), QStringLiteral("0x"));
    EXPECT_EQ(bare.getEthereum(), QStringLiteral("0x"));
    EXPECT_EQ(bare.getBitcoin(true), QString());
    EXPECT_TRUE(bare.crypto().getCiphertext().isEmpty());
    const QJsonObject written = withoutCrypto(bare);
    // The keys stand in alphabetical order because withoutCrypto returns a QJsonObject.
    EXPECT_EQ(QJsonDocument(written).toJson(QJsonDocument::Compact),
              QByteArray(R"({"address":"","bitcoin":{},"created_at":0,"ethereum":{},"id":"","name":"",)"
                         R"("pubHash":"","role":"","ruvId":{},"state":"","version":0})"));

    // Read again, the empty blocks exist but hold nothing.
    const Keystore again = Keystore::fromJson(bare.toJson().toJsonValue().toObject());
    // An absent ruvId reads as "0x", but {} reads as an empty citizenId padded to 16 zeros plus
    // account 0000. One write and read therefore changes this getter's answer, while the Ethereum
    // and Bitcoin ones stay the same.
    EXPECT_EQ(again.getRuvId(), QStringLiteral("0x") + QString(20, QLatin1Char('0')));
    EXPECT_EQ(again.getEthereum(), QStringLiteral("0x"));
    EXPECT_EQ(again.getBitcoin(false), QString());
    // The random crypto block is written with the record and read back, not drawn anew.
    EXPECT_EQ(again.crypto(), bare.crypto());
}

TEST(Keystore, RuvIdFormatting)
{
    struct Case {
        QString citizenId;
        qint64 accountNum;
        QString ruvId;
    };
    // The id is padded on the left to 16 digits and the account to 4, and longer values are never
    // cut. 31 is 0x1f, written 001f; 65536 is 0x10000 and takes five digits, so with an 18-digit
    // id the result has 23 digits after "0x".
    const Case cases[] = {
        {QStringLiteral("12345678901234"), 31, QStringLiteral("0x0012345678901234001f")},
        {QStringLiteral("abcdef0123456789"), 65535, QStringLiteral("0xabcdef0123456789ffff")},
        {QStringLiteral("abcdef0123456789ab"), 65536, QStringLiteral("0xabcdef0123456789ab10000")},
        {QString(), 0, QStringLiteral("0x00000000000000000000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuvId(c.citizenId, c.accountNum).getRuvId(), c.ruvId);
        EXPECT_EQ(RuvId(c.citizenId, c.accountNum).getRuvId().size(), c.ruvId.size());
    }
    // The stored form keeps citizenId as given; the padding belongs to getRuvId alone.
    EXPECT_EQ(RuvId(QStringLiteral("12ab"), 1).toJson().toJson(),
              QByteArray(R"({"citizenId":"12ab","accountNum":1})"));
}

TEST(Keystore, AddressBlocksReadTheirStoredForms)
{
    // An "0x" in front is removed on construction, so both spellings give one address.
    EXPECT_EQ(Ethereum(QStringLiteral("0x7e5f4552091a69125d5dfcb7b8c2659029395bdf")).getAddress(),
              Ethereum(QStringLiteral("7e5f4552091a69125d5dfcb7b8c2659029395bdf")).getAddress());

    const auto bitcoin = [](const char* address) {
        return Bitcoin::fromJson(QJsonObject{{QStringLiteral("address"), QLatin1String(address)}});
    };
    // A main-net address comes back byte for byte; a test-net one is stored as the
    // main-net address of the same key hash.
    EXPECT_EQ(bitcoin("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH").toJson().toJson(),
              QByteArray(R"({"address":"1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"})"));
    EXPECT_EQ(bitcoin("mrLPsEotA6Y4pKdxnY8hejgRa13QvAIK1c"), Bitcoin::fromPrivateKey(kPrivateKeyOne));
    // An empty address text is no error; it equals a block without an address.
    EXPECT_EQ(bitcoin(""), Bitcoin());
    // A character outside Base58 is the record's error, not the coder's.
    EXPECT_EQ(errorOf([&] { bitcoin("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAM0"); }), "invalid bitcoin address.");
    // "1111" is valid Base58 for four zero bytes, far short of the 25 an address has: version,
    // 20-byte hash and 4-byte checksum.
    EXPECT_EQ(errorOf([&] { bitcoin("1111"); }), "invalid bitcoin address.");
}

TEST(Keystore, FieldsOfTheWrongKindFailTheRecord)
{
    struct Case {
        const char* key;
        QJsonValue value;
        std::string error;
    };
    // Values are not converted: a number inside a string is no number, and 4.5 is no version. An
    // empty crypto object fails, although an absent one is replaced by a random block.
    const Case cases[] = {
        {"pubHash", 5, "invalid pubHash."},
        {"name", QJsonArray(), "invalid name."},
        {"created_at", QStringLiteral("1700000000123"), "invalid created_at."},
        {"version", 4.5, "invalid version."},
        {"ruvId", QStringLiteral("0x12"), "invalid ruvId."},
        {"ruvId", QJsonObject{{QStringLiteral("accountNum"), QStringLiteral("1")}}, "invalid accountNum."},
        {"ethereum", QJsonArray(), "invalid ethereum."},
        {"bitcoin", QJsonObject{{QStringLiteral("address"), 1}}, "invalid address."},
        // Not Base58, Base58 of the wrong length, and a very long text: the record's
        // own error, never the Base58 coder's.
        {"bitcoin", QJsonObject{{QStringLiteral("address"), QStringLiteral("0OIl-not-base58")}},
         "invalid bitcoin address."},
        {"bitcoin", QJsonObject{{QStringLiteral("address"), QStringLiteral("2NEpo7TZRRrLZSi2U")}},
         "invalid bitcoin address."},
        {"bitcoin", QJsonObject{{QStringLiteral("address"), QString(100000, QLatin1Char('z'))}},
         "invalid bitcoin address."},
        {"crypto", QStringLiteral("x"), "invalid crypto."},
        {"crypto", QJsonObject(), "cipherParams is null."},
    };
    for (const Case& c : cases) {
        QJsonObject json = object(kRecordText);
        // insert replaces the value already there. The rest of the record is valid, so the error
        // can come only from this field.
        json.insert(QLatin1String(c.key), c.value);
        EXPECT_EQ(errorOf([&] { Keystore::fromJson(json); }), c.error) << c.key;
    }
    // null reads like an absent key.
    QJsonObject json = object(kRecordText);
    json.insert(QStringLiteral("ruvId"), QJsonValue::Null);
    json.insert(QStringLiteral("name"), QJsonValue::Null);
    const Keystore keystore = Keystore::fromJson(json);
    EXPECT_EQ(keystore.getRuvId(), QStringLiteral("0x"));
    EXPECT_EQ(keystore.name(), QString());
}

TEST(Keystores, ReadsAKeystoreFile)
{
    const QString record = QString::fromUtf8(kRecordText);
    const Keystore one = Keystore::fromJson(object(kRecordText));

    // An empty array is a valid file with no keystores.
    EXPECT_TRUE(Keystores::fromJsonString(QStringLiteral("[]")).isEmpty());
    // A file may also hold one bare object, which becomes a list of one.
    const Keystores single = Keystores::fromJsonString(record);
    ASSERT_EQ(single.length(), 1);
    EXPECT_EQ(single[0], one);

    QJsonObject second = object(kRecordText);
    second.insert(QStringLiteral("name"), QStringLiteral("Second"));
    // The two-argument arg() fills both places in one pass, so percent signs within the first
    // record are not taken for place markers.
    const QString list =
        QStringLiteral("[%1,%2]").arg(record, QString::fromUtf8(QJsonDocument(second).toJson()));
    const Keystores two = Keystores::fromJsonString(list);
    ASSERT_EQ(two.length(), 2);
    EXPECT_EQ(two.map([](const Keystore& k) { return k.name(); }),
              (QList<QString>{QStringLiteral("Main"), QStringLiteral("Second")}));
    // The second record went in indented and sorted by key; it comes out compact and in the
    // writer's order.
    EXPECT_EQ(two.toJsonText(),
              "[" + QByteArray(kRecordText) + "," + Keystore::fromJson(second).toJson().toJson() + "]");

    struct Bad {
        const char* text;
        std::string error;
    };
    // An empty error text means that the message comes from the JSON parser and is not compared,
    // only that something was thrown.
    const Bad bad[] = {
        {"[{}, 5]", "A keystore file's array holds objects only."},
        {"[{\"crypto\": {}}]", "cipherParams is null."},
        {"[", ""},
    };
    for (const Bad& b : bad) {
        const std::string error = errorOf([&] { Keystores::fromJsonString(QString::fromUtf8(b.text)); });
        // "(no error)" is what errorOf returns when the call went through.
        EXPECT_NE(error, "(no error)") << b.text;
        if (!b.error.empty())
            EXPECT_EQ(error, b.error) << b.text;
    }
}

TEST(Keystores, ListReadFromAFileKeepsItsSize)
{
    const Keystore one = Keystore::fromJson(object(kRecordText));
    Keystores fixed = Keystores::fromJsonString(QString::fromUtf8(kRecordText));
    // Each call waits in a lambda so that it throws inside errorOf below. Even addition, which
    // would leave both operands alone, is refused.
    const std::vector<std::function<void()>> growOrShrink = {
        [&] { fixed.add(one); },        [&] { fixed.addAll({one}); },
        [&] { fixed.insert(0, one); },  [&] { fixed.insertAll(0, {one}); },
        [&] { fixed.remove(one); },     [&] { fixed.removeLast(); },
        [&] { (void)(fixed + fixed); },
    };
    for (const auto& f : growOrShrink)
        EXPECT_EQ(errorOf(f), "not support function.");
    // Seven refused calls have left the list as it was.
    EXPECT_EQ(fixed.length(), 1);

    // Replacing an element and setting the length outright are both allowed on the same list.
    fixed[0] = Keystores::fromJsonString(QStringLiteral("{}"))[0];
    EXPECT_EQ(fixed[0].name(), QString());
    fixed.setLength(0);
    EXPECT_TRUE(fixed.isEmpty());

    // A list built by the default constructor does grow, and it accepts equal records twice.
    Keystores growable;
    growable.add(one);
    growable.add(one);
    EXPECT_EQ(growable.length(), 2);
    // forEach notices that its callback changed the length and stops with an error instead of
    // walking on over the growing list.
    EXPECT_EQ(errorOf([&] { growable.forEach([&](const Keystore&) { growable.add(one); }); }),
              "Concurrent modification during iteration.");
}
