// pexlo-localnet against the wallet's own code: the wallet on the local network
// reads the asset the tool wrote, registers a new key, sees the faucet's coins on
// all three chains (and the platform's QTK token) through the landed refresh jobs,
// sends on each chain with its own send utility, and finds every transfer in the
// histories.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "app/app_config.h"
#include "app/configured_jobs.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "flows/send/bitcoin_sender.h"
#include "flows/send/raw_transaction_util.h"
#include "network/api_list.h"
#include "network/app_preferences.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_update.h"
#include "network/data/coin_list_update.h"
#include "network/data/history_sync.h"
#include "network/join/join_register_request.h"
#include "network/node_list.h"
#include "network/user_agent.h"
#include "network/web3_provider.h"
#include "ruv_keystore_loader/src/keystore/bitcoin.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"
#include "ruv_web3/utils/bytes_ext.h"

using ruv_web3::BigInt;
using ruv_web3::ECKeyPair;

namespace {

const QString kRuv = QStringLiteral("000000000001");
const QString kEther = QStringLiteral("010000000002");
const QString kBitcoin = QStringLiteral("020000000003");
const BigInt kCoin("1000000000000000000");

class LocalnetSmokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        assetPath = folder.filePath("localnet_info.json");
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral(PEXLO_LOCALNET_BINARY), {"--asset", assetPath, "--stop-on-eof"});
        ASSERT_TRUE(tool.waitForStarted(10000));
        QByteArray output;
        QDeadlineTimer deadline(90000);
        while (!output.contains("pexlo-localnet: ready") && !deadline.hasExpired()) {
            if (!tool.waitForReadyRead(1000) && tool.state() != QProcess::Running)
                break;
            output += tool.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("pexlo-localnet: ready")) << output.toStdString();
        // Output the tool prints later goes nowhere.
        tool.setStandardOutputFile(QProcess::nullDevice());

        QFile file(assetPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        asset = QJsonDocument::fromJson(file.readAll()).object();
    }

    void TearDown() override
    {
        Web3Provider::initialize(QString(), {});
        tool.closeWriteChannel(); // the tool stops when its input closes
        if (!tool.waitForFinished(15000))
            tool.kill();
        EXPECT_FALSE(QFile::exists(assetPath)) << "the tool removes its asset when it stops";
    }

    QHash<QString, double> balances()
    {
        const BalanceMap map = runTask(allUpdateBalance());
        QHash<QString, double> out;
        for (const QString& key : map.keys())
            out.insert(key.section(QLatin1Char('-'), 0, 0), map.value(key).balance.value_or(-1));
        return out;
    }

    QList<HistoryData> history(const QString& currencyId)
    {
        return runTask(personalizeDb()->findHistories(pubHash, currencyId, 100).get());
    }

    QTemporaryDir folder;
    QString assetPath;
    QProcess tool;
    QJsonObject asset;
    QString pubHash;
};

TEST_F(LocalnetSmokeTest, ANewKeyIsFundedSendsOnEveryChainAndSeesItsHistory)
{
    // The wallet on the local network, with the asset the tool wrote.
    qputenv("PEXLO_LOCALNET_ASSET", QFile::encodeName(assetPath));
    QSettings().setValue("network", networkText(Network::LOCAL_NET));
    app_preferences::writeText("generate_code", "LocalNet01");
    runTask(initConfig());
    ASSERT_EQ(network(), Network::LOCAL_NET);
    EXPECT_EQ(apiAssetPath(Network::LOCAL_NET), assetPath);
    initUserAgent(PackageInfo{"Pexlo", "1.0.0", "1"}, DeviceInfo{"Linux", "Model", "Debian", "Maker"});
    runTask(loadApiList());
    ASSERT_EQ(runTask(updateNodeList()).size(), 1);

    // A new key, registered as a citizen: the faucet funds it.
    const ECKeyPair key = ECKeyPair::generatePair();
    pubHash = ruv_web3::hexEncode(key.pubKeyHash());
    const auto joined =
        runTask(join::postJoinRegister(join::JoinRegisterRequest("en_US", "0x" + pubHash, "Alice")));
    ASSERT_TRUE(joined && joined->result && joined->result->ruvId);
    const QString ruvId = "0x" + *joined->result->ruvId;
    const auto citizen = runTask(Web3Provider::anyRuvWeb3Service()->citizen().getCitizenByRuvID(ruvId));
    ASSERT_TRUE(citizen.result.has_value());

    const QString ethAddress = "0x" + ruv_web3::hexEncode(key.address());
    const QString btcAddress = ruv_keystore::Bitcoin::makeAddress(key.compressedPublicKeyBytes(), false);
    KeystoreData keystore;
    keystore.pubHash = pubHash;
    keystore.priority = 0;
    keystore.body = QString::fromUtf8(
        QJsonDocument(QJsonObject{
                          {"pubHash", pubHash},
                          {"ruvId", QJsonObject{{"citizenId", ruvId.mid(2, 16)},
                                                {"accountNum", ruvId.right(4).toInt(nullptr, 16)}}},
                          {"ethereum", QJsonObject{{"address", ethAddress.mid(2)}}},
                          {"bitcoin", QJsonObject{{"address", ruv_keystore::Bitcoin::makeAddress(
                                                                  key.compressedPublicKeyBytes(), true)}}},
                      })
            .toJson(QJsonDocument::Compact));
    runTask(serviceDb()->insertOnConflictUpdate(serviceDb()->keystore(), keystore));

    // The coin list with the token; every coin shown.
    const QList<CoinServiceInfo> coins = runTask(updateCoinList());
    const QString token = asset.value("localnet").toObject().value("tokenCurrencyId").toString();
    const QString qtk = asset.value("localnet").toObject().value("qtkCurrencyId").toString();
    ASSERT_EQ(coins.size(), 5);
    // What the wallet detail's header shows: the coin's name and when its price was taken.
    for (const CoinServiceInfo& coin : coins) {
        SCOPED_TRACE(coin.currencyId.toStdString());
        EXPECT_FALSE(coin.name.value_or(QString()).isEmpty());
        const auto ratio = runTask(serviceDb()->findExchangeRatio(coin.marketCapId).getSingleOrNull());
        ASSERT_TRUE(ratio);
        const QString taken =
            QJsonDocument::fromJson(ratio->body.toUtf8()).object().value("last_updated").toString();
        EXPECT_TRUE(QDateTime::fromString(taken, Qt::ISODateWithMs).isValid()) << taken.toStdString();
    }
    qint64 priority = 0;
    for (const QString& id : {kRuv, kEther, kBitcoin, token, qtk}) {
        CoinInfoData row = runTask(serviceDb()->findCoinInfo(id).getSingle());
        row.priority = priority++;
        runTask(serviceDb()->insertOnConflictUpdate(serviceDb()->coinInfo(), row));
    }

    const QHash<QString, double> funded = balances();
    EXPECT_DOUBLE_EQ(funded.value(kRuv), 100.0);
    EXPECT_DOUBLE_EQ(funded.value(kEther), 10.0);
    EXPECT_DOUBLE_EQ(funded.value(token), 1000.0);
    EXPECT_DOUBLE_EQ(funded.value(qtk), 500.0);
    EXPECT_DOUBLE_EQ(funded.value(kBitcoin), 0.5);

    // Sends through the wallet's own send utility.
    auto coinOf = [&](const QString& id) {
        return *std::find_if(coins.begin(), coins.end(),
                             [&](const CoinServiceInfo& c) { return c.currencyId == id; });
    };
    const ruv_keystore::Keystore wallet =
        ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(keystore.body.toUtf8()).object());
    const send_flow::RawTransactionUtil util(send_flow::SendChainServices::fromRegistry(
        *personalizeDb(), *memoryDb(), Network::LOCAL_NET, engineBitcoinProvider()));
    const QJsonObject local = asset.value("localnet").toObject();

    const QString ruvPeer = local.value("faucetRuvId").toString();
    const CalcResult ruvCalc = runTask(util.calcRuvGas(coinOf(kRuv), ruvPeer, 2 * kCoin));
    const QString ruvHash =
        runTask(util.sendRuvTransaction(coinOf(kRuv), {}, ruvCalc.gasLimit, 1'000'000'000, key, wallet,
                                        ruvPeer, ruvPeer, ruvCalc.txType, ruvCalc.value));
    const CalcResult qtkCalc = runTask(util.calcRuvGas(coinOf(qtk), ruvPeer, 5 * kCoin));
    const QString qtkHash = runTask(util.sendRuvTransaction(
        coinOf(qtk), qtkCalc.data.value_or(QByteArray()), qtkCalc.gasLimit, 1'000'000'000, key, wallet,
        ruvPeer, "0x" + coinOf(qtk).contract, qtkCalc.txType, qtkCalc.value));

    const QString ethPeer = "0x" + ruv_web3::hexEncode(ECKeyPair::generatePair().address());
    const BigInt gasPrice = runTask(Web3Provider::ethWeb3Service()->eth().gasPrice()).getGasPrice();
    const CalcResult ethCalc = runTask(util.calcEthGas(coinOf(kEther), wallet, ethPeer, 3 * kCoin));
    const QString ethHash = runTask(util.sendEthTransaction(coinOf(kEther), {}, ethCalc.gasLimit, gasPrice,
                                                            key, wallet, ethPeer, ethPeer, ethCalc.value));
    const CalcResult tokenCalc = runTask(util.calcEthGas(coinOf(token), wallet, ethPeer, 5 * kCoin));
    const QString tokenHash = runTask(
        util.sendEthTransaction(coinOf(token), tokenCalc.data.value_or(QByteArray()), tokenCalc.gasLimit,
                                gasPrice, key, wallet, ethPeer, local.value("tokenContract").toString(), 0));

    const QString btcPeer = local.value("faucetBitcoinAddress").toString();
    const qint64 feeRate = 10;
    const send_flow::BitcoinPlan plan =
        send_flow::BitcoinSender::plan(runTask(util.services().readUnspents(wallet.getBitcoin(false))),
                                       10'000'000, feeRate, btcPeer, wallet.getBitcoin(false));
    ASSERT_TRUE(plan.covered);
    const qint64 fee = plan.fee;
    const QString btcHash = runTask(util.sendBtcTransaction(coinOf(kBitcoin), fee, feeRate, key, wallet,
                                                            btcPeer, 10'000'000, plan.inputs));

    const QHash<QString, double> after = balances();
    EXPECT_NEAR(after.value(kRuv), 100.0 - 2.0 - 0.000049 - qtkCalc.gasLimit.convert_to<double>() * 1e-9,
                1e-9);
    EXPECT_DOUBLE_EQ(after.value(qtk), 495.0);
    EXPECT_LT(after.value(kEther), 7.0);
    EXPECT_GT(after.value(kEther), 6.99);
    EXPECT_DOUBLE_EQ(after.value(token), 995.0);
    EXPECT_NEAR(after.value(kBitcoin), 0.4 - fee / 1e8, 1e-12);

    // The histories name the faucet's payments and the sends. The account API
    // learns of Ethereum transactions from the node a moment after they are mined.
    QList<CoinInfoData> coinRows = runTask(serviceDb()->allCoinInfoList().get());
    auto hasTx = [](const QList<HistoryData>& rows, const QString& hash) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const HistoryData& row) { return row.txId == hash; });
    };
    QDeadlineTimer deadline(10000);
    do {
        runTask(updateHistories({keystore}, coinRows));
    } while (!(hasTx(history(kEther), ethHash) && hasTx(history(token), tokenHash)) &&
             !deadline.hasExpired());
    EXPECT_TRUE(hasTx(history(kRuv), ruvHash));
    EXPECT_EQ(history(kRuv).size(), 3); // the faucet's payment, the send and the token call
    EXPECT_TRUE(hasTx(history(qtk), qtkHash));
    EXPECT_EQ(history(qtk).size(), 2); // the faucet's tokens and the send
    for (const HistoryData& row : history(qtk)) {
        if (row.txId != qtkHash)
            continue;
        EXPECT_EQ(row.amount, 5.0);
        EXPECT_EQ(row.recipient, ruvPeer.mid(2));
        EXPECT_NEAR(row.fee.value_or(0), qtkCalc.gasLimit.convert_to<double>() * 1e-9, 1e-12);
    }
    EXPECT_TRUE(hasTx(history(kEther), ethHash));
    EXPECT_EQ(history(kEther).size(), 3); // the faucet's Ether, the send, and the token transfer call
    EXPECT_TRUE(hasTx(history(token), tokenHash));
    EXPECT_EQ(history(token).size(), 2);
    EXPECT_TRUE(hasTx(history(kBitcoin), btcHash));
    EXPECT_EQ(history(kBitcoin).size(), 2);
}

} // namespace
