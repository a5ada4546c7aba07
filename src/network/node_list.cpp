#include "network/node_list.h"

#include "app/network_type.h"
#include "network/api_list.h"
#include "ruv_web3/core/json_read.h"

using ruv_web3::OrderedJson;
namespace json_read = ruv_web3::json_read;

QString baseApiUrl()
{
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

QString nodesApiUrl() { return gatewayBaseUrl() + QStringLiteral("/v1/rpc/nodes"); }

QString nodeProxyUrl(qint64 number) { return gatewayBaseUrl() + QStringLiteral("/v1/rpc/node/") + QString::number(number); }

QString nodeProxyWs(qint64 number)
{
    return gatewayBaseUrl(true) + QStringLiteral("/v1/rpc/node/") + QString::number(number) + QStringLiteral("/ws");
}

OrderedJson storedNodeMap(const QJsonObject& node)
{
    const qint64 number = json_read::integer(node, QStringLiteral("number"), 0);
    const QString ruvId = json_read::string(node, QStringLiteral("ruvId"), QStringLiteral("0x"));
    const QString ip = json_read::string(node, QStringLiteral("httpUrl"), QStringLiteral("http://"));
    QString ws = json_read::string(node, QStringLiteral("wsUrl"), QStringLiteral("ws://"));
    if (ws.startsWith(QLatin1String("http://")))
        ws = QStringLiteral("ws://") + ws.mid(7);
    else if (ws.startsWith(QLatin1String("https://")))
        ws = QStringLiteral("wss://") + ws.mid(8);
    return OrderedJson::object({
        {QStringLiteral("number"), number},
        {QStringLiteral("ruvId"), ruvId},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("ws"), ws},
        {QStringLiteral("proxyUrl"), nodeProxyUrl(number)},
        {QStringLiteral("proxyWs"), nodeProxyWs(number)},
    });
}
