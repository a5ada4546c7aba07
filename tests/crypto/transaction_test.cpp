/*
 * Checks how Ruvelant and Ethereum transactions become RLP parameter lists, JSON objects and
 * signed messages. Each test starts from a small valid transaction, changes a few fields and
 * compares the result with fixed hex or text. For signed messages the RLP is decoded again, and
 * the signature values are read by their position after the parameters. The Ruvelant test goes on
 * to rebuild the list that was signed, hash it and recover the sender's key from it. Item order is
 * therefore part of what is tested, and moving a parameter breaks the indexes used here.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_transaction.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;
using ruv_web3::eth::EthTransaction;

namespace {

QByteArray hex(const QByteArray& digits)
{
    return QByteArray::fromHex(digits);
}

// Turns decoded RLP back into values that encodeRlp accepts, calling itself for nested lists. An
// empty list stays a list (c0) and does not turn into an empty string (80), which keeps a
// re-encoded transaction byte for byte the same.
RlpValue toValue(const RlpItem& item)
{
    if (!item.isList())
        return item.bytes();
    RLPList list;
    for (const RlpItem& element : item.list())
        list.push_back(toValue(element));
    return list;
}

// Type, data and extra keep their defaults here, and the tests on absent fields rely on that.
RuvTransaction transfer()
{
    RuvTransaction tx;
    tx.from = "0x00000000000000010001";
    tx.nonce = 0;
    tx.gasPrice = 1000000000;
    tx.gasLimit = 21000;
    tx.to = "0x00000000000000020001";
    tx.value = 0;
    tx.warrantNodes = {"0x00000000000000030001"};
    return tx;
}

// The example transaction of EIP-155. Its numbers are tied to the fixed bytes, hash and signature
// in the Eip155Example test.
EthTransaction eip155Example()
{
    EthTransaction tx;
    tx.nonce = 9;
    tx.gasPrice = BigInt("20000000000");
    tx.gasLimit = 21000;
    tx.to = "0x3535353535353535353535353535353535353535";
    tx.value = BigInt("1000000000000000000");
    return tx;
}

} // namespace

TEST(RuvTransaction, ParametersOfAPlainTransfer)
{
    // Zero nonce, value, type and absent data are empty strings (80); the warrant
    // nodes are a nested list of 10-byte RuvIDs (CB 8A …).
    EXPECT_EQ(
        encodeRlp(transfer().parameters()).toHex(),
        "ef8a0000000000000001000180843b9aca008252088a00000000000000020001808080cb8a0000000000000003000180");

    // Type 128 is the single byte 80, which RLP reserves for the empty string, so it has to be
    // written with a length byte as 81 80. Inside a list of two bytes that gives c2 81 80.
    RuvTransaction token = transfer();
    token.type = 128;
    token.data = hex("c3010203");
    token.warrantNodes.clear();
    const RlpItem items = decodeRlp(encodeRlp(token.parameters()));
    ASSERT_EQ(items.list().size(), 10u);
    EXPECT_EQ(items.list()[6].bytes(), hex("c3010203"));
    EXPECT_EQ(items.list()[7].bytes(), hex("80"));
    EXPECT_EQ(encodeRlp({RlpValue(token.parameters()[7])}).toHex(), "c28180");
    // Without warrant nodes the item is still there as an empty list, c0, so the count of ten
    // items does not change.
    EXPECT_EQ(encodeRlp({RlpValue(token.parameters()[8])}).toHex(), "c1c0");
}

TEST(RuvTransaction, JsonForm)
{
    RuvTransaction tx = transfer();
    // The prefix is left out on purpose: the JSON must add 0x to an address that lacks it.
    tx.from = "00000000000000010001";
    tx.value = 255;
    tx.type = 128;
    QJsonObject json = tx.toJson();
    EXPECT_EQ(json["from"].toString(), "0x00000000000000010001");
    EXPECT_EQ(json["to"].toString(), "0x00000000000000020001");
    EXPECT_EQ(json["nonce"].toString(), "0x0");
    EXPECT_EQ(json["gasPrice"].toString(), "0x3b9aca00");
    EXPECT_EQ(json["value"].toString(), "0xff");
    EXPECT_EQ(json["type"].toString(), "0x80");
    EXPECT_EQ(json["data"].toString(), "0x0");
    EXPECT_EQ(json["extra"].toString(), "0x0");
    EXPECT_EQ(json["warrantNodes"].toArray().at(0).toString(), "0x00000000000000030001");
    // Data that was never set reads 0x0, as above, while data set to an empty array reads 0x. The
    // two states must stay distinct.
    tx.data = QByteArray();
    EXPECT_EQ(tx.toJson()["data"].toString(), "0x");
    tx.data = hex("0a0b");
    EXPECT_EQ(tx.toJson()["data"].toString(), "0x0a0b");
}

TEST(RuvTransaction, AddressThatIsNotHexFails)
{
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type.
    for (auto change : {+[](RuvTransaction& t) { t.from = "0xg0000000000000010001"; },
                        +[](RuvTransaction& t) { t.to = "RuvID"; },
                        +[](RuvTransaction& t) { t.warrantNodes = {"0x??"}; }}) {
        RuvTransaction tx = transfer();
        change(tx);
        try {
            // The bad address is accepted on assignment and only fails when the parameters are
            // built.
            tx.parameters();
            FAIL() << "parameters() must fail";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "It is not hex decimal.");
        }
    }
}

TEST(RuvTransaction, SignedTransactionRecoversToTheSender)
{
    struct Case {
        std::int64_t chainId;
        std::int64_t forkId;
        // Items expected after the ten parameters in the signed list. For chain 2 and fork 3 they
        // are 02, 06 (twice the fork id) and an empty string; chain -1 adds none.
        RLPList extra;
    };
    const Case cases[] = {
        {1, 0, {hex("01"), QByteArray(), QByteArray()}},
        {2, 3, {hex("02"), hex("06"), QByteArray()}},
        {-1, 0, {}},
    };
    const ECKeyPair sender = ECKeyPair::generatePair();
    RuvTransaction tx = transfer();
    tx.value = BigInt("1000000000000000000");
    tx.data = hex("c3010203");
    tx.type = 1;
    const QByteArray unsignedItems = encodeRlp(tx.parameters());

    for (const Case& c : cases) {
        const RlpItem raw =
            decodeRlp(sender.signMessage(tx.parameters(), c.chainId, c.forkId, HashAlgorithm::SHA3_256));
        // Ten parameters followed by v, r and s.
        ASSERT_EQ(raw.list().size(), 13u);
        RLPList signingList;
        for (int i = 0; i < 10; ++i)
            signingList.push_back(toValue(raw.list()[i]));
        // Compared before the extra items are added, to show that signing left the parameters
        // themselves unchanged.
        EXPECT_EQ(encodeRlp(signingList), unsignedItems);
        signingList.insert(signingList.end(), c.extra.begin(), c.extra.end());

        // v is the bare recovery id: 0 is written as the empty string.
        const QByteArray v = raw.list()[10].bytes();
        EXPECT_TRUE(v.isEmpty() || v == hex("01")) << v.toHex().toStdString();
        const ECSignature sig(bytesToBigInt(raw.list()[11].bytes()), bytesToBigInt(raw.list()[12].bytes()),
                              static_cast<std::int64_t>(bytesToBigInt(v)));
        // The hash covers the extra items too, so recovery gives another key if the chain or fork
        // items differ from those signed.
        const BigInt hash = bytesToBigInt(Tandrel_Hash::sha3_256(encodeRlp(signingList)));
        EXPECT_EQ(sig.recoverPublicKey(hash), sender.publicKey()) << c.chainId;
    }
}

TEST(EthTransaction, Eip155Example)
{
    const EthTransaction tx = eip155Example();
    RLPList signingList = tx.parameters();
    // Chain id 1 and two empty strings give the 01 80 80 at the end of the expected bytes.
    signingList.insert(signingList.end(), {hex("01"), QByteArray(), QByteArray()});
    const QByteArray encoded = encodeRlp(signingList);
    EXPECT_EQ(encoded.toHex(),
              "ec098504a817c800825208943535353535353535353535353535353535353535880de0b6b3a7640000"
              "80018080");
    EXPECT_EQ(Tandrel_Hash::keccak_256(encoded).toHex(),
              "daf5a779ae972f972197303d7b574746c7ef83eadac0f2791ad23db92e4c8e53");

    // The expected r and s are fixed bytes, so the nonce must be deterministic.
    const ECKeyPair pair(QByteArray(32, '\x46'), NonceMode::Deterministic);
    // The 25 after the empty data (80) is v: 1 * 2 + 35 = 37 with recovery id 0. Each a0 then
    // announces 32 bytes, first r and then s.
    EXPECT_EQ(
        pair.signMessage(tx.parameters(), 1, 0, HashAlgorithm::Keccak256).toHex(),
        "f86c098504a817c800825208943535353535353535353535353535353535353535880de0b6b3a76400008025a028ef61"
        "340bd939bc2195fe537567866003e1a15d3c71ff63e1590620aa636276a067cbe9d8997f761aecb703304b3800ccf555c9"
        "f3dc64214b297fb1966a3b6d83");
}

TEST(EthTransaction, VByChainAndItems)
{
    struct Case {
        std::int64_t chainId;
        int vBase;
    };
    EthTransaction tx;
    tx.to = "0x3535353535353535353535353535353535353535";
    tx.gasLimit = 21000;
    const ECKeyPair pair = ECKeyPair::generatePair();
    // The base is chain id * 2 + 35, so chain 3 gives 41, and 27 when the chain id is -1. The
    // recovery id adds 0 or 1.
    for (const Case& c : {Case{1, 37}, Case{3, 41}, Case{-1, 27}}) {
        const RlpItem raw =
            decodeRlp(pair.signMessage(tx.parameters(), c.chainId, 0, HashAlgorithm::Keccak256));
        ASSERT_EQ(raw.list().size(), 9u);
        const BigInt v = bytesToBigInt(raw.list()[6].bytes());
        EXPECT_TRUE(v == c.vBase || v == c.vBase + 1) << c.chainId;
    }
    // Nonce 0 and absent data are written 80.
    const QByteArray items = encodeRlp(tx.parameters());
    // Byte 0 is the list header, which is one byte long only while the items take less than 56
    // bytes; the nonce comes right after it.
    EXPECT_EQ(items.mid(1, 1).toHex(), "80");
    EXPECT_EQ(items.right(1).toHex(), "80");
}

TEST(EthTransaction, JsonForm)
{
    EthTransaction tx = eip155Example();
    tx.to = "3535353535353535353535353535353535353535";
    const QJsonObject json = tx.toJson();
    EXPECT_EQ(json["to"].toString(), "0x3535353535353535353535353535353535353535");
    EXPECT_EQ(json["nonce"].toString(), "0x9");
    EXPECT_EQ(json["gasPrice"].toString(), "0x4a817c800");
    // Hex numbers carry no leading zero: the bytes 0d e0 b6 … of the RLP form read 0xde0b6… here.
    EXPECT_EQ(json["value"].toString(), "0xde0b6b3a7640000");
    EXPECT_EQ(json["data"].toString(), "0x0");
}
