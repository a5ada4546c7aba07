// Our Ethereum client and signer against a real Ethereum node (ganache): a signed
// Ether transfer must be accepted, mined, and move exactly the amounts it says.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "ruv_web3/core/response/response.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_transaction.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;

// A receipt is read as a plain JSON object.
template <> struct ruv_web3::ResultCodec<QJsonObject> {
    // This specialization has to stand before ReceiptResponse, which uses it; specializing a
    // template after its first implicit instantiation is ill-formed.
    static QJsonObject revert(const QJsonValue& raw) { return json_read::requireObject(raw, "result"); }
    static OrderedJson subJson(const QJsonObject& value) { return OrderedJson::fromJsonValue(value); }
};

namespace {
// Generic reads the client has no method for (chain id, receipts).
class RawResult : public ResponseOf<RawResult, QString> {};
class ReceiptResponse : public ResponseOf<ReceiptResponse, QJsonObject> {};
} // namespace

// Starts a node process of its own for each test, so the tests share no chain state and the
// sender's nonce begins at 0 in both.
class EthNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", PEXLO_ETHNODE_MODULES);
        node.setProcessEnvironment(environment);
        // Error output goes straight to the test's own, which leaves standard output to the line
        // of JSON read below.
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node.start(PEXLO_NODE_EXECUTABLE, {PEXLO_ETHNODE_SCRIPT});
        ASSERT_TRUE(node.waitForStarted(10000));
        // Data may arrive in pieces, so the loop waits until a whole line is there. The 60 seconds
        // limit each wait, not the whole start.
        while (!node.canReadLine())
            ASSERT_TRUE(node.waitForReadyRead(60000)) << "the Ethereum node did not start";
        const QJsonObject info = QJsonDocument::fromJson(node.readLine()).object();
        url = QStringLiteral("http://127.0.0.1:%1").arg(info.value("port").toInt());
        chainId = info.value("chainId").toInt();
        senderAddress = info.value("address").toString();
        // mid(2) drops the "0x" before decoding.
        senderKey = hexDecode(info.value("secretKey").toString().mid(2));
        ASSERT_FALSE(senderKey.isEmpty());
    }

    void TearDown() override
    {
        node.closeWriteChannel(); // the node stops when its input closes
        // A node that ignores the closed input for 10 seconds is killed, so it does not outlive
        // the test.
        if (!node.waitForFinished(10000))
            node.kill();
        senderKey.fill('\0');
    }

    // Posts a JSON-RPC call without going through Web3Service and parses the reply as the given
    // response type.
    template <typename Response> Response raw(const char* method, OrderedJson params)
    {
        return Response::fromJsonString(
            runTask(eth::postRequest(QUrl(url), method, std::move(params), nullptr)));
    }

    QProcess node;
    QString url;
    qint64 chainId = 0;
    QString senderAddress;
    QByteArray senderKey;
};

TEST_F(EthNodeTest, SignedEtherTransferIsAcceptedAndMined)
{
    eth::Web3Service service(url);
    service.open();
    const ECKeyPair sender(senderKey);
    // Ties the key to the account the node reported: the address derived here must be the same,
    // digit for digit.
    ASSERT_EQ("0x" + hexEncode(sender.address()), senderAddress);
    EXPECT_EQ(hexToBigInt(raw<RawResult>("eth_chainId", OrderedJson::array()).requireResult()), chainId);

    const QString recipient = "0x" + hexEncode(ECKeyPair::generatePair().address());
    // 1.23456789 Ether in wei.
    const BigInt amount("1234567890000000000");
    const BigInt senderBefore = runTask(service.eth().getBalance(senderAddress)).getBalance();
    ASSERT_GT(senderBefore, amount);

    eth::EthTransaction tx;
    tx.nonce = runTask(service.eth().getTransactionCount(senderAddress)).getCount();
    tx.gasPrice = runTask(service.eth().gasPrice()).getGasPrice();
    tx.gasLimit = runTask(service.eth().estimateGas(recipient, {}, senderAddress)).getGas();
    tx.to = recipient;
    tx.value = amount;
    EXPECT_EQ(tx.nonce, 0);
    // 21000 gas is the fixed cost of a plain transfer that carries no data.
    EXPECT_EQ(tx.gasLimit, 21000);

    const QByteArray signedTx = sender.signMessage(tx.parameters(), chainId, 0, HashAlgorithm::Keccak256);
    const QString hash = runTask(service.eth().sendRawTransaction(signedTx)).getTransactionHash();
    // A transaction's hash is the Keccak-256 of its signed bytes, so the client can work it out
    // without the node and compare.
    EXPECT_EQ(hash, "0x" + hexEncode(Tandrel_Hash::keccak_256(signedTx)));

    // Asked for once, without polling: this counts on the node having mined the transfer by the
    // time it returned the hash.
    const QJsonObject receipt =
        raw<ReceiptResponse>("eth_getTransactionReceipt", OrderedJson::array({hash})).requireResult();
    EXPECT_EQ(receipt.value("status").toString(), "0x1");
    EXPECT_EQ(receipt.value("from").toString(), senderAddress);
    EXPECT_EQ(receipt.value("to").toString(), recipient);
    const BigInt gasUsed = hexToBigInt(receipt.value("gasUsed").toString());
    const BigInt paidPrice = hexToBigInt(receipt.value("effectiveGasPrice").toString());
    // A transaction with a plain gas price pays just that price, with no separate base fee and
    // tip.
    EXPECT_EQ(paidPrice, tx.gasPrice);

    EXPECT_EQ(runTask(service.eth().getTransactionCount(senderAddress)).getCount(), 1);
    EXPECT_EQ(runTask(service.eth().getBalance(recipient)).getBalance(), amount);
    // The sender loses the amount and the fee, here 21000 times the gas price, down to the last
    // wei.
    EXPECT_EQ(runTask(service.eth().getBalance(senderAddress)).getBalance(),
              senderBefore - amount - gasUsed * paidPrice);

    // A transfer beyond the balance is refused; the refusal is an error, not a hash.
    tx.nonce = 1;
    // The first transfer and its fee have left the sender with less than this. Nonce 1 is the
    // right next one, so the balance is the reason for the refusal.
    tx.value = senderBefore;
    const auto again = runTask(service.eth().sendRawTransaction(
        sender.signMessage(tx.parameters(), chainId, 0, HashAlgorithm::Keccak256)));
    ASSERT_TRUE(again.error.has_value()) << again.toJson().toJsonText().toStdString();
    EXPECT_THROW(again.getTransactionHash(), JsonRpcException);
}

TEST_F(EthNodeTest, TransferSignedForAnotherChainIsRefused)
{
    eth::Web3Service service(url);
    const ECKeyPair sender(senderKey);
    eth::EthTransaction tx;
    tx.nonce = 0;
    tx.gasPrice = runTask(service.eth().gasPrice()).getGasPrice();
    tx.gasLimit = 21000;
    tx.to = "0x" + hexEncode(ECKeyPair::generatePair().address());
    tx.value = 1;
    // The chain id is part of what is signed. Nonce, gas and value would pass on this node; the id
    // one too high is what makes it refuse.
    const QByteArray signedTx = sender.signMessage(tx.parameters(), chainId + 1, 0, HashAlgorithm::Keccak256);
    const auto reply = runTask(service.eth().sendRawTransaction(signedTx));
    EXPECT_TRUE(reply.error.has_value());
    // A refused transaction uses up no nonce.
    EXPECT_EQ(runTask(service.eth().getTransactionCount(senderAddress)).getCount(), 0);
}
