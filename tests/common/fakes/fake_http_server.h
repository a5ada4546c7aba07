#pragma once

// Fake outside services for tests: small HTTP servers on 127.0.0.1 with ephemeral
// ports, built on Qt HTTP Server. They run on the test's own thread, so a test
// drives them by running its tasks (runTask) as usual.
//
//   fakes::FakeHttpServer  any service: answer paths with handlers, read what came in
//   fakes::FakeJsonRpcNode a JSON-RPC 2.0 endpoint: canned results per method,
//                          switchable failure modes (see FailMode)
//   fakes::FakeGateway     the platform gateway: the node list at "/v1/rpc/nodes" and
//                          one FakeJsonRpcNode per node at "/v1/rpc/node/<number>"
//
// Point the application at a fake with its baseUrl() ("http://127.0.0.1:PORT"),
// for example in the endpoint asset handed to loadApiListFromJson().

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

class QHttpServer;
class QSslCertificate;
class QSslKey;
class QHttpServerRequest;
class QHttpServerResponder;

namespace fakes {

// One request as the fake received it.
struct Request {
    QString method; // "GET", "POST", ...
    QString path;   // "/v1/rpc/nodes"
    QString query;  // "a=1&b=2", without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    QJsonObject json() const;                        // the body as a JSON object ({} when it is none)
};

// An answer: status, body and Content-Type, optionally after a delay.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;

    static Reply json(const QJsonValue& value, int status = 200);
};

class FakeHttpServer {
public:
    using Handler = std::function<Reply(const Request&)>;

    FakeHttpServer();
    virtual ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // "http://127.0.0.1:PORT" ("https://…" after useTls)
    QString baseUrl() const;

    // Serves TLS with this certificate from now on, on a new port (for
    // certificate checks).
    void useTls(const QSslCertificate& certificate, const QSslKey& key);
    // Listens on this port of 127.0.0.1 from now on (0: an ephemeral one); throws
    // std::runtime_error when the port is taken.
    void listenOn(quint16 port);
    quint16 port() const { return m_port; }
    // Whether requests() keeps what comes in (on by default; a long-running
    // service turns it off).
    void setRecordRequests(bool record) { m_recordRequests = record; }

    // Answers requests whose path equals `path` (any method). Paths without a
    // handler get 404; handle() below may answer them instead.
    void on(const QString& path, Handler handler);

    // Every request received so far, oldest first.
    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    // Fallback for paths without an on() handler.
    virtual Reply handle(const Request& request);

private:
    void start(const QSslCertificate* certificate, const QSslKey* key, quint16 port = 0);
    void dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    std::unique_ptr<QObject> m_context; // owns pending delayed replies' timers
    std::unique_ptr<QHttpServer> m_server;
    std::map<QString, Handler> m_handlers;
    QList<Request> m_requests;
    quint16 m_port = 0;
    bool m_tls = false;
    bool m_recordRequests = true;
    // Responders of delayed replies still waiting; dropped before the server.
    std::list<std::shared_ptr<QHttpServerResponder>> m_pending;
};

// How a fake JSON-RPC node answers every call.
enum class FailMode {
    None,          // the canned result (or error) of the method
    RpcError,      // {"error": {"code": -32000, "message": "fake failure"}}
    Http500,       // status 500 with a JSON-RPC error body
    MissingResult, // {"jsonrpc": "2.0", "id": <id>} with neither result nor error
    SlowReply,     // the normal answer after slowReplyMs
};

// The behaviour of one JSON-RPC endpoint: canned answers per method, a failure
// mode, and the calls it received. A method without a canned answer gets the
// error -32601 "method not found".
class RpcScript {
public:
    // The result that calls of `method` get (any JSON value, null included).
    void setResult(const QString& method, const QJsonValue& result);
    // The error object that calls of `method` get.
    void setError(const QString& method, qint64 code, const QString& message);
    // The whole reply body that calls of `method` get, verbatim.
    void setRawReply(const QString& method, const QByteArray& body);

    void setFailMode(FailMode mode) { m_mode = mode; }
    void setSlowReplyMs(int ms) { m_slowReplyMs = ms; }

    // The calls received, parsed, oldest first; and the raw body of the last one
    // (to check member order and formatting).
    const QList<QJsonObject>& calls() const { return m_calls; }
    QByteArray lastCallBody() const { return m_lastBody; }
    void clearCalls() { m_calls.clear(); }

    // Records one call and makes its reply.
    Reply answer(const Request& request);

private:
    struct Canned {
        std::optional<QJsonValue> result;
        std::optional<QJsonObject> error;
        std::optional<QByteArray> raw;
    };
    std::map<QString, Canned> m_canned;
    FailMode m_mode = FailMode::None;
    int m_slowReplyMs = 1500;
    QList<QJsonObject> m_calls;
    QByteArray m_lastBody;
};

// A JSON-RPC node that answers on every path.
class FakeJsonRpcNode : public FakeHttpServer, public RpcScript {
protected:
    Reply handle(const Request& request) override { return answer(request); }
};

// The platform gateway: the node list at "/v1/rpc/nodes" and a JSON-RPC proxy per
// node at "/v1/rpc/node/<number>".
class FakeGateway : public FakeHttpServer {
public:
    // The node list reply (a JSON array of node objects).
    void setNodeList(const QJsonArray& nodes);
    // The node list reply body and status, verbatim (for bad replies).
    void setNodeListBody(const QByteArray& body, int status = 200);

    // The behaviour of the proxy "/v1/rpc/node/<number>" (made on first use).
    RpcScript& node(qint64 number);

protected:
    Reply handle(const Request& request) override;

private:
    QByteArray m_nodeListBody = "[]";
    int m_nodeListStatus = 200;
    std::map<qint64, RpcScript> m_nodes;
};

// A node object as the gateway lists it: {"number", "ruvId", "httpUrl", "wsUrl"}.
QJsonObject nodeEntry(qint64 number, const QString& ruvId);

// A self-signed certificate for 127.0.0.1, valid for an hour, that no system
// trusts; for useTls().
std::pair<QSslCertificate, QSslKey> selfSignedCertificate();

} // namespace fakes
