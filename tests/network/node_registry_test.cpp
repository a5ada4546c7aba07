// The gateway's node list URLs, the stored node maps and the chain-client registry.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "database/memory_db.h"
#include "network/api_list.h"
#include "network/node_list.h"
#include "network/user_agent.h"
#include "network/web3_provider.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/json_read.h"

namespace {
// Splices both hosts into a JSON text and loads it for whatever network() returns, so setNetwork
// has to come first. The hosts go in unescaped and must not hold a quote or a backslash.
void loadGateways(const char* gateway, const char* devGateway)
{
    loadApiListFromJson(QByteArray(R"({"ruvelant":{"gateway":")") + gateway + R"(","devGateway":")" +
                            devGateway + R"("},"ethereum":{"infuraJsonRpc":"http://127.0.0.1:1/eth"}})",
                        network());
}
QJsonObject object(const char* json)
{
    // Text that does not parse, or is not an object, gives an empty object, so a typo in a case
    // shows up as default values and not as a parse error.
    return QJsonDocument::fromJson(json).object();
}
} // namespace

TEST(NodeList, GatewayUrlsFollowTheNetworkAndTheHostsScheme)
{
    struct Case {
        Network network;
        const char* gateway;
        QString nodes;
        QString proxy;
        QString proxyWs;
    };
    const Case cases[] = {
        {Network::MAIN_NET, "gw.example", "https://gw.example/v1/rpc/nodes",
         "https://gw.example/v1/rpc/node/3", "wss://gw.example/v1/rpc/node/3/ws"},
        {Network::DEV_NET, "dev.example", "https://dev.example/v1/rpc/nodes",
         "https://dev.example/v1/rpc/node/3", "wss://dev.example/v1/rpc/node/3/ws"},
        {Network::TEST_NET, "http://127.0.0.1:81", "http://127.0.0.1:81/v1/rpc/nodes",
         "http://127.0.0.1:81/v1/rpc/node/3", "ws://127.0.0.1:81/v1/rpc/node/3/ws"},
    };
    for (const Case& c : cases) {
        setNetwork(c.network);
        // On the dev net the host under test goes under devGateway and a decoy under gateway; in
        // the other cases the dev host is the decoy. A URL built from the wrong key then carries
        // the wrong host and fails the comparison.
        if (c.network == Network::DEV_NET)
            loadGateways("test.example", c.gateway);
        else
            loadGateways(c.gateway, "dev.example");
        EXPECT_EQ(nodesApiUrl(), c.nodes);
        EXPECT_EQ(nodeProxyUrl(3), c.proxy);
        EXPECT_EQ(nodeProxyWs(3), c.proxyWs);
    }
    // The network is global, so the last case's TEST_NET would otherwise stay set for the tests
    // that run after this one.
    setNetwork(Network::MAIN_NET);
}

TEST(NodeList, StoredNodeMaps)
{
    loadGateways("gw.example", "");
    // Each pair is a gateway entry and the exact JSON text made from it, so the order of the
    // members counts too. A missing number reads as 0, a missing ruvId as 0x and a missing URL as
    // a bare scheme. An explicit null wsUrl counts as missing.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"number":2,"ruvId":"0xr","httpUrl":"http://n:1","wsUrl":"https://n:2"})",
         R"({"number":2,"ruvId":"0xr","ip":"http://n:1","ws":"wss://n:2","proxyUrl":"https://gw.example/v1/rpc/node/2","proxyWs":"wss://gw.example/v1/rpc/node/2/ws"})"},
        {R"({"wsUrl":"http://n:2"})",
         R"({"number":0,"ruvId":"0x","ip":"http://","ws":"ws://n:2","proxyUrl":"https://gw.example/v1/rpc/node/0","proxyWs":"wss://gw.example/v1/rpc/node/0/ws"})"},
        {R"({"number":1,"wsUrl":null})",
         R"({"number":1,"ruvId":"0x","ip":"http://","ws":"ws://","proxyUrl":"https://gw.example/v1/rpc/node/1","proxyWs":"wss://gw.example/v1/rpc/node/1/ws"})"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(storedNodeMap(object(in)).toJsonText(), out) << in;
    // The defaults do not cover a value of the wrong type: the text "1" is not turned into a
    // number, 1.5 is not rounded, and a number for ruvId or an array for wsUrl throws as well.
    for (const char* bad : {R"({"number":"1"})", R"({"number":1.5})", R"({"ruvId":5})", R"({"wsUrl":[]})"})
        EXPECT_THROW(storedNodeMap(object(bad)), ruv_web3::TypeError) << bad;
}

TEST(Web3Registry, BuildsOneOpenClientPerNodeAndClosesOldOnes)
{
    // Both checks need a process in which the registry has not been filled yet, as its state
    // outlives a single test.
    EXPECT_THROW(Web3Provider::anyRuvWeb3Service(), NotInitializedException);
    EXPECT_THROW(Web3Provider::ethWeb3Service(), NotInitializedException);

    fakes::FakeGateway gateway;
    // Each node answers with its own number, so a balance tells which proxy the request went
    // through.
    gateway.node(1).setResult("ruv_getBalance", "0x1");
    gateway.node(2).setResult("ruv_getBalance", "0x2");
    Web3Provider::initialize(gateway.baseUrl() + "/eth", {{gateway.baseUrl() + "/v1/rpc/node/1", "0xr1"},
                                                          {gateway.baseUrl() + "/v1/rpc/node/2", "0xr2"}});
    const auto& list = Web3Provider::ruvWeb3List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->nodeRuvId, "0xr2");
    EXPECT_NE(list[0]->client(), nullptr);
    const auto eth = Web3Provider::ethWeb3Service();
    EXPECT_EQ(eth->nodeUri, gateway.baseUrl() + "/eth");
    EXPECT_NE(eth->client(), nullptr);

    // Random picks reach both nodes, each through its own proxy.
    for (int i = 0; i < 40; ++i) {
        // If the two nodes are picked evenly, forty rounds miss one of them with a chance of only
        // 2 in 2^40, so the checks on both call lists below are steady in practice.
        const auto service = Web3Provider::anyRuvWeb3Service();
        const int expected = service->nodeRuvId == "0xr1" ? 1 : 2;
        EXPECT_EQ(runTask(service->ruv().getBalance("0xa")).getBalance(), expected);
    }
    EXPECT_FALSE(gateway.node(1).calls().isEmpty());
    EXPECT_FALSE(gateway.node(2).calls().isEmpty());

    // The handle is copied before the rebuild, because the next initialize is given no nodes and
    // list[0] cannot be relied on after it.
    const auto kept = list[0];
    Web3Provider::initialize("http://127.0.0.1:1/eth2", {});
    EXPECT_EQ(kept->client(), nullptr); // closed by the rebuild, still usable
    EXPECT_EQ(eth->client(), nullptr);
    EXPECT_EQ(runTask(kept->ruv().getBalance("0xa")).getBalance(), 1);
    // An empty node list throws just as an unfilled registry does, while the Ethereum service
    // exists and has the new URL.
    EXPECT_THROW(Web3Provider::anyRuvWeb3Service(), NotInitializedException);
    EXPECT_EQ(Web3Provider::ethWeb3Service()->nodeUri, "http://127.0.0.1:1/eth2");
}

// Points the main net at a fake gateway and a fake Ethereum node, so updateNodeList runs over HTTP
// into an in-memory database. Fakes and database are new for each test; the registry is global and
// keeps what the previous test left in it.
class UpdateNodeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setNetwork(Network::MAIN_NET);
        loadApiListFromJson(QByteArray(R"({"ruvelant":{"gateway":")") + gateway.baseUrl().toUtf8() +
                                R"("},"ethereum":{"infuraJsonRpc":")" + ethNode.baseUrl().toUtf8() + R"("}})",
                            Network::MAIN_NET);
        initUserAgent(PackageInfo{"Pexlo", "1", "1"}, DeviceInfo{"Linux", "m", "n", "c"});
    }

    // Reads the table directly, so the rows are checked without going through nodeList.
    QList<Node> storedRows() { return runTask(memoryDb.allNodes().get()); }

    fakes::FakeGateway gateway;
    fakes::FakeJsonRpcNode ethNode;
    MemoryDb memoryDb;
};

TEST_F(UpdateNodeListTest, StoresTheNodesAndRebuildsTheRegistry)
{
    // The second entry has text as its number and is skipped. The last has no number and is kept
    // as node 0, so four entries give three nodes.
    gateway.setNodeList(QJsonArray{fakes::nodeEntry(1, "0xr1"), QJsonObject{{"number", "bad"}},
                                   fakes::nodeEntry(2, "0xr2"), QJsonObject{{"ruvId", "0xr0"}}});
    const QList<NodeInfo> nodes = runTask(updateNodeList(memoryDb));
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0].ruvId, "0xr1");
    EXPECT_EQ(nodes[0].ws, "ws://node1.invalid:8546");
    EXPECT_EQ(nodes[1].proxyUrl, gateway.baseUrl() + "/v1/rpc/node/2");
    EXPECT_EQ(nodes[2].number, 0);
    EXPECT_EQ(nodes[2].proxyUrl, gateway.baseUrl() + "/v1/rpc/node/0");

    const fakes::Request& request = gateway.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v1/rpc/nodes");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), getUserAgent().toUtf8());

    const QList<Node> rows = storedRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].ruvId, "0xr1");
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].body,
              R"({"number":1,"ruvId":"0xr1","ip":"http://node1.invalid:8545","ws":"ws://node1.invalid:8546",)"
              R"("proxyUrl":")" +
                  gateway.baseUrl() + R"(/v1/rpc/node/1","proxyWs":")" +
                  QString(gateway.baseUrl()).replace("http://", "ws://") + R"(/v1/rpc/node/1/ws"})");
    EXPECT_EQ(runTask(nodeList(memoryDb)), nodes);

    const auto& list = Web3Provider::ruvWeb3List();
    ASSERT_EQ(list.size(), 3u);
    // Clients follow the order of the list and use the proxy URL, not the node's own address.
    // Names under .invalid do not resolve, so the call below can succeed only through the gateway;
    // 0x2a reads as 42.
    EXPECT_EQ(list[1]->nodeUri, nodes[1].proxyUrl);
    EXPECT_EQ(list[1]->nodeRuvId, "0xr2");
    gateway.node(2).setResult("ruv_getBalance", "0x2a");
    EXPECT_EQ(runTask(list[1]->ruv().getBalance("0xa")).getBalance(), 42);
    ethNode.setResult("eth_gasPrice", "0x7");
    EXPECT_EQ(runTask(Web3Provider::ethWeb3Service()->eth().gasPrice()).getGasPrice(), 7);
}

TEST_F(UpdateNodeListTest, ASecondListReplacesRowsAndClients)
{
    gateway.setNodeList(QJsonArray{fakes::nodeEntry(1, "0xr1"), fakes::nodeEntry(2, "0xr2")});
    runTask(updateNodeList(memoryDb));
    // Both handles are kept to see their clients closed by the second update. The Ethereum service
    // is replaced as well, though its URL has not changed.
    const auto old = Web3Provider::ruvWeb3List().front();
    const auto oldEth = Web3Provider::ethWeb3Service();

    gateway.setNodeList(QJsonArray{fakes::nodeEntry(3, "0xr3")});
    runTask(updateNodeList(memoryDb));
    EXPECT_EQ(old->client(), nullptr);
    EXPECT_EQ(oldEth->client(), nullptr);
    ASSERT_EQ(Web3Provider::ruvWeb3List().size(), 1u);
    ASSERT_EQ(storedRows().size(), 1);
    EXPECT_EQ(storedRows().first().ruvId, "0xr3");

    // An empty array is a valid list, not a bad reply: it clears the rows and the node clients,
    // and a new Ethereum service is still built.
    gateway.setNodeList(QJsonArray{});
    EXPECT_TRUE(runTask(updateNodeList(memoryDb)).isEmpty());
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_THROW(Web3Provider::anyRuvWeb3Service(), NotInitializedException);
    EXPECT_NE(Web3Provider::ethWeb3Service(), oldEth);
}

TEST_F(UpdateNodeListTest, BadRepliesChangeNothing)
{
    gateway.setNodeList(QJsonArray{fakes::nodeEntry(1, "0xr1")});
    runTask(updateNodeList(memoryDb));
    // A copy, so that a rebuild cannot change what the later checks compare against.
    const auto before = Web3Provider::ruvWeb3List();

    // In turn: not JSON, an object where a list is expected, a list with an entry that is not an
    // object, and an empty body. The third fails as a whole although its first entry is good,
    // unlike an object with a bad field, which is merely skipped.
    const std::pair<QByteArray, int> bad[] = {
        {"<html>busy</html>", 503}, {R"({"nodes":[]})", 200}, {R"([{"number":1},"x"])", 200}, {"", 200}};
    for (const auto& [body, status] : bad) {
        SCOPED_TRACE(body.toStdString());
        gateway.setNodeListBody(body, status);
        EXPECT_ANY_THROW(runTask(updateNodeList(memoryDb)));
        EXPECT_EQ(storedRows().size(), 1);
        EXPECT_EQ(Web3Provider::ruvWeb3List(), before);
        EXPECT_NE(before.front()->client(), nullptr);
    }
    // A list is read whatever the status.
    gateway.setNodeListBody(R"([{"number":4,"ruvId":"0xr4"}])", 500);
    EXPECT_EQ(runTask(updateNodeList(memoryDb)).size(), 1);
}

TEST_F(UpdateNodeListTest, UnreachableGatewayFails)
{
    loadApiListFromJson(R"({"ruvelant":{"gateway":"http://127.0.0.1:1"}})", Network::MAIN_NET);
    // The registry may still hold clients from an earlier test, so it is compared with its state
    // before the call and not with an empty list.
    const auto before = Web3Provider::ruvWeb3List();
    EXPECT_THROW(runTask(updateNodeList(memoryDb)), ruv_web3::HttpTransportException);
    EXPECT_EQ(Web3Provider::ruvWeb3List(), before);
}
