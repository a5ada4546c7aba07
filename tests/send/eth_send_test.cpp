// Ether and ERC-20 sends end to end through the send process against a real
// Ethereum node (the pinned ganache of tests/ethnode) running the endpoint asset's
// chain id; the token is MinimalToken (erc20/), deployed by the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "data/number_ext.h"
#include "network/api_list.h"
#include "network/app_preferences.h"
#include "network/ethereum_settings.h"
#include "network/http_overrides.h"
#include "network/web3_provider.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/response/response.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "send/send_fixture.h"

using namespace send_flow;
using namespace send_test;
using namespace ruv_web3;

// Receipts and transactions are read as plain JSON objects.
template <> struct ruv_web3::ResultCodec<QJsonObject> {
    // Both directions pass the object through unchanged, so the tests read fields by their
    // JSON-RPC names and get quantities as the hex texts the node sends.
    static QJsonObject revert(const QJsonValue& raw) { return json_read::requireObject(raw, "result"); }
    static OrderedJson subJson(const QJsonObject& value) { return OrderedJson::fromJsonValue(value); }
};

namespace {

// For calls whose result is one text: a hash, a hex quantity or the bytes returned by a contract.
class TextResult : public ResponseOf<TextResult, QString> {};
class ObjectResult : public ResponseOf<ObjectResult, QJsonObject> {};

// A 32-byte ABI word of a number, and of the text's length and padded bytes.
QByteArray word(const BigInt& value)
{
    // ABI numbers are right-aligned: word(6) is 31 zero bytes followed by 06.
    return padLeft(bigIntBytes(value), 32);
}
QByteArray textTail(const QByteArray& text)
{
    QByteArray padded = text;
    // The outer % 32 keeps a text that already fills its words from gaining a word of zeros: 10
    // bytes get 22 zeros, while 32 bytes get (32 - 0) % 32 = 0.
    padded.append(QByteArray((32 - text.size() % 32) % 32, '\0'));
    return word(text.size()) + padded;
}

// The chain id the test network's asset names.
qint64 assetChainId()
{
    QFile asset(":/resources/raws/testnet_info.json");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(asset.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(asset.readAll()).object();
    // A missing or non-numeric chain id comes out as 0, which the suite's set-up rejects.
    return root.value("ethereum").toObject().value("chainId").toInteger();
}

// One node process and one deployed token serve the whole suite, so chain state carries over from
// test to test. Tests therefore compare the sender's balances and nonces with values read just
// before a send, and pay to freshly made addresses. The bench, keystore, services and request are
// new for each test.
class EthSendTest : public ::testing::Test {
public:
    // The order matters: the chain id is an argument of the node, the node's first line gives the
    // port and the key, and the deployment needs both.
    static void SetUpTestSuite()
    {
        chainId = assetChainId();
        ASSERT_GT(chainId, 0);
        node = new QProcess;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", PEXLO_ETHNODE_MODULES);
        node->setProcessEnvironment(environment);
        // Only the error output is forwarded to the console; standard output stays a pipe, because
        // the node announces itself there.
        node->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node->start(PEXLO_NODE_EXECUTABLE, {PEXLO_ETHNODE_SCRIPT, QString::number(chainId)});
        ASSERT_TRUE(node->waitForStarted(10000));
        // Output may arrive in pieces, so the loop waits until a whole line is buffered. The 60
        // seconds apply to each wait, not to the start as a whole.
        while (!node->canReadLine())
            ASSERT_TRUE(node->waitForReadyRead(60000)) << "the Ethereum node did not start";
        const QJsonObject info = QJsonDocument::fromJson(node->readLine()).object();
        url = QStringLiteral("http://127.0.0.1:%1").arg(info.value("port").toInt());
        // mid(2) drops the 0x prefix before decoding. The suite owns this array until tear-down
        // deletes it.
        senderKey = new QByteArray(hexDecode(info.value("secretKey").toString().mid(2)));
        // The signatures carry the chain id, so a node running another one would make the sends
        // fail for a reason the tests do not mean to check.
        ASSERT_EQ(info.value("chainId").toInteger(), chainId);
        deployToken();
    }

    static void TearDownTestSuite()
    {
        // Closing the child's standard input gives it an end of file; it then has ten seconds to
        // exit by itself before it is killed.
        node->closeWriteChannel();
        if (!node->waitForFinished(10000))
            node->kill();
        delete node;
        senderKey->fill('\0');
        delete senderKey;
    }

    // Asks the node directly and waits for the reply. It uses url, not services.ethService, so the
    // checks stay independent of the wallet's own service and are untouched by the faults that the
    // push test puts in front of it.
    template <typename Response> static Response raw(const char* method, OrderedJson params)
    {
        return Response::fromJsonString(
            runTask(eth::postRequest(QUrl(url), method, std::move(params), nullptr)));
    }

    // expectMined compares the node's "from" with this text as it stands, so both must use the
    // same letter case.
    static QString senderAddress() { return "0x" + hexEncode(ECKeyPair(*senderKey).address()); }

    // MinimalToken("Test Token", "TT", 6, 10^12) from the node's own unlocked account.
    static void deployToken()
    {
        QFile bin(QStringLiteral(PEXLO_TEST_DATA_DIR) + "/erc20/MinimalToken.bin");
        ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
        const QByteArray code = hexDecode(QString::fromLatin1(bin.readAll().trimmed()));
        // Constructor arguments follow the code: four head words, then the two texts. The head is
        // 4 × 32 = 128 bytes, so the name starts at 0x80. Its length word and one padded word take
        // 64 bytes, which puts the symbol at 192, or 0xc0. A name longer than 32 bytes would move
        // that second offset. The supply of 10^12 units is 1,000,000 tokens at 6 decimals.
        const QByteArray args = word(0x80) + word(0xc0) + word(6) + word(BigInt("1000000000000")) +
                                textTail("Test Token") + textTail("TT");
        // The node signs this one itself, with a gas limit of 0x2dc6c0 = 3,000,000. It uses up a
        // nonce of the sender, so the tests read the starting nonce instead of assuming 0.
        const QString hash =
            raw<TextResult>("eth_sendTransaction", OrderedJson::array({OrderedJson::object({
                                                       {"from", senderAddress()},
                                                       {"data", "0x" + hexEncode(code + args)},
                                                       {"gas", "0x2dc6c0"},
                                                   })}))
                .requireResult();
        const QJsonObject receipt = receiptOf(hash);
        ASSERT_EQ(receipt.value("status").toString(), "0x1");
        // Kept without the 0x prefix, as 40 hex digits for 20 bytes; callers add the prefix where
        // the node needs it.
        token = receipt.value("contractAddress").toString().mid(2);
        ASSERT_EQ(token.size(), 40);
    }

    // Asks once, without polling, so it relies on the node having mined the transaction by the
    // time its hash is returned.
    static QJsonObject receiptOf(const QString& hash)
    {
        return raw<ObjectResult>("eth_getTransactionReceipt", OrderedJson::array({hash})).requireResult();
    }
    static QJsonObject transactionOf(const QString& hash)
    {
        return raw<ObjectResult>("eth_getTransactionByHash", OrderedJson::array({hash})).requireResult();
    }
    // The balance in wei as of the latest block.
    static BigInt balanceOf(const QString& address)
    {
        return hexToBigInt(
            raw<TextResult>("eth_getBalance", OrderedJson::array({address, "latest"})).requireResult());
    }
    // Runs the contract's balanceOf through eth_call, which makes no transaction and so changes
    // neither the nonce nor the Ether balance. The result is one 32-byte word, read as a count of
    // the token's smallest units.
    static BigInt tokenBalanceOf(const QString& address)
    {
        const QByteArray data = eth::ErcFunctionCoder::encode(eth::ErcFunction::balanceOf(address));
        const QString result =
            raw<TextResult>("eth_call",
                            OrderedJson::array({OrderedJson::object(
                                                    {{"to", "0x" + token}, {"data", "0x" + hexEncode(data)}}),
                                                "latest"}))
                .requireResult();
        return hexToBigInt(result);
    }
    // The number of the address's mined transactions, which is also the nonce its next one must
    // carry.
    static BigInt nonceOf(const QString& address)
    {
        return hexToBigInt(raw<TextResult>("eth_getTransactionCount", OrderedJson::array({address, "latest"}))
                               .requireResult());
    }
    static BigInt gasPrice()
    {
        return hexToBigInt(raw<TextResult>("eth_gasPrice", OrderedJson::array()).requireResult());
    }

    // Prepares a plain Ether send that lacks only a recipient and an amount. Balances are
    // snapshots of this moment, so a test that sends more than once has to read them again.
    void SetUp() override
    {
        bench.password.answer = kPassword;
        // url is static, so the lambda captures nothing. Tests replace this function to route the
        // wallet through a proxy or through the shared provider.
        services.ethService = [] { return std::make_shared<eth::Web3Service>(url); };
        // The services hold plain pointers into bench, which is declared before them and therefore
        // outlives them.
        services.personalizeDb = &bench.personalizeDb;
        services.memoryDb = &bench.memoryDb;
        services.network = Network::TEST_NET;
        services.ethChainId = chainId;
        request.networkCoin = coin("010000000002", "ETH");
        // The coin being the network coin itself is what makes this an Ether send; token tests
        // replace coin and leave networkCoin to pay the fee.
        request.coin = request.networkCoin;
        request.keystore = keystore;
        // The price is the node's own at this moment, and expectMined holds the mined transaction
        // to exactly this figure.
        request.selectedFee = FeeEstimateInfo(300, "wallet_send_fee_normal", gasPrice(), 9, 18);
        request.coinBalance = balanceOf(senderAddress());
        request.networkCoinBalance = request.coinBalance;
        // A fixed locale keeps "1.25" readable whatever the machine's settings are.
        request.locale = QLocale::c();
    }

    // Each send gets its own controller, so what carries over between two sends is held in the
    // services, the bench, the request and the chain.
    SendOutcome send()
    {
        SendController controller(services, bench.prompts());
        return runTask(controller.sendProcess(request));
    }

    // The mined transaction: sender, recipient, gas, price, EIP-155 v, receipt status.
    void expectMined(const QString& hash, const QString& to, const BigInt& gas, const BigInt& value,
                     const BigInt& nonce)
    {
        const QJsonObject tx = transactionOf(hash);
        EXPECT_EQ(tx.value("from").toString(), senderAddress());
        // The recipient is compared in lower case on both sides, so a mixed-case checksum address
        // still matches.
        EXPECT_EQ(tx.value("to").toString().toLower(), to.toLower());
        EXPECT_EQ(hexToBigInt(tx.value("gas").toString()), gas);
        EXPECT_EQ(hexToBigInt(tx.value("gasPrice").toString()), request.selectedFee->price());
        EXPECT_EQ(hexToBigInt(tx.value("value").toString()), value);
        EXPECT_EQ(hexToBigInt(tx.value("nonce").toString()), nonce);
        const BigInt v = hexToBigInt(tx.value("v").toString());
        // EIP-155 sets v to chainId × 2 + 35 plus a parity bit of 0 or 1; chain 1, for example,
        // gives 37 or 38. This shows that the signature is bound to the node's chain.
        EXPECT_TRUE(v == chainId * 2 + 35 || v == chainId * 2 + 36) << v.str();
        // A reverted transaction is mined too, so being found by its hash does not prove success;
        // the receipt's status does.
        EXPECT_EQ(receiptOf(hash).value("status").toString(), "0x1");
    }

    // Static, because they are filled once for the suite and shared by the fixture objects that
    // the tests create.
    static inline QProcess* node = nullptr;
    static inline QString url;
    static inline qint64 chainId = 0;
    static inline QByteArray* senderKey = nullptr;
    static inline QString token;

    SendBench bench;
    // Built before SetUp runs, so senderKey must already have been filled by the suite's set-up.
    ruv_keystore::Keystore keystore = makeKeystore(*senderKey);
    SendChainServices services;
    SendRequest request;
};

} // namespace

TEST_F(EthSendTest, EtherThenTokenTransfersAreMinedWithConsecutiveNonces)
{
    // A new key pair has no earlier balance or address row, so the recipient's figures can be
    // checked as absolute values.
    const QString recipient = "0x" + hexEncode(ECKeyPair::generatePair().address());
    const BigInt senderBefore = balanceOf(senderAddress());
    const BigInt firstNonce = nonceOf(senderAddress());
    request.recipientText = recipient;
    request.amountText = "1.25";

    const SendOutcome ether = send();
    ASSERT_EQ(ether.status, SendOutcome::Status::Sent) << ether.error.toStdString();
    const BigInt amount("1250000000000000000");
    // 29000 is the gas limit. What the transfer really burned is read from the receipt below and
    // may be less.
    expectMined(ether.hash, recipient, 29000, amount, firstNonce);
    const BigInt gasUsed = hexToBigInt(receiptOf(ether.hash).value("gasUsed").toString());
    EXPECT_EQ(balanceOf(recipient), amount);
    // The sender pays for the gas used, not for the limit, on top of the amount.
    EXPECT_EQ(balanceOf(senderAddress()), senderBefore - amount - gasUsed * request.selectedFee->price());
    // The fee shown is gas × price in whole Ether, exactly.
    EXPECT_EQ(ValueConverter::decimalStringToBigInt(bench.summary.shown.first().fee, 18, QLocale::c()),
              BigInt(29000) * request.selectedFee->price());
    EXPECT_EQ(bench.summary.shown.first().feeUnit, "ETH");
    // Address rows are looked up by coin id and by the address without its 0x prefix.
    const auto row = bench.addressRow("010000000002", recipient.mid(2));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->useCount, 1);

    // The token: its own 6 decimals, sent to the contract, value 0.
    request.coin = coin("010000000009", "TT", token);
    request.coin.dappType = "erc20"; // the token's kind, as the coin list may name it
    // The Ether send has changed the balance, so both are read again: the token's in its own
    // units, the network coin's in wei for the fee.
    request.coinBalance = tokenBalanceOf(senderAddress());
    request.networkCoinBalance = balanceOf(senderAddress());
    // Uses all six decimals: 12.345678 × 10^6 = 12345678 units, the number expected in the call
    // data and in the recipient's token balance.
    request.amountText = "12.345678";
    request.decimals = 6; // as the sheet read them
    const SendOutcome tokens = send();
    ASSERT_EQ(tokens.status, SendOutcome::Status::Sent) << tokens.error.toStdString();
    const QJsonObject tx = transactionOf(tokens.hash);
    // The token's gas limit is not fixed, so the value is taken from the transaction itself and
    // bounded by the next check. The recipient is the contract, no Ether moves, and the nonce
    // follows the Ether send's.
    expectMined(tokens.hash, "0x" + token, hexToBigInt(tx.value("gas").toString()), 0, firstNonce + 1);
    // 21000 is the base cost of any transaction, so a contract call has to be allowed more.
    EXPECT_GT(hexToBigInt(tx.value("gas").toString()), 21000);
    EXPECT_EQ(tx.value("input").toString(), "0x" + hexEncode(eth::ErcFunctionCoder::encode(
                                                       eth::ErcFunction::transfer(recipient, 12345678))));
    EXPECT_EQ(tokenBalanceOf(recipient), 12345678);
    EXPECT_EQ(bench.summary.shown.last().amount, "12.345678");
    EXPECT_EQ(bench.summary.shown.last().amountUnit, "TT");
    EXPECT_EQ(bench.summary.shown.last().feeUnit, "ETH"); // Ether pays the token's fee
    // The row stays under Ether's coin id although a token was sent, so the second send to this
    // address raises the same count to 2.
    EXPECT_EQ(bench.addressRow("010000000002", recipient.mid(2))->useCount, 2);
}

// Each case spoils one part of an otherwise valid Ether or token send. The unchanged nonce then
// shows that no transaction of the sender was mined.
TEST_F(EthSendTest, NothingIsSentForAWrongPasswordOrAnotherChain)
{
    struct Case {
        const char* name;
        std::function<void(EthSendTest&)> arrange;
        SendOutcome::Status status;
        QString toastKey;
        // 0 means the send was refused before the password prompt; 1 means it got as far as asking
        // and stopped afterwards.
        int passwordAsked;
    };
    using S = SendOutcome::Status;
    const Case cases[] = {
        {"wrong password, the sheet then closed", [](EthSendTest& t) { t.bench.password.answer = "not it"; },
         S::Cancelled, SendToastKeys::passwordEmpty, 1},
        {"node of another chain", [](EthSendTest& t) { t.services.ethChainId = chainId + 1; }, S::Failed,
         SendToastKeys::transactionError, 1},
        {"no chain id for the network", [](EthSendTest& t) { t.services.ethChainId.reset(); }, S::Failed,
         SendToastKeys::transactionError, 1},
        {"token estimate refused (amount above the holding)",
         [](EthSendTest& t) {
             t.request.coin = coin("010000000009", "TT", token);
             // The claimed holding of 10^21 units lets the amount pass a comparison with the
             // balance, so the refusal has to come from the estimate.
             t.request.coinBalance = BigInt("1000000000000000000000");
             // 100,000,000 tokens at 6 decimals are 10^14 units, a hundred times the supply of
             // 10^12.
             t.request.amountText = "100000000"; // more than the supply
         },
         S::Invalid, SendToastKeys::prepareError, 0},
        // The sheet scaled the amount by other decimals than the token now names.
        {"token decimals other than the sheet's",
         [](EthSendTest& t) {
             t.request.coin = coin("010000000009", "TT", token);
             t.request.decimals = 18;
             // The holding is scaled by 10^12 to match the wrong 18 decimals. "1" then reads as
             // 10^18 units and is still covered, which leaves the mismatch in decimals as the
             // reason to refuse.
             t.request.coinBalance = tokenBalanceOf(senderAddress()) * BigInt("1000000000000");
             t.request.amountText = "1";
         },
         S::Invalid, SendToastKeys::prepareError, 0},
    };
    // The cases share one fixture object, so everything an earlier case may have changed is put
    // back first. arrange runs last, because it overrides these defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.decimals.reset();
        bench.summary.shown.clear();
        bench.password.asked = 0;
        bench.password.answer = kPassword;
        services.ethChainId = chainId;
        request.coin = request.networkCoin;
        request.coinBalance = balanceOf(senderAddress());
        request.recipientText = "0x" + hexEncode(ECKeyPair::generatePair().address());
        request.amountText = "0.5";
        c.arrange(*this);
        const BigInt nonceBefore = nonceOf(senderAddress());
        const SendOutcome outcome = send();
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        EXPECT_EQ(outcome.toastKey, c.toastKey);
        EXPECT_EQ(bench.password.asked, c.passwordAsked);
        EXPECT_EQ(nonceOf(senderAddress()), nonceBefore);
        // The overlay must be gone after a refusal or failure as well.
        EXPECT_FALSE(bench.overlay.showing);
    }
}

// A push is sent once and its fate is known: the node takes the push but its
// reply is lost (or the push itself is); the wallet asks the node for the
// transaction's own hash (Keccak-256 of the signed bytes) and its nonce.
TEST_F(EthSendTest, PushIsSentOnceAndItsFateIsKnown)
{
    // The proxy stands between the wallet and the node. The fixture's own reads go straight to
    // url, so they neither hit the faults nor count as pushes.
    fakes::FaultProxy proxy(url);
    // One matcher serves both the fault and the count, so both apply to the same requests.
    const auto pushes = fakes::FaultProxy::rpcMethod("eth_sendRawTransaction");
    AppHttpOverrides::install(1000); // a reply that never comes ends the push after a second
    services.ethService = [through = proxy.baseUrl()] { return std::make_shared<eth::Web3Service>(through); };
    // Keeps the pauses between repeated lookups short, so that the cases do not add up to a slow
    // test.
    services.lookupSpacingMs = 10;
    for (const PushFateCase& c : kPushFateCases) {
        SCOPED_TRACE(c.name);
        const QString recipient = "0x" + hexEncode(ECKeyPair::generatePair().address());
        request.recipientText = recipient;
        request.amountText = "0.5";
        // Earlier cases have spent Ether, so the balances are read again for each one.
        request.coinBalance = balanceOf(senderAddress());
        request.networkCoinBalance = request.coinBalance;
        const BigInt nonce = nonceOf(senderAddress());

        // The push gets its fault first. Where the case also breaks the lookup, a second fault
        // closes the requests by hash, and the wallet cannot find out what became of the push.
        proxy.setFault(c.fault, pushes);
        if (!c.lookupWorks)
            proxy.addFault(fakes::FaultProxy::Fault::CloseBefore,
                           fakes::FaultProxy::rpcMethod("eth_getTransactionByHash"));
        // The proxy counts across all cases, so only the difference belongs to this send.
        const int before = proxy.count(pushes);
        const SendOutcome outcome = send();

        EXPECT_EQ(proxy.count(pushes) - before, 1) << "one push, never a second";
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        // The nonce moves exactly when the node applied the push, whatever the wallet was told
        // about it.
        EXPECT_EQ(nonceOf(senderAddress()), nonce + (c.applied ? 1 : 0));
        EXPECT_EQ(balanceOf(recipient), c.applied ? BigInt("500000000000000000") : BigInt(0));
        EXPECT_TRUE(bench.addressRow("010000000002", recipient.mid(2))) << "sent and not known yet alike";
        // An unsettled send still returns its hash for the user. In the other cases the
        // transaction must be found on the chain, even if the reply to its push was lost.
        if (c.status == SendOutcome::Status::Unsettled)
            expectToldNotKnownYet(bench.overlay, outcome.hash);
        else
            expectMined(outcome.hash, recipient, 29000, BigInt("500000000000000000"), nonce);

        // With the faults off, the next send must go through. After an applied push it takes the
        // following nonce, two in all; after a lost push it reuses the free one, so the total
        // rises by one.
        proxy.setFault(fakes::FaultProxy::Fault::None, {});
        request.coinBalance = balanceOf(senderAddress());
        request.networkCoinBalance = request.coinBalance;
        EXPECT_EQ(send().status, SendOutcome::Status::Sent);
        EXPECT_EQ(nonceOf(senderAddress()), nonce + (c.applied ? 2 : 1));
    }
    // Drops the HTTP client override, which is global and would otherwise reach later tests with
    // its one-second limit.
    setHttpClientFactory(nullptr);
}

// The test network ships no Ethereum node: until the user sets one nothing is
// asked of Ethereum. A node is checked by its chain id before it is kept; once
// kept, the endpoint list takes it and an Ether send goes through it.
TEST_F(EthSendTest, TheUsersNodeIsCheckedThenUsedInPlaceOfTheListsNone)
{
    const QString key = ethereum_settings::nodePreferenceKey(Network::TEST_NET);
    // A node left in the settings by an earlier run would hide the asset's empty entry.
    QSettings().remove(key);
    QFile asset(apiAssetPath(Network::TEST_NET));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const QByteArray assetText = asset.readAll();
    loadApiListFromJson(assetText, Network::TEST_NET);
    EXPECT_TRUE(ethereumApi().infura.infuraJsonRpc.isEmpty());

    struct Case {
        const char* name;
        QString node;
        std::optional<qint64> chainId;
        bool ok;
    };
    // The first two cases use the same running node and differ only in the chain id asked for.
    // Port 1 stands for an address where nothing listens.
    const Case cases[] = {
        {"the node of the network's chain", url, chainId, true},
        {"a node of another chain", url, 1, false},
        {"no node there", QStringLiteral("http://127.0.0.1:1"), chainId, false},
        {"not a web address", QStringLiteral("ftp://127.0.0.1/"), chainId, false},
        {"no address at all", QString(), chainId, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ethereum_settings::Check check = runTask(ethereum_settings::checkNode(c.node, c.chainId));
        EXPECT_EQ(check.ok, c.ok);
        // A reason is given exactly when the check fails.
        EXPECT_EQ(check.reason.isEmpty(), c.ok) << check.reason.toStdString();
    }

    // The preference is read while the list loads, so it has to be written before the same asset
    // text is loaded again.
    app_preferences::writeText(key, url);
    loadApiListFromJson(assetText, Network::TEST_NET);
    // Removed right after loading, so that a later failure cannot leave it in the settings; the
    // loaded list keeps the address.
    QSettings().remove(key);
    EXPECT_EQ(ethereumApi().infura.infuraJsonRpc, url);
    Web3Provider::setEthRpcUrl(ethereumApi().infura.infuraJsonRpc);
    services.ethService = [] { return Web3Provider::ethWeb3Service(); };
    // The chain id also comes from the loaded list here, so this send depends on the endpoint list
    // for both the node and the chain.
    services.ethChainId = ethereumApi().chainIdFor(Network::TEST_NET);
    const QString recipient = "0x" + hexEncode(ECKeyPair::generatePair().address());
    request.recipientText = recipient;
    request.amountText = "0.5";
    const SendOutcome sent = send();
    ASSERT_EQ(sent.status, SendOutcome::Status::Sent) << sent.error.toStdString();
    EXPECT_EQ(balanceOf(recipient), BigInt("500000000000000000"));
    // The provider is shared by the whole process, so its address is cleared for the tests that
    // follow.
    Web3Provider::setEthRpcUrl(QString());
}
