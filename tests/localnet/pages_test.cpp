// The local network serves what the wallet shows from its own services: every
// coin's icon, and a notices page of its own in place of the real site's.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/fakes/localnet_services.h"
#include "common/task_helpers.h"
#include "network/http.h"

TEST(LocalnetPages, CoinIconsAndTheNoticesPage)
{
    fakes::LocalnetServices services;
    const QJsonObject ruvelant = services.endpointAsset().value(QStringLiteral("ruvelant")).toObject();
    const QString api = ruvelant.value(QStringLiteral("api")).toString();
    const auto coins =
        QJsonDocument::fromJson(runTask(http::get(api + QStringLiteral("/coinlist"))).bodyBytes)
            .object()
            .value(QStringLiteral("service"))
            .toArray();
    ASSERT_FALSE(coins.isEmpty());
    for (const QJsonValue& coin : coins) {
        const QString icon = coin.toObject().value(QStringLiteral("symbol_img")).toString();
        SCOPED_TRACE(icon.toStdString());
        EXPECT_TRUE(icon.startsWith(api + QStringLiteral("/icons/")));
        const auto reply = runTask(http::get(icon));
        EXPECT_EQ(reply.statusCode, 200);
        EXPECT_TRUE(reply.bodyBytes.startsWith("<svg"));
    }
    const QString notices = ruvelant.value(QStringLiteral("noticesPage")).toString();
    EXPECT_TRUE(notices.startsWith(QStringLiteral("http://127.0.0.1:")));
    const auto page = runTask(http::get(notices));
    EXPECT_EQ(page.statusCode, 200);
    EXPECT_TRUE(page.bodyBytes.contains("local network"));
}
