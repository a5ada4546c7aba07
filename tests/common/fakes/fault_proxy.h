#pragma once

// A plain HTTP/1.1 proxy on 127.0.0.1 in front of one service, for trying what the
// wallet does when an exchange ends without a clear answer. Every request is
// recorded as it arrives (repeats included) and passed on to the service; the
// requests a test picks get a fault instead of the service's reply.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include "common/fakes/fake_http_server.h" // Request

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

namespace fakes {

class FaultProxy {
public:
    enum class Fault {
        None,             // the service's reply
        CloseAfter,       // passed on; then the connection closes without a reply
        HangAfter,        // passed on; then no reply ever comes
        ServerErrorAfter, // passed on; then the answer is a 500 of the proxy's own
        CloseBefore,      // not passed on; the connection closes without a reply
    };
    using Pick = std::function<bool(const Request&)>;

    // `upstream`: the service's base URL ("http://127.0.0.1:PORT").
    explicit FaultProxy(QString upstream);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

    // The requests that `pick` accepts get `fault` from now on (and no other
    // fault); addFault adds one (the first whose pick accepts a request counts).
    void setFault(Fault fault, Pick pick);
    void addFault(Fault fault, Pick pick);

    // Every request that arrived, oldest first.
    const QList<Request>& requests() const { return m_requests; }
    // How many of them `pick` accepts.
    int count(const Pick& pick) const;

    // A pick for JSON-RPC calls of one method.
    static Pick rpcMethod(const QString& method);
    // A pick for requests whose path ends with `suffix`.
    static Pick pathEndsWith(const QString& suffix);

private:
    struct Connection;
    void onConnection();
    void serve(const std::shared_ptr<Connection>& connection);

    QString m_upstream;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_client;
    QList<std::pair<Fault, Pick>> m_faults;
    QList<Request> m_requests;
    QList<std::shared_ptr<Connection>> m_connections;
};

} // namespace fakes
