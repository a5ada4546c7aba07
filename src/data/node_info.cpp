#include "data/node_info.h"

#include "data/json_fields.h"

namespace {
const QString nodePath = QStringLiteral("v1/rpc/node");

// The node's web-socket URL: an http:// prefix becomes ws://, then an https://
// prefix becomes wss://; anything else stays as it is.
QString webSocketUrl(QString url)
{
    if (url.startsWith(QLatin1String("http://")))
        url.replace(0, 7, QStringLiteral("ws://"));
    if (url.startsWith(QLatin1String("https://")))
        url.replace(0, 8, QStringLiteral("wss://"));
    return url;
}
} // namespace

NodeInfo NodeInfo::fromJson(const QJsonObject& json, const QString& gatewayHost)
{
    NodeInfo node;
    node.number = JsonFields::integer(json, QStringLiteral("number"));
    node.ruvId = JsonFields::optionalText(json, QStringLiteral("ruvId")).value_or(QStringLiteral("0x"));
    node.ip = JsonFields::optionalText(json, QStringLiteral("httpUrl")).value_or(QStringLiteral("http://"));
    const auto wsUrl = JsonFields::optionalText(json, QStringLiteral("wsUrl"));
    node.ws = wsUrl ? webSocketUrl(*wsUrl) : QStringLiteral("ws://");
    const QString numberText = QString::number(node.number);
    node.proxyUrl = QStringLiteral("https://") + gatewayHost + u'/' + nodePath + u'/' + numberText;
    node.proxyWs =
        QStringLiteral("wss://") + gatewayHost + u'/' + nodePath + u'/' + numberText + QStringLiteral("/ws");
    return node;
}

OrderedJson NodeInfo::toJson() const
{
    OrderedJson json;
    json.insert(QStringLiteral("number"), number)
        .insert(QStringLiteral("ruvId"), ruvId)
        .insert(QStringLiteral("ip"), ip)
        .insert(QStringLiteral("ws"), ws)
        .insert(QStringLiteral("proxyUrl"), proxyUrl)
        .insert(QStringLiteral("proxyWs"), proxyWs);
    return json;
}
