#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/ordered_json.h"

class QNetworkAccessManager;

namespace ruv_web3 {

// Posts one JSON-RPC call to a node and yields the reply body text. The request is
// the envelope of jsonrpc(method, params) as compact JSON in UTF-8 with the one
// header Content-Type "application/json; charset=utf-8". A status other than 200
// throws std::runtime_error "Failed to load post" without reading the body. Each
// exchange writes one line to `log` (the calling half's gate), keys redacted.
QCoro::Task<QString> postJsonRpc(QUrl uri, QString method, OrderedJson params,
                                 QNetworkAccessManager* client, void (*log)(const QString&));

// The failure of a node reply with a status other than 200.
class RpcStatusException : public std::runtime_error {
public:
    explicit RpcStatusException(int statusCode)
        : std::runtime_error("Failed to load post"), m_statusCode(statusCode) {}
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

} // namespace ruv_web3
