#pragma once

#include <functional>

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

// One platform node: its number and RuvID, the node's own URLs as the gateway
// lists them, and the gateway's proxy URLs through which the wallet reaches it.
struct NodeInfo {
    qint64 number = 0;
    QString ruvId;
    QString ip;
    QString ws;
    QString proxyUrl;
    QString proxyWs;

    // The gateway's proxy URL (http and web socket) of a node number.
    using ProxyUrl = std::function<QString(qint64 number)>;

    // Reads a gateway node-list item ("number", "ruvId", "httpUrl", "wsUrl") or a
    // stored form. The proxy URLs are always made afresh from the number by the
    // gateway's `proxyUrl` and `proxyWs` (nodeInfoFromGatewayItem in
    // network/node_list.h passes the selected network's); stored "ip", "ws" and
    // proxy members are not read back. A member of the wrong kind throws
    // ruv_web3::TypeError.
    static NodeInfo fromJson(const QJsonObject& json, const ProxyUrl& proxyUrl, const ProxyUrl& proxyWs);

    // The stored form: "number", "ruvId", "ip", "ws", "proxyUrl", "proxyWs".
    ruv_web3::OrderedJson toJson() const;

    bool operator==(const NodeInfo&) const = default;
};
