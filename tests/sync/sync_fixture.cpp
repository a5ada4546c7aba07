/*
 * Builds sample rows and points the process-wide settings at local fakes for the length of one
 * test. SetUp fixes the device data, then loads the endpoints, then sets up the chain providers;
 * TearDown empties those providers again, since they would outlive the fakes they point to. Log
 * capture opens four print gates and redirects standard output, so each start needs its stop.
 */
#include "sync/sync_fixture.h"

#include <QDir>
#include <QJsonDocument>

#include "app/configured_jobs.h"
#include "network/api_list.h"
#include "network/app_preferences.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/user_agent.h"
#include "network/web3_provider.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/log_print.h"

namespace sync_test {

KeystoreData keystoreRow(const QString& pubHash, const QString& citizenId, qint64 accountNum,
                         const QString& eth, const QString& btc, qint64 priority)
{
    // The address is stored without "0x": mid(2) cuts the first two characters unchecked, so `eth`
    // must carry the prefix.
    const QJsonObject body{{"pubHash", pubHash},
                           {"ruvId", QJsonObject{{"citizenId", citizenId}, {"accountNum", accountNum}}},
                           {"ethereum", QJsonObject{{"address", eth.mid(2)}}},
                           {"bitcoin", QJsonObject{{"address", btc}}}};
    KeystoreData row;
    row.pubHash = pubHash;
    row.priority = priority;
    row.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return row;
}

KeystoreData keystore1()
{
    return keystoreRow("ph1", "12", 1, kEth1, kBtc1, 1);
}
KeystoreData keystore2()
{
    return keystoreRow("ph2", "13", 2, kEth2, kBtc2, 2);
}

CoinInfoData coinRow(const QString& currencyId, const QString& symbol, const QString& contract,
                     qint64 priority)
{
    // Goes through the parser of real coin-list entries, so a seeded row has the form a refresh
    // would store.
    const CoinServiceInfo coin =
        CoinServiceInfo::fromJson(fakes::coinEntry(currencyId, symbol, contract, {}, symbol));
    return CoinInfoData::fromCoinServiceInfo(coin, priority);
}

QString ramFolderTemplate()
{
    const QDir shm(QStringLiteral("/dev/shm"));
    // QTemporaryDir replaces the six X with a unique ending, so parallel runs do not share a
    // folder.
    return (shm.exists() ? shm : QDir::temp()).filePath(QStringLiteral("pexlo-sync-test-XXXXXX"));
}

void SyncFixture::SetUp()
{
    // A fatal failure here keeps the test body from running without a folder for its databases.
    ASSERT_TRUE(folder.isValid());
    app_preferences::writeText("generate_code", "AbC123xyZ");
    initUserAgent(PackageInfo{"Pexlo", "1.2.0", "7"}, DeviceInfo{"Linux", "Model X", "Debian", "Maker"});
    useMarketData(market.baseUrl());
    Web3Provider::initialize(ethNode.baseUrl(), {{ruvNode.baseUrl(), "0x0000000000000001"}});
}

BalanceNodes SyncFixture::nodes() const
{
    BalanceNodes nodes = registryBalanceNodes();
    // Replaces the registry's provider by the one whose clock moves a second per reading.
    nodes.bitcoin = btcProvider;
    return nodes;
}

void SyncFixture::useMarketData(const QString& baseUrl)
{
    const QJsonObject asset{
        {"ruvelant", QJsonObject{{"api", service.baseUrl()}, {"checkToken", "4821"}}},
        {"ethereum", QJsonObject{{"infuraJsonRpc", ethNode.baseUrl()}}},
        {"bitcoin", QJsonObject{{"providerApi", bitcoin.baseUrl()}}},
        {"marketData", QJsonObject{{"marketDataApi", baseUrl}}},
    };
    loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
}

void SyncFixture::TearDown()
{
    Web3Provider::initialize(QString(), {});
}

void SyncFixture::startLogCapture()
{
    setLogPrintEnabled(true);
    ruv_web3::setNeedPrint(true);
    ruv_web3::eth::setNeedPrint(true);
    btc::setNeedPrint(true);
    testing::internal::CaptureStdout();
}

QString SyncFixture::stopLogCapture()
{
    // Ends the redirection begun by startLogCapture and must not be called without it.
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    setLogPrintEnabled(false);
    ruv_web3::setNeedPrint(false);
    ruv_web3::eth::setNeedPrint(false);
    btc::setNeedPrint(false);
    return out;
}

} // namespace sync_test
