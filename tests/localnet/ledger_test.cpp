// The local network's ledgers accept what the wallet's own signers make and
// refuse a wrong signer, a tampered transaction, a reused nonce or output, and an
// overspend, leaving every balance as it was.
#include <functional>

#include <gtest/gtest.h>

#include "common/fakes/btc_ledger.h"
#include "common/fakes/localnet_services.h"
#include "common/fakes/qt_printers.h"
#include "common/fakes/ruv_ledger.h"
#include "common/task_helpers.h"

#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/protocol/web3.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include <QJsonArray>

using fakes::BtcLedger;
using fakes::LedgerError;
using fakes::RuvLedger;
using ruv_web3::BigInt;
using ruv_web3::ECKeyPair;

namespace {

const BigInt kCoin("1000000000000000000");

// The refusal text of `apply`, or "" when it was applied.
template <typename Ledger> QString refusal(Ledger& ledger, const QByteArray& raw)
{
    try {
        ledger.apply(raw);
        return {};
    } catch (const LedgerError& error) {
        return error.message;
    }
}

ruv_web3::RlpValue toValue(const ruv_web3::RlpItem& item)
{
    if (!item.isList())
        return item.bytes();
    ruv_web3::RLPList list;
    for (const auto& element : item.list())
        list.push_back(toValue(element));
    return list;
}

class PlatformLedgerTest : public ::testing::Test {
protected:
    PlatformLedgerTest()
    {
        alice = ledger.registerCitizen(RuvLedger::keyHashOf(aliceKey.publicKeyBytes()));
        bob = ledger.registerCitizen(RuvLedger::keyHashOf(bobKey.publicKeyBytes()));
        ledger.mint(alice, 10 * kCoin);
    }

    ruv_web3::RuvTransaction transfer(const BigInt& nonce, const BigInt& value) const
    {
        ruv_web3::RuvTransaction tx;
        tx.from = alice;
        tx.nonce = nonce;
        tx.gasPrice = RuvLedger::gasPrice();
        tx.gasLimit = RuvLedger::kTransferGas;
        tx.to = bob;
        tx.value = value;
        tx.warrantNodes = {ledger.nodeRuvId()};
        return tx;
    }
    QByteArray sign(const ECKeyPair& key, const ruv_web3::RuvTransaction& tx, qint64 chainId = 1337) const
    {
        return key.signMessage(tx.parameters(), chainId, 0, ruv_web3::HashAlgorithm::SHA3_256);
    }

    RuvLedger ledger{1337, 0, QStringLiteral("0x00000000000000010001")};
    ECKeyPair aliceKey{ECKeyPair::generatePair()};
    ECKeyPair bobKey{ECKeyPair::generatePair()};
    QString alice;
    QString bob;
    const BigInt fee = RuvLedger::gasPrice() * RuvLedger::kTransferGas;
};

TEST_F(PlatformLedgerTest, AppliesAGoodTransferAndListsIt)
{
    const QByteArray raw = sign(aliceKey, transfer(0, kCoin + 5));
    const QString hash = ledger.apply(raw);
    EXPECT_EQ(ledger.balance(alice), 10 * kCoin - kCoin - 5 - fee);
    EXPECT_EQ(ledger.balance(bob), kCoin + 5);
    EXPECT_EQ(ledger.nonce(alice), 1);

    const auto record = ledger.transaction(hash);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->value("from").toString(), alice);
    EXPECT_EQ(record->value("to").toString(), bob);
    EXPECT_EQ(record->value("value").toString(), "1.000000000000000005");
    EXPECT_EQ(ledger.history(bob).size(), 1);
    EXPECT_EQ(ledger.history(alice).first().value("hash").toString(), hash);

    // The next nonce goes through as well.
    EXPECT_EQ(refusal(ledger, sign(aliceKey, transfer(1, 1))), "");
}

TEST_F(PlatformLedgerTest, RefusesBadTransactionsAndChangesNothing)
{
    const struct {
        const char* name;
        std::function<QByteArray()> raw;
        const char* refusal;
    } cases[] = {
        {"signed by another key", [&] { return sign(bobKey, transfer(0, kCoin)); }, "invalid sender"},
        {"signed for another chain", [&] { return sign(aliceKey, transfer(0, kCoin), 1338); },
         "invalid sender"},
        {"value changed after signing",
         [&] {
             const ruv_web3::RlpItem items = ruv_web3::decodeRlp(sign(aliceKey, transfer(0, kCoin)));
             ruv_web3::RLPList fields;
             for (const auto& item : items.list())
                 fields.push_back(toValue(item));
             fields[5] = ruv_web3::bigIntBytes(9 * kCoin);
             return ruv_web3::encodeRlp(fields);
         },
         "invalid sender"},
        {"nonce ahead", [&] { return sign(aliceKey, transfer(1, kCoin)); }, "nonce too high"},
        {"value beyond the balance", [&] { return sign(aliceKey, transfer(0, 10 * kCoin)); },
         "insufficient funds"},
        {"fee beyond the balance", [&] { return sign(aliceKey, transfer(0, 10 * kCoin - fee + 1)); },
         "insufficient funds"},
        {"sender never registered",
         [&] {
             auto tx = transfer(0, 1);
             tx.from = QStringLiteral("0x00000000000009990001");
             return sign(aliceKey, tx);
         },
         "unknown sender"},
        {"not a transaction", [] { return QByteArray::fromHex("c3010203"); }, "13 items"},
        {"truncated", [&] { return sign(aliceKey, transfer(0, 1)).chopped(3); }, "rlp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(ledger, c.raw()).contains(QString::fromLatin1(c.refusal)));
        EXPECT_EQ(ledger.balance(alice), 10 * kCoin);
        EXPECT_EQ(ledger.balance(bob), 0);
        EXPECT_EQ(ledger.nonce(alice), 0);
        EXPECT_TRUE(ledger.history(alice).isEmpty());
    }
}

TEST_F(PlatformLedgerTest, RefusesAReusedNonce)
{
    const QByteArray first = sign(aliceKey, transfer(0, kCoin));
    ledger.apply(first);
    const BigInt after = ledger.balance(alice);
    EXPECT_TRUE(refusal(ledger, first).contains("nonce too low")); // replayed
    EXPECT_TRUE(
        refusal(ledger, sign(aliceKey, transfer(0, 2 * kCoin))).contains("nonce too low")); // new, same nonce
    EXPECT_EQ(ledger.balance(alice), after);
    EXPECT_EQ(ledger.balance(bob), kCoin);
}

// A QTK-20 token on the platform ledger: a TRANSFER payload built by the wallet's
// own payload classes moves the token and charges its gas in RUV.
class PlatformTokenTest : public PlatformLedgerTest {
protected:
    PlatformTokenTest() { ledger.createToken(kContract, "Test Token", "TTK", alice, 100 * kCoin); }

    // Alice's call of `method` on the token, with the gas its payload needs.
    ruv_web3::RuvTransaction call(const BigInt& nonce, std::unique_ptr<ruv_web3::QtkMethod> method) const
    {
        const auto payload = ruv_web3::Qtk20Struct::init(20, std::move(method));
        ruv_web3::RuvTransaction tx = transfer(nonce, 0);
        tx.to = kContract;
        tx.type = 1;
        tx.data = payload->encodeParameters();
        tx.gasLimit = ruv_web3::calcQtkNeedGas(*payload);
        return tx;
    }
    ruv_web3::RuvTransaction tokenTransfer(const BigInt& nonce, const BigInt& amount) const
    {
        return call(nonce, std::make_unique<ruv_web3::Qtk20Transfer>(bob, amount));
    }

    static inline const QString kContract = QStringLiteral("0x000000000000000c0001");
};

TEST_F(PlatformTokenTest, AppliesATransferChargingItsGasInRuv)
{
    const ruv_web3::RuvTransaction tx = tokenTransfer(0, 7 * kCoin + 3);
    const QString hash = ledger.apply(sign(aliceKey, tx));
    EXPECT_EQ(ledger.tokenBalance(kContract, alice), 93 * kCoin - 3);
    EXPECT_EQ(ledger.tokenBalance(kContract, bob), 7 * kCoin + 3);
    EXPECT_EQ(ledger.balance(alice), 10 * kCoin - tx.gasPrice * tx.gasLimit);
    EXPECT_EQ(ledger.balance(bob), 0);
    EXPECT_EQ(ledger.nonce(alice), 1);

    // The explorer's records: the transaction with its payload, and the transfer
    // listed for both sides.
    const QJsonObject record = *ledger.transaction(hash);
    EXPECT_EQ(record.value("to").toString(), kContract);
    EXPECT_EQ(record.value("type").toString(), "QTK");
    EXPECT_EQ(record.value("input").toString(), "0x" + ruv_web3::hexEncode(*tx.data));
    EXPECT_EQ(record.value("value").toString(), "0");
    for (const QString& side : {alice, bob}) {
        const QList<QJsonObject> transfers = ledger.tokenTransfers(kContract.toUpper().mid(2), side);
        ASSERT_EQ(transfers.size(), 1);
        EXPECT_EQ(transfers.first().value("txHash").toString(), hash);
        EXPECT_EQ(transfers.first().value("to").toString(), bob);
        EXPECT_EQ(transfers.first().value("amount").toString(), "7.000000000000000003");
    }
    EXPECT_EQ(ledger.contractAccountRecord(kContract, bob)->value("balance").toString(),
              "0x" + ruv_web3::toHexString(7 * kCoin + 3));
    EXPECT_EQ(ledger.contractRecord(kContract)->value("type").toString(), "qtk20");
    EXPECT_FALSE(ledger.contractRecord("0x00000000000000dd0001"));
}

TEST_F(PlatformTokenTest, RefusesBadTransfersAndChangesNothing)
{
    const struct {
        const char* name;
        std::function<QByteArray()> raw;
        const char* refusal;
    } cases[] = {
        {"more than the holding", [&] { return sign(aliceKey, tokenTransfer(0, 100 * kCoin + 1)); },
         "insufficient token balance"},
        {"signed by another key", [&] { return sign(bobKey, tokenTransfer(0, kCoin)); }, "invalid sender"},
        {"nonce ahead", [&] { return sign(aliceKey, tokenTransfer(1, kCoin)); }, "nonce too high"},
        {"fee beyond the RUV held",
         [&] {
             auto tx = tokenTransfer(0, kCoin);
             tx.gasPrice = 10 * kCoin / tx.gasLimit + 1;
             return sign(aliceKey, tx);
         },
         "insufficient funds"},
        {"gas below the payload's",
         [&] {
             auto tx = tokenTransfer(0, kCoin);
             tx.gasLimit -= 1;
             return sign(aliceKey, tx);
         },
         "intrinsic gas too low"},
        {"no token at the address",
         [&] {
             auto tx = tokenTransfer(0, kCoin);
             tx.to = bob;
             return sign(aliceKey, tx);
         },
         "contract not found"},
        {"another method",
         [&] { return sign(aliceKey, call(0, std::make_unique<ruv_web3::Qtk20Mint>(alice, kCoin))); },
         "unsupported QTK call"},
        {"coin value with the call",
         [&] {
             auto tx = tokenTransfer(0, kCoin);
             tx.value = 1;
             return sign(aliceKey, tx);
         },
         "no coin value"},
        {"payload that is no QTK call",
         [&] {
             auto tx = tokenTransfer(0, kCoin);
             tx.data = QByteArray::fromHex("c3010203");
             return sign(aliceKey, tx);
         },
         "invalid QTK payload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = refusal(ledger, c.raw());
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.refusal))) << why.toStdString();
        EXPECT_EQ(ledger.tokenBalance(kContract, alice), 100 * kCoin);
        EXPECT_EQ(ledger.tokenBalance(kContract, bob), 0);
        EXPECT_EQ(ledger.balance(alice), 10 * kCoin);
        EXPECT_EQ(ledger.nonce(alice), 0);
        EXPECT_TRUE(ledger.history(alice).isEmpty());
        EXPECT_TRUE(ledger.tokenTransfers(kContract, alice).isEmpty());
    }

    // A replayed transfer is refused once the first went through.
    const QByteArray first = sign(aliceKey, tokenTransfer(0, kCoin));
    ledger.apply(first);
    EXPECT_TRUE(refusal(ledger, first).contains("nonce too low"));
    EXPECT_EQ(ledger.tokenBalance(kContract, bob), kCoin);
}

// The node of the local network, asked with the wallet's own client: materials,
// push, balance, and the refusal as a JSON-RPC error.
TEST(LocalnetNode, TakesTransfersSignedWithTheMaterialsItGives)
{
    fakes::LocalnetServices services;
    const ECKeyPair key = ECKeyPair::generatePair();
    const QString from = services.platform().registerCitizen(RuvLedger::keyHashOf(key.publicKeyBytes()));
    services.platform().mint(from, 3 * kCoin);
    const QString to = QStringLiteral("0x00000000000007770001");

    ruv_web3::Web3Service node(services.gateway().baseUrl() + "/v1/rpc/node/1",
                               services.platform().nodeRuvId());
    const ruv_web3::Materials materials = runTask(node.bgw().getMaterials(from)).getMaterials();
    EXPECT_EQ(materials.chainId, fakes::LocalnetServices::kPlatformChainId);

    ruv_web3::RuvTransaction tx;
    tx.from = from;
    tx.nonce = materials.getNonce();
    tx.gasPrice = RuvLedger::gasPrice();
    tx.gasLimit = RuvLedger::kTransferGas;
    tx.to = to;
    tx.value = kCoin;
    tx.warrantNodes = {materials.nodeId};
    const QByteArray raw = key.signMessage(tx.parameters(), materials.chainId, materials.forkId,
                                           ruv_web3::HashAlgorithm::SHA3_256);
    const QString hash = runTask(node.ruv().sendRawTransaction(raw)).getTransactionHash();
    EXPECT_EQ(hash, services.platform().history(to).first().value("hash").toString());
    EXPECT_EQ(runTask(node.ruv().getDeposit(to)).getDeposit().getBalance(), kCoin);
    EXPECT_EQ(runTask(node.ruv().getTransactionCount(from)).getCount(), 1);

    const auto replay = runTask(node.ruv().sendRawTransaction(raw));
    ASSERT_TRUE(replay.error.has_value());
    EXPECT_EQ(runTask(node.ruv().getDeposit(to)).getDeposit().getBalance(), kCoin);
}

class BitcoinLedgerTest : public ::testing::Test {
protected:
    BitcoinLedgerTest()
    {
        alice = ledger.addressOf(aliceKey.compressedPublicKeyBytes());
        bob = ledger.addressOf(bobKey.compressedPublicKeyBytes());
        funding = ledger.mint(alice, 100'000);
        // The locking script as the provider lists it with the unspent output.
        aliceScript = ledger.unspentRecord(alice)
                          .value("txrefs")
                          .toArray()
                          .first()
                          .toObject()
                          .value("script")
                          .toString();
    }

    // Spends the funding output (or `txId`:0 of `inputValue`): `toBob` to Bob and
    // `change` back to Alice, signed by `signer`.
    QByteArray spend(const ECKeyPair& signer, qint64 toBob, qint64 change, const QString& txId = {},
                     qint64 inputValue = 100'000) const
    {
        btc::BTCRawTransaction tx(signer);
        tx.inputs.append(btc::Input(0, aliceScript, txId.isEmpty() ? funding : txId, inputValue));
        tx.outputs.append(btc::Output(bob, btc::AddressType::P2PKH, toBob));
        if (change > 0)
            tx.outputs.append(btc::Output(alice, btc::AddressType::P2PKH, change));
        return tx.signedRawTransaction();
    }

    BtcLedger ledger{false};
    ECKeyPair aliceKey{ECKeyPair::generatePair()};
    ECKeyPair bobKey{ECKeyPair::generatePair()};
    QString alice;
    QString bob;
    QString funding;
    QString aliceScript;
};

TEST_F(BitcoinLedgerTest, AppliesAGoodTransferAndListsIt)
{
    const QString txId = ledger.apply(spend(aliceKey, 30'000, 60'000));
    EXPECT_EQ(ledger.balance(alice), 60'000);
    EXPECT_EQ(ledger.balance(bob), 30'000);
    const QJsonObject tx = *ledger.transaction(txId);
    EXPECT_EQ(tx.value("fees").toInteger(), 10'000);
    EXPECT_FALSE(tx.value("block_hash").toString().isEmpty());
    const QJsonArray bobTxs = ledger.fullRecord(bob).value("txs").toArray();
    ASSERT_EQ(bobTxs.size(), 1);
    EXPECT_EQ(bobTxs.first().toObject().value("hash").toString(), txId);
    // Alice's unspent outputs: only the change.
    const QJsonArray refs = ledger.unspentRecord(alice).value("txrefs").toArray();
    ASSERT_EQ(refs.size(), 1);
    EXPECT_EQ(refs.first().toObject().value("tx_hash").toString(), txId);
    EXPECT_EQ(refs.first().toObject().value("value").toInteger(), 60'000);
}

TEST_F(BitcoinLedgerTest, RefusesBadTransactionsAndChangesNothing)
{
    const struct {
        const char* name;
        std::function<QByteArray()> raw;
        const char* refusal;
    } cases[] = {
        {"signed by another key", [&] { return spend(bobKey, 30'000, 60'000); }, "public key does not match"},
        {"signature altered",
         [&] {
             QByteArray raw = spend(aliceKey, 30'000, 60'000);
             // The scriptSig starts after version (4), input count (1), outpoint (36)
             // and script length (1); its first push is the DER signature.
             raw[4 + 1 + 36 + 1 + 1 + 10] = static_cast<char>(raw[4 + 1 + 36 + 1 + 1 + 10] ^ 0x01);
             return raw;
         },
         "signature"},
        {"amount changed after signing",
         [&] {
             const QByteArray raw = spend(aliceKey, 30'000, 60'000);
             const QByteArray other = spend(aliceKey, 30'001, 59'999);
             // The two outputs (34 bytes each) and the lock time (4) of another
             // transaction, after this one's signed inputs.
             return raw.chopped(72) + other.right(72);
         },
         "signature is invalid"},
        {"outputs beyond the inputs", [&] { return spend(aliceKey, 30'000, 70'001); }, "insufficient funds"},
        {"input value overstated", [&] { return spend(aliceKey, 150'000, 0, {}, 200'000); },
         "insufficient funds"},
        {"unknown output", [&] { return spend(aliceKey, 1'000, 0, QString(64, QLatin1Char('a'))); },
         "unknown output"},
        {"not a transaction", [] { return QByteArray::fromHex("0100000001"); }, "Error decoding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = refusal(ledger, c.raw());
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.refusal))) << why.toStdString();
        EXPECT_EQ(ledger.balance(alice), 100'000);
        EXPECT_EQ(ledger.balance(bob), 0);
    }
}

TEST_F(BitcoinLedgerTest, RefusesADoubleSpend)
{
    ledger.apply(spend(aliceKey, 30'000, 60'000));
    EXPECT_TRUE(refusal(ledger, spend(aliceKey, 50'000, 40'000)).contains("double spend"));
    EXPECT_EQ(ledger.balance(alice), 60'000);
    EXPECT_EQ(ledger.balance(bob), 30'000);
}

} // namespace
