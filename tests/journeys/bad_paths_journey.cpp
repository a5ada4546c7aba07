// Journey 7: bad paths. The services stop while the wallet runs: a send fails with
// a clear toast and nothing is lost; the splash of the next start shows the
// failed step with a retry and goes on with the saved data. A damaged database
// file at the start: the splash names it, moves it aside on request (kept, not
// deleted) and goes on with a new one.
#include "journey_fixture.h"
#include "widget/overlay/overlay_service.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"

namespace journeys {

TEST_F(Journey, ServicesStop)
{
    startLocalnet(false);
    startPexlo();
    createKey(QStringLiteral("Kept key"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return coinRowText(kRuv, QStringLiteral("walletCoinTotal_")) == "100"; }));
    const WalletAddresses wallet = walletAddresses();

    // The send sheet is filled in; the services stop before the send.
    openCoinDetail(kRuv);
    ASSERT_FALSE(HasFatalFailure());
    const QString recipient = localnet->info().value(QStringLiteral("faucetRuvId")).toString();
    const SendResult sent = sendThroughSheet(recipient, QStringLiteral("3"), 0, QStringLiteral("down_"),
                                             [&] { localnet->stop(); });
    EXPECT_TRUE(sent.hash.isEmpty());
    EXPECT_FALSE(sent.error.isEmpty());
    EXPECT_TRUE(sent.error.startsWith(AppLocalization::tr(QStringLiteral("wallet_send_transaction_error"))))
        << sent.error.toStdString();
    // Nothing is lost: the sheet keeps what was typed, the key and the stored
    // balance stay.
    EXPECT_TRUE(waitFor([&] { return !findNow(QStringLiteral("passwordSheet")); }));
    EXPECT_TRUE(waitFor([&] { return findNow(QStringLiteral("sendSheet")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("input_address")), recipient);
    EXPECT_EQ(textOf(QStringLiteral("input_amount")), QStringLiteral("3"));
    EXPECT_EQ(runTask(serviceDb()->allKeystoreList().get()).size(), 1);
    EXPECT_EQ(walletAddresses().pubHash, wallet.pubHash);
    const auto balance =
        runTask(personalizeDb()->findBalanceByPubHashWithCurrencyId(wallet.pubHash, kRuv).getSingleOrNull());
    ASSERT_TRUE(balance.has_value());
    EXPECT_EQ(balance->balance, std::optional<double>(100.0));
    // The error toast lies over the sheet's close button until it ends.
    ASSERT_TRUE(waitFor([&] { return !window_objects::overlay().visible(); }, 15000));
    ASSERT_TRUE(tap(QStringLiteral("sheetClose"), 5000, QStringLiteral("sendSheet")));
    ASSERT_TRUE(waitFor([&] { return !findNow(QStringLiteral("sendSheet")); }));

    // The next start (the window's first route again): the splash shows the failed
    // step; retry fails again while the services are down; going on opens the wallet
    // with the saved data.
    window_objects::navigator().restart(QStringLiteral("/"));
    ASSERT_TRUE(find(QStringLiteral("splashRetry"), 20000)) << describeWindow().toStdString();
    EXPECT_FALSE(textOf(QStringLiteral("splashFailedStep")).isEmpty());
    shoot(QStringLiteral("splash_failed"));
    ASSERT_TRUE(tap(QStringLiteral("splashRetry")));
    ASSERT_TRUE(find(QStringLiteral("splashContinue"), 20000)) << describeWindow().toStdString();
    ASSERT_TRUE(tap(QStringLiteral("splashContinue")));
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main"), 20000)) << describeWindow().toStdString();
    EXPECT_TRUE(waitFor([&] { return coinRowText(kRuv, QStringLiteral("walletCoinTotal_")) == "100"; }))
        << describeWindow().toStdString();
    shoot(QStringLiteral("wallet_saved_data"));
}

TEST_F(Journey, CorruptDatabase)
{
    // A profile whose keystore database is not a database.
    const QString folder = AppPaths::applicationSupportDirectory();
    const QString path = QDir(folder).filePath(networkText(Network::LOCAL_NET) + QStringLiteral("_sdb.db"));
    const QByteArray garbage = QByteArray("this is no database, but the user's data: ").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    startLocalnet(false);
    startPexlo();

    // The splash names the file and offers to move it aside.
    ASSERT_TRUE(find(QStringLiteral("splashMoveAside"), 20000)) << describeWindow().toStdString();
    EXPECT_TRUE(textOf(QStringLiteral("splashDamagedFile")).contains(path))
        << textOf(QStringLiteral("splashDamagedFile")).toStdString();
    shoot(QStringLiteral("damaged_file"));
    ASSERT_TRUE(tap(QStringLiteral("splashMoveAside")));

    // Kept beside, byte for byte; a new database takes its place and the start goes on.
    ASSERT_TRUE(routeIs(QStringLiteral("/intro"), 20000)) << describeWindow().toStdString();
    const QStringList aside = QDir(folder).entryList(
        {networkText(Network::LOCAL_NET) + QStringLiteral("_sdb.db.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << QDir(folder).entryList().join(' ').toStdString();
    QFile kept(QDir(folder).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    EXPECT_TRUE(runTask(serviceDb()->allKeystoreList().get()).isEmpty());
    shoot(QStringLiteral("intro_after_move"));
}

} // namespace journeys
