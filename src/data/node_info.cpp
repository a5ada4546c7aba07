/*
 * Turns a gateway list item into a NodeInfo, and a NodeInfo into its stored form. The node's own
 * URLs come from the item, while the caller's two functions compute the proxy URLs from the node
 * number. The item and the stored form name the node's URLs differently, so a stored form read
 * again gets the default ip and ws.
 */
#include "data/node_info.h"

#include "ruv_web3/core/json_read.h"

namespace json_read = ruv_web3::json_read;

namespace {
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

NodeInfo NodeInfo::fromJson(const QJsonObject& json, const ProxyUrl& proxyUrl, const ProxyUrl& proxyWs)
{
    NodeInfo node;
    node.number = json_read::integer(json, QStringLiteral("number"), 0);
    node.ruvId = json_read::string(json, QStringLiteral("ruvId"), QStringLiteral("0x"));
    node.ip = json_read::string(json, QStringLiteral("httpUrl"), QStringLiteral("http://"));
    const auto wsUrl = json_read::optString(json, QStringLiteral("wsUrl"));
    node.ws = wsUrl ? webSocketUrl(*wsUrl) : QStringLiteral("ws://");
    // The number must be read before this; a missing one is passed on as 0. Both functions need a
    // target, since calling an empty std::function throws.
    node.proxyUrl = proxyUrl(node.number);
    node.proxyWs = proxyWs(node.number);
    return node;
}

ruv_web3::OrderedJson NodeInfo::toJson() const
{
    return ruv_web3::OrderedJson::object({
        {QStringLiteral("number"), number},
        {QStringLiteral("ruvId"), ruvId},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("ws"), ws},
        {QStringLiteral("proxyUrl"), proxyUrl},
        {QStringLiteral("proxyWs"), proxyWs},
    });
}
