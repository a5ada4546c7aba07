// Where the wallet reads the local network's endpoint asset: the environment's
// PEXLO_LOCALNET_ASSET, else the preference "localnet_asset", else the user's own
// runtime folder; the bundled assets serve the other networks.
#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>

#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "network/api_list.h"

TEST(LocalnetAsset, PathComesFromTheEnvironmentThenThePreferenceThenTheRuntimeFolder)
{
    const QString runtimeDefault = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                   QStringLiteral("/pexlo-localnet/localnet_info.json");
    const struct {
        const char* environment;
        const char* preference;
        QString expected;
    } cases[] = {
        {nullptr, nullptr, runtimeDefault},
        {nullptr, "/srv/pref.json", QStringLiteral("/srv/pref.json")},
        {"/srv/env.json", "/srv/pref.json", QStringLiteral("/srv/env.json")},
        {"", "", runtimeDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        if (c.environment)
            qputenv("PEXLO_LOCALNET_ASSET", c.environment);
        else
            qunsetenv("PEXLO_LOCALNET_ASSET");
        if (c.preference)
            QSettings().setValue("localnet_asset", QString::fromLatin1(c.preference));
        else
            QSettings().remove("localnet_asset");
        EXPECT_EQ(apiAssetPath(Network::LOCAL_NET), c.expected);
        EXPECT_EQ(defaultLocalnetAssetPath(), runtimeDefault);
    }
    qunsetenv("PEXLO_LOCALNET_ASSET");
    QSettings().remove("localnet_asset");
    EXPECT_EQ(apiAssetPath(Network::TEST_NET), ":/resources/raws/testnet_info.json");
    EXPECT_TRUE(isDeveloperNetwork(Network::LOCAL_NET));
    EXPECT_FALSE(isDeveloperNetwork(Network::TEST_NET));
}

// A missing asset on the local network fails the load and keeps the sets loaded
// before, as for any asset that cannot be read.
TEST(LocalnetAsset, AMissingAssetFailsTheLoad)
{
    loadApiListFromJson(R"({"ruvelant": {"api": "http://127.0.0.1:1"}})", Network::TEST_NET);
    qputenv("PEXLO_LOCALNET_ASSET", "/nonexistent/localnet_info.json");
    setNetwork(Network::LOCAL_NET);
    EXPECT_THROW(runTask(loadApiList()), std::runtime_error);
    EXPECT_EQ(ruvelantApi().service.service, "http://127.0.0.1:1");
    setNetwork(Network::MAIN_NET);
    qunsetenv("PEXLO_LOCALNET_ASSET");
}
