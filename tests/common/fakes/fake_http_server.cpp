#include "common/fakes/fake_http_server.h"

#include <stdexcept>

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>

namespace fakes {

QByteArray Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QJsonObject Request::json() const { return QJsonDocument::fromJson(body).object(); }

Reply Reply::json(const QJsonValue& value, int status)
{
    Reply reply;
    reply.status = status;
    if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

FakeHttpServer::FakeHttpServer()
    : m_context(std::make_unique<QObject>()), m_server(std::make_unique<QHttpServer>())
{
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        dispatch(request, std::move(responder));
    });
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("fake server could not listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer()
{
    m_context.reset(); // stops delayed replies
    m_pending.clear();
    m_server.reset();
}

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void FakeHttpServer::on(const QString& path, Handler handler) { m_handlers[path] = std::move(handler); }

Reply FakeHttpServer::handle(const Request&)
{
    Reply reply;
    reply.status = 404;
    reply.body = "not found";
    reply.contentType = "text/plain";
    return reply;
}

namespace {
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    default: return QStringLiteral("OTHER");
    }
}

void send(QHttpServerResponder& responder, const Reply& reply)
{
    responder.write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
}
} // namespace

void FakeHttpServer::dispatch(const QHttpServerRequest& httpRequest, QHttpServerResponder&& responder)
{
    Request request;
    request.method = methodName(httpRequest.method());
    request.path = httpRequest.url().path();
    request.query = httpRequest.url().query();
    request.headers = httpRequest.headers();
    request.body = httpRequest.body();
    m_requests.append(request);

    const auto handler = m_handlers.find(request.path);
    const Reply reply = handler != m_handlers.end() ? handler->second(request) : handle(request);
    if (reply.delayMs <= 0) {
        send(responder, reply);
        return;
    }
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    m_pending.push_back(pending);
    QTimer::singleShot(reply.delayMs, m_context.get(), [this, pending, reply] {
        send(*pending, reply);
        m_pending.remove(pending);
    });
}

void RpcScript::setResult(const QString& method, const QJsonValue& result)
{
    m_canned[method] = Canned{result, std::nullopt, std::nullopt};
}

void RpcScript::setError(const QString& method, qint64 code, const QString& message)
{
    m_canned[method] = Canned{std::nullopt, QJsonObject{{"code", code}, {"message", message}}, std::nullopt};
}

void RpcScript::setRawReply(const QString& method, const QByteArray& body)
{
    m_canned[method] = Canned{std::nullopt, std::nullopt, body};
}

Reply RpcScript::answer(const Request& request)
{
    const QJsonObject call = request.json();
    m_calls.append(call);
    m_lastBody = request.body;
    const QString method = call.value("method").toString();
    const QJsonValue id = call.value("id");

    QJsonObject envelope{{"jsonrpc", "2.0"}, {"id", id}};
    const QJsonObject failure{{"code", -32000}, {"message", "fake failure"}};
    switch (m_mode) {
    case FailMode::RpcError:
        envelope.insert("error", failure);
        return Reply::json(envelope);
    case FailMode::Http500:
        envelope.insert("error", failure);
        return Reply::json(envelope, 500);
    case FailMode::MissingResult:
        return Reply::json(envelope);
    case FailMode::None:
    case FailMode::SlowReply:
        break;
    }

    Reply reply;
    const auto canned = m_canned.find(method);
    if (canned == m_canned.end()) {
        envelope.insert("error", QJsonObject{{"code", -32601}, {"message", "method not found"}});
        reply = Reply::json(envelope);
    } else if (canned->second.raw) {
        reply.body = *canned->second.raw;
    } else if (canned->second.error) {
        envelope.insert("error", *canned->second.error);
        reply = Reply::json(envelope);
    } else {
        envelope.insert("result", *canned->second.result);
        reply = Reply::json(envelope);
    }
    if (m_mode == FailMode::SlowReply)
        reply.delayMs = m_slowReplyMs;
    return reply;
}

void FakeGateway::setNodeList(const QJsonArray& nodes)
{
    m_nodeListBody = QJsonDocument(nodes).toJson(QJsonDocument::Compact);
    m_nodeListStatus = 200;
}

void FakeGateway::setNodeListBody(const QByteArray& body, int status)
{
    m_nodeListBody = body;
    m_nodeListStatus = status;
}

RpcScript& FakeGateway::node(qint64 number) { return m_nodes[number]; }

Reply FakeGateway::handle(const Request& request)
{
    if (request.path == QLatin1String("/v1/rpc/nodes")) {
        Reply reply;
        reply.status = m_nodeListStatus;
        reply.body = m_nodeListBody;
        return reply;
    }
    static const QRegularExpression proxy(QStringLiteral("^/v1/rpc/node/(-?\\d+)$"));
    const auto match = proxy.match(request.path);
    if (match.hasMatch())
        return node(match.captured(1).toLongLong()).answer(request);
    return FakeHttpServer::handle(request);
}

QJsonObject nodeEntry(qint64 number, const QString& ruvId)
{
    return QJsonObject{{"number", number},
                       {"ruvId", ruvId},
                       {"httpUrl", QStringLiteral("http://node%1.invalid:8545").arg(number)},
                       {"wsUrl", QStringLiteral("http://node%1.invalid:8546").arg(number)}};
}

} // namespace fakes
