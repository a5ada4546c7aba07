#pragma once

#include "ruv_web3/core/http_client.h"

// The process-wide HTTP client configuration. Every HTTP client of the process
// (this layer's requests, the chain clients, the data providers) is made by it:
// certificates are verified against the system's trusted ones, a certificate that
// fails is printed as "[BadCertificate] host:port : PEM" and rejected, and each
// request gives up when no data moves for the transfer time-out.
class AppHttpOverrides : public ruv_web3::HttpClientFactory {
public:
    explicit AppHttpOverrides(int transferTimeoutMs = ruv_web3::defaultTransferTimeoutMs)
        : m_transferTimeoutMs(transferTimeoutMs)
    {
    }

    QNetworkAccessManager* createHttpClient(QObject* context) const override;

    // Makes an AppHttpOverrides the configuration of every thread of the process.
    static void install(int transferTimeoutMs = ruv_web3::defaultTransferTimeoutMs);

private:
    int m_transferTimeoutMs;
};
