#include "common/fakes/fake_http_server.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>

namespace fakes {

QByteArray Request::header(const QByteArray& name) const
{
    // When a header is repeated, the first one received wins.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QJsonObject Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

Reply Reply::json(const QJsonValue& value, int status)
{
    Reply reply;
    reply.status = status;
    // Whatever is not an array goes through toObject(), so a bare number, string or null is sent
    // as "{}".
    if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

FakeHttpServer::FakeHttpServer() : m_context(std::make_unique<QObject>())
{
    start(nullptr, nullptr);
}

void FakeHttpServer::start(const QSslCertificate* certificate, const QSslKey* key, quint16 port)
{
    m_pending.clear();
    m_server = std::make_unique<QHttpServer>();
    // No route is registered on the QHttpServer, so its missing handler sees every request and
    // path matching stays in dispatch().
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        dispatch(request, std::move(responder));
    });
    if (certificate && key)
        m_server->sslSetup(*certificate, *key); // must come before listen()
    // Port 0 lets the system pick a free port; the number returned is the real one, which
    // baseUrl() and port() report. A return of 0 means that listening failed.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        throw std::runtime_error(port == 0
                                     ? std::string("fake server could not listen on 127.0.0.1")
                                     : "fake server could not listen on 127.0.0.1:" + std::to_string(port));
}

FakeHttpServer::~FakeHttpServer()
{
    // The order matters: a timer's lambda uses this object and its responder, so the context goes
    // first, then the waiting responders, and last the server whose connections they answer on.
    m_context.reset(); // stops delayed replies
    m_pending.clear();
    m_server.reset();
}

QString FakeHttpServer::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
        .arg(m_port);
}

void FakeHttpServer::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    // The port is picked afresh and the scheme changes, so a baseUrl() read before this call no
    // longer leads here.
    start(&certificate, &key);
    m_tls = true;
}

void FakeHttpServer::listenOn(quint16 port)
{
    // start() destroys the old server before the new one listens, so the current port can be asked
    // for again.
    start(nullptr, nullptr, port);
    m_tls = false;
}

void FakeHttpServer::on(const QString& path, Handler handler)
{
    // A second handler for the same path replaces the first.
    m_handlers[path] = std::move(handler);
}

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
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    default:
        return QStringLiteral("OTHER");
    }
}

void send(QHttpServerResponder& responder, const Reply& reply)
{
    // The cast passes the number on as it is, so a test may use a status that the enum does not
    // name.
    responder.write(reply.body, reply.contentType,
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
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
    // Recording comes before the handler runs, so a handler that looks at requests() already finds
    // its own request there.
    if (m_recordRequests)
        m_requests.append(request);

    const auto handler = m_handlers.find(request.path);
    // Only the path is compared, without the query: "/a?x=1" finds the handler of "/a", but "/a/b"
    // does not.
    const Reply reply = handler != m_handlers.end() ? handler->second(request) : handle(request);
    if (reply.delayMs <= 0) {
        send(responder, reply);
        return;
    }
    // A responder can be moved but not copied; the shared pointer lets m_pending and the timer's
    // lambda both hold it.
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    m_pending.push_back(pending);
    // The reply leaves when its delay is over, not later: a timer of the GLib event
    // loop fires up to a millisecond late (waits are rounded up to whole
    // milliseconds), which the refresh benchmark, dividing by requests x delay, would
    // count against the client. The timer wakes a millisecond early; a short sleep
    // ends on time.
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
    // For a delay of 100 ms the timer is set to 99 ms and the lambda sleeps the rest. That sleep
    // blocks the event loop for about a millisecond; if the timer fires after the due time, it
    // returns at once.
    QTimer::singleShot(std::max(0, reply.delayMs - 1), Qt::PreciseTimer, m_context.get(),
                       [this, pending, reply, due] {
                           std::this_thread::sleep_until(due);
                           send(*pending, reply);
                           m_pending.remove(pending);
                       });
}

void RpcScript::setResult(const QString& method, const QJsonValue& result)
{
    // Exactly one member of a Canned is set, and each setter replaces the whole entry, so the last
    // call for a method decides. A null result is still a set optional, which keeps it apart from
    // no result.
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
    // The call is recorded before the mode is looked at, so failed calls count too. A body that is
    // no JSON object is recorded as {} and has an empty method name.
    m_calls.append(call);
    m_lastBody = request.body;
    const QString method = call.value("method").toString();
    const QJsonValue id = call.value("id");

    // The id is echoed with its own JSON type. A call without an id gives an undefined value,
    // which QJsonObject leaves out, so the reply has no id either.
    QJsonObject envelope{{"jsonrpc", "2.0"}, {"id", id}};
    const QJsonObject failure{{"code", -32000}, {"message", "fake failure"}};
    // The three failure modes return here, before the canned answers are searched, so they also
    // apply to methods that have none.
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
        // A raw body goes out without the envelope, so the call's id is not echoed; the status
        // stays 200.
        reply.body = *canned->second.raw;
    } else if (canned->second.error) {
        envelope.insert("error", *canned->second.error);
        reply = Reply::json(envelope);
    } else {
        // With neither raw nor error set, the entry came from setResult(), so the result is
        // present.
        envelope.insert("result", *canned->second.result);
        reply = Reply::json(envelope);
    }
    // Only the delay is noted here; dispatch() does the waiting, and other requests are served
    // meanwhile.
    if (m_mode == FailMode::SlowReply)
        reply.delayMs = m_slowReplyMs;
    return reply;
}

void FakeGateway::setNodeList(const QJsonArray& nodes)
{
    m_nodeListBody = QJsonDocument(nodes).toJson(QJsonDocument::Compact);
    // This also undoes an error status left by an earlier setNodeListBody().
    m_nodeListStatus = 200;
}

void FakeGateway::setNodeListBody(const QByteArray& body, int status)
{
    m_nodeListBody = body;
    m_nodeListStatus = status;
}

RpcScript& FakeGateway::node(qint64 number)
{
    // References into a std::map stay valid when entries are added, so a test may keep one script
    // while it sets up other nodes.
    return m_nodes[number];
}

Reply FakeGateway::handle(const Request& request)
{
    if (request.path == QLatin1String("/v1/rpc/nodes")) {
        Reply reply;
        reply.status = m_nodeListStatus;
        reply.body = m_nodeListBody;
        return reply;
    }
    // The sign is optional, so "/v1/rpc/node/-1" reaches node(-1). A number that no test set up
    // gets a new script, which answers "method not found" and not 404.
    static const QRegularExpression proxy(QStringLiteral("^/v1/rpc/node/(-?\\d+)$"));
    const auto match = proxy.match(request.path);
    if (match.hasMatch())
        return node(match.captured(1).toLongLong()).answer(request);
    return FakeHttpServer::handle(request);
}

QJsonObject nodeEntry(qint64 number, const QString& ruvId)
{
    // Names under ".invalid" are reserved and never resolve, so a client that contacts a node
    // directly instead of through the gateway fails.
    return QJsonObject{{"number", number},
                       {"ruvId", ruvId},
                       {"httpUrl", QStringLiteral("http://node%1.invalid:8545").arg(number)},
                       {"wsUrl", QStringLiteral("http://node%1.invalid:8546").arg(number)}};
}

std::pair<QSslCertificate, QSslKey> selfSignedCertificate()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // The validity starts an hour in the past, so the certificate is already valid when it is
    // made.
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, key);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer equals the subject and the key signs its own certificate. Signing comes last
    // because the signature covers all the fields set above.
    X509_set_issuer_name(x509, name);
    X509_sign(x509, key, EVP_sha256());

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, x509);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    auto read = [](BIO* bio) {
        char* data = nullptr;
        // The pointer leads into the BIO's own buffer; QByteArray copies the bytes, so the BIOs
        // can be freed once both have been read.
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, static_cast<int>(size));
    };
    // PEM text carries the two objects from OpenSSL to Qt. The algorithm must be named as Ec to
    // match the P-256 key, or the QSslKey would be null.
    std::pair<QSslCertificate, QSslKey> result{QSslCertificate(read(certBio)),
                                               QSslKey(read(keyBio), QSsl::Ec)};
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(x509);
    EVP_PKEY_free(key);
    return result;
}
} // namespace fakes
