// The window engine's link dispatch across a network switch inside one run.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "app/app_config.h"
#include "app/engine_context.h"
#include "app/wiring_ext.h"
#include "app/wiring_links.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "database/services_db.h"

namespace {

// Stores the preference and then opens a new configuration, in that order, because initConfig()
// reads the network from the preference. From then on serviceDb() returns the database of the
// selected network, so a handle taken earlier belongs to the previous one.
void selectNetwork(const QString& stored)
{
    QSettings prefs;
    prefs.setValue(QStringLiteral("network"), stored);
    prefs.sync();
    runTask(initConfig());
}

// The network's own coin and keystore, as its coin list and the user stored them.
void storeCoinAndKeystore(ServicesDb& db, const QString& symbol, const QString& pubHash)
{
    // The currency id is the same on both networks and equals the link's wid, so the id alone
    // cannot tell which database answered. Only the symbol differs, and it is written into the
    // JSON body as dapp_symbol, which is what the test reads back.
    CoinInfoData coin;
    coin.currencyId = QStringLiteral("000000000001");
    coin.symbol = symbol;
    coin.networkSymbol = symbol;
    coin.body = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("currencyId"), coin.currencyId},
                                                            {QStringLiteral("dapp_symbol"), symbol}})
                                      .toJson(QJsonDocument::Compact));
    runTask(db.insertOnConflictUpdate(db.coinInfo(), coin));
    KeystoreData keystore;
    keystore.pubHash = pubHash;
    keystore.priority = 0;
    // The body repeats the hash held in the column and uses the coin's symbol as the key's name.
    keystore.body = QStringLiteral("{\"pubHash\":\"%1\",\"name\":\"%2\"}").arg(pubHash, symbol);
    runTask(db.insertOnConflictUpdate(db.keystore(), keystore));
}

class LinkWiringTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Releases the thread's configuration, empties the preferences and sets the network back, so
    // that neither the databases nor the last selected network carry over into another test.
    static void reset()
    {
        EngineContext::releaseThreadState();
        QSettings prefs;
        prefs.clear();
        prefs.sync();
        setNetwork(Network::MAIN_NET);
    }
};

TEST_F(LinkWiringTest, ALinkAfterANetworkSwitchReadsTheNewNetworksDatabase)
{
    // Declared before the routing object because the send-sheet target keeps a reference to it.
    QList<link_flow::SendSheetRequest> opened;
    // Starts from the targets the application itself uses and replaces only the send sheet, so the
    // coin and keystore lookups under test remain the real ones.
    link_wiring::LinkTargets targets = ext_wiring::windowLinkTargets();
    // The request is taken by value: a coroutine keeps its parameters in its own frame, so the
    // request remains valid however the caller's copy ends.
    targets.sendSheet = [&opened](link_flow::SendSheetRequest request) -> QCoro::Task<> {
        opened.append(std::move(request));
        co_return;
    };
    // One routing object handles both links. Had it fixed its database when it was made or at the
    // first link, the second request would show TESTRUV and aa11 again.
    const auto links = std::make_shared<link_wiring::LinkRouting>(std::move(targets));
    const QString link = QStringLiteral("ruvelant://transaction?wid=000000000001&t=ab&v=de0b6b3a7640000");

    selectNetwork(QStringLiteral("Network.TEST_NET"));
    storeCoinAndKeystore(*serviceDb(), QStringLiteral("TESTRUV"), QStringLiteral("aa11"));
    EXPECT_TRUE(runTask(links->intercept(link)));

    // The developer section's switch: the preference, then a new configuration.
    selectNetwork(QStringLiteral("Network.DEV_NET"));
    storeCoinAndKeystore(*serviceDb(), QStringLiteral("DEVRUV"), QStringLiteral("cc33"));
    EXPECT_TRUE(runTask(links->intercept(link)));

    // An assertion, since the lines below index both entries.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].coin.dappSymbol.value_or(QString()), QStringLiteral("TESTRUV"));
    EXPECT_EQ(opened[0].keystore.pubHash(), QStringLiteral("aa11"));
    EXPECT_EQ(opened[1].coin.dappSymbol.value_or(QString()), QStringLiteral("DEVRUV"));
    EXPECT_EQ(opened[1].keystore.pubHash(), QStringLiteral("cc33"));
    // The link's v is hexadecimal: de0b6b3a7640000 is 10^18, which with 18 decimal places is an
    // amount of 1.
    EXPECT_EQ(opened[1].amount, QStringLiteral("1"));
}

} // namespace
