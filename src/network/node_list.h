#pragma once

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

// The platform gateway of the selected network: its node list and the proxy of
// each node. The gateway host comes from the endpoint asset and may carry its own
// scheme and port ("http://127.0.0.1:8080"); a bare host is reached over https
// (wss for web sockets).

// The gateway host of the selected network.
QString baseApiUrl();
// The gateway host with its scheme: "https://host" unless the host names one.
QString gatewayBaseUrl(bool webSocket = false);
// "<gateway>/v1/rpc/nodes"
QString nodesApiUrl();
// "<gateway>/v1/rpc/node/<number>" and, for web sockets, ".../<number>/ws".
QString nodeProxyUrl(qint64 number);
QString nodeProxyWs(qint64 number);

// The map stored for one node of the gateway's list: number (0), ruvId ("0x"),
// ip (httpUrl, "http://"), ws (wsUrl with http(s):// turned into ws(s)://,
// "ws://"), proxyUrl and proxyWs, in that order. Throws ruv_web3::TypeError for a
// number that is no integer or a text member that is no text.
ruv_web3::OrderedJson storedNodeMap(const QJsonObject& node);
