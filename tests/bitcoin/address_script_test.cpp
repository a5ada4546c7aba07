/*
 * Checks the way from address text to locking script: classifying an address, then assembling
 * script bytes and length-prefixed pushes. The tests compare hex or printed text with hand-written
 * values, or expect a typed exception, and share no state, so they can run in any order.
 * Classification and script building are tested apart, because lockingScript takes the address
 * type from its caller.
 */
#include <gtest/gtest.h>

#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/btc_errors.h"
#include "ruv_web3/bitcoin/script_builder.h"

using btc::AddressType;

// Short texts such as "n1" and "2N1" still get a type, so a result other than UNKNOWN does not
// prove that checksum or length are valid. The match depends on case: the upper-case BC1Q text is
// UNKNOWN.
TEST(AddressTypeUtil, TypesByNetworkAndKind)
{
    struct Case {
        const char* address;
        const char* typing;
    };
    const Case cases[] = {
        {"1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH", "MainnetAddressTpe - AddressType.P2PKH"},
        {"mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", "TestnetAddressType - AddressType.P2PKH"},
        {"n1", "TestnetAddressType - AddressType.P2PKH"},
        {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", "MainnetAddressTpe - AddressType.P2SH"},
        {"2N1", "TestnetAddressType - AddressType.P2SH"},
        {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "MainnetAddressTpe - AddressType.P2WSH"},
        {"tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7",
         "TestnetAddressType - AddressType.P2WSH"},
        {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4", "BTCAddressType - AddressType.UNKNOWN"},
        {"", "BTCAddressType - AddressType.UNKNOWN"},
        {"0xabc", "BTCAddressType - AddressType.UNKNOWN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(btc::AddressTypeUtil::findAddressType(QString::fromLatin1(c.address))->toString(),
                  QString::fromLatin1(c.typing))
            << c.address;
}

TEST(ScriptBuilder, ChunksBuildAndPrint)
{
    btc::ScriptBuilder empty;
    EXPECT_TRUE(empty.build().isEmpty());
    EXPECT_EQ(empty.toString(), QString());

    btc::ScriptBuilder builder;
    // The push length is a chunk of its own: 0x14 is 20, the size of the chunk after it. The
    // builder joins chunks as they are and adds no length itself.
    builder.chunks = {btc::OpDup(),         btc::OpHash160(),     QByteArray(1, '\x14'),
                      QByteArray(20, '\0'), btc::OpEqualVerify(), btc::OpCheckSig()};
    // Opcodes print by name and data chunks as hex, so the 20 zero bytes become 40 digits.
    EXPECT_EQ(builder.toString(), QStringLiteral("OP_DUP OP_HASH_160 14 ") + QString(40, QLatin1Char('0')) +
                                      QStringLiteral(" OP_EQUAL_VERIFY OP_CHECK_SIG"));
    EXPECT_EQ(builder.build().toHex(), QByteArray("76a914") + QByteArray(40, '0') + "88ac");
}

TEST(ScriptBuilder, WitnessVersionZeroLockingScripts)
{
    struct Case {
        const char* address;
        const char* script;
    };
    // 0014751e… reads as OP_0, then 0x14 = 20, then the 20-byte program; 0020… pushes 32 bytes.
    // Both program lengths are passed as P2WSH.
    const Case cases[] = {
        {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", "0014751e76e8199196d454941c45d1b3a323f1433bd6"},
        {"tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7",
         "00201863143c14c5166804bd19203356da136c985678cd4d27a1b8c6329604903262"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            btc::ScriptBuilder::lockingScript(QString::fromLatin1(c.address), AddressType::P2WSH).toHex(),
            QByteArray(c.script))
            << c.address;
}

TEST(ScriptBuilder, RefusesWhatItCannotPayTo)
{
    struct Case {
        const char* address;
        AddressType type;
    };
    const Case cases[] = {
        // Later witness versions would need OP_1..OP_16, not OP_0.
        {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", AddressType::P2WSH},
        {"BC1SW50QGDZ25J", AddressType::P2WSH},
        // Broken checksum, unknown prefix, key-hash text typed as segwit.
        {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5", AddressType::P2WSH},
        {"ltc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", AddressType::P2WSH},
        {"1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH", AddressType::P2WSH},
        {"anything", AddressType::UNKNOWN},
    };
    for (const Case& c : cases) {
        // The same exception type covers a bad address and an unusable type, so a caller needs one
        // handler.
        EXPECT_THROW(btc::ScriptBuilder::lockingScript(QString::fromLatin1(c.address), c.type),
                     btc::InvalidAddressException)
            << c.address;
    }
}

TEST(Witness, OneLengthBytePush)
{
    // A compressed key has 33 bytes, so its length byte is 0x21. No data still gives one zero
    // byte. 76 is the first length refused, because in Script a byte of 76 no longer means a
    // direct push.
    const QByteArray key = QByteArray(1, '\x02') + QByteArray(32, '\x11');
    EXPECT_EQ(btc::Witness(key).message(), QByteArray(1, '\x21') + key);
    EXPECT_EQ(btc::Witness(QByteArray()).message(), QByteArray(1, '\0'));
    EXPECT_THROW(btc::Witness(QByteArray(76, 'x')).message(), btc::TransactionBuildException);
}
