// The refreshes without arguments work on the configuration's databases.
#include <gtest/gtest.h>

#include "app/app_config.h"
#include "app/configured_jobs.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "network/data/balance_update.h"
#include "network/data/coin_list_update.h"
#include "sync/sync_fixture.h"

using namespace sync_test;

TEST_F(SyncFixture, RefreshesUseTheConfiguredDatabases)
{
    // Comes first, because the calls below without a database argument go to the databases of the
    // configuration, not to the fixture's own.
    runTask(initConfig());
    service.setCoinList({fakes::coinEntry("010000000002", "ETH")});
    // This is 10^18 in hex, which at 18 decimals makes the balance of 1.0 checked at the end.
    ethNode.setResult("eth_getBalance", kEth1, "0xde0b6b3a7640000");
    runTask(serviceDb()->insertOnConflictUpdate(serviceDb()->keystore(), keystore1()));

    runTask(updateCoinList());
    // A new coin starts hidden; the user shows it.
    CoinInfoData ether = runTask(serviceDb()->findCoinInfo("010000000002").getSingle());
    EXPECT_EQ(ether.priority, 1000);
    ether.priority = 2;
    // Same currency id, so this replaces the row and its priority of 1000.
    runTask(serviceDb()->insertOnConflictUpdate(serviceDb()->coinInfo(), ether));

    const BalanceMap map = runTask(allUpdateBalance());
    // One shown coin and one keystore give one key: currency id, hyphen, pubHash.
    EXPECT_EQ(map.keys(), QStringList{"010000000002-ph1"});
    const QList<SqlRow> rows =
        runTask(personalizeDb()->customSelect("SELECT balance FROM balance", {}, {"balance"}).get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().value("balance").toDouble(), 1.0);
}
