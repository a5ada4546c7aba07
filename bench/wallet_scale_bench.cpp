// The wallet on a heavy profile: 50 keystores × 30 coins (1 500 balance rows),
// 10 000 history rows for the keystore and coin whose detail is shown and about
// 300 000 in all, against a one-key, one-coin profile as the baseline. Both
// profiles are generated at run time in a temporary folder.
//
// Each profile runs in a child process of its own: Pexlo's shell and application
// started in that process (offscreen, software rendering, a landscape window) on
// the local network, whose services are the tests' fakes on a thread of their
// own. Every answer of the chain nodes, the Bitcoin provider, the coin list and
// the market data comes after the same fixed delay (--delay_ms, default 20 as in
// sync_bench); the Bitcoin provider's own spacing of reads is switched off (a
// provider limit, not the wallet's work). A probe timer on the UI thread (every
// 5 ms) records the longest time the event loop did not come round.
//
// - start: from the entry point until the wallet list shows every coin, the
//   start-up refresh has stored its last balance, the first coin row is expanded
//   and the detail of the first keystore's coin is open with its newest history
//   (and the history refresh it starts has come in). Target: no stall over 100 ms.
// - refresh: the list's refresh button (node list, coin list and exchange rates,
//   then every balance), the list scrolled up and down meanwhile, until the last
//   coin row shows the new balances, and 1 s after. Target: no stall over 50 ms.
// - refresh time: from the press to the last coin row updated, against the
//   serial lower bound (the delayed requests the refresh made × the delay): the
//   refresh makes one request at a time, so it can take no less. Target: 1.2×.
// - memory: the resident memory 2 s after the refresh, heavy profile minus
//   baseline. Target: 30 MiB.
//
// Each figure is printed by bench/run.sh as "ratio" against "target" (stalls and
// memory in ms and MiB); the stalls' "floor" is the baseline's own stall, what
// building the pages costs without the data, and "busy_ms" how much of the
// longest stall the UI thread spent working (the rest it waited for a
// processor). Timings move with the machine's load: pin the run (taskset) and
// repeat it.
//
//   build/bench/wallet_scale_bench [--delay_ms=N] [--history_rows=N] [--trace]
//
// --history_rows sets the history of the heavy profile (default 300 000);
// --trace prints every stall over 30 ms and the steps, with their time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "app/app_paths.h"
#include "app/configured_jobs.h"
#include "app/entry_points.h"
#include "app/window_manager.h"
#include "app/window_objects.h"
#include "await_task.h"
#include "common/fakes/chain_node_fakes.h"
#include "common/fakes/explorer_fakes.h"
#include "common/fakes/fake_http_server.h"
#include "common/fakes/platform_service_fakes.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/coin_list_rules.h"
#include "runner/pexlo_shell.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "screen/wallet/wallet_coin_list_model.h"
#include "widget/navigator/app_navigator.h"

namespace {

const QString kPlatformToken = QStringLiteral("0x5c7e2b1a9d3f40e8b6a1c2d3e4f5a6b7c8d9e0f1");
const QString kPlatformReceipt = QStringLiteral("0x8a4d6f2e1b3c5a7d9e0f1a2b3c4d5e6f7a8b9c0d");
const char* const kBitcoinAddresses[] = {"1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
                                         "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa"};
constexpr int kProbeMs = 5;
constexpr int kNewHistoryRows = 20;

int g_delayMs = 20;
int g_historyRows = 300'000;
bool g_trace = false; // --trace: every stall over 30 ms and the steps, on standard error

QElapsedTimer& runClock()
{
    static QElapsedTimer clock;
    return clock;
}

void trace(const QString& what)
{
    if (!g_trace)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "scale %8.3f s  %s  (monotonic %ld.%06ld)\n",
                 double(runClock().nsecsElapsed()) / 1e9, qPrintable(what), long(now.tv_sec),
                 long(now.tv_nsec / 1000));
}

// ---------------------------------------------------------------- the profile

struct Coin {
    QString currencyId;
    QString symbol;
    QString dappType;
    QString contract; // without "0x"
    enum Kind { Ruv, Qtk, Ether, PlatformToken, Erc20, Bitcoin } kind;
};

struct Profile {
    QString name;
    int keystores = 0;
    QList<Coin> coins;
    int shownHistoryRows = 0; // of the first keystore's first coin
    int otherHistoryRows = 0; // of every other pair
};

QString tokenContract(char digit, int index)
{
    return QString(38, QLatin1Char(digit)) + QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

Profile makeProfile(const QString& name)
{
    Profile profile;
    profile.name = name;
    profile.coins.append({QStringLiteral("000000000001"), "RUV", "RUV", {}, Coin::Ruv});
    if (name == QLatin1String("baseline")) {
        profile.keystores = 1;
        profile.shownHistoryRows = 20;
        return profile;
    }
    profile.keystores = 50;
    for (int i = 0; i < 12; ++i)
        profile.coins.append({QStringLiteral("0000000001%1").arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("Q%1").arg(i), "RUV", tokenContract('c', i), Coin::Qtk});
    profile.coins.append({QStringLiteral("010000000002"), "ETH", "ETH", {}, Coin::Ether});
    profile.coins.append(
        {QStringLiteral("010000000003"), "RUV", "ETH", kPlatformToken.mid(2), Coin::PlatformToken});
    for (int i = 0; i < 14; ++i)
        profile.coins.append({QStringLiteral("0100000001%1").arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("E%1").arg(i), "ETH", tokenContract('e', i), Coin::Erc20});
    profile.coins.append({QStringLiteral("020000000003"), "BTC", "BTC", {}, Coin::Bitcoin});
    profile.shownHistoryRows = std::min(10'000, g_historyRows);
    const int pairs = profile.keystores * int(profile.coins.size());
    profile.otherHistoryRows =
        std::max(0, (g_historyRows - profile.shownHistoryRows) / std::max(1, pairs - 1));
    return profile;
}

QString pubHashOf(int k)
{
    return QStringLiteral("%1").arg(k + 1, 40, 16, QLatin1Char('0'));
}

QString keystoreBody(int k)
{
    const QJsonObject body{
        {"pubHash", pubHashOf(k)},
        {"name", QStringLiteral("Keystore %1").arg(k + 1)},
        {"ruvId", QJsonObject{{"citizenId", QStringLiteral("%1").arg(0x12ab + k, 16, 16, QLatin1Char('0'))},
                              {"accountNum", 1}}},
        {"ethereum",
         QJsonObject{{"address", QStringLiteral("%1").arg(0xe000 + k, 40, 16, QLatin1Char('0'))}}},
        {"bitcoin", QJsonObject{{"address", QString::fromLatin1(kBitcoinAddresses[k % 2])}}}};
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

ruv_keystore::Keystore keystoreOf(int k)
{
    return ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(keystoreBody(k).toUtf8()).object());
}

// The market-data id the coin list refresh gives the coin.
QString marketIdOf(const Coin& coin)
{
    return coin_list_rules::fixedMarketCapId(coin.currencyId)
        .value_or(QStringLiteral("market-") + coin.currencyId);
}

QJsonObject coinJson(const Coin& coin)
{
    QJsonObject json =
        fakes::coinEntry(coin.currencyId, coin.symbol, coin.contract, marketIdOf(coin), coin.dappType);
    json.insert("name", coin.symbol + QStringLiteral(" coin"));
    return json;
}

// A stored history row of about 1 KiB, as an explorer record would leave it.
QVariantList historyArgs(const QString& pubHash, const QString& currencyId, int index)
{
    static const QString body = [] {
        QJsonObject record =
            fakes::explorerTx(QStringLiteral("HASH"), QStringLiteral("0x00000000000012ab0001"),
                              QStringLiteral("0x00000000000034cd0001"), QStringLiteral("1.5"));
        record.insert("input", QStringLiteral("0x") + QString(720, QLatin1Char('a')));
        return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    }();
    const QString hash = QStringLiteral("0x%1").arg(index, 64, 16, QLatin1Char('0'));
    const qint64 seconds = 1'600'000'000 - qint64(index) * 60;
    return {pubHash,
            currencyId,
            hash,
            qint64(1),
            QStringLiteral("00000000000012ab0001"),
            QStringLiteral("00000000000034cd0001"),
            1.5,
            0.000021,
            seconds,
            QString(),
            QString(body).replace(QLatin1String("HASH"), hash)};
}

// The profile's two database files in the application-support folder.
void writeProfile(const Profile& profile)
{
    const QString dir = AppPaths::applicationSupportDirectory();
    {
        ServicesDb services(Network::LOCAL_NET, dir);
        QList<KeystoreData> keystores;
        for (int k = 0; k < profile.keystores; ++k)
            keystores.append(KeystoreData{.pubHash = pubHashOf(k), .priority = k, .body = keystoreBody(k)});
        QList<CoinInfoData> coins;
        QList<ExchangeRatioData> ratios;
        for (const Coin& coin : profile.coins) {
            coins.append(
                CoinInfoData::fromCoinServiceInfo(CoinServiceInfo::fromJson(coinJson(coin)), coins.size()));
            const QJsonObject item = fakes::marketItem(marketIdOf(coin), coin.symbol, 2.5);
            ratios.append(ExchangeRatioData{
                .marketCapId = item.value("id").toString(),
                .currencyCode = coin.symbol.toUpper(),
                .fromCurrencySymbol = coin.symbol.toUpper() + coin.currencyId,
                .toCurrencySymbol = QStringLiteral("USD"),
                .body = QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact))});
        }
        awaitTask(services.batch([&](Batch& batch) {
            batch.insertAllOnConflictUpdate(services.keystore(), keystores);
            batch.insertAllOnConflictUpdate(services.coinInfo(), coins);
            batch.insertAllOnConflictUpdate(services.exchangeRatio(), ratios);
        }));
    }
    QString personalFile;
    {
        PersonalizeDb personal(Network::LOCAL_NET, dir);
        QList<BalanceData> balances;
        for (const Coin& coin : profile.coins)
            for (int k = 0; k < profile.keystores; ++k)
                balances.append(BalanceData{.pubHash = pubHashOf(k),
                                            .currencyId = coin.currencyId,
                                            .balance = 0.5,
                                            .unconfirmedBalance = 0,
                                            .lockBalance = 0,
                                            .chargeBalance = 0,
                                            .body = QStringLiteral("{}")});
        awaitTask(personal.batch(
            [&](Batch& batch) { batch.insertAllOnConflictUpdate(personal.balance(), balances); }));
        personalFile = QDir(dir).filePath(networkText(Network::LOCAL_NET) + QStringLiteral("_pdb.db"));
    }
    // The history rows straight through SQLite: one statement, one transaction.
    SqliteConnection db(personalFile, 0);
    SqliteConnection::Transaction transaction(db);
    const QString insert = QStringLiteral(
        "INSERT INTO history (pub_hash, currency_id, tx_id, status, address, recipient, amount, fee, tx_dt, "
        "data, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int index = 0;
    for (int i = 0; i < profile.shownHistoryRows; ++i)
        db.execute(insert, historyArgs(pubHashOf(0), profile.coins.first().currencyId, index++));
    for (const Coin& coin : profile.coins)
        for (int k = 0; k < profile.keystores; ++k) {
            if (k == 0 && &coin == &profile.coins.first())
                continue;
            for (int i = 0; i < profile.otherHistoryRows; ++i)
                db.execute(insert, historyArgs(pubHashOf(k), coin.currencyId, index++));
        }
    transaction.commit();
}

// ---------------------------------------------------------------- the services

// The fake services, made, used and dropped on a thread of their own so that
// their work never runs on the UI thread.
class Services {
public:
    explicit Services(const Profile& profile) : m_profile(profile)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        onThread([this] { make(); });
    }
    ~Services()
    {
        onThread([this] {
            m_collect.reset();
            m_fakes.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }

    QJsonObject endpointAsset() const { return m_asset; }

    // Every balance answer from now on is `round` whole coins.
    void setRound(int round)
    {
        onThread([this, round] { answerRound(round); });
    }
    // Requests received since the last call that carried the delay.
    int takeDelayedRequests()
    {
        int count = 0;
        onThread([this, &count] {
            collect();
            count = std::exchange(m_delayedRequests, 0);
        });
        return count;
    }

private:
    struct Fakes {
        fakes::FakeGateway gateway;
        fakes::FakeServiceApi service;
        fakes::FakeCaApi ca;
        fakes::FakeMarketData market;
        fakes::FakeChainNode eth;
        fakes::FakeBitcoinProvider bitcoin;
        fakes::FakeExplorerApi explorer;
        fakes::FakeAccountApi account;
        fakes::FakeHttpServer fees;
    };

    // Counts what the fakes recorded and lets it go, so that their memory stays
    // small over thousands of requests.
    void collect()
    {
        Fakes& f = *m_fakes;
        const auto coinLists = std::count_if(f.service.requests().begin(), f.service.requests().end(),
                                             [](const fakes::Request& r) { return r.path == "/coinlist"; });
        m_delayedRequests += int(f.gateway.node(1).calls().size() + f.eth.calls().size() +
                                 f.bitcoin.requests().size() + coinLists + f.market.requests().size());
        f.gateway.node(1).clearCalls();
        f.eth.clearCalls();
        for (fakes::FakeHttpServer* server :
             std::initializer_list<fakes::FakeHttpServer*>{&f.gateway, &f.service, &f.ca, &f.market, &f.eth,
                                                           &f.bitcoin, &f.explorer, &f.account, &f.fees})
            server->clearRequests();
    }

    void onThread(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    void make()
    {
        m_fakes = std::make_unique<Fakes>();
        Fakes& f = *m_fakes;
        f.gateway.setNodeList(QJsonArray{fakes::nodeEntry(1, QStringLiteral("0x00000000000000010001"))});
        f.gateway.node(1).setFailMode(fakes::FailMode::SlowReply);
        f.gateway.node(1).setSlowReplyMs(g_delayMs);
        f.eth.setReplyDelayMs(g_delayMs);
        f.bitcoin.setReplyDelayMs(g_delayMs);

        QJsonArray coins;
        QJsonArray markets;
        for (const Coin& coin : m_profile.coins) {
            coins.append(coinJson(coin));
            markets.append(fakes::marketItem(marketIdOf(coin), coin.symbol, 2.5));
        }
        fakes::Reply coinList = fakes::Reply::json(QJsonObject{{"service", coins}});
        coinList.delayMs = g_delayMs;
        f.service.setCoinListReply(coinList);
        fakes::Reply marketReply = fakes::Reply::json(markets);
        marketReply.delayMs = g_delayMs;
        f.market.setMarketsReply(marketReply);
        m_collect = std::make_unique<QTimer>();
        QObject::connect(m_collect.get(), &QTimer::timeout, [this] { collect(); });
        m_collect->start(250);

        const QString gateway = f.gateway.baseUrl();
        const QString explorer = f.explorer.baseUrl();
        m_asset = QJsonObject{{"ruvelant", QJsonObject{{"service", f.ca.baseUrl()},
                                                       {"api", f.service.baseUrl()},
                                                       {"scan", explorer},
                                                       {"qtkScan", explorer + "/qtk"},
                                                       {"bgwApi", gateway},
                                                       {"bgwJsonRpc", gateway + "/v1/rpc/node/1"},
                                                       {"gateway", gateway},
                                                       {"devGateway", gateway},
                                                       {"checkToken", "4821"},
                                                       {"scanApiMainNet", explorer},
                                                       {"scanApiTestNet", explorer},
                                                       {"explorerWeb", explorer},
                                                       {"devExplorerWeb", explorer},
                                                       {"walletSite", "wallet.ruvelant.io"},
                                                       {"deepLinkSite", "link.ruvelant.io"}}},
                              {"ethereum", QJsonObject{{"scan", f.account.baseUrl() + "/api"},
                                                       {"contractScan", f.account.baseUrl() + "/address"},
                                                       {"ethPrice", f.fees.baseUrl()},
                                                       {"infuraApi", f.eth.baseUrl()},
                                                       {"infuraJsonRpc", f.eth.baseUrl()},
                                                       {"chainId", 1337},
                                                       {"devChainId", 1337},
                                                       {"explorerWeb", f.account.baseUrl()}}},
                              {"bitcoin", QJsonObject{{"providerApi", f.bitcoin.baseUrl()},
                                                      {"feeApi", f.fees.baseUrl()},
                                                      {"explorerWeb", f.bitcoin.baseUrl()}}},
                              {"marketData", QJsonObject{{"marketDataApi", f.market.baseUrl()}}},
                              {"accessKeys", QJsonArray()}};
        answerRound(0);
    }

    void answerRound(int round)
    {
        Fakes& f = *m_fakes;
        const ruv_web3::BigInt coins = ruv_web3::BigInt(round) * ruv_web3::BigInt("1000000000000000000");
        const QString amount = fakes::abiWordResult(coins);
        fakes::RpcScript& node = f.gateway.node(1);
        node.setResult("ruv_getDeposit", QJsonObject{{"balance", amount}, {"deposit", "0x0"}});
        node.setResult("qtk_getContractAccount", QJsonObject{{"balance", amount}, {"lockBalance", "0x0"}});
        f.eth.setResult("eth_getBalance", "", amount);
        const QString decimals = fakes::selectorOf("decimals()");
        const QString receipt = fakes::selectorOf("receiptAccountOf(address)");
        const QString balanceOf = fakes::selectorOf("balanceOf(address)");
        const QString eighteen = fakes::abiWordResult(18);
        f.eth.setResult("eth_call", fakes::FakeChainNode::ethCallKey(kPlatformToken, decimals), eighteen);
        f.eth.setResult(
            "eth_call", fakes::FakeChainNode::ethCallKey(kPlatformReceipt, receipt),
            fakes::abiStringResult(QStringLiteral(R"({"availableBalance":"%1","chargeAmount":"0",)"
                                                  R"("unlockAmount":"0"})")
                                       .arg(QString::fromStdString(coins.str()))
                                       .toUtf8()));
        for (const Coin& coin : m_profile.coins) {
            if (coin.kind != Coin::Erc20)
                continue;
            const QString contract = QStringLiteral("0x") + coin.contract;
            f.eth.setResult("eth_call", fakes::FakeChainNode::ethCallKey(contract, decimals), eighteen);
            f.eth.setError("eth_call", fakes::FakeChainNode::ethCallKey(contract, receipt), 3,
                           "execution reverted");
            f.eth.setResult("eth_call", fakes::FakeChainNode::ethCallKey(contract, balanceOf), amount);
        }
        for (int k = 0; k < std::min(2, m_profile.keystores); ++k)
            f.bitcoin.setBalance(keystoreOf(k).getBitcoin(false), qint64(round) * 100'000'000, 0);

        // The first keystore's platform history: new transactions on top of the
        // newest stored one, so that a history refresh stores kNewHistoryRows rows.
        QList<QJsonObject> txs;
        const QString ruvId = keystoreOf(0).getRuvId();
        for (int i = 0; i < kNewHistoryRows; ++i)
            txs.append(fakes::explorerTx(
                QStringLiteral("0xnew%1-%2").arg(round).arg(i), ruvId,
                QStringLiteral("0x00000000000034cd0001"), QStringLiteral("0.25"),
                QStringLiteral("2024-05-0%1T10:%2:00").arg(1 + round).arg(59 - i, 2, 10, QLatin1Char('0'))));
        txs.append(fakes::explorerTx(QStringLiteral("0x%1").arg(0, 64, 16, QLatin1Char('0')), ruvId,
                                     QStringLiteral("0x00000000000034cd0001"), QStringLiteral("1.5")));
        f.explorer.setAccountTxs(ruvId, txs);
    }

    Profile m_profile;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<Fakes> m_fakes;
    std::unique_ptr<QTimer> m_collect;
    int m_delayedRequests = 0;
    QJsonObject m_asset;
};

// ---------------------------------------------------------------- the probe

// A timer on the UI thread: the longest time past its interval that it had to
// wait for the event loop, since the last reset. Beside it, the UI thread's own
// processor time over that same gap: on a busy machine a gap can also be time
// the thread was kept waiting for a processor, not work of the application.
class StallProbe {
public:
    struct Stall {
        double ms = 0;
        double cpuMs = 0; // the UI thread's processor time during that stall
    };

    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kProbeMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void reset()
    {
        tick();
        m_worst = {};
    }
    Stall worst()
    {
        tick();
        return m_worst;
    }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const Stall stall{double(now - m_last) / 1e6 - kProbeMs, double(cpu - m_lastCpu) / 1e6};
        if (stall.ms > 30)
            trace(QStringLiteral("stall %1 ms (UI thread busy %2 ms of it)")
                      .arg(stall.ms, 0, 'f', 1)
                      .arg(stall.cpuMs, 0, 'f', 1));
        if (stall.ms > m_worst.ms)
            m_worst = stall;
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    Stall m_worst;
};

// Runs the event loop until `done` holds (checked every 20 ms) or `ms` pass;
// only the loop waits, so the probe sees what the application does.
bool spinUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    bool met = done();
    QObject::connect(&check, &QTimer::timeout, [&] {
        met = done();
        if (met || clock.elapsed() > ms)
            loop.quit();
    });
    if (!met) {
        check.start(20);
        loop.exec();
    }
    return met;
}

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems())
        found << child << allItems(child);
    return found;
}

QQuickItem* findItem(QQuickWindow* window, const QString& name)
{
    for (QQuickItem* item : allItems(window->contentItem()))
        if (item->objectName() == name && item->isVisible())
            return item;
    return nullptr;
}

bool tap(QQuickWindow* window, const QString& name)
{
    // Once the item is found and at rest: a list still moving takes a press to
    // stop itself.
    QPointF middle(-1, -1);
    const bool found = spinUntil(
        [&] {
            QQuickItem* item = findItem(window, name);
            if (!item)
                return false;
            const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            const bool rested = now == middle;
            middle = now;
            return rested;
        },
        10000);
    if (!found)
        return false;
    const QPointF global = window->mapToGlobal(middle);
    QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    spinFor(40);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    return true;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

QCoro::Task<> runMain(bool* done, QString* error)
{
    try {
        co_await pexlo::main({});
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    }
    *done = true;
}

// One profile in this process; the figures as a JSON object, or {"error": …}.
QJsonObject runProfile(const Profile& profile)
{
    writeProfile(profile);
    Services services(profile);
    const QString asset =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("pexlo-scale-asset-%1.json").arg(QCoreApplication::applicationPid()));
    {
        QFile file(asset);
        if (!file.open(QIODevice::WriteOnly))
            return {{"error", "cannot write the endpoint asset"}};
        file.write(QJsonDocument(services.endpointAsset()).toJson());
    }
    qputenv("PEXLO_LOCALNET_ASSET", QFile::encodeName(asset));
    {
        QSettings settings;
        settings.setValue("network", networkText(Network::LOCAL_NET));
        settings.setValue("platform_token_contract", kPlatformToken);
        settings.setValue("platform_token_receipt_contract", kPlatformReceipt);
        settings.sync();
    }
    useEngineBitcoinProvider(std::make_shared<btc::BitcoinProvider>(
        &btc::loadedEndpoints, [now = qint64(1'700'000'000'000)]() mutable { return now += 1000; }));
    const auto fail = [&](const QString& why) {
        QFile::remove(asset);
        return QJsonObject{{"error", why}};
    };

    const int keystores = profile.keystores;
    const qsizetype lastRow = profile.coins.size() - 1;
    const auto lastRowShows = [&](WalletCoinListModel* model, int round) {
        return model && model->count() == profile.coins.size() &&
               model->rowAt(int(lastRow))->totalBalanceText ==
                   WalletFigures::formatDecimal(keystores * round);
    };

    runClock().start();
    StallProbe probe;
    services.setRound(1);
    trace(QStringLiteral("start"));
    (void)services.takeDelayedRequests();

    // Start.
    PexloShell shell;
    bool mainDone = false;
    QString mainError;
    QCoro::Task<> mainTask = runMain(&mainDone, &mainError);
    if (!spinUntil([&] { return mainDone; }, 60000) || !mainError.isEmpty())
        return fail(QStringLiteral("the entry point did not finish: ") + mainError);
    shell.startBackgroundEngine();
    QQmlApplicationEngine* engine = WindowManager::qmlEngine();
    if (!engine || engine->rootObjects().isEmpty())
        return fail(QStringLiteral("no window"));
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    window->resize(1000, 720); // landscape: the list and the detail side by side
    if (!spinUntil([&] { return window->isExposed(); }, 10000))
        return fail(QStringLiteral("the window was not shown"));
    if (!spinUntil([] { return window_objects::navigator().currentRoute() == QLatin1String("/wallet_main"); },
                   60000))
        return fail(QStringLiteral("the wallet did not open"));
    trace(QStringLiteral("wallet open"));
    WalletCoinListModel* model = nullptr;
    if (!spinUntil(
            [&] {
                QQuickItem* list = findItem(window, QStringLiteral("walletCoinList"));
                model = list ? qobject_cast<WalletCoinListModel*>(list->property("model").value<QObject*>())
                             : nullptr;
                return lastRowShows(model, 1);
            },
            600000))
        return fail(QStringLiteral("the start-up refresh did not finish"));
    trace(QStringLiteral("start-up refresh done"));
    if (!tap(window, QStringLiteral("walletCoinHeader_0")))
        return fail(QStringLiteral("no first coin row"));
    spinFor(700); // the row opens
    trace(QStringLiteral("row open"));
    if (!tap(window, QStringLiteral("walletKeystoreLine_0_0")))
        return fail(QStringLiteral("no keystore line"));
    const int shownRows = std::min(100, profile.shownHistoryRows + kNewHistoryRows);
    QQuickItem* history = nullptr;
    if (!spinUntil(
            [&] {
                history = findItem(window, QStringLiteral("walletDetailHistoryList"));
                return history && history->property("count").toInt() >= shownRows;
            },
            60000))
        return fail(QStringLiteral("the history did not show: %1 rows")
                        .arg(history ? history->property("count").toInt() : -1));
    trace(QStringLiteral("detail shown"));
    spinFor(2000); // the detail's own refresh comes in
    const StallProbe::Stall startStall = probe.worst();

    // Refresh.
    (void)services.takeDelayedRequests();
    services.setRound(2);
    QQuickItem* list = findItem(window, QStringLiteral("walletCoinList"));
    QTimer scroll;
    int step = 0;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
        const int steps = 20;
        const int at = step++ % (2 * steps);
        const qreal fraction = at < steps ? qreal(at) / steps : qreal(2 * steps - at) / steps;
        list->setProperty("contentY", fraction * most - list->property("topMargin").toReal());
    });
    trace(QStringLiteral("refresh"));
    probe.reset();
    QElapsedTimer refreshClock;
    refreshClock.start();
    if (!tap(window, QStringLiteral("walletRefreshButton")))
        return fail(QStringLiteral("no refresh button"));
    scroll.start(100);
    qint64 lastRowAtMs = -1;
    const QMetaObject::Connection watch = QObject::connect(model, &WalletCoinListModel::rebuilt, [&] {
        if (lastRowAtMs < 0 && lastRowShows(model, 2))
            lastRowAtMs = refreshClock.elapsed();
    });
    if (!spinUntil([&] { return lastRowAtMs >= 0; }, 600000))
        return fail(QStringLiteral("the refresh did not finish"));
    trace(QStringLiteral("refresh done"));
    spinFor(1000);
    scroll.stop();
    QObject::disconnect(watch);
    const StallProbe::Stall refreshStall = probe.worst();
    const int requests = services.takeDelayedRequests();

    spinFor(2000);
    const double memory = residentMiB();

    window_objects::navigator().restart(QStringLiteral("/"));
    spinFor(200);
    QFile::remove(asset);
    return QJsonObject{{"start_stall_ms", startStall.ms},
                       {"start_stall_busy_ms", startStall.cpuMs},
                       {"refresh_stall_ms", refreshStall.ms},
                       {"refresh_stall_busy_ms", refreshStall.cpuMs},
                       {"refresh_s", double(lastRowAtMs) / 1000},
                       {"bound_s", double(requests) * g_delayMs / 1000},
                       {"requests", requests},
                       {"rss_mib", memory}};
}

int runChild(const QString& profileName, const QString& resultFile)
{
    static char programName[] = "Pexlo";
    static char* qtArgv[] = {programName, nullptr};
    static int qtArgc = 1;
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pexlo-scale-XXXXXX"));
    for (const char* folder : {"data", "config", "cache", "run"})
        QDir().mkpath(home.filePath(QString::fromLatin1(folder)));
    QFile::setPermissions(home.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath("run")));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication::setOrganizationName(QStringLiteral("Pexlo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pexlo"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(qtArgc, qtArgv);
    QGuiApplication::setPalette(QPalette(Qt::white));

    const QJsonObject result = runProfile(makeProfile(profileName));
    QFile out(resultFile);
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(QJsonDocument(result).toJson(QJsonDocument::Compact));
    out.close();
    // The shell and its engines end with the process; the profile goes first.
    home.remove();
    std::fflush(stdout);
    std::_Exit(result.contains("error") ? 1 : 0);
}

// ---------------------------------------------------------------- the benchmarks

QString g_program;

// Runs one profile in a child process; its figures, or an "error".
QJsonObject runChildProcess(const QString& profile)
{
    QTemporaryDir dir;
    const QString resultFile = dir.filePath(QStringLiteral("result.json"));
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    if (g_trace)
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        child.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("--scale_child=") + profile,
                          QStringLiteral("--scale_result=") + resultFile,
                          QStringLiteral("--delay_ms=%1").arg(g_delayMs),
                          QStringLiteral("--history_rows=%1").arg(g_historyRows)};
    if (g_trace)
        arguments << QStringLiteral("--trace");
    child.start(g_program, arguments);
    if (!child.waitForFinished(30 * 60 * 1000)) {
        child.kill();
        child.waitForFinished();
        return {{"error", profile + QStringLiteral(": did not finish")}};
    }
    QFile file(resultFile);
    if (!file.open(QIODevice::ReadOnly))
        return {{"error", profile + QStringLiteral(": no result (exit code %1)").arg(child.exitCode())}};
    QJsonObject result = QJsonDocument::fromJson(file.readAll()).object();
    if (result.contains("error"))
        result.insert("error", profile + QStringLiteral(": ") + result.value("error").toString());
    return result;
}

struct Figures {
    QJsonObject heavy;
    QJsonObject baseline;
};

const Figures& figures()
{
    static const Figures measured{runChildProcess(QStringLiteral("heavy")),
                                  runChildProcess(QStringLiteral("baseline"))};
    return measured;
}

bool failed(benchmark::State& state)
{
    for (const QJsonObject* run : {&figures().heavy, &figures().baseline}) {
        if (run->contains("error")) {
            state.SkipWithError(run->value("error").toString().toStdString().c_str());
            return true;
        }
    }
    return false;
}

void report(benchmark::State& state, double measured, double target)
{
    state.counters["ratio"] = measured;
    state.counters["target"] = target;
}

void BM_HeavyStartStallMs(benchmark::State& state)
{
    for (auto _ : state)
        if (failed(state))
            return;
    report(state, figures().heavy.value("start_stall_ms").toDouble(), 100);
    // The one-key profile's own start: what the pages cost without the data.
    state.counters["floor"] = figures().baseline.value("start_stall_ms").toDouble();
    state.counters["busy_ms"] = figures().heavy.value("start_stall_busy_ms").toDouble();
}
BENCHMARK(BM_HeavyStartStallMs)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeavyRefreshStallMs(benchmark::State& state)
{
    for (auto _ : state)
        if (failed(state))
            return;
    report(state, figures().heavy.value("refresh_stall_ms").toDouble(), 50);
    state.counters["floor"] = figures().baseline.value("refresh_stall_ms").toDouble();
    state.counters["busy_ms"] = figures().heavy.value("refresh_stall_busy_ms").toDouble();
}
BENCHMARK(BM_HeavyRefreshStallMs)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeavyRefreshOverSerialBound(benchmark::State& state)
{
    for (auto _ : state)
        if (failed(state))
            return;
    const QJsonObject& heavy = figures().heavy;
    const double bound = heavy.value("bound_s").toDouble();
    report(state, bound > 0 ? heavy.value("refresh_s").toDouble() / bound : 0, 1.2);
    state.counters["refresh_s"] = heavy.value("refresh_s").toDouble();
    state.counters["bound_s"] = bound;
    state.counters["requests"] = heavy.value("requests").toDouble();
}
BENCHMARK(BM_HeavyRefreshOverSerialBound)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeavyMemoryOverBaselineMiB(benchmark::State& state)
{
    for (auto _ : state)
        if (failed(state))
            return;
    const double heavy = figures().heavy.value("rss_mib").toDouble();
    const double baseline = figures().baseline.value("rss_mib").toDouble();
    report(state, heavy - baseline, 30);
    state.counters["heavy_mib"] = heavy;
    state.counters["baseline_mib"] = baseline;
}
BENCHMARK(BM_HeavyMemoryOverBaselineMiB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QString child;
    QString resultFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--delay_ms=", 11) == 0)
            g_delayMs = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--history_rows=", 15) == 0)
            g_historyRows = std::atoi(argv[i] + 15);
        else if (std::strcmp(argv[i], "--trace") == 0)
            g_trace = true;
        else if (std::strncmp(argv[i], "--scale_child=", 14) == 0)
            child = QString::fromLocal8Bit(argv[i] + 14);
        else if (std::strncmp(argv[i], "--scale_result=", 15) == 0)
            resultFile = QString::fromLocal8Bit(argv[i] + 15);
    }
    if (!child.isEmpty())
        return runChild(child, resultFile);

    g_program = QString::fromLocal8Bit(argv[0]);
    QCoreApplication app(argc, argv);
    g_program = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
