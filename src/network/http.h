#pragma once

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/http_client.h"

// The application's own HTTP requests. Both add Content-Type "application/json"
// and the User-Agent to the header map (the caller's map, when given, is changed
// in place), log the request through the application's gate with access keys
// redacted, and yield the reply whatever its status. A url that is no URL throws
// FormatException; a failure without a reply throws HttpTransportException.
namespace http {

using Headers = QMap<QString, QString>;
using ruv_web3::HttpResponse;

QCoro::Task<HttpResponse> get(QString url, Headers* headers = nullptr);

// `encoding` names the body's character set; UTF-8 when none is given.
QCoro::Task<HttpResponse> post(QString url, QString body, std::optional<QByteArray> encoding = std::nullopt,
                               Headers* headers = nullptr);

// The same POST, sent once (ruv_web3::withoutResend): a connection that closes
// before the reply ends the request with that failure instead of a second POST.
// For requests that must not reach the service twice.
QCoro::Task<HttpResponse> postOnce(QString url, QString body,
                                   std::optional<QByteArray> encoding = std::nullopt,
                                   Headers* headers = nullptr);

} // namespace http
