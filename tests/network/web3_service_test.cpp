// Both JSON-RPC clients against a fake node: the exact requests they send and how
// they read the replies, including failures of the node and of the transport.
#include <functional>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "network/http_overrides.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/json_rpc_transport.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/log_print.h"

using namespace ruv_web3;

namespace {
// The body the client must have sent: members in envelope order, params verbatim.
QByteArray expectedBody(const QJsonObject& call, const char* method, const char* params)
{
    // The id is taken from the call the fake received, since the counter runs on from call to call
    // and its value cannot be foreseen here; all the rest is compared byte for byte. With id 7,
    // eth_gasPrice and [] this gives {"id":7,"jsonrpc":"2.0","method":"eth_gasPrice","params":[]}.
    return "{\"id\":" + QByteArray::number(call.value("id").toInteger()) +
           ",\"jsonrpc\":\"2.0\",\"method\":\"" + method + "\",\"params\":" + params + "}";
}

// One round trip: the fake is told to answer method with result, run makes the call and checks the
// value read from the reply, and the test then compares the request body with method and params.
struct Exchange {
    const char* method;
    const char* params; // exactly as sent
    QJsonValue result;  // what the fake answers
    // The lambdas capture the test's service by reference and ignore the argument, so they must
    // run while that service is alive.
    std::function<void(fakes::RpcScript&)> run;
};
} // namespace

class Web3ServiceTest : public ::testing::Test {
protected:
    fakes::FakeJsonRpcNode node;
};

TEST_F(Web3ServiceTest, RuvelantMethodsSendExactRequestsAndReadReplies)
{
    // The /rpc path is there to show that the service posts to the whole URL and not just to its
    // host.
    Web3Service service(node.baseUrl() + "/rpc", "0xnode");
    const QString r = "0x00000000000000010001";
    const QString contract = "0x1234";
    const Exchange exchanges[] = {
        {"ruv_getBalance", R"(["0x00000000000000010001","latest"])", "0x0",
         [&](auto&) { EXPECT_EQ(runTask(service.ruv().getBalance(r)).getBalance(), 0); }},
        {"ruv_getTransactionCount", R"(["0x00000000000000010001","pending"])", "0x1f",
         [&](auto&) { EXPECT_EQ(runTask(service.ruv().getTransactionCount(r)).getCount(), 31); }},
        {"ruv_sendRawTransaction", R"(["0xab"])", "0xhash",
         [&](auto&) {
             // The length is passed because the bytes are binary; the single byte AB goes out as
             // the hex text 0xab.
             EXPECT_EQ(runTask(service.ruv().sendRawTransaction(QByteArray("\xab", 1))).getTransactionHash(),
                       "0xhash");
         }},
        {"ruv_getDeposit", R"(["0x00000000000000010001","latest"])",
         QJsonObject{{"account", r}, {"balance", "0x2a"}, {"deposit", "0x1"}},
         [&](auto&) {
             const Deposit d = runTask(service.ruv().getDeposit(r)).getDeposit();
             // 0x2a is 42. The lock balance on the next line comes from the reply's deposit
             // member, not from balance.
             EXPECT_EQ(d.getBalance(), 42);
             EXPECT_EQ(d.getLockBalance(), 1);
         }},
        {"ruv_call",
         R"([{"from":"0xf","to":"0xt","gas":"0x0","gasPrice":"0x0","value":"0x0","data":"0x","type":"0x1"},"latest"])",
         "0xbeef",
         [&](auto&) { EXPECT_EQ(runTask(service.ruv().call("0xf", "0xt", {})).getResult(), "0xbeef"); }},
        {"citizen_getCitizenByRuvID", R"(["0x00000000000000010001","latest"])",
         QJsonObject{{"ruvId", r}, {"status", "1"}},
         [&](auto&) {
             const auto reply = runTask(service.citizen().getCitizenByRuvID(r));
             // A failing ASSERT returns from this lambda only, so the request checks in the loop
             // below still run.
             ASSERT_TRUE(reply.result.has_value());
             EXPECT_EQ(reply.result->status, "1");
             // The reply has no role, and the field then reads as 0x.
             EXPECT_EQ(reply.result->role, "0x");
         }},
        {"qtk_getContract", R"(["0x1234","latest"])", QJsonObject{{"type", "qtk21"}, {"name", "Tok"}},
         [&](auto&) { EXPECT_EQ(runTask(service.qtk().getContract(contract)).getContract().type, "qtk21"); }},
        {"qtk_getContractAccount", R"(["0x1234","0x00000000000000010001","latest"])",
         QJsonObject{{"balance", "0x10"}, {"index", QJsonArray{"1"}}},
         [&](auto&) {
             EXPECT_EQ(
                 runTask(service.qtk().getContractAccount(contract, r)).getContractAccount().getBalance(),
                 16);
         }},
        {"bgw_getMaterials", R"(["0x00000000000000010001"])",
         QJsonObject{{"chainId", 3}, {"forkId", 1}, {"nodeId", "0xn"}, {"nonce", "0x5"}},
         [&](auto&) {
             const Materials m = runTask(service.bgw().getMaterials(r)).getMaterials();
             // chainId is a plain JSON number in the reply, while nonce is hex text that the
             // getter converts.
             EXPECT_EQ(m.chainId, 3);
             EXPECT_EQ(m.getNonce(), 5);
         }},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.method);
        node.setResult(e.method, e.result);
        // Drops the requests of the previous exchange, so the count of 1 below means that this
        // call sent exactly one request.
        node.clearRequests();
        e.run(node);
        ASSERT_EQ(node.requests().size(), 1);
        const fakes::Request& request = node.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/rpc");
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(request.body, expectedBody(node.calls().last(), e.method, e.params));
    }
}

TEST_F(Web3ServiceTest, EthereumMethodsSendExactRequestsAndReadReplies)
{
    eth::Web3Service service(node.baseUrl());
    const QString a = "0x90f8bf6a479f320ead074411a4b0e7944ea8c9c1";
    const Exchange exchanges[] = {
        {"eth_gasPrice", "[]", "0x2a",
         [&](auto&) { EXPECT_EQ(runTask(service.eth().gasPrice()).getGasPrice(), 42); }},
        {"eth_estimateGas", R"([{"to":"0xt","from":"0xf","data":"0x0102"},"latest"])", "0x5208",
         [&](auto&) {
             // The two raw bytes appear as 0x0102 in the request. The answer 0x5208 is 5*4096 +
             // 2*256 + 8 = 21000.
             EXPECT_EQ(runTask(service.eth().estimateGas("0xt", QByteArray("\x01\x02", 2), "0xf")).getGas(),
                       21000);
         }},
        {"eth_getTransactionCount", R"(["0x90f8bf6a479f320ead074411a4b0e7944ea8c9c1","pending"])", "0x3",
         [&](auto&) { EXPECT_EQ(runTask(service.eth().getTransactionCount(a)).getCount(), 3); }},
        {"eth_getBalance", R"(["0x90f8bf6a479f320ead074411a4b0e7944ea8c9c1","latest"])", "0xde0b6b3a7640000",
         [&](auto&) {
             // The hex answer is 10^18, one ether in wei.
             EXPECT_EQ(runTask(service.eth().getBalance(a)).getBalance(), BigInt("1000000000000000000"));
         }},
        {"eth_call", R"([{"from":"0xf","to":"0xt","data":"0x"},"latest"])", "0x01",
         [&](auto&) {
             // Absent data is sent as 0x and not left out of the call object.
             EXPECT_EQ(runTask(service.eth().call("0xf", "0xt", std::nullopt)).getResult(), "0x01");
         }},
        {"eth_sendRawTransaction", R"(["0xf86c"])", "0xtxhash",
         [&](auto&) {
             EXPECT_EQ(
                 runTask(service.eth().sendRawTransaction(QByteArray("\xf8\x6c", 2))).getTransactionHash(),
                 "0xtxhash");
         }},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.method);
        node.setResult(e.method, e.result);
        node.clearRequests();
        e.run(node);
        ASSERT_EQ(node.requests().size(), 1);
        EXPECT_EQ(node.requests().first().header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(node.requests().first().body, expectedBody(node.calls().last(), e.method, e.params));
    }
}

TEST_F(Web3ServiceTest, OneCounterForBothHalves)
{
    Web3Service ruv(node.baseUrl(), "0x");
    eth::Web3Service eth(node.baseUrl());
    node.setResult("ruv_getBalance", "0x1");
    node.setResult("eth_getBalance", "0x1");
    runTask(ruv.ruv().getBalance("0xa"));
    runTask(eth.eth().getBalance("0xa"));
    ASSERT_EQ(node.calls().size(), 2);
    // Only the step of one is checked, because the first id depends on how many calls ran earlier
    // in the process.
    EXPECT_EQ(node.calls()[1].value("id").toInteger(), node.calls()[0].value("id").toInteger() + 1);
}

TEST_F(Web3ServiceTest, NodeFailureModes)
{
    Web3Service ruv(node.baseUrl(), "0x");
    eth::Web3Service eth(node.baseUrl());
    node.setResult("ruv_getBalance", "0x2a");
    node.setResult("eth_gasPrice", "0x2a");

    // An error reply does not make the task fail: it comes back as a normal reply with error
    // filled in.
    node.setFailMode(fakes::FailMode::RpcError);
    const auto errorReply = runTask(ruv.ruv().getBalance("0xa"));
    ASSERT_TRUE(errorReply.error.has_value());
    EXPECT_EQ(errorReply.error->code, -32000);
    // The two halves differ on an error reply. Here the balance reads as 0, so a caller must look
    // at error to tell it from an empty account; the Ethereum getter below throws instead.
    EXPECT_EQ(errorReply.getBalance(), 0);
    const auto gas = runTask(eth.eth().gasPrice());
    // The throw comes from the getter, as runTask has already returned the reply.
    EXPECT_THROW(gas.getGasPrice(), JsonRpcException);

    // A reply without a result also comes back with error set, here to the code JSON-RPC uses for
    // a parse error, and result stays empty.
    node.setFailMode(fakes::FailMode::MissingResult);
    const auto missing = runTask(eth.eth().gasPrice());
    ASSERT_TRUE(missing.error.has_value());
    EXPECT_EQ(missing.error->code, -32700);
    EXPECT_FALSE(missing.result.has_value());

    // From here on the task itself throws, so there is no reply object to inspect.
    node.setFailMode(fakes::FailMode::Http500);
    // Each half has its own print gate, and the log checks below need lines from both.
    for (auto* gate : {&ruv_web3::setNeedPrint, &ruv_web3::eth::setNeedPrint})
        gate(true);
    // Only non-fatal checks stand between this and GetCapturedStdout: an ASSERT could return early
    // and leave the capture running and both gates open.
    testing::internal::CaptureStdout();
    try {
        runTask(ruv.ruv().getBalance("0xa"));
        // Reached only if the call returned normally, which would mean the status was ignored.
        ADD_FAILURE() << "a status 500 must fail";
    } catch (const RpcStatusException& e) {
        EXPECT_STREQ(e.what(), "Failed to load post");
        EXPECT_EQ(e.statusCode(), 500);
    }
    EXPECT_THROW(runTask(eth.eth().gasPrice()), RpcStatusException);
    const std::string log = testing::internal::GetCapturedStdout();
    // The gates are global, so they are closed again before the text is checked.
    for (auto* gate : {&ruv_web3::setNeedPrint, &ruv_web3::eth::setNeedPrint})
        gate(false);
    // The log prints params as a plain list without quotes, [0xa, latest], unlike the JSON in the
    // request body.
    EXPECT_NE(log.find("nodePath : " + node.baseUrl().toStdString() +
                       ", rpcMethod: ruv_getBalance, params : [0xa, latest]\nrequestBody : {\"id\":"),
              std::string::npos);
    // For a failed status the log gives the status but null in place of the body.
    EXPECT_NE(log.find("\nresponse.statusCode : 500\nresponseBody : null"), std::string::npos);
    EXPECT_NE(log.find("rpcMethod: eth_gasPrice, params : []"), std::string::npos);
}

TEST_F(Web3ServiceTest, SuccessLogGoesThroughTheHalfsOwnGate)
{
    eth::Web3Service eth(node.baseUrl());
    node.setResult("eth_gasPrice", "0x2a");
    ruv_web3::setNeedPrint(true); // the other half's gate: nothing is printed
    testing::internal::CaptureStdout();
    runTask(eth.eth().gasPrice());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ruv_web3::setNeedPrint(false);

    ruv_web3::eth::setNeedPrint(true);
    testing::internal::CaptureStdout();
    // The same call again with its own gate open, so the gates are the only difference between the
    // two captures.
    runTask(eth.eth().gasPrice());
    const std::string log = testing::internal::GetCapturedStdout();
    ruv_web3::eth::setNeedPrint(false);
    // On success the log goes on with the body itself, where a status 500 gave null.
    EXPECT_NE(log.find("\nresponse.statusCode : 200\nresponseBody : {"), std::string::npos);
}

TEST_F(Web3ServiceTest, OpenCloseAndOneShotClients)
{
    Web3Service service(node.baseUrl(), "0x");
    node.setResult("ruv_getBalance", "0x1");
    EXPECT_EQ(runTask(service.ruv().getBalance("0xa")).getBalance(), 1); // no client: one-shot
    QNetworkAccessManager* client = service.open();
    // A second open returns the client that is already there and does not replace it.
    EXPECT_EQ(service.open(), client);
    EXPECT_EQ(runTask(service.ruv().getBalance("0xa")).getBalance(), 1);
    service.close();
    // Closing twice is allowed; the second call finds no client and changes nothing the test can
    // see.
    service.close();
    EXPECT_EQ(service.client(), nullptr);
    EXPECT_EQ(runTask(service.ruv().getBalance("0xa")).getBalance(), 1);
    // One request before open, one through the open client and one after close, so calls work in
    // all three states.
    EXPECT_EQ(node.requests().size(), 3);
}

TEST_F(Web3ServiceTest, ClosingFailsRequestsInFlight)
{
    eth::Web3Service service(node.baseUrl());
    // The service must hold a client for close() to act on; without open, a call uses a one-shot
    // client.
    service.open();
    node.setResult("eth_gasPrice", "0x1");
    node.setFailMode(fakes::FailMode::SlowReply);
    // Two seconds leave ample time to close the client before the reply is due.
    node.setSlowReplyMs(2000);
    // The request goes out before the task is awaited, which is what lets the loop below see it.
    // The task is moved into runTask afterwards to collect the failure.
    auto pending = service.eth().gasPrice();
    // Let the request reach the fake before closing the client under it.
    while (node.requests().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    service.close();
    EXPECT_THROW(runTask(std::move(pending)), HttpTransportException);
}

TEST_F(Web3ServiceTest, DeadHostFailsAfterTheTransferTimeout)
{
    // The limit of 200 ms has to be in place before the call makes its client. The fake holds its
    // reply for 3000 ms, so the time-out comes first.
    AppHttpOverrides::install(200);
    eth::Web3Service service(node.baseUrl());
    node.setResult("eth_gasPrice", "0x1");
    node.setFailMode(fakes::FailMode::SlowReply);
    node.setSlowReplyMs(3000);
    EXPECT_THROW(runTask(service.eth().gasPrice()), HttpTransportException);
    // Puts the default client factory back, so the short limit does not reach later tests. The
    // check above is non-fatal, so this line runs even when it fails.
    setHttpClientFactory(nullptr);
}

TEST_F(Web3ServiceTest, BadUrlsFail)
{
    Web3Service noUrl("not a url", "0x");
    // The constructor accepts the text; the failure comes with the call, as a format error and not
    // as a transport error.
    EXPECT_THROW(runTask(noUrl.ruv().getBalance("0xa")), FormatException);
    // Nothing listens on port 1 of the loopback: the connection is refused.
    eth::Web3Service refused("http://127.0.0.1:1");
    EXPECT_THROW(runTask(refused.eth().gasPrice()), HttpTransportException);
}
