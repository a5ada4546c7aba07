#pragma once

#include <QJsonObject>
#include <QString>

#include "data/ordered_json.h"

// One platform node: its number and RuvID, the node's own URLs as the gateway
// lists them, and the gateway's proxy URLs through which the wallet reaches it.
struct NodeInfo {
    qint64 number = 0;
    QString ruvId;
    QString ip;
    QString ws;
    QString proxyUrl;
    QString proxyWs;

    // Reads a gateway node-list item ("number", "ruvId", "httpUrl", "wsUrl") or a
    // stored form. The proxy URLs are always made afresh from the number and
    // `gatewayHost` (the current network's gateway host name, without scheme or
    // path); stored "ip"/"ws"/"proxy*" members are not read back. A member of the
    // wrong kind throws JsonTypeError.
    static NodeInfo fromJson(const QJsonObject& json, const QString& gatewayHost);

    // The stored form: "number", "ruvId", "ip", "ws", "proxyUrl", "proxyWs".
    OrderedJson toJson() const;

    bool operator==(const NodeInfo&) const = default;
};
