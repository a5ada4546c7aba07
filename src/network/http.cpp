/*
 * Sends the application's GET and POST requests. Each one fills in the standard headers, logs
 * itself, turns the URL and headers into a QNetworkRequest and passes that to
 * ruv_web3::sendHttpRequest, whose reply goes back to the caller unchanged. The two POST functions
 * share one coroutine and differ in a single flag. Logging comes before the URL is parsed, so a
 * malformed URL is logged before it is refused.
 */
#include "network/http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QStringEncoder>
#include <QUrl>

#include "network/user_agent.h"
#include "ruv_web3/core/log_redaction.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/errors.h"
#include "utils/log_print.h"

namespace http {
namespace {
// insert replaces, so a caller's own value under these exact names is lost. Names compare
// case-sensitively here: a "content-type" entry stays beside "Content-Type".
void addStandardHeaders(Headers& headers)
{
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    headers.insert(QStringLiteral("User-Agent"), getUserAgent());
}

QString headersJson(const Headers& headers)
{
    QJsonObject object;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QNetworkRequest makeRequest(const QString& url, const Headers& headers)
{
    // Strict mode refuses malformed text instead of repairing it, and an empty text is invalid
    // too.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        throw ruv_web3::FormatException(QStringLiteral("Invalid URL: ") + parsed.errorString());
    QNetworkRequest request(parsed);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    return request;
}
} // namespace

QCoro::Task<HttpResponse> get(QString url, Headers* headers)
{
    // The caller's map is used only before the wait for the reply; without one, a local map in the
    // coroutine takes its place.
    Headers own;
    Headers& map = headers ? *headers : own;
    addStandardHeaders(map);
    logPrint(ruv_web3::log_redaction::redact(QStringLiteral("[GET] url : ") + url +
                                             QStringLiteral("\nheaders : ") + headersJson(map)));
    const QNetworkRequest request = makeRequest(url, map);
    co_return co_await ruv_web3::sendHttpRequest(nullptr, "GET", request);
}

namespace {
QCoro::Task<HttpResponse> sendPost(QString url, QString body, std::optional<QByteArray> encoding,
                                   Headers* headers, bool once)
{
    Headers own;
    Headers& map = headers ? *headers : own;
    addStandardHeaders(map);
    logPrint(ruv_web3::log_redaction::redact(
        QStringLiteral("[POST] url : ") + url + QStringLiteral("\nheaders : ") + headersJson(map) +
        QStringLiteral("\nbody : ") + ruv_web3::OrderedJson(body).toJsonText()));
    QNetworkRequest request = makeRequest(url, map);
    if (once)
        request = ruv_web3::withoutResend(request);
    QByteArray bytes;
    // An unknown name throws here, after the log line but before anything is sent.
    if (encoding) {
        QStringEncoder encoder(encoding->constData());
        if (!encoder.isValid())
            throw ruv_web3::FormatException(QStringLiteral("Unknown character set: ") +
                                            QString::fromLatin1(*encoding));
        bytes = encoder.encode(body);
    } else {
        bytes = body.toUtf8();
    }
    co_return co_await ruv_web3::sendHttpRequest(nullptr, "POST", request, bytes);
}
} // namespace

QCoro::Task<HttpResponse> post(QString url, QString body, std::optional<QByteArray> encoding,
                               Headers* headers)
{
    // No coroutine of its own: the arguments move into sendPost's frame, and its task goes
    // straight to the caller.
    return sendPost(std::move(url), std::move(body), std::move(encoding), headers, false);
}

QCoro::Task<HttpResponse> postOnce(QString url, QString body, std::optional<QByteArray> encoding,
                                   Headers* headers)
{
    return sendPost(std::move(url), std::move(body), std::move(encoding), headers, true);
}

} // namespace http
