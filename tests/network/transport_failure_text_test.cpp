// A request that ends without a reply says why: a service that stays silent for
// the transfer time-out "did not answer", never "Operation canceled", which
// only a client closed under its requests says.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/fault_proxy.h"
#include "common/task_helpers.h"
#include "ruv_web3/core/http_client.h"

namespace {

TEST(TransportFailureText, SilenceIsATimeOutAndAClosedClientACancel)
{
    fakes::FakeHttpServer service;
    service.on("/count", [](const fakes::Request&) { return fakes::Reply::json(QJsonObject{{"n", 1}}); });
    fakes::FaultProxy proxy(service.baseUrl());
    proxy.setFault(fakes::FaultProxy::Fault::HangAfter, fakes::FaultProxy::pathEndsWith("/count"));
    const struct {
        const char* name;
        bool closeClient; // the client is closed while the request waits
        QString text;
    } cases[] = {
        {"silent service", false, "No answer within 0.3 s"},
        {"client closed", true, "Operation canceled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* client = new QNetworkAccessManager;
        client->setTransferTimeout(c.closeClient ? 60000 : 300);
        const int before = proxy.count(fakes::FaultProxy::pathEndsWith("/count"));
        if (c.closeClient) {
            // Closed once the request has reached the service.
            auto* watch = new QTimer(client);
            QObject::connect(watch, &QTimer::timeout, client, [&proxy, client, before, watch] {
                if (proxy.count(fakes::FaultProxy::pathEndsWith("/count")) > before) {
                    watch->stop();
                    ruv_web3::closeHttpClient(client);
                }
            });
            watch->start(10);
        }
        QString text;
        try {
            runTask(
                ruv_web3::sendHttpRequest(client, "GET", QNetworkRequest(QUrl(proxy.baseUrl() + "/count"))));
        } catch (const ruv_web3::HttpTransportException& error) {
            text = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(text, c.text);
        if (!c.closeClient)
            ruv_web3::closeHttpClient(client);
    }
}

} // namespace
