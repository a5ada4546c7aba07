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
// `sendOnce`: the request is made withoutResend (see http_client.h).
QCoro::Task<QString> postJsonRpc(QUrl uri, QString method, OrderedJson params, QNetworkAccessManager* client,
                                 void (*log)(const QString&), bool sendOnce = false);

// The node URL parsed strictly; throws FormatException for a text that is no URL.
QUrl parseNodeUri(const QString& text);

// The HTTP side of one node's JSON-RPC endpoint, shared by the Ruvelant and the
// Ethereum services. Without open() every call goes through a one-shot HTTP client;
// between open() and close() through one reusable client. The endpoint must outlive
// the calls started on it only until they have sent; closing or destroying it fails
// the calls still in flight.
class JsonRpcEndpoint {
public:
    explicit JsonRpcEndpoint(QString nodeUri);
    ~JsonRpcEndpoint();
    JsonRpcEndpoint(const JsonRpcEndpoint&) = delete;
    JsonRpcEndpoint& operator=(const JsonRpcEndpoint&) = delete;

    const QString nodeUri;

    QNetworkAccessManager* open();
    void close();
    QNetworkAccessManager* client() const { return m_client; }

    // One call read into Response. The URL and the client are read before the
    // first suspension (tasks start at once), so the endpoint is not touched once
    // the request is on its way.
    template <typename Response>
    QCoro::Task<Response> send(QString method, OrderedJson params, void (*log)(const QString&)) const;
    // A call that no layer repeats (a push), on a connection of its own: a
    // connection that failed is never taken for one that was never used.
    template <typename Response>
    QCoro::Task<Response> sendOnce(QString method, OrderedJson params, void (*log)(const QString&)) const;

private:
    QNetworkAccessManager* m_client = nullptr;
};

template <typename Response>
QCoro::Task<Response> JsonRpcEndpoint::send(QString method, OrderedJson params,
                                            void (*log)(const QString&)) const
{
    const QUrl uri = parseNodeUri(nodeUri);
    QNetworkAccessManager* client = m_client;
    const QString body = co_await postJsonRpc(uri, method, params, client, log);
    co_return Response::fromJsonString(body);
}

template <typename Response>
QCoro::Task<Response> JsonRpcEndpoint::sendOnce(QString method, OrderedJson params,
                                                void (*log)(const QString&)) const
{
    const QUrl uri = parseNodeUri(nodeUri);
    const QString body = co_await postJsonRpc(uri, method, params, nullptr, log, true);
    co_return Response::fromJsonString(body);
}

// A method group of one endpoint, logging to one gate. It reads the endpoint's URL
// and client when a call starts, so an endpoint opened later serves groups handed
// out earlier.
template <void (*Log)(const QString&)> class JsonRpcMethodGroup {
public:
    explicit JsonRpcMethodGroup(const JsonRpcEndpoint* endpoint) : m_endpoint(endpoint) {}

protected:
    template <typename Response> QCoro::Task<Response> send(QString method, OrderedJson params) const
    {
        return m_endpoint->send<Response>(std::move(method), std::move(params), Log);
    }
    template <typename Response> QCoro::Task<Response> sendOnce(QString method, OrderedJson params) const
    {
        return m_endpoint->sendOnce<Response>(std::move(method), std::move(params), Log);
    }

private:
    const JsonRpcEndpoint* m_endpoint;
};

// The failure of a node reply with a status other than 200.
class RpcStatusException : public std::runtime_error {
public:
    explicit RpcStatusException(int statusCode)
        : std::runtime_error("Failed to load post"), m_statusCode(statusCode)
    {
    }
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

} // namespace ruv_web3
