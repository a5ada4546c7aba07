/*
 * Moves the gateway's node list into the nodes table, into NodeInfo values and into the
 * Web3Provider registry. Each reply item is first turned into the stored map, whose JSON text
 * becomes the row's body, and nodeInfoFromJson then reads that map. The same reader serves later
 * calls that load the rows, so fresh and stored nodes take one path. The URL helpers at the top
 * depend on the selected network and are evaluated at each call, so nothing here caches a gateway.
 */
#include "network/node_list.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "config/network_type.h"
#include "database/memory_db.h"
#include "network/api_list.h"
#include "network/http.h"
#include "network/web3_provider.h"
#include "ruv_web3/core/json_read.h"
#include "utils/log_print.h"

using StoredMap = ruv_web3::OrderedJson;
namespace json_read = ruv_web3::json_read;

QString baseApiUrl()
{
    // Only DEV_NET has a gateway of its own; the main and test networks share the other one, which
    // also serves any value without a case.
    const Gateway& gateway = ruvelantApi().gateway;
    switch (network()) {
    case Network::DEV_NET:
        return gateway.devGateway;
    case Network::MAIN_NET:
    case Network::TEST_NET:
    default:
        return gateway.gateway;
    }
}

QString gatewayBaseUrl(bool webSocket)
{
    const QString host = baseApiUrl();
    if (host.startsWith(QLatin1String("http://")))
        return webSocket ? QStringLiteral("ws://") + host.mid(7) : host;
    if (host.startsWith(QLatin1String("https://")))
        return webSocket ? QStringLiteral("wss://") + host.mid(8) : host;
    return (webSocket ? QStringLiteral("wss://") : QStringLiteral("https://")) + host;
}

QString nodesApiUrl()
{
    return gatewayBaseUrl() + QStringLiteral("/v1/rpc/nodes");
}

QString nodeProxyUrl(qint64 number)
{
    return gatewayBaseUrl() + QStringLiteral("/v1/rpc/node/") + QString::number(number);
}

QString nodeProxyWs(qint64 number)
{
    return gatewayBaseUrl(true) + QStringLiteral("/v1/rpc/node/") + QString::number(number) +
           QStringLiteral("/ws");
}

StoredMap storedNodeMap(const QJsonObject& node)
{
    const qint64 number = json_read::integer(node, QStringLiteral("number"), 0);
    const QString ruvId = json_read::string(node, QStringLiteral("ruvId"), QStringLiteral("0x"));
    const QString ip = json_read::string(node, QStringLiteral("httpUrl"), QStringLiteral("http://"));
    QString ws = json_read::string(node, QStringLiteral("wsUrl"), QStringLiteral("ws://"));
    if (ws.startsWith(QLatin1String("http://")))
        ws = QStringLiteral("ws://") + ws.mid(7);
    else if (ws.startsWith(QLatin1String("https://")))
        ws = QStringLiteral("wss://") + ws.mid(8);
    // The names "ip" and "ws" are the ones nodeInfoFromJson looks up, so renaming a key here also
    // breaks the reading of rows already stored.
    return StoredMap::object({
        {QStringLiteral("number"), number},
        {QStringLiteral("ruvId"), ruvId},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("ws"), ws},
        {QStringLiteral("proxyUrl"), nodeProxyUrl(number)},
        {QStringLiteral("proxyWs"), nodeProxyWs(number)},
    });
}

NodeInfo nodeInfoFromGatewayItem(const QJsonObject& item)
{
    return NodeInfo::fromJson(item, nodeProxyUrl, nodeProxyWs);
}

NodeInfo nodeInfoFromJson(const QJsonObject& storedMap)
{
    // Proxy URLs come from the selected network's gateway.
    NodeInfo node = nodeInfoFromGatewayItem(storedMap);
    // A stored map names the node's own URLs "ip" and "ws".
    node.ip = json_read::string(storedMap, QStringLiteral("ip"), node.ip);
    // The value read so far is the fallback, so an item without "ws" keeps what NodeInfo::fromJson
    // gave it.
    node.ws = json_read::string(storedMap, QStringLiteral("ws"), node.ws);
    return node;
}

QCoro::Task<QList<NodeInfo>> updateNodeList(MemoryDb& memoryDb)
{
    const QString url = nodesApiUrl();
    logPrint(QStringLiteral("nodesApiUrl : ") + url);
    http::Headers headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const http::HttpResponse reply = co_await http::get(url, &headers);

    // The status is not examined: the body must be a list of node objects.
    const QJsonValue decoded = json_read::decode(reply.bodyBytes);
    if (!decoded.isArray())
        throw ruv_web3::TypeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>'")
                                      .arg(json_read::kindName(decoded)));
    // All elements are checked before the table is cleared, so one that is no object throws while
    // the old rows are still there.
    QList<QJsonObject> elements;
    for (const QJsonValue& element : decoded.toArray())
        elements << json_read::requireObject(element, QStringLiteral("node"));

    // Awaited, so the old rows are gone before the first insert is issued.
    co_await memoryDb.removeAll();

    QList<NodeInfo> nodes;
    std::vector<Web3Provider::Node> registryNodes;
    for (const QJsonObject& element : elements) {
        logPrint(QStringLiteral("nodeInfo : ") +
                 QString::fromUtf8(QJsonDocument(element).toJson(QJsonDocument::Compact)));
        // Caught per node: the map and the NodeInfo are built before the list, the registry or the
        // table is touched, so a node that fails to read enters none of them.
        try {
            const StoredMap stored = storedNodeMap(element);
            Node row;
            row.ruvId = stored.value(QStringLiteral("ruvId")).toString();
            row.number = stored.value(QStringLiteral("number")).toInteger();
            row.body = stored.toJsonText();
            // Read from the stored map and not from the reply item, so the node returned now
            // matches the one nodeList later builds from the row.
            const NodeInfo info = nodeInfoFromJson(stored.toJsonValue().toObject());
            nodes << info;
            registryNodes.push_back({info.proxyUrl, info.ruvId});
            // Started, not awaited; statements run in the order issued, so a read
            // issued after this job sees every row. A failed write is not reported.
            auto write = memoryDb.insertOnConflictUpdate(memoryDb.nodes(), row);
            Q_UNUSED(write);
        } catch (const std::exception& e) {
            logPrint(QStringLiteral("nodeInfo skipped : ") + QString::fromUtf8(e.what()));
        }
    }

    // Runs once after the loop, also for an empty reply: "[]" leaves an empty table and a registry
    // given no nodes.
    Web3Provider::initialize(ethereumApi().infura.infuraJsonRpc, registryNodes);
    co_return nodes;
}

QCoro::Task<QList<NodeInfo>> nodeList(MemoryDb& memoryDb)
{
    const QList<Node> rows = co_await memoryDb.allNodes().get();
    QList<NodeInfo> nodes;
    for (const Node& row : rows) {
        // A row without a body is read as an empty object, so its node takes the readers' default
        // values.
        const QByteArray body = row.body ? row.body->toUtf8() : QByteArray("{}");
        nodes << nodeInfoFromJson(json_read::requireObject(json_read::decode(body), QStringLiteral("body")));
    }
    co_return nodes;
}
