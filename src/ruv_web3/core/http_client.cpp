#include "ruv_web3/core/http_client.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <QBuffer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

namespace ruv_web3 {
namespace {

// Set on the replies that closeHttpClient cancels.
constexpr const char* kClosedProperty = "pexloClientClosed";
std::atomic<qint64> g_maxReplyBytes{defaultMaxReplyBytes};
std::atomic<int> g_requestDeadlineMs{defaultRequestDeadlineMs};
std::mutex g_factoryMutex;
std::shared_ptr<const HttpClientFactory> g_factory;

struct ClientCloser {
    void operator()(QNetworkAccessManager* client) const { closeHttpClient(client); }
};

// A body that can be read once only: Qt cannot rewind it, so it cannot send the
// request a second time and ends it with the failure instead.
class OnceBody : public QIODevice {
public:
    explicit OnceBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// The bytes of a reply's headers as received (names, values and their separators).
qint64 headerBytes(const QNetworkReply& reply)
{
    qint64 bytes = 0;
    for (const auto& [name, value] : reply.rawHeaderPairs())
        bytes += name.size() + value.size() + 4;
    return bytes;
}

// Errors of the connection or of the HTTP exchange itself. With a status of 400
// or more, Qt reports the status as an error of its own (content, protocol,
// server or proxy errors): such a reply is a reply; a failed connection never is.
bool isTransferError(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return false;
    const bool connectionError = int(error) < 100;
    return status < 400 || connectionError;
}

bool isSentOnce(const QNetworkRequest& request)
{
    return request.attribute(QNetworkRequest::DoNotBufferUploadDataAttribute).toBool();
}
} // namespace

QNetworkRequest withoutResend(QNetworkRequest request)
{
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

void setHttpClientFactory(std::shared_ptr<const HttpClientFactory> factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

void setMaxReplyBytes(qint64 bytes)
{
    g_maxReplyBytes = bytes > 0 ? bytes : defaultMaxReplyBytes;
}

qint64 maxReplyBytes()
{
    return g_maxReplyBytes;
}

void setRequestDeadlineMs(int ms)
{
    g_requestDeadlineMs = ms > 0 ? ms : defaultRequestDeadlineMs;
}

int requestDeadlineMs()
{
    return g_requestDeadlineMs;
}

QNetworkAccessManager* createHttpClient(QObject* parent)
{
    std::shared_ptr<const HttpClientFactory> factory;
    {
        std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    if (factory)
        return factory->createHttpClient(parent);
    auto* client = new QNetworkAccessManager(parent);
    client->setTransferTimeout(defaultTransferTimeoutMs);
    return client;
}

void closeHttpClient(QNetworkAccessManager* client)
{
    if (!client)
        return;
    // Aborting emits finished() on each reply, so every waiting request ends now
    // with the cancel error rather than waiting on a reply that will never come.
    for (QNetworkReply* reply : client->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        if (reply->isRunning()) {
            reply->setProperty(kClosedProperty, true);
            reply->abort();
        }
    client->deleteLater();
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString HttpResponse::body() const
{
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(QString::fromLatin1(header("Content-Type")));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bodyBytes);
    }
    return QString::fromUtf8(bodyBytes);
}

QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager* client, QByteArray verb,
                                          QNetworkRequest request, QByteArray body)
{
    std::unique_ptr<QNetworkAccessManager, ClientCloser> oneShot;
    if (!client) {
        oneShot.reset(createHttpClient());
        client = oneShot.get();
    }
    QPointer<QNetworkReply> reply;
    if (verb == "GET")
        reply = client->get(request);
    else if (verb == "POST" && isSentOnce(request)) {
        // Unbuffered needs the length up front; the body goes with its reply.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto* once = new OnceBody(body);
        reply = client->post(request, once);
        once->setParent(reply.get());
    } else if (verb == "POST")
        reply = client->post(request, body);
    else
        reply = client->sendCustomRequest(request, verb, body);

    // A reply that announces or brings more than the limit is stopped at once; so
    // are headers past the limit.
    const qint64 limit = maxReplyBytes();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [reply, limit, tooLarge](qint64 received, qint64 total) {
                         if (!*tooLarge && reply && (received > limit || total > limit)) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    auto headersTooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [reply, headersTooLarge] {
        if (!*headersTooLarge && reply && headerBytes(*reply) > maxHeaderBytes) {
            *headersTooLarge = true;
            reply->abort();
        }
    });

    // However slowly the bytes come, the request ends at its deadline.
    const int deadlineMs = requestDeadlineMs();
    auto late = std::make_shared<bool>(false);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [reply, late] {
        if (reply && reply->isRunning()) {
            *late = true;
            reply->abort();
        }
    });
    deadline.start(deadlineMs);

    co_await reply.get();
    deadline.stop();
    if (!reply)
        throw HttpTransportException(QStringLiteral("The request was dropped"));
    if (*late) {
        reply->deleteLater();
        throw HttpTransportException(
            QStringLiteral("The request took longer than %1 s").arg(deadlineMs / 1000.0));
    }
    if (*tooLarge || reply->bytesAvailable() > limit) {
        reply->deleteLater();
        throw HttpTransportException(QStringLiteral("The reply is larger than %1 bytes").arg(limit));
    }
    if (*headersTooLarge || headerBytes(*reply) > maxHeaderBytes) {
        reply->deleteLater();
        throw HttpTransportException(
            QStringLiteral("The reply's headers are larger than %1 bytes").arg(maxHeaderBytes));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Qt ends a request without progress for the transfer time-out as if it
        // were cancelled; only a closed client cancels one here.
        const int quietMs =
            request.transferTimeout() > 0 ? request.transferTimeout() : client->transferTimeout();
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError &&
                              !reply->property(kClosedProperty).toBool() && quietMs > 0;
        const QString error =
            timedOut ? QStringLiteral("No answer within %1 s").arg(quietMs / 1000.0) : reply->errorString();
        reply->deleteLater();
        throw HttpTransportException(error);
    }
    // Qt drops every header of a reply whose headers pass its own limits (too
    // many, or one too long) and goes on with the body: such a reply is refused.
    if (reply->rawHeaderPairs().isEmpty()) {
        reply->deleteLater();
        throw HttpTransportException(QStringLiteral("The reply's headers could not be read"));
    }
    HttpResponse response;
    response.statusCode = status.toInt();
    response.bodyBytes = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    // A connection closed before the announced length is no reply (a compressed
    // body, which the client inflates, is never shorter than its length).
    bool lengthKnown = false;
    const qint64 announced = response.header("Content-Length").trimmed().toLongLong(&lengthKnown);
    const bool cutShort = verb != "HEAD" && lengthKnown && response.bodyBytes.size() < announced;
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    if (cutShort)
        throw HttpTransportException(QStringLiteral("The reply was cut short: %1 of %2 bytes")
                                         .arg(response.bodyBytes.size())
                                         .arg(announced));
    // A transfer that failed after the status line (a cut chunked body, a body that
    // does not decompress or inflates past Qt's bound) is no reply, whatever its
    // status said.
    if (isTransferError(error, response.statusCode))
        throw HttpTransportException(errorText);
    co_return response;
}

} // namespace ruv_web3
