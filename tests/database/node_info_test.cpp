/*
 * Checks how a gateway's JSON item becomes a NodeInfo and how the stored form reads back. The
 * node's own URLs come from the item, while the proxy URLs are built from the current network's
 * gateway host and the node number. Both tests therefore set the network and load the gateways
 * before they convert anything.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "config/network_type.h"
#include "data/node_info.h"
#include "network/api_list.h"
#include "network/node_list.h"
#include "ruv_web3/core/json_read.h"

namespace {
// Text that does not parse yields an empty object, so a typo in a literal would behave like "{}".
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Loads endpoint sets whose gateway hosts are `gateway` (main and test networks)
// and `devGateway`.
void loadGateways(const char* gateway, const char* devGateway)
{
    // The host names are inserted without escaping, so they must not contain quotes or
    // backslashes.
    loadApiListFromJson(QByteArray(R"({"ruvelant":{"gateway":")") + gateway + R"(","devGateway":")" +
                            devGateway + R"("},"ethereum":{}})",
                        network());
}
} // namespace

TEST(NodeInfo, FromGatewayItem)
{
    struct Case {
        const char* json;
        qint64 number;
        const char* ruvId;
        const char* ip;
        const char* ws;
    };
    // Absent and null fields give the same defaults. For the socket URL, https becomes wss and
    // http becomes ws, while other schemes pass through unchanged.
    const Case cases[] = {
        {"{}", 0, "0x", "http://", "ws://"},
        {R"({"number":null,"ruvId":null,"httpUrl":null,"wsUrl":null})", 0, "0x", "http://", "ws://"},
        {R"({"number":12,"ruvId":"0xab","httpUrl":"http://10.0.0.1:80","wsUrl":"https://n.example/ws"})", 12,
         "0xab", "http://10.0.0.1:80", "wss://n.example/ws"},
        {R"({"wsUrl":"http://n.example"})", 0, "0x", "http://", "ws://n.example"},
        {R"({"wsUrl":"ws://n.example"})", 0, "0x", "http://", "ws://n.example"},
        {R"({"wsUrl":"ftp://n.example"})", 0, "0x", "http://", "ftp://n.example"},
    };
    setNetwork(Network::TEST_NET);
    loadGateways("test-gw.example", "dev-gw.example");
    for (const Case& c : cases) {
        const NodeInfo node = nodeInfoFromGatewayItem(json(c.json));
        EXPECT_EQ(node.number, c.number) << c.json;
        EXPECT_EQ(node.ruvId, c.ruvId) << c.json;
        EXPECT_EQ(node.ip, c.ip) << c.json;
        EXPECT_EQ(node.ws, c.ws) << c.json;
        // The number ends up in the proxy path: 12 gives /v1/rpc/node/12, and a missing number
        // gives /v1/rpc/node/0.
        const QString n = QString::number(c.number);
        EXPECT_EQ(node.proxyUrl, "https://test-gw.example/v1/rpc/node/" + n) << c.json;
        EXPECT_EQ(node.proxyWs, "wss://test-gw.example/v1/rpc/node/" + n + "/ws") << c.json;
    }

    // A present field of the wrong type throws instead of falling back to its default; 1.5 is
    // refused as a number too.
    for (const char* bad : {R"({"number":"12"})", R"({"number":1.5})", R"({"ruvId":7})", R"({"httpUrl":[]})",
                            R"({"wsUrl":true})"})
        EXPECT_THROW(nodeInfoFromGatewayItem(json(bad)), ruv_web3::TypeError) << bad;
}

TEST(NodeInfo, StoredFormRoundTrip)
{
    setNetwork(Network::MAIN_NET);
    loadGateways("gw.example", "dev-gw.example");
    // The item brings a proxyUrl of its own, which must be ignored in favour of the one built from
    // the gateway.
    const NodeInfo node = nodeInfoFromGatewayItem(json(
        R"({"number":3,"ruvId":"0x01","httpUrl":"http://h","wsUrl":"http://h","proxyUrl":"https://evil"})"));
    EXPECT_EQ(
        node.toJson().toJson(),
        R"({"number":3,"ruvId":"0x01","ip":"http://h","ws":"ws://h",)"
        R"("proxyUrl":"https://gw.example/v1/rpc/node/3","proxyWs":"wss://gw.example/v1/rpc/node/3/ws"})");

    // Reading the stored form back keeps number, RuvID and the proxies, and resets
    // the node's own URLs; another network's gateway moves the proxies with it.
    const QJsonObject stored = node.toJson().toJsonValue().toObject();
    // The stored form calls the node's URLs ip and ws, but the reader looks for httpUrl and wsUrl,
    // so both fall back to their bare defaults.
    const NodeInfo back = nodeInfoFromGatewayItem(stored);
    EXPECT_EQ(back.number, 3);
    EXPECT_EQ(back.ruvId, "0x01");
    EXPECT_EQ(back.ip, "http://");
    EXPECT_EQ(back.ws, "ws://");
    EXPECT_EQ(back.proxyUrl, node.proxyUrl);
    // The stored object still holds the main network's proxies; reading it under another network
    // must build them anew.
    setNetwork(Network::DEV_NET);
    EXPECT_EQ(nodeInfoFromGatewayItem(stored).proxyWs, "wss://dev-gw.example/v1/rpc/node/3/ws");
    // The network setting outlives this test, so it is put back.
    setNetwork(Network::MAIN_NET);
}
