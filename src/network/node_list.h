#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "data/node_info.h"

#include "ruv_web3/core/ordered_json.h"

class MemoryDb;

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

// A gateway list item (or a stored form) read by NodeInfo::fromJson, its proxy
// URLs on the selected network's gateway.
NodeInfo nodeInfoFromGatewayItem(const QJsonObject& item);

// A node from its stored map (or a gateway list item), its proxy URLs on the
// selected network's gateway.
NodeInfo nodeInfoFromJson(const QJsonObject& storedMap);

// Fetches the gateway's node list, replaces the rows of the nodes table with it
// and rebuilds the chain-client registry (Web3Provider) on it and on the Ethereum
// endpoint of the endpoint list. Yields the nodes in reply order. A reply that is
// no JSON array of objects (whatever its status) or a failed request throws
// before anything changes; a node with a member of the wrong kind is left out.
QCoro::Task<QList<NodeInfo>> updateNodeList(MemoryDb& memoryDb);

// The nodes of the stored rows, in the database's order.
QCoro::Task<QList<NodeInfo>> nodeList(MemoryDb& memoryDb);
