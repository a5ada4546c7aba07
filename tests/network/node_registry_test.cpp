// The gateway's node list URLs, the stored node maps and the chain-client registry.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "network/api_list.h"
#include "network/node_list.h"
#include "network/web3_provider.h"
#include "ruv_web3/core/json_read.h"

namespace {
void loadGateways(const char* gateway, const char* devGateway)
{
    loadApiListFromJson(QByteArray(R"({"ruvelant":{"gateway":")") + gateway + R"(","devGateway":")" + devGateway +
                            R"("},"ethereum":{"infuraJsonRpc":"http://127.0.0.1:1/eth"}})",
                        network());
}
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }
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
        {Network::MAIN_NET, "gw.example", "https://gw.example/v1/rpc/nodes", "https://gw.example/v1/rpc/node/3",
         "wss://gw.example/v1/rpc/node/3/ws"},
        {Network::DEV_NET, "dev.example", "https://dev.example/v1/rpc/nodes", "https://dev.example/v1/rpc/node/3",
         "wss://dev.example/v1/rpc/node/3/ws"},
        {Network::TEST_NET, "http://127.0.0.1:81", "http://127.0.0.1:81/v1/rpc/nodes",
         "http://127.0.0.1:81/v1/rpc/node/3", "ws://127.0.0.1:81/v1/rpc/node/3/ws"},
    };
    for (const Case& c : cases) {
        setNetwork(c.network);
        if (c.network == Network::DEV_NET)
            loadGateways("test.example", c.gateway);
        else
            loadGateways(c.gateway, "dev.example");
        EXPECT_EQ(nodesApiUrl(), c.nodes);
        EXPECT_EQ(nodeProxyUrl(3), c.proxy);
        EXPECT_EQ(nodeProxyWs(3), c.proxyWs);
    }
    setNetwork(Network::MAIN_NET);
}

TEST(NodeList, StoredNodeMaps)
{
    loadGateways("gw.example", "");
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
    for (const char* bad : {R"({"number":"1"})", R"({"number":1.5})", R"({"ruvId":5})", R"({"wsUrl":[]})"})
        EXPECT_THROW(storedNodeMap(object(bad)), ruv_web3::TypeError) << bad;
}

TEST(Web3Registry, BuildsOneOpenClientPerNodeAndClosesOldOnes)
{
    EXPECT_THROW(Web3Provider::anyRuvWeb3Service(), NotInitializedException);
    EXPECT_THROW(Web3Provider::ethWeb3Service(), NotInitializedException);

    fakes::FakeGateway gateway;
    gateway.node(1).setResult("ruv_getBalance", "0x1");
    gateway.node(2).setResult("ruv_getBalance", "0x2");
    Web3Provider::initialize(gateway.baseUrl() + "/eth",
                             {{gateway.baseUrl() + "/v1/rpc/node/1", "0xr1"}, {gateway.baseUrl() + "/v1/rpc/node/2", "0xr2"}});
    const auto& list = Web3Provider::ruvWeb3List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->nodeRuvId, "0xr2");
    EXPECT_NE(list[0]->client(), nullptr);
    const auto eth = Web3Provider::ethWeb3Service();
    EXPECT_EQ(eth->nodeUri, gateway.baseUrl() + "/eth");
    EXPECT_NE(eth->client(), nullptr);

    // Random picks reach both nodes, each through its own proxy.
    for (int i = 0; i < 40; ++i) {
        const auto service = Web3Provider::anyRuvWeb3Service();
        const int expected = service->nodeRuvId == "0xr1" ? 1 : 2;
        EXPECT_EQ(runTask(service->ruv().getBalance("0xa")).getBalance(), expected);
    }
    EXPECT_FALSE(gateway.node(1).calls().isEmpty());
    EXPECT_FALSE(gateway.node(2).calls().isEmpty());

    const auto kept = list[0];
    Web3Provider::initialize("http://127.0.0.1:1/eth2", {});
    EXPECT_EQ(kept->client(), nullptr); // closed by the rebuild, still usable
    EXPECT_EQ(eth->client(), nullptr);
    EXPECT_EQ(runTask(kept->ruv().getBalance("0xa")).getBalance(), 1);
    EXPECT_THROW(Web3Provider::anyRuvWeb3Service(), NotInitializedException);
    EXPECT_EQ(Web3Provider::ethWeb3Service()->nodeUri, "http://127.0.0.1:1/eth2");
}
