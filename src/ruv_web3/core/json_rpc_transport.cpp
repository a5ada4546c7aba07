/*
 * Turns one JSON-RPC call into an HTTP POST and its reply into text, and owns the reusable client
 * that an endpoint lends to its calls. An endpoint's client exists only between opening and
 * closing; while it is null, calls pass null on to the HTTP layer.
 */
#include "ruv_web3/core/json_rpc_transport.h"

#include <QNetworkRequest>

#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/log_redaction.h"
#include "ruv_web3/core/request.h"
#include "ruv_web3/utils/errors.h"

namespace ruv_web3 {

QUrl parseNodeUri(const QString& text)
{
    // Strict mode still accepts relative references: "node/rpc" is a valid QUrl without scheme or
    // host, so both are checked as well.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw FormatException(QStringLiteral("Invalid URL: ") + text);
    return url;
}

JsonRpcEndpoint::JsonRpcEndpoint(QString nodeUri_) : nodeUri(std::move(nodeUri_)) {}

JsonRpcEndpoint::~JsonRpcEndpoint()
{
    close();
}

QNetworkAccessManager* JsonRpcEndpoint::open()
{
    if (!m_client)
        m_client = createHttpClient();
    return m_client;
}

void JsonRpcEndpoint::close()
{
    // The member is cleared before the client is closed, so a later close(), such as the
    // destructor's, passes null instead of the same pointer again.
    QNetworkAccessManager* client = m_client;
    m_client = nullptr;
    closeHttpClient(client);
}

// Parameters come by value because the coroutine frame must keep them across the suspension, when
// references to the caller's temporaries could dangle.
QCoro::Task<QString> postJsonRpc(QUrl uri, QString method, OrderedJson params, QNetworkAccessManager* client,
                                 void (*log)(const QString&), bool sendOnce)
{
    const QByteArray requestBody = jsonrpc(method, params).toJson();
    QNetworkRequest request(uri);
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (sendOnce)
        request = withoutResend(request);

    const HttpResponse response = co_await sendHttpRequest(client, "POST", request, requestBody);

    const QString head = QStringLiteral("nodePath : ") + uri.toString() + QStringLiteral(", rpcMethod: ") +
                         method + QStringLiteral(", params : ") + paramsPlainText(params) +
                         QStringLiteral("\nrequestBody : ") + QString::fromUtf8(requestBody) +
                         QStringLiteral("\nresponse.statusCode : ") + QString::number(response.statusCode);
    if (response.statusCode != 200) {
        // Logged before the throw, so a refused exchange leaves its entry too.
        log(log_redaction::redact(head + QStringLiteral("\nresponseBody : null")));
        throw RpcStatusException(response.statusCode);
    }
    const QString body = response.body();
    log(log_redaction::redact(head + QStringLiteral("\nresponseBody : ") + body));
    co_return body;
}

} // namespace ruv_web3
