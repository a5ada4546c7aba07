/*
 * Stands between an HTTP client and one upstream service and spoils chosen exchanges. The bytes of
 * each client connection gather in its buffer; serve() cuts one whole request off the front,
 * records it, looks for a fault, and then either closes the connection or forwards the request and
 * acts when the upstream reply has finished. A connection handles one request at a time: while it
 * is busy, later bytes wait in the buffer, and serve() runs again after an answer is written. The
 * callbacks hold only weak pointers, so a client that leaves in the middle of an exchange is
 * noticed, not used.
 */
#include "common/fakes/fault_proxy.h"

#include <stdexcept>

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace fakes {

// The state of one client connection, owned by m_connections. The QPointer turns null when the
// socket is deleted, so code that runs later must check it first.
struct FaultProxy::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a request of this connection is being answered
};

namespace {

QByteArray response(int status, const QByteArray& reason, const QByteArray& contentType,
                    const QByteArray& body)
{
    // The connection stays open after the answer, so the client finds the end of the body only by
    // Content-Length, which is always taken from the body actually sent.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" +
           body;
}

// One whole request at the front of `buffer`, taken out of it; none while it is
// incomplete.
std::optional<Request> takeRequest(QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return at the end of each line; the trimmed()
    // calls remove it.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    Request request;
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headEnd 100 and a Content-Length of 20, the
    // buffer must hold 124 bytes; until then it is left untouched and the next read tries again.
    // Without a Content-Length the body counts as empty.
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.method = QString::fromLatin1(start.value(0));
    const QString target = QString::fromLatin1(start.value(1));
    const qsizetype question = target.indexOf(u'?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QString() : target.mid(question + 1);
    request.body = buffer.mid(headEnd + 4, length);
    // Only this request is removed; bytes behind it belong to the next one and stay.
    buffer.remove(0, headEnd + 4 + length);
    return request;
}

} // namespace

FaultProxy::FaultProxy(QString upstream)
    : m_upstream(std::move(upstream)), m_server(std::make_unique<QTcpServer>()),
      m_client(std::make_unique<QNetworkAccessManager>())
{
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { onConnection(); });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fault proxy could not listen on 127.0.0.1");
}

FaultProxy::~FaultProxy()
{
    for (const auto& connection : std::as_const(m_connections))
        if (connection->socket)
            connection->socket->abort();
    m_connections.clear();
}

QString FaultProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void FaultProxy::setFault(Fault fault, Pick pick)
{
    // Clearing comes first, so an empty pick, as in setFault(Fault::None, {}), just removes all
    // faults.
    m_faults.clear();
    addFault(fault, std::move(pick));
}

void FaultProxy::addFault(Fault fault, Pick pick)
{
    // Empty picks are never stored, so serve() can call each one without a check.
    if (pick)
        m_faults.append({fault, std::move(pick)});
}

int FaultProxy::count(const Pick& pick) const
{
    int n = 0;
    // Requests that got a fault count as well. The pick must not be empty, since calling an empty
    // std::function throws.
    for (const Request& request : m_requests)
        n += pick(request) ? 1 : 0;
    return n;
}

FaultProxy::Pick FaultProxy::rpcMethod(const QString& method)
{
    // The method name is copied into the lambda, so the pick can outlive the caller's string. A
    // body that is no JSON object counts as having an empty method.
    return [method](const Request& request) {
        return request.json().value(QStringLiteral("method")).toString() == method;
    };
}

FaultProxy::Pick FaultProxy::pathEndsWith(const QString& suffix)
{
    return [suffix](const Request& request) { return request.path.endsWith(suffix); };
}

void FaultProxy::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.append(connection);
        // The lambdas live as long as the socket's signal connections; a shared pointer in them
        // would keep the state alive after it left m_connections.
        std::weak_ptr<Connection> weak = connection;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, weak] {
            if (const auto alive = weak.lock()) {
                // A request may arrive in several pieces, so each read is appended and serve()
                // decides whether a whole one is there.
                alive->buffer += alive->socket->readAll();
                serve(alive);
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, weak, socket] {
            if (const auto alive = weak.lock())
                m_connections.removeOne(alive);
            // The socket is still emitting this signal, so it may only be deleted later, from the
            // event loop.
            socket->deleteLater();
        });
    }
}

void FaultProxy::serve(const std::shared_ptr<Connection>& connection)
{
    // Without the busy check, a second request could be forwarded before the first is answered,
    // and the replies could leave in the wrong order.
    if (connection->busy || !connection->socket)
        return;
    const std::optional<Request> request = takeRequest(connection->buffer);
    if (!request)
        return;
    m_requests.append(*request);
    Fault fault = Fault::None;
    // The entries are tried in the order they were added. A matching Fault::None also ends the
    // search, so it shields its requests from the entries after it.
    for (const auto& [candidate, pick] : std::as_const(m_faults)) {
        if (pick(*request)) {
            fault = candidate;
            break;
        }
    }
    if (fault == Fault::CloseBefore) {
        connection->socket->disconnectFromHost();
        return;
    }

    QNetworkRequest forward(
        QUrl(m_upstream + request->path + (request->query.isEmpty() ? QString() : u'?' + request->query)));
    // These three headers describe the client's connection to the proxy; the network manager sets
    // its own for the connection to the service.
    for (const auto& [name, value] : request->headers) {
        if (name.compare("Host", Qt::CaseInsensitive) != 0 &&
            name.compare("Connection", Qt::CaseInsensitive) != 0 &&
            name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            forward.setRawHeader(name, value);
    }
    QNetworkReply* reply = m_client->sendCustomRequest(forward, request->method.toLatin1(), request->body);
    connection->busy = true;
    std::weak_ptr<Connection> weak = connection;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, weak, reply, fault] {
        // The reply is released first, so this also happens when the client has gone and the
        // lambda returns early.
        reply->deleteLater();
        const auto alive = weak.lock();
        if (!alive || !alive->socket)
            return;
        switch (fault) {
        case Fault::CloseAfter:
            alive->socket->disconnectFromHost();
            return;
        case Fault::HangAfter:
            return; // busy for good: nothing more is answered on this connection
        // The service has already handled the request; its real reply is dropped and the client
        // sees only this error.
        case Fault::ServerErrorAfter:
            alive->socket->write(response(500, "Internal Server Error", "text/plain", "proxy failure"));
            break;
        case Fault::None:
        case Fault::CloseBefore: {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const QByteArray body = reply->readAll();
            const QByteArray type = reply->rawHeader("Content-Type");
            // The status is valid whenever the service answered over HTTP, so its own 404 or 500
            // is passed on as it is. Only when no HTTP answer came, as with a refused connection,
            // does the client get the 502.
            alive->socket->write(
                status.isValid()
                    ? response(status.toInt(), "Answer", type.isEmpty() ? "text/plain" : type, body)
                    : response(502, "Bad Gateway", "text/plain", "upstream failed"));
            break;
        }
        }
        alive->busy = false;
        // Bytes that came in while the connection was busy raise no further readyRead, so a
        // request waiting in the buffer has to be started from here.
        serve(alive);
    });
}

} // namespace fakes
