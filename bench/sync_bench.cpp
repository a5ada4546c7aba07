// The balance refresh of 10 keystores × 20 coins against fake nodes and a fake
// Bitcoin provider that answer every request after the same fixed delay. The
// refresh makes its requests one after another, so its wall time can be no less
// than requests × delay; the counters give the ratio to that bound and the number
// of requests against the number the refresh needs.
//
// The coin mix per keystore (one request each unless noted): the platform coin,
// 8 QTK tokens, Ether, the platform ERC-20 token (decimals + receipt account),
// 8 other ERC-20 tokens (decimals + receipt account refused + balanceOf) and
// Bitcoin. The Bitcoin provider's own spacing of reads (a provider limit, not part
// of the refresh) is switched off here.
//
// Every row is written (and committed) before the next request, so the time of a
// commit adds to every pair: each iteration runs the refresh with the databases
// on disk and in memory (/dev/shm: the refresh's own overhead) in the order disk,
// memory, memory, disk. `ratio` is the wall time on disk over the bound.
//
//   build/bench/sync_bench [--delay_ms=N]   (default 20 ms)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "app/configured_jobs.h"
#include "await_task.h"
#include "common/fakes/chain_node_fakes.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_update.h"
#include "network/web3_provider.h"

namespace {

int g_delayMs = 20;
constexpr int kKeystores = 10;
constexpr int kQtkTokens = 8;
constexpr int kErcTokens = 8;
const QString kPlatformToken = QStringLiteral("0x5c7e2b1a9d3f40e8b6a1c2d3e4f5a6b7c8d9e0f1");
const QString kPlatformReceipt = QStringLiteral("0x8a4d6f2e1b3c5a7d9e0f1a2b3c4d5e6f7a8b9c0d");
// Bitcoin addresses that decode (the keystore record checks them).
const char* const kBitcoinAddresses[] = {"1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
                                         "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa"};

QString tokenContract(char digit, int index)
{
    return QString(38, QLatin1Char(digit)) + QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

QString folderTemplate(bool inMemory)
{
    const QDir shm(QStringLiteral("/dev/shm"));
    const QDir base = inMemory && shm.exists() ? shm : QDir::temp();
    return base.filePath(QStringLiteral("pexlo-bench-XXXXXX"));
}

// The fake services and the wallet's keystores and coins, with a personalize
// database on disk and one in memory.
class World {
public:
    World();

    QCoro::Task<BalanceMap> run(bool onDisk)
    {
        BalanceNodes nodes = registryBalanceNodes();
        nodes.bitcoin = btcProvider;
        return updateBalance(onDisk ? *personalOnDisk : *personalInMemory, nodes, keystores, coins);
    }
    qsizetype requestsSeen() const
    {
        return ruvNode.calls().size() + ethNode.calls().size() + bitcoin.requests().size();
    }
    void clearRequests()
    {
        ruvNode.clearCalls();
        ethNode.clearCalls();
        bitcoin.clearRequests();
    }
    int neededRequests = 0;

private:
    void addCoin(const QString& currencyId, const QString& symbol, const QString& contract, int requests);

    QTemporaryDir diskFolder;
    QTemporaryDir memoryFolder;
    fakes::FakeChainNode ruvNode;
    fakes::FakeChainNode ethNode;
    fakes::FakeBitcoinProvider bitcoin;
    // Its spacing of reads is a provider limit, not the wallet's work: switched off.
    std::shared_ptr<btc::BitcoinProvider> btcProvider = std::make_shared<btc::BitcoinProvider>(
        &btc::loadedEndpoints, [now = qint64(1'700'000'000'000)]() mutable { return now += 1000; });
    std::unique_ptr<PersonalizeDb> personalOnDisk;
    std::unique_ptr<PersonalizeDb> personalInMemory;
    QList<KeystoreData> keystores;
    QList<CoinInfoData> coins;
};

World::World() : diskFolder(folderTemplate(false)), memoryFolder(folderTemplate(true))
{
    ruvNode.setReplyDelayMs(g_delayMs);
    ethNode.setReplyDelayMs(g_delayMs);
    bitcoin.setReplyDelayMs(g_delayMs);
    personalOnDisk = std::make_unique<PersonalizeDb>(Network::MAIN_NET, diskFolder.path());
    personalInMemory = std::make_unique<PersonalizeDb>(Network::MAIN_NET, memoryFolder.path());
    Web3Provider::initialize(ethNode.baseUrl(), {{ruvNode.baseUrl(), "0x0000000000000001"}});
    QSettings().setValue("platform_token_contract", kPlatformToken);
    QSettings().setValue("platform_token_receipt_contract", kPlatformReceipt);
    loadApiListFromJson(
        QJsonDocument(QJsonObject{{"bitcoin", QJsonObject{{"providerApi", bitcoin.baseUrl()}}}}).toJson(),
        Network::MAIN_NET);

    const QString word = QStringLiteral("0x") + QString(62, QLatin1Char('0'));
    ruvNode.setResult("ruv_getDeposit", "",
                      QJsonObject{{"balance", "0xde0b6b3a7640000"}, {"deposit", "0x0"}});
    ruvNode.setResult("qtk_getContractAccount", "", QJsonObject{{"balance", "0x1"}, {"lockBalance", "0x0"}});
    ethNode.setResult("eth_getBalance", "", "0xde0b6b3a7640000");
    const QString decimals = fakes::selectorOf("decimals()");
    const QString receipt = fakes::selectorOf("receiptAccountOf(address)");
    const QString balanceOf = fakes::selectorOf("balanceOf(address)");
    ethNode.setResult("eth_call", fakes::FakeChainNode::ethCallKey(kPlatformToken, decimals), word + "12");
    ethNode.setResult(
        "eth_call", fakes::FakeChainNode::ethCallKey(kPlatformReceipt, receipt),
        fakes::abiStringResult(R"({"availableBalance":"1","chargeAmount":"2","unlockAmount":"1"})"));

    addCoin("000000000001", "RUV", "", 1);
    for (int i = 0; i < kQtkTokens; ++i)
        addCoin(QStringLiteral("0000000001%1").arg(i, 2, 10, QLatin1Char('0')), "QTK", tokenContract('c', i),
                1);
    addCoin("010000000002", "ETH", "", 1);
    addCoin("010000000003", "RUV", kPlatformToken.mid(2), 2);
    for (int i = 0; i < kErcTokens; ++i) {
        const QString contract = "0x" + tokenContract('e', i);
        ethNode.setResult("eth_call", fakes::FakeChainNode::ethCallKey(contract, decimals), word + "06");
        ethNode.setError("eth_call", fakes::FakeChainNode::ethCallKey(contract, receipt), 3,
                         "execution reverted");
        ethNode.setResult("eth_call", fakes::FakeChainNode::ethCallKey(contract, balanceOf), word + "ff");
        addCoin(QStringLiteral("0100000001%1").arg(i, 2, 10, QLatin1Char('0')), "TOK", contract.mid(2), 3);
    }
    addCoin("020000000003", "BTC", "", 1);

    for (int k = 0; k < kKeystores; ++k) {
        const QString btcAddress = QString::fromLatin1(kBitcoinAddresses[k % 2]);
        bitcoin.setBalance(btcAddress, 100'000'000, 0);
        const QJsonObject body{
            {"pubHash", QStringLiteral("pub%1").arg(k)},
            {"ruvId", QJsonObject{{"citizenId", QString::number(100 + k)}, {"accountNum", 1}}},
            {"ethereum", QJsonObject{{"address", QStringLiteral("%1").arg(k + 1, 40, 16, QLatin1Char('0'))}}},
            {"bitcoin", QJsonObject{{"address", btcAddress}}}};
        KeystoreData row;
        row.pubHash = body.value("pubHash").toString();
        row.priority = k;
        row.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        keystores.append(row);
    }
}

void World::addCoin(const QString& currencyId, const QString& symbol, const QString& contract, int requests)
{
    const QJsonObject json{
        {"currencyId", currencyId}, {"dapp_symbol", symbol}, {"dapp_type", symbol}, {"contract", contract}};
    coins.append(CoinInfoData::fromCoinServiceInfo(CoinServiceInfo::fromJson(json), coins.size()));
    neededRequests += requests * kKeystores;
}

struct Measure {
    double seconds = 0;
    qsizetype requests = 0;
    qsizetype rows = 0;
};

Measure refreshOnce(World& world, bool onDisk)
{
    world.clearRequests();
    const auto start = std::chrono::steady_clock::now();
    const BalanceMap map = awaitTask(world.run(onDisk));
    Measure measure;
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.requests = world.requestsSeen();
    measure.rows = map.size();
    return measure;
}

void BM_BalanceRefresh(benchmark::State& state)
{
    World world;
    double disk = 0;
    double memory = 0;
    qsizetype runs = 0;
    for (auto _ : state) {
        for (const bool diskTurn : {true, false, false, true}) {
            const Measure m = refreshOnce(world, diskTurn);
            (diskTurn ? disk : memory) += m.seconds;
            if (m.requests != world.neededRequests)
                state.SkipWithError("the refresh made another number of requests than it needs");
            state.counters["requests"] = double(m.requests);
            state.counters["rows"] = double(m.rows);
        }
        runs += 2;
    }
    const double bound = double(world.neededRequests) * g_delayMs / 1000.0;
    state.counters["needed"] = double(world.neededRequests);
    state.counters["bound_s"] = bound;
    state.counters["memory_ratio"] = memory / double(runs) / bound;
    state.counters["ratio"] = disk / double(runs) / bound;
    state.counters["target"] = 1.1;
}
BENCHMARK(BM_BalanceRefresh)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--delay_ms=", 11) == 0)
            g_delayMs = std::atoi(argv[i] + 11);
    }
    // Preferences of this run go to a folder of its own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("PexloBench"));
    QCoreApplication::setApplicationName(QStringLiteral("sync_bench"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
