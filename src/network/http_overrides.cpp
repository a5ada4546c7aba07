/*
 * Makes network access managers that time out and print failing certificates, and registers itself
 * as the process's factory for them.
 */
#include "network/http_overrides.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslError>

#include "utils/log_print.h"

QNetworkAccessManager* AppHttpOverrides::createHttpClient(QObject* context) const
{
    // A context becomes the parent and deletes the client with itself; with a null one the caller
    // owns it.
    auto* client = new QNetworkAccessManager(context);
    client->setTransferTimeout(m_transferTimeoutMs);
    QObject::connect(client, &QNetworkAccessManager::sslErrors, client,
                     [](QNetworkReply* reply, const QList<QSslError>& errors) {
                         QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
                         // The certificate at fault may be an issuer's, not the server's own, so
                         // the first error that names one wins; the peer certificate stands in
                         // when none does.
                         for (const QSslError& error : errors)
                             if (!error.certificate().isNull()) {
                                 certificate = error.certificate();
                                 break;
                             }
                         const QUrl url = reply->url();
                         // A URL without a port prints 443.
                         printLine(QStringLiteral("[BadCertificate] ") + url.host() + QStringLiteral(":") +
                                   QString::number(url.port(443)) + QStringLiteral(" : ") +
                                   QString::fromLatin1(certificate.toPem()));
                         // Not ignoring the errors rejects the certificate: the
                         // request ends with the TLS error.
                     });
    return client;
}

void AppHttpOverrides::install(int transferTimeoutMs)
{
    ruv_web3::setHttpClientFactory(std::make_shared<AppHttpOverrides>(transferTimeoutMs));
}
