// A push is sent once: Qt's HTTP layer sends a POST again on its own when the
// connection closes before a reply, which for a push could mean a second
// transaction. A request made withoutResend() ends with the failure instead.
#include <gtest/gtest.h>

#include <QNetworkRequest>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/fault_proxy.h"
#include "common/task_helpers.h"
#include "ruv_web3/core/http_client.h"

namespace {

int pushesAfterClose(bool once, fakes::FaultProxy::Fault fault)
{
    fakes::FakeHttpServer service;
    service.on("/push", [](const fakes::Request&) { return fakes::Reply::json(QJsonObject{{"ok", true}}); });
    fakes::FaultProxy proxy(service.baseUrl());
    proxy.setFault(fault, fakes::FaultProxy::pathEndsWith("/push"));
    QNetworkRequest request(QUrl(proxy.baseUrl() + "/push"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (once)
        request = ruv_web3::withoutResend(request);
    EXPECT_THROW(runTask(ruv_web3::sendHttpRequest(nullptr, "POST", request, R"({"tx":"ab"})")),
                 ruv_web3::HttpTransportException);
    return proxy.count(fakes::FaultProxy::pathEndsWith("/push"));
}

TEST(PushOnce, AClosedConnectionIsNotAnsweredWithASecondPost)
{
    for (const auto fault : {fakes::FaultProxy::Fault::CloseAfter, fakes::FaultProxy::Fault::CloseBefore}) {
        SCOPED_TRACE(int(fault));
        // What the push must never do: a plain POST is sent again by Qt itself.
        EXPECT_GT(pushesAfterClose(false, fault), 1);
        EXPECT_EQ(pushesAfterClose(true, fault), 1);
    }
}

TEST(PushOnce, AnAnsweredPushReadsItsReply)
{
    fakes::FakeHttpServer service;
    service.on("/push", [](const fakes::Request& request) {
        return fakes::Reply::json(QJsonObject{{"echo", QString::fromUtf8(request.body)}}, 201);
    });
    const QNetworkRequest request =
        ruv_web3::withoutResend(QNetworkRequest(QUrl(service.baseUrl() + "/push")));
    const auto reply = runTask(ruv_web3::sendHttpRequest(nullptr, "POST", request, "body bytes"));
    EXPECT_EQ(reply.statusCode, 201);
    EXPECT_EQ(reply.bodyBytes, R"({"echo":"body bytes"})");
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().first().body, "body bytes");
}

} // namespace
