// The window's QML engine loads nothing but https (and this machine): a notice
// that slipped a picture of any other URL past the sanitizer still fetches nothing.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>

#include "widget/remote_load_policy.h"

namespace {

TEST(RemoteLoadPolicy, OnlyHttpsAndThisMachineAreLoaded)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://maker.example/p.png", true}, {"http://127.0.0.1:8080/p.png", true},
        {"http://localhost/p.png", true},      {"http://host.example/c.png", false},
        {"ftp://host.example/c.png", false},   {"https://user:pw@maker.example/p.png", false},
        {"file:///etc/hostname", false},       {"data:image/png;base64,AA==", false},
        {"http://10.0.0.1/c.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoteLoadPolicy::allowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

    // A refused request fails at once and never connects: a local listener that
    // stands in for the remote host sees no connection.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    RemoteLoadPolicy policy;
    std::unique_ptr<QNetworkAccessManager> manager(policy.create(nullptr));
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.2:%1/c.png").arg(listener.serverPort())));
    QNetworkReply* reply = manager->get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    EXPECT_FALSE(listener.hasPendingConnections());
    reply->deleteLater();
}

} // namespace
