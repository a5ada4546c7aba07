#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "ruv_web3/core/ordered_json.h"

// The explorer API's two channels: the platform's main network and its test network.
enum class NetworkChannel { mainNet, testNet };

// "https://<host>" of the channel's explorer API host in the loaded endpoint list
// (ruvelantApi().scanApi), or the host itself when it names its scheme.
QString ruvScanApiBase(NetworkChannel channel);

// The entries a call reads per explorer page.
inline constexpr int kRuvScanPageSize = 100;

// What the history synchronisation asks of the explorer: the new transactions of
// an account ("RUV"), or of an account under one QTK token contract ("QTK").
class ClientRequest {
public:
    ClientRequest(std::optional<QString> latestHash, QString ruvId, QString type,
                  std::optional<QString> qtkAddress = std::nullopt);

    const QString& type() const { return m_type; }
    const QString& ruvId() const { return m_ruvId; }
    const std::optional<QString>& qtkAddress() const { return m_qtkAddress; }
    // The newest transaction of this history that the wallet stores, if any.
    const std::optional<QString>& latestHash() const { return m_latestHash; }
    int size() const { return m_size; }

    // {"type", "ruvId", "qtkAddress", "latestHash", "size"}, absent values as null.
    ruv_web3::OrderedJson toJson() const;

private:
    QString m_type;
    QString m_ruvId;
    std::optional<QString> m_qtkAddress;
    std::optional<QString> m_latestHash;
    int m_size = kRuvScanPageSize;
};

// The texts of the requests below are percent-encoded where they enter the URL.

// One page of an account's platform transactions: /main/txs?address=…&page=…&size=…
class MainTxsRequest {
public:
    MainTxsRequest(QString address, int page);

    const QString& address() const { return m_address; }
    int page() const { return m_page; }
    int size() const { return m_size; }

    QUrl toRequestUrl(NetworkChannel channel) const;
    // {"address", "blockNumber": null, "txType": "ORIGINAL", "page", "size"}
    ruv_web3::OrderedJson toJson() const;

private:
    QString m_address;
    int m_page;
    int m_size = kRuvScanPageSize;
};

// One platform transaction by its hash: /main/txs/<hash>
class MainTxRequest {
public:
    explicit MainTxRequest(QString txHash);

    const QString& txHash() const { return m_txHash; }
    QUrl toRequestUrl(NetworkChannel channel) const;
    ruv_web3::OrderedJson toJson() const;

private:
    QString m_txHash;
};

// One page of an account's transfers of one QTK-20 contract:
// /qtk-20/<contract>/txs?ruvId=…&page=…&size=…
class Qtk2xTxsRequest {
public:
    Qtk2xTxsRequest(int page, QString qtkAddress, QString ruvId);

    int page() const { return m_page; }
    const QString& qtkAddress() const { return m_qtkAddress; }
    const QString& ruvId() const { return m_ruvId; }
    int size() const { return m_size; }

    QUrl toRequestUrl(NetworkChannel channel) const;
    // {"qtk_address", "ruvId", "page", "size"}
    ruv_web3::OrderedJson toJson() const;

private:
    int m_page;
    QString m_qtkAddress;
    QString m_ruvId;
    int m_size = kRuvScanPageSize;
};
