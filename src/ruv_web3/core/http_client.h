#pragma once

#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;
class QObject;

namespace ruv_web3 {

// The process-wide HTTP client configuration: every HTTP client of the process is
// made through the installed factory (the application installs its own at start).
class HttpClientFactory {
public:
    virtual ~HttpClientFactory() = default;
    virtual QNetworkAccessManager* createHttpClient(QObject* parent) const = 0;
};

// Installs the factory for every thread; nullptr goes back to plain clients with
// the default transfer time-out.
void setHttpClientFactory(std::shared_ptr<const HttpClientFactory> factory);

// A new client from the installed factory. Without one, a plain client whose
// requests give up after defaultTransferTimeoutMs without progress.
QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);
constexpr int defaultTransferTimeoutMs = 30000;

// The largest reply body any request reads, process-wide (a setting; 8 MiB by
// default). Values below 1 restore the default.
constexpr qint64 defaultMaxReplyBytes = qint64(8) << 20;
void setMaxReplyBytes(qint64 bytes);
qint64 maxReplyBytes();

// The most bytes a reply's headers may hold; a reply with more is refused.
constexpr qint64 maxHeaderBytes = qint64(256) << 10;

// The longest any request may take from start to its last byte, process-wide,
// besides the transfer time-out (which only ends a request without progress): a
// reply that drips a byte now and then still ends. 60 s by default; values below 1
// restore the default.
constexpr int defaultRequestDeadlineMs = 60000;
void setRequestDeadlineMs(int ms);
int requestDeadlineMs();

// Closes a client: its requests in flight fail with "Operation canceled" at once,
// and the client is deleted once control returns to the event loop.
void closeHttpClient(QNetworkAccessManager* client);

// The connection failed, timed out, was refused, or its client was closed.
class HttpTransportException : public std::runtime_error {
public:
    explicit HttpTransportException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A reply of any HTTP status.
struct HttpResponse {
    int statusCode = 0;
    QByteArray bodyBytes;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
    // The body decoded in the character set the Content-Type names; UTF-8 when it
    // names none or one this platform cannot decode.
    QString body() const;
};

// A request that no layer sends twice: Qt's HTTP layer sends a request again on
// its own when a connection closes before any reply came, which for a push could
// mean a second transaction. The returned request is sent once: when the
// connection fails it ends with that failure. Meant for POSTs (the body is handed
// over once and never kept for a second try); HTTP/2 is not used for it.
QNetworkRequest withoutResend(QNetworkRequest request);

// Sends one request through `client`, or through a one-shot client made and closed
// for it when `client` is null. Replies of every status are results; failures
// without a reply throw HttpTransportException with the client's error text. A
// reply body larger than maxReplyBytes() is not read: the transfer is stopped as
// soon as its announced or received size passes the limit, and the request fails
// with HttpTransportException ("The reply is larger than … bytes"). A request
// that runs past requestDeadlineMs() fails ("The request took longer than … s"),
// and so does a reply whose body is shorter than its Content-Length ("The reply
// was cut short").
QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager* client, QByteArray verb,
                                          QNetworkRequest request, QByteArray body = {});

} // namespace ruv_web3
