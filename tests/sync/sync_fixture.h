#pragma once

// A wallet wired to fake services: the platform service, the market-data API, a
// Ruvelant node behind the chain-client registry, an Ethereum node and the Bitcoin
// provider, with fresh services and personalize databases in a temporary folder.

#include <memory>

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/fakes/chain_node_fakes.h"
#include "common/fakes/platform_service_fakes.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_update.h"

namespace sync_test {

// Two keystores: RuvIDs, Ethereum addresses and Bitcoin addresses of each.
inline const QString kRuvId1 = QStringLiteral("0x00000000000000120001");
inline const QString kRuvId2 = QStringLiteral("0x00000000000000130002");
inline const QString kEth1 = QStringLiteral("0x00000000000000000000000000000000000000aa");
inline const QString kEth2 = QStringLiteral("0x00000000000000000000000000000000000000bb");
inline const QString kBtc1 = QStringLiteral("1BoatSLRHtKNngkdXEeobR76b53LETtpyT");
inline const QString kBtc2 = QStringLiteral("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa");

// A keystore row: {"pubHash", "ruvId", "ethereum", "bitcoin"}.
KeystoreData keystoreRow(const QString& pubHash, const QString& citizenId, qint64 accountNum,
                         const QString& eth, const QString& btc, qint64 priority = 0);
KeystoreData keystore1();
KeystoreData keystore2();

// A coin row from a coin-list entry.
CoinInfoData coinRow(const QString& currencyId, const QString& symbol, const QString& contract = {},
                     qint64 priority = 0);

// A temporary folder template in memory when the system has one (each row write
// commits, which is slow on disk).
QString ramFolderTemplate();

class SyncFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the endpoints of the fakes, with the market-data API at `baseUrl`.
    void useMarketData(const QString& baseUrl);

    // Captures what the application's and the chain library's gates print.
    static void startLogCapture();
    static QString stopLogCapture();

    // The registry's nodes with this fixture's Bitcoin provider.
    BalanceNodes nodes() const;

    QTemporaryDir folder{ramFolderTemplate()};
    fakes::FakeServiceApi service;
    fakes::FakeMarketData market;
    fakes::FakeChainNode ruvNode;
    fakes::FakeChainNode ethNode;
    fakes::FakeBitcoinProvider bitcoin;
    ServicesDb services{Network::MAIN_NET, folder.path()};
    PersonalizeDb personal{Network::MAIN_NET, folder.path()};
    // The provider's throttle is its own business (tested with it); here it never waits.
    std::shared_ptr<btc::BitcoinProvider> btcProvider = std::make_shared<btc::BitcoinProvider>(
        &btc::loadedEndpoints, [now = qint64(1'700'000'000'000)]() mutable { return now += 1000; });
};

} // namespace sync_test
