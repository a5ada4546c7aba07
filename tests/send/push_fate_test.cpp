// A push is sent once and its fate is known. The local network's ledgers check
// what reaches them; a proxy between the wallet and them loses the push's reply
// (the connection closes, the reply never comes, a 500 comes instead) or loses
// the push itself. One push reaches the ledger at most; the outcome is "sent"
// when the chain knows the transaction and "not known yet" when it does not, never
// "not sent"; the user is shown the hash before the sheet closes; and the next
// send after a lost push pays once.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "common/fakes/fault_proxy.h"
#include "common/fakes/localnet_services.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/http_overrides.h"
#include "network/ruvscan_v2/ruvscan_api_client.h"
#include "ruv_keystore_loader/src/keystore/bitcoin.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "send/send_fixture.h"

using namespace send_flow;
using namespace send_test;
using ruv_web3::BigInt;

namespace {

const BigInt kOneCoin("1000000000000000000");
const QString kRuvRecipient = "0x00000000000012ab0099";
const QString kBtcRecipient = "mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn";

// The keystore of `key` under the RuvID the ledger registered for it.
ruv_keystore::Keystore withRuvId(const ruv_keystore::Keystore& k, const QString& ruvId)
{
    // Splits "0x" plus 20 hex digits into the two parts RuvId takes: "0x00000000000012ab0101"
    // gives the 16 digits "00000000000012ab" and the number 0x0101 = 257. The crypto part is
    // carried over unchanged, so the keystore still opens with the password it was made with.
    return ruv_keystore::Keystore(
        k.crypto(), k.pubHash(), k.address(),
        ruv_keystore::RuvId(ruvId.mid(2, 16), ruvId.right(4).toLongLong(nullptr, 16)), k.ethereum(),
        k.bitcoin(), k.id(), k.name(), k.role(), k.state(), k.createdAt(), k.version());
}

class PushFateTest : public ::testing::Test {
protected:
    // Runs before each test and sets up state that lives outside the fixture: the network, the
    // endpoint list and the HTTP limit. The endpoint list has to be loaded after the Bitcoin entry
    // has been pointed at the proxy, or Bitcoin pushes would pass the proxy by and no fault would
    // reach them.
    void SetUp() override
    {
        setNetwork(Network::LOCAL_NET);
        QJsonObject asset = localnet.endpointAsset();
        // Bitcoin goes through the proxy; the platform node is handed in below.
        QJsonObject bitcoin = asset.value("bitcoin").toObject();
        // toObject() returned a copy, so the changed object has to be put back into the asset on
        // the next line to have an effect.
        bitcoin.insert("providerApi", bitcoinProxy.baseUrl());
        asset.insert("bitcoin", bitcoin);
        loadApiListFromJson(QJsonDocument(asset).toJson(), Network::LOCAL_NET);
        // A reply that never comes ends the push after a second.
        AppHttpOverrides::install(1000);
        bench.password.answer = kPassword;
    }
    // The client factory is not a member of the fixture and would outlast it; clearing it keeps
    // this test's HTTP settings out of the tests that run after it.
    void TearDown() override { ruv_web3::setHttpClientFactory(nullptr); }

    // Wires the send process to the local ledgers. Pushes go through the proxies, where a fault
    // can hit them. With lookupWorks false both lookups throw, so a push that lost its reply
    // cannot be settled, whether or not the ledger took it.
    SendChainServices services(bool lookupWorks)
    {
        SendChainServices s;
        const QString node = gatewayProxy.baseUrl() + "/v1/rpc/node/1";
        // A local of this method, so the lambda below captures it by value: it is called during
        // the send, after this method has returned.
        s.anyRuvService = [node] {
            return std::make_shared<ruv_web3::Web3Service>(node, "0x00000000000000010001");
        };
        s.readUnspents = [this](QString address) { return bitcoin.getUnspents(address); };
        s.pushBitcoin = [this](QByteArray raw) { return bitcoin.pushRawTransaction(raw); };
        // A coroutine lambda reads its captures through the lambda object, which therefore has to
        // live until the task ends. send() runs the task to its end while the services still
        // exist. The exception is kept in the task and comes out where the lookup is awaited.
        s.findRuvTransaction = [lookupWorks](QString hash) -> QCoro::Task<bool> {
            if (!lookupWorks)
                throw std::runtime_error("the explorer answered 502");
            co_return co_await hasMainTransaction(hash, true);
        };
        s.findBitcoinTransaction = [this, lookupWorks](QString hash) -> QCoro::Task<bool> {
            if (!lookupWorks)
                throw std::runtime_error("the provider answered 502");
            co_return co_await bitcoin.hasTransaction(hash);
        };
        // The pause between two lookups of the same hash, kept short because a row whose push is
        // never found waits it out.
        s.lookupSpacingMs = 10;
        s.personalizeDb = &bench.personalizeDb;
        s.memoryDb = &bench.memoryDb;
        s.network = Network::LOCAL_NET;
        return s;
    }

    // Builds a new controller for each send, so nothing is remembered in the controller. What one
    // send leaves for the next is in the bench's databases and in the ledgers, which is where the
    // warning about an earlier send has to come from.
    SendOutcome send(const SendChainServices& s, const SendRequest& request)
    {
        SendController controller(s, bench.prompts());
        return runTask(controller.sendProcess(request));
    }

    // Members are built in the order they are declared and both proxies ask localnet for their
    // target address, so localnet has to stay first.
    fakes::LocalnetServices localnet;
    fakes::FaultProxy gatewayProxy{localnet.gateway().baseUrl()};
    fakes::FaultProxy bitcoinProxy{localnet.bitcoin().baseUrl()};
    btc::BitcoinProvider bitcoin{&btc::loadedEndpoints};
    // One bench serves all rows of a test: its address book, unsettled sends and list of shown
    // summaries keep growing. The rows stay apart by using their own key and recipient.
    SendBench bench;
};

} // namespace

TEST_F(PushFateTest, PlatformPushIsSentOnceAndItsFateIsKnown)
{
    // The same matcher picks the requests to disturb and the requests to count. Other calls to the
    // gateway, such as the one for the nonce, pass undisturbed.
    const auto pushes = fakes::FaultProxy::rpcMethod("ruv_sendRawTransaction");
    // 1.5 coins in the smallest unit, multiplied before dividing to stay in whole numbers: 15 ×
    // 10^18 / 10 = 1500000000000000000.
    const BigInt paid = BigInt(15) * kOneCoin / 10;
    int n = 0;
    for (const PushFateCase& c : kPushFateCases) {
        SCOPED_TRACE(c.name);
        // A new key for each row, 101 for the first, gives a sender whose nonce starts at 0 and
        // who has no unsettled send from the row before.
        const QByteArray key = privateKey(100 + ++n);
        const QString ruvId = localnet.platform().registerCitizen(
            fakes::RuvLedger::keyHashOf(ruv_web3::ECKeyPair(key).publicKeyBytes()));
        // Ten coins cover both sends of the row: twice 1.5 plus two fees.
        localnet.platform().mint(ruvId, 10 * kOneCoin);
        // The row number becomes the last four hex digits, so the first row pays
        // "0x00000000000012ab0001". A recipient nobody paid before makes the balance checks below
        // exact.
        const QString recipient = QStringLiteral("0x00000000000012ab%1").arg(n, 4, 16, QLatin1Char('0'));
        SendRequest request;
        request.networkCoin = coin("000000000001", "RUV");
        request.coin = request.networkCoin;
        request.keystore = withRuvId(makeKeystore(key), ruvId);
        request.recipientText = recipient;
        request.amountText = "1.5";
        request.selectedFee = FeeEstimateInfo(2, "wallet_send_fee_normal", BigInt(100) * 1000000000, 9, 18);
        request.coinBalance = 10 * kOneCoin;
        request.networkCoinBalance = 10 * kOneCoin;
        request.locale = QLocale::c();

        gatewayProxy.setFault(c.fault, pushes);
        // The proxy's count runs on over the rows, so each row compares against the count it
        // started with.
        const int before = gatewayProxy.count(pushes);
        const SendOutcome outcome = send(services(c.lookupWorks), request);

        EXPECT_EQ(gatewayProxy.count(pushes) - before, 1) << "one push, never a second";
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        // Looking up the ledger by the hash in the outcome also shows that the wallet knows the
        // right hash when no reply brought it one.
        EXPECT_EQ(localnet.platform().transaction(outcome.hash).has_value(), c.applied);
        EXPECT_EQ(localnet.platform().balance(recipient), c.applied ? paid : BigInt(0));
        // The address book keeps platform recipients without "0x", hence mid(2).
        EXPECT_TRUE(bench.addressRow("000000000001", recipient.mid(2))) << "sent and not known yet alike";
        if (c.status == SendOutcome::Status::Unsettled)
            expectToldNotKnownYet(bench.overlay, outcome.hash);

        // The next send, on a healthy connection, is one more transaction: the
        // lost one is never sent a second time behind the user's back.
        gatewayProxy.setFault(fakes::FaultProxy::Fault::None, {});
        // The same request goes out again with working lookups. Since the fault is gone, what the
        // ledger holds afterwards tells whether the first push was repeated.
        EXPECT_EQ(send(services(true), request).status, SendOutcome::Status::Sent);
        // The nonce counts the sender's transactions on the ledger. A first push that was lost
        // leaves 1 after the second send; a hidden repeat of it would make that 2.
        EXPECT_EQ(localnet.platform().nonce(ruvId), c.applied ? 2 : 1);
        EXPECT_EQ(localnet.platform().balance(recipient), c.applied ? 2 * paid : paid);
    }
}

TEST_F(PushFateTest, BitcoinPushIsSentOnceAndItsFateIsKnown)
{
    // The Bitcoin provider is called by path and not by a JSON-RPC method, so its pushes are
    // recognised by the end of the path.
    const auto pushes = fakes::FaultProxy::pathEndsWith("/txs/push");
    int n = 0;
    for (const PushFateCase& c : kPushFateCases) {
        SCOPED_TRACE(c.name);
        const QByteArray key = privateKey(200 + ++n);
        // The recipient's address comes from a second key, 300 + n, which no sender here uses. The
        // sender's change therefore never counts towards the balance checked below.
        const QString recipient = localnet.bitcoinLedger().addressOf(
            ruv_web3::ECKeyPair(privateKey(300 + n)).compressedPublicKeyBytes());
        SendRequest request;
        request.networkCoin = coin("020000000003", "BTC");
        request.coin = request.networkCoin;
        request.keystore = makeKeystore(key);
        request.recipientText = recipient;
        // With the coin's 8 decimals this is 0.001 × 10^8 = 100000 satoshi, the number the ledger
        // checks below expect.
        request.amountText = "0.001";
        request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", 20, 0, 8);
        // The balance is what the sheet would show. The coins actually spent are read from the
        // ledger as unspent outputs when the send runs.
        request.coinBalance = BigInt(fakes::LocalnetServices::kFaucetSatoshi);
        request.networkCoinBalance = request.coinBalance;
        request.locale = QLocale::c();

        bitcoinProxy.setFault(c.fault, pushes);
        const int before = bitcoinProxy.count(pushes);
        const SendOutcome outcome = send(services(c.lookupWorks), request);

        EXPECT_EQ(bitcoinProxy.count(pushes) - before, 1) << "one push, never a second";
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        EXPECT_EQ(localnet.bitcoinLedger().transaction(outcome.hash).has_value(), c.applied);
        EXPECT_EQ(localnet.bitcoinLedger().balance(recipient), c.applied ? 100000 : 0);
        EXPECT_TRUE(bench.addressRow("020000000003", recipient)) << "sent and not known yet alike";
        if (c.status == SendOutcome::Status::Unsettled)
            expectToldNotKnownYet(bench.overlay, outcome.hash);

        bitcoinProxy.setFault(fakes::FaultProxy::Fault::None, {});
        EXPECT_EQ(send(services(true), request).status, SendOutcome::Status::Sent);
        // 200000 means two separate payments arrived. If the second send had spent the outputs of
        // an applied first one, the recipient would have been paid once.
        EXPECT_EQ(localnet.bitcoinLedger().balance(recipient), c.applied ? 200000 : 100000);
    }
}

// A send left "not known yet" guards the next send of the coin: until the chain
// settles it, the summary names its hash before the user confirms, and the
// ledger holds what the user confirmed. A settled one is forgotten.
namespace {
// One row is two sends by the same key: the first always ends unsettled, the second shows what the
// wallet remembers of it.
struct EarlierSendCase {
    const char* name;
    fakes::FaultProxy::Fault fault; // of the first push; its lookup fails
    bool lookupWorksLater;          // the chain can be asked at the next send
    bool confirm;                   // the user confirms the next send
    bool warned;                    // the next summary names the first hash
};
// CloseAfter lets the push reach the ledger and loses the reply; CloseBefore loses the push. The
// warning is missing in the last row alone: there the chain is asked again and knows the hash.
// Asking again does not help in the third row, because the chain never got that transaction.
const EarlierSendCase kEarlierSendCases[] = {
    {"reply lost, lookups failing, confirmed", fakes::FaultProxy::Fault::CloseAfter, false, true, true},
    {"reply lost, lookups failing, closed", fakes::FaultProxy::Fault::CloseAfter, false, false, true},
    {"push lost, the chain asked again", fakes::FaultProxy::Fault::CloseBefore, true, true, true},
    {"reply lost, the chain asked again", fakes::FaultProxy::Fault::CloseAfter, true, true, false},
};
} // namespace

TEST_F(PushFateTest, PlatformSendAfterAnUnsettledOneNamesItFirst)
{
    const auto pushes = fakes::FaultProxy::rpcMethod("ruv_sendRawTransaction");
    int n = 0;
    for (const EarlierSendCase& c : kEarlierSendCases) {
        SCOPED_TRACE(c.name);
        const QByteArray key = privateKey(400 + ++n);
        const QString ruvId = localnet.platform().registerCitizen(
            fakes::RuvLedger::keyHashOf(ruv_web3::ECKeyPair(key).publicKeyBytes()));
        localnet.platform().mint(ruvId, 10 * kOneCoin);
        SendRequest request;
        request.networkCoin = coin("000000000001", "RUV");
        request.coin = request.networkCoin;
        request.keystore = withRuvId(makeKeystore(key), ruvId);
        // Starts at 0x101, so the first row pays "0x00000000000012ab0101".
        request.recipientText =
            QStringLiteral("0x00000000000012ab%1").arg(0x100 + n, 4, 16, QLatin1Char('0'));
        request.amountText = "1";
        request.selectedFee = FeeEstimateInfo(2, "wallet_send_fee_normal", BigInt(100) * 1000000000, 9, 18);
        request.coinBalance = 10 * kOneCoin;
        request.networkCoinBalance = 10 * kOneCoin;
        request.locale = QLocale::c();

        gatewayProxy.setFault(c.fault, pushes);
        // Lookups fail here in every row, so even a push the ledger took ends as not known yet.
        const SendOutcome first = send(services(false), request);
        // Stops the test on failure, since the checks that follow compare against this send's
        // hash.
        ASSERT_EQ(first.status, SendOutcome::Status::Unsettled) << first.error.toStdString();
        // Asked of the ledger itself, so the nonce expected below follows from what arrived and
        // not from the name of the fault.
        const bool firstApplied = localnet.platform().transaction(first.hash).has_value();
        // Earlier rows leave unsettled sends of the same coin in this database. They belong to
        // other keystores and must not be named here.
        EXPECT_TRUE(bench.summary.shown.last().earlierHash.isEmpty());

        gatewayProxy.setFault(fakes::FaultProxy::Fault::None, {});
        bench.summary.confirm = c.confirm;
        const SendOutcome second = send(services(c.lookupWorksLater), request);
        // The bench is shared, so the answer is put back to yes; otherwise the next row's first
        // send would be cancelled before its push.
        bench.summary.confirm = true;
        // The hash has to be on the summary also when the user then closes it, as in the second
        // row.
        EXPECT_EQ(bench.summary.shown.last().earlierHash, c.warned ? first.hash : QString());
        EXPECT_EQ(second.status, c.confirm ? SendOutcome::Status::Sent : SendOutcome::Status::Cancelled);
        // Each transaction on the ledger adds one. The four rows give 1+1, 1+0, 0+1 and 1+1.
        EXPECT_EQ(localnet.platform().nonce(ruvId), int(firstApplied) + int(c.confirm));
        // The record is kept by keystore and coin. A second send that goes through does not clear
        // the first: in rows one and three the first is still open after it, and has to be named
        // again next time.
        EXPECT_EQ(runTask(bench.personalizeDb.findUnsettledSend(request.keystore->pubHash(), "000000000001")
                              .getSingleOrNull())
                      .has_value(),
                  c.warned)
            << "kept until settled";
    }
}

TEST_F(PushFateTest, BitcoinSendAfterAnUnsettledOneNamesItFirst)
{
    const auto pushes = fakes::FaultProxy::pathEndsWith("/txs/push");
    int n = 0;
    for (const EarlierSendCase& c : kEarlierSendCases) {
        SCOPED_TRACE(c.name);
        // Senders use the keys from 501 and recipients those from 601, so each row starts with a
        // recipient that holds nothing.
        const QByteArray key = privateKey(500 + ++n);
        const QString recipient = localnet.bitcoinLedger().addressOf(
            ruv_web3::ECKeyPair(privateKey(600 + n)).compressedPublicKeyBytes());
        SendRequest request;
        request.networkCoin = coin("020000000003", "BTC");
        request.coin = request.networkCoin;
        request.keystore = makeKeystore(key);
        request.recipientText = recipient;
        request.amountText = "0.001";
        request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", 20, 0, 8);
        request.coinBalance = BigInt(fakes::LocalnetServices::kFaucetSatoshi);
        request.networkCoinBalance = request.coinBalance;
        request.locale = QLocale::c();

        bitcoinProxy.setFault(c.fault, pushes);
        // As on the platform, the failing lookup leaves the push open even when the ledger has it.
        const SendOutcome first = send(services(false), request);
        ASSERT_EQ(first.status, SendOutcome::Status::Unsettled) << first.error.toStdString();
        const bool firstApplied = localnet.bitcoinLedger().transaction(first.hash).has_value();

        bitcoinProxy.setFault(fakes::FaultProxy::Fault::None, {});
        bench.summary.confirm = c.confirm;
        const SendOutcome second = send(services(c.lookupWorksLater), request);
        bench.summary.confirm = true;
        EXPECT_EQ(bench.summary.shown.last().earlierHash, c.warned ? first.hash : QString());
        EXPECT_EQ(second.status, c.confirm ? SendOutcome::Status::Sent : SendOutcome::Status::Cancelled);
        // 0.001 BTC for each transaction that arrived: reply lost and confirmed gives 200000,
        // reply lost and closed 100000, push lost and confirmed 100000.
        EXPECT_EQ(localnet.bitcoinLedger().balance(recipient), 100000 * (int(firstApplied) + int(c.confirm)));
        EXPECT_EQ(runTask(bench.personalizeDb.findUnsettledSend(request.keystore->pubHash(), "020000000003")
                              .getSingleOrNull())
                      .has_value(),
                  c.warned)
            << "kept until settled";
    }
}

// An Ethereum node that refuses the push as one it may already have: asked for
// the hash and the nonce, it tells the push apart from another transaction that
// took the same nonce, which stays "not sent".
TEST(PushFate, EthereumRefusalIsSettledByTheHashAndTheNonce)
{
    // The hash is decisive when the node knows it. Otherwise a nonce that moved from 5 to 6 means
    // another transaction took the place, so this one failed; a nonce still at 5 leaves it open.
    // The last row's text is not sent by the node: it is what the client makes of the 400 status.
    const struct {
        const char* name;
        QString refusal;
        QString nonceAfter;
        bool knowsHash;
        SendOutcome::Status status;
        int pushStatus = 200;
    } cases[] = {
        {"nonce taken by another", "nonce too low", "0x6", false, SendOutcome::Status::Failed},
        {"nonce taken by the push", "nonce too low", "0x6", true, SendOutcome::Status::Sent},
        {"already known, nonce free", "already known", "0x5", false, SendOutcome::Status::Unsettled},
        {"refused before it was read", "Failed to load post (400)", "0x6", false, SendOutcome::Status::Failed,
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendBench bench;
        bench.password.answer = kPassword;
        fakes::FakeHttpServer node;
        // The first answer, 0x5, is the nonce the transaction is signed with. Later ones give the
        // nonce after the refusal, so the order in which the sender asks matters to this node.
        int counts = 0;
        node.on("/", [&](const fakes::Request& request) {
            const QJsonObject call = request.json();
            const QString method = call.value("method").toString();
            // The id is copied from the request, as JSON-RPC asks. A method not handled below gets
            // a reply with neither result nor error.
            QJsonObject reply{{"jsonrpc", "2.0"}, {"id", call.value("id")}};
            if (method == "eth_chainId")
                reply.insert("result", "0x3");
            else if (method == "eth_getTransactionCount")
                reply.insert("result", counts++ == 0 ? "0x5" : c.nonceAfter);
            else if (method == "eth_sendRawTransaction" && c.pushStatus != 200)
                return fakes::Reply::json(QJsonObject{{"message", "bad request"}}, c.pushStatus);
            else if (method == "eth_sendRawTransaction")
                reply.insert("error", QJsonObject{{"code", -32000}, {"message", c.refusal}});
            else if (method == "eth_getTransactionByHash")
                reply.insert("result",
                             c.knowsHash
                                 ? QJsonValue(QJsonObject{{"hash", call.value("params").toArray().at(0)}})
                                 : QJsonValue(QJsonValue::Null));
            return fakes::Reply::json(reply);
        });
        SendChainServices services;
        // Holds the node by reference. The node is declared earlier in the loop body than the
        // services and the controller, so it outlives both.
        services.ethService = [&node] {
            return std::make_shared<ruv_web3::eth::Web3Service>(node.baseUrl());
        };
        // The same chain the node reports as "0x3".
        services.ethChainId = 3;
        services.lookupSpacingMs = 0;
        services.personalizeDb = &bench.personalizeDb;
        services.memoryDb = &bench.memoryDb;
        services.network = Network::TEST_NET;
        SendRequest request;
        request.networkCoin = coin("010000000002", "ETH");
        request.coin = request.networkCoin;
        request.keystore = makeKeystore(privateKey(11));
        // All lower case, so the address carries no checksum that would have to match.
        request.recipientText = "0x" + QString(40, 'b');
        request.amountText = "1";
        request.selectedFee = FeeEstimateInfo(300, "wallet_send_fee_normal", BigInt(1000000000), 9, 18);
        request.coinBalance = 10 * kOneCoin;
        request.networkCoinBalance = request.coinBalance;
        request.locale = QLocale::c();

        SendController controller(services, bench.prompts());
        const SendOutcome outcome = runTask(controller.sendProcess(request));
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        // Filed unless it was not sent.
        EXPECT_EQ(bench.addressRow("010000000002", QString(40, 'b')).has_value(),
                  c.status != SendOutcome::Status::Failed);
        // A failed send has to carry the node's reason, or for the last row the client's, so that
        // the user can be told why.
        if (c.status == SendOutcome::Status::Failed)
            EXPECT_TRUE(outcome.error.contains(c.refusal)) << outcome.error.toStdString();
    }
}
