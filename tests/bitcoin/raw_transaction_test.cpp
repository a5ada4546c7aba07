/*
 * Builds legacy Bitcoin transactions and checks their bytes with independent means: hand-written
 * hex, a small parser and libsecp256k1. Keys give hashes, hashes give addresses and scripts, and
 * these feed the Input and Output objects that BTCRawTransaction signs. The signed bytes are then
 * split by parseInputs, and expectValidScriptSig verifies the signatures against the matching
 * preimages. Signatures differ from run to run, so they are verified and not compared with fixed
 * bytes. The log switch is the one piece of global state changed here, and its test turns it off
 * again.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <secp256k1.h>

#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/btc_errors.h"
#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/crypto/ec_key_pair.h"

using namespace btc;
using ruv_web3::ECKeyPair;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The buffer has room for the largest digest OpenSSL offers; the reported length then trims the
// result, to 32 bytes for SHA256 and 20 for RIPEMD160.
QByteArray digest(const char* name, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, EVP_get_digestbyname(name),
               nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
}

// SHA-256 first, RIPEMD-160 second. Swapping them would still give a hash, but of 32 bytes and
// matching no address.
QByteArray hash160(const QByteArray& data)
{
    return digest("RIPEMD160", digest("SHA256", data));
}

ECKeyPair keyOne()
{
    // The private key is a 32-byte big-endian number, so the value 1 goes in the last byte.
    return ECKeyPair(QByteArray(31, '\0') + QByteArray(1, '\x01'));
}

// Key 1's compressed public key hashes to 751e76e8…; these are its addresses.
const QString kKeyOneMain = QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH");
const QString kKeyOneTest = QStringLiteral("mrCDrCybB6J1vRfbwM5hemdJz73FwDBC8r");
// 3 opcode and length bytes + 20 hash bytes + 2 opcodes make 25, which is the 0x19 length prefix
// seen in the tests below. The script is the same on both networks.
const char* kKeyOneScript = "76a914751e76e8199196d454941c45d1b3a323f1433bd688ac";

// A forward cursor over a transaction's bytes. Each read moves the position, so fields must be
// read in wire order.
class Reader {
public:
    explicit Reader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray take(qsizetype n)
    {
        // Without this check mid() would quietly return fewer bytes, and a cut-off transaction
        // could look well formed.
        if (m_pos + n > m_bytes.size())
            throw std::runtime_error("short transaction");
        const QByteArray out = m_bytes.mid(m_pos, n);
        m_pos += n;
        return out;
    }
    quint64 compactSize()
    {
        const quint8 first = static_cast<quint8>(take(1)[0]);
        // Values below 0xfd are the count itself; the three markers announce 2, 4 or 8 further
        // bytes.
        const int width = first == 0xfd ? 2 : first == 0xfe ? 4 : first == 0xff ? 8 : 0;
        if (width == 0)
            return first;
        const QByteArray bytes = take(width);
        quint64 value = 0;
        // The number is little-endian, so the loop starts at the last byte. For fd 00 it takes 00,
        // then fd, and returns 253.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | static_cast<quint8>(bytes[i]);
        return value;
    }
    // Lets the parser detect bytes left over after the last field.
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

struct ParsedInput {
    QByteArray outpoint; // txid and index
    QByteArray scriptSig;
};

// Reads a legacy transaction; outputs are kept as raw bytes.
std::vector<ParsedInput> parseInputs(const QByteArray& tx, QByteArray* outputsPart)
{
    Reader reader(tx);
    // The checks in this function are non-fatal ones because gtest's ASSERT macros need a function
    // that returns void.
    EXPECT_EQ(reader.take(4), hex("01000000"));
    std::vector<ParsedInput> inputs(reader.compactSize());
    for (ParsedInput& input : inputs) {
        // 32 bytes of transaction id in wire order and 4 bytes of index.
        input.outpoint = reader.take(36);
        // The inner call runs first and consumes the length, so take() starts at the script
        // itself.
        input.scriptSig = reader.take(static_cast<qsizetype>(reader.compactSize()));
        EXPECT_EQ(reader.take(4), hex("ffffffff"));
    }
    const quint64 outputCount = reader.compactSize();
    QByteArray outputs;
    for (quint64 i = 0; i < outputCount; ++i) {
        outputs += reader.take(8);
        const qsizetype length = static_cast<qsizetype>(reader.compactSize());
        // Puts the length back in front of the script, so that the result can be compared with the
        // output bytes as sent. One byte is enough for the scripts used here, which have 22 or 25
        // bytes.
        outputs += QByteArray(1, static_cast<char>(length)) + reader.take(length);
    }
    EXPECT_EQ(reader.take(4), hex("00000000"));
    EXPECT_TRUE(reader.atEnd());
    if (outputsPart)
        *outputsPart = outputs;
    return inputs;
}

// Checks a scriptSig <DER+01> <33-byte key> with libsecp256k1 against the preimage
// it must sign, and that the key is the one the spent script locks to.
void expectValidScriptSig(const QByteArray& scriptSig, const QByteArray& preimage,
                          const QByteArray& prevScript)
{
    // Static, so the context is created once and reused by later calls.
    static secp256k1_context* context = secp256k1_context_create(SECP256K1_CONTEXT_VERIFY);
    ASSERT_GE(scriptSig.size(), 2);
    const int sigPush = static_cast<quint8>(scriptSig[0]);
    // Length byte, signature, length byte, key. A 70-byte DER signature plus its hash type gives a
    // push of 71 and a total of 106. Asking for the exact size rules out extra bytes at the end.
    ASSERT_EQ(scriptSig.size(), 1 + sigPush + 1 + 33);
    const QByteArray sigWithType = scriptSig.mid(1, sigPush);
    EXPECT_EQ(sigWithType.back(), '\x01');
    // The final 01 is the hash type, not DER, and would make the strict comparison below fail.
    const QByteArray der = sigWithType.chopped(1);
    ASSERT_EQ(static_cast<quint8>(scriptSig[1 + sigPush]), 0x21);
    const QByteArray key = scriptSig.mid(2 + sigPush);

    secp256k1_ecdsa_signature signature;
    ASSERT_EQ(secp256k1_ecdsa_signature_parse_der(context, &signature,
                                                  reinterpret_cast<const unsigned char*>(der.constData()),
                                                  static_cast<size_t>(der.size())),
              1);
    // Strict DER: the library's own serialisation gives the same bytes.
    unsigned char reserialised[72];
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    size_t reserialisedLength = sizeof reserialised;
    secp256k1_ecdsa_signature_serialize_der(context, reserialised, &reserialisedLength, &signature);
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(reserialised), static_cast<qsizetype>(reserialisedLength)),
        der);
    // A return value of 0 means that s was already in the lower half of its range. With a null
    // output the call only tests this, and libsecp256k1 would fail to verify a high s anyway.
    EXPECT_EQ(secp256k1_ecdsa_signature_normalize(context, nullptr, &signature), 0) << "high s";

    secp256k1_pubkey pubkey;
    ASSERT_EQ(secp256k1_ec_pubkey_parse(context, &pubkey,
                                        reinterpret_cast<const unsigned char*>(key.constData()),
                                        static_cast<size_t>(key.size())),
              1);
    // The signature covers the double SHA-256 of the preimage.
    const QByteArray sighash = digest("SHA256", digest("SHA256", preimage));
    EXPECT_EQ(secp256k1_ecdsa_verify(context, &signature,
                                     reinterpret_cast<const unsigned char*>(sighash.constData()), &pubkey),
              1);
    // A valid signature by some other key is not enough: the key's hash must rebuild the script
    // being spent.
    EXPECT_EQ(hex("76a914") + hash160(key) + hex("88ac"), prevScript);
}

} // namespace

TEST(BitcoinKeys, KeyOneAddressesAndScripts)
{
    const QByteArray keyHash = hash160(keyOne().compressedPublicKeyBytes());
    EXPECT_EQ(keyHash.toHex(), "751e76e8199196d454941c45d1b3a323f1433bd6");
    // The input is one version byte plus the 20-byte hash; bytesToBase58 adds the checksum itself.
    // 0x00 and 0x6f select a key-hash address on the main and test network.
    EXPECT_EQ(btc::Base58Check::bytesToBase58(QByteArray(1, '\0') + keyHash), kKeyOneMain);
    EXPECT_EQ(btc::Base58Check::bytesToBase58(QByteArray(1, '\x6f') + keyHash), kKeyOneTest);

    EXPECT_EQ(ScriptBuilder::lockingScript(kKeyOneMain, AddressType::P2PKH).toHex(), kKeyOneScript);
    EXPECT_EQ(ScriptBuilder::lockingScript(kKeyOneTest, AddressType::P2PKH).toHex(), kKeyOneScript);
    // Any 20 bytes can serve as a script hash here, so the key's hash is reused. The versions 0x05
    // and 0xc4 make the text begin with 3 and 2.
    const QString scriptHashMain = btc::Base58Check::bytesToBase58(QByteArray(1, '\x05') + keyHash);
    const QString scriptHashTest = btc::Base58Check::bytesToBase58(QByteArray(1, '\xc4') + keyHash);
    EXPECT_TRUE(scriptHashMain.startsWith('3'));
    EXPECT_TRUE(scriptHashTest.startsWith('2'));
    EXPECT_EQ(ScriptBuilder::lockingScript(scriptHashMain, AddressType::P2SH).toHex(),
              "a914751e76e8199196d454941c45d1b3a323f1433bd687");
    EXPECT_EQ(ScriptBuilder::lockingScript(scriptHashTest, AddressType::P2SH).toHex(),
              "a914751e76e8199196d454941c45d1b3a323f1433bd687");
}

TEST(BitcoinKeys, Base58AddressesMustMatchKindAndNetwork)
{
    using btc::Base58Check;
    const QByteArray keyHash = hex("751e76e8199196d454941c45d1b3a323f1433bd6");
    struct Case {
        QString address;
        AddressType type;
    };
    const Case cases[] = {
        // A script-hash address paid as a key hash, and the reverse.
        {Base58Check::bytesToBase58(QByteArray(1, '\x05') + keyHash), AddressType::P2PKH},
        {kKeyOneMain, AddressType::P2SH},
        {Base58Check::bytesToBase58(QByteArray(1, '\xc4') + keyHash), AddressType::P2PKH},
        // Right leading character, wrong payload length.
        {Base58Check::bytesToBase58(QByteArray(1, '\0') + keyHash.left(19)), AddressType::P2PKH},
        {Base58Check::bytesToBase58(QByteArray(1, '\0') + keyHash + QByteArray(1, '\0')), AddressType::P2PKH},
        {Base58Check::bytesToBase58(QByteArray(1, '\x6f') + keyHash + keyHash), AddressType::P2PKH},
        // Broken checksum, characters outside the alphabet, unknown network.
        {QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMJ"), AddressType::P2PKH},
        {QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAM0"), AddressType::P2PKH},
        {QStringLiteral("x") + kKeyOneMain.mid(1), AddressType::P2PKH},
        {QString(), AddressType::P2PKH},
    };
    // The refusal comes while the Output is constructed, so a bad address does not get as far as a
    // transaction's output list.
    for (const Case& c : cases)
        EXPECT_THROW(Output(c.address, c.type, 1000), InvalidAddressException) << c.address.toStdString();
}

TEST(BitcoinTransaction, WireFormOfInputsAndOutputs)
{
    struct IndexCase {
        qint64 index;
        const char* bytes;
    };
    // The index is stored as four little-endian bytes, so 256 becomes 00010000.
    for (const IndexCase& c : {IndexCase{0, "00000000"}, IndexCase{1, "01000000"}, IndexCase{256, "00010000"},
                               IndexCase{0x1ffffffffLL, "ffffffff"}})
        EXPECT_EQ(Input(c.index, "", "00", 1)._outputIndex.toHex(), c.bytes) << c.index;

    // Transaction ids are written in the reverse of their byte order on the wire, so the final
    // digit 1 ends up in the first byte.
    EXPECT_EQ(Input(0, "", QString(63, '0') + "1", 1)._txid, QByteArray(1, '\x01') + QByteArray(31, '\0'));
    // An odd number of digits gets a leading zero: abc is read as 0a bc, reversed to bc 0a and
    // then padded with zeros to 32 bytes.
    EXPECT_EQ(Input(0, "", "abc", 1)._txid, hex("bc0a") + QByteArray(30, '\0'));
    // 66 digits are 33 bytes, one more than an id can hold.
    EXPECT_THROW(Input(0, "", QString(66, '1'), 1), TransactionBuildException);
    EXPECT_THROW(Input(0, "zz", "00", 1), std::exception);
    EXPECT_THROW(Input(0, "", "0g", 1), std::exception);
    EXPECT_THROW(Input(-1, "", "00", 1), TransactionBuildException);

    const Output output(kKeyOneMain, AddressType::P2PKH, 1);
    // The amount takes eight little-endian bytes, followed by the script length 0x19 and the
    // script.
    EXPECT_EQ(output.message().toHex(), QByteArray("0100000000000000") + "19" + kKeyOneScript);
    // Unlike the mismatched addresses in the test before, an UNKNOWN output can be constructed; it
    // fails once its bytes are asked for.
    const Output unknown(QStringLiteral("BC1Q..."), AddressType::UNKNOWN, 1);
    EXPECT_THROW(unknown.message(), TransactionBuildException);

    // Values are aligned to the right: five bytes in a four-byte target lose the first one, and
    // two bytes get zeros in front.
    QByteArray target(4, '\x00');
    _FillValue::fillValue(target, hex("0102030405"));
    EXPECT_EQ(target.toHex(), "02030405");
    QByteArray wide(4, '\x00');
    _FillValue::fillValue(wide, hex("0102"));
    EXPECT_EQ(wide.toHex(), "00000102");
}

// An output's script type is a line of the Bitcoin log: nothing without its
// switch, plain text with it.
TEST(BitcoinTransaction, OutputsLogTheirScriptTypeOnlyWithTheSwitch)
{
    for (const bool on : {false, true}) {
        // Adds the switch setting to failure messages, since both passes run the same lines.
        SCOPED_TRACE(on);
        btc::setNeedPrint(on);
        testing::internal::CaptureStdout();
        Output(kKeyOneMain, AddressType::P2PKH, 1000);
        const std::string log = testing::internal::GetCapturedStdout();
        // Reset before the checks and the continue, so that no pass leaves the log switched on for
        // later tests.
        btc::setNeedPrint(false);
        if (!on) {
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_NE(log.find("_scriptType : AddressType.P2PKH " + kKeyOneMain.toStdString()),
                  std::string::npos);
        // 0x1b is the escape character that starts a terminal colour code.
        EXPECT_EQ(log.find('\x1b'), std::string::npos) << "no colour";
    }
}

TEST(BitcoinTransaction, CompactSizeCounts)
{
    struct Case {
        quint64 value;
        const char* bytes;
    };
    // Values sit on both sides of each change in width. 252 still fits one byte, while 253 needs
    // the fd marker because fd, fe and ff are taken as markers; its two value bytes then follow as
    // fd00.
    const Case cases[] = {{0, "00"},
                          {252, "fc"},
                          {253, "fdfd00"},
                          {0xffff, "fdffff"},
                          {0x10000, "fe00000100"},
                          {0x100000000ULL, "ff0000000001000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(CompactSize::encode(c.value).toHex(), c.bytes) << c.value;
}

TEST(BitcoinTransaction, PreimagesAndSignedInputsVerify)
{
    BTCRawTransaction tx(keyOne());
    tx.inputs.append(
        Input(1, kKeyOneScript, "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1000));
    // An id of all f looks the same reversed, so the first input shows the byte order of the id
    // and this one that of the index, 256.
    tx.inputs.append(Input(256, kKeyOneScript, QString(64, 'f'), 2500));
    tx.outputs.append(Output(kKeyOneMain, AddressType::P2PKH, 700));
    tx.outputs.append(Output("bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", AddressType::P2WSH, 200));
    // The gap between the totals, 3500 - 900 = 2600, is what a miner would receive as the fee.
    EXPECT_EQ(tx.inputTotal(), 3500);
    EXPECT_EQ(tx.outputTotal(), 900);

    // Written out by hand: version, inputs (only the signed one carries the spent
    // script), outputs, lock time, hash type ALL.
    const QByteArray outpointA =
        hex("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100") + hex("01000000");
    const QByteArray outpointB = QByteArray(32, '\xff') + hex("00010000");
    // 700 is 0x02bc and is written bc02…; 200 is 0xc8. The witness output's script has 2 + 20 = 22
    // bytes, hence its prefix 0x16.
    const QByteArray outputs = hex("bc02000000000000") + hex("19") + hex(kKeyOneScript) +
                               hex("c800000000000000") +
                               hex("160014751e76e8199196d454941c45d1b3a323f1433bd6");
    const QByteArray script = hex("19") + hex(kKeyOneScript);
    // Each input signs its own preimage. The other input keeps its place but has an empty script,
    // seen as 00 before ffffffff. The tail is four bytes of lock time followed by the hash type as
    // four bytes.
    const QByteArray preimages[2] = {
        hex("0100000002") + outpointA + script + hex("ffffffff") + outpointB + hex("00ffffffff") + hex("02") +
            outputs + hex("0000000001000000"),
        hex("0100000002") + outpointA + hex("00ffffffff") + outpointB + script + hex("ffffffff") + hex("02") +
            outputs + hex("0000000001000000"),
    };
    EXPECT_EQ(tx.signingPreimage(0).toHex(), preimages[0].toHex());
    EXPECT_EQ(tx.signingPreimage(1).toHex(), preimages[1].toHex());

    const QByteArray first = tx.signedRawTransaction();
    const QByteArray second = tx.signedRawTransaction();
    // Signing the same transaction twice gives different signatures, so callers must not expect a
    // stable transaction id. Both results have to verify.
    EXPECT_NE(first, second);
    for (const QByteArray& signedTx : {first, second}) {
        QByteArray outputsPart;
        const auto inputs = parseInputs(signedTx, &outputsPart);
        ASSERT_EQ(inputs.size(), 2u);
        EXPECT_EQ(inputs[0].outpoint, outpointA);
        EXPECT_EQ(inputs[1].outpoint, outpointB);
        EXPECT_EQ(outputsPart, outputs);
        for (int i = 0; i < 2; ++i)
            expectValidScriptSig(inputs[i].scriptSig, preimages[i], hex(kKeyOneScript));
    }
    // Signatures go into the scriptSig fields, so signing leaves the witness list empty.
    EXPECT_TRUE(tx.witnesses.isEmpty());
}

TEST(BitcoinTransaction, SizeOfOneInputTwoOutputs)
{
    const ECKeyPair key = ECKeyPair::generatePair();
    BTCRawTransaction tx(key);
    tx.inputs.append(Input(0, kKeyOneScript, QString(64, 'a'), 100000));
    tx.outputs.append(Output(kKeyOneMain, AddressType::P2PKH, 1000));
    tx.outputs.append(Output(kKeyOneTest, AddressType::P2PKH, 1000));
    const QByteArray signedTx = tx.signedRawTransaction();
    const auto inputs = parseInputs(signedTx, nullptr);
    // Byte 0 of the scriptSig is the push length, byte 1 the DER tag and byte 2 the DER body
    // length; adding 2 counts the tag and the length byte. With 32-byte r and s this is 2 + 2 * 34
    // = 70.
    const int derLength = 2 + static_cast<quint8>(inputs[0].scriptSig[2]);
    // 225 bytes with 32-byte r and s, one less for each shorter one.
    EXPECT_EQ(signedTx.size(), 225 - (70 - derLength));
    EXPECT_TRUE(signedTx.endsWith(hex("00000000")));
}

TEST(BitcoinTransaction, MoreThan252InputsUseCompactSize)
{
    BTCRawTransaction tx(keyOne());
    // 253 is the smallest count that no longer fits in one byte.
    for (int i = 0; i < 253; ++i)
        tx.inputs.append(Input(i, kKeyOneScript, QString(64, 'c'), 1000));
    tx.outputs.append(Output(kKeyOneMain, AddressType::P2PKH, 200000));
    const QByteArray signedTx = tx.signedRawTransaction();
    // Skips the four version bytes to reach the input count.
    EXPECT_EQ(signedTx.mid(4, 3).toHex(), "fdfd00");
    const auto inputs = parseInputs(signedTx, nullptr);
    ASSERT_EQ(inputs.size(), 253u);
    // Verifying the first and the last input is enough to show that the positions stay aligned
    // across the whole list.
    for (int i : {0, 252})
        expectValidScriptSig(inputs[i].scriptSig, tx.signingPreimage(i), hex(kKeyOneScript));
    // The preimage must use the same count encoding as the transaction itself, or the signatures
    // would cover different bytes from those a node hashes.
    EXPECT_TRUE(tx.signingPreimage(7).startsWith(hex("01000000fdfd00")));
}
