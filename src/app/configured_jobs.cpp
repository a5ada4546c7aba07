/*
 * Binds the refresh jobs to the engine's current databases and chain clients. The wrappers fetch
 * their database handles from app_config, which throws before initConfig() has run, and pass them
 * by reference to the overloads that do the work. The Bitcoin provider is kept here, one per
 * engine thread.
 */
#include "app/configured_jobs.h"

#include <memory>

#include "app/app_config.h"
#include "app/engine_context.h"
#include "database/memory_db.h"
#include "network/data/coin_list_update.h"
#include "network/data/exchange_ratio_update.h"
#include "network/data/history_sync.h"
#include "network/node_list.h"
#include "network/web3_provider.h"

QCoro::Task<QList<NodeInfo>> updateNodeList()
{
    const std::shared_ptr<MemoryDb> database = memoryDb(); // kept for the whole run
    co_return co_await updateNodeList(*database);
}

QCoro::Task<QList<NodeInfo>> nodeList()
{
    const std::shared_ptr<MemoryDb> database = memoryDb();
    co_return co_await nodeList(*database);
}

QCoro::Task<QList<CoinServiceInfo>> updateCoinList()
{
    // The coroutine frame holds this pointer, so the reference passed on stays valid when
    // initConfig() swaps the database during a suspension.
    const std::shared_ptr<ServicesDb> db = serviceDb();
    co_return co_await updateCoinList(*db);
}

QCoro::Task<> updateExchangeRatio(QStringList marketCapIds)
{
    const std::shared_ptr<ServicesDb> db = serviceDb();
    co_await updateExchangeRatio(*db, std::move(marketCapIds));
}

namespace {
// One per engine: each engine runs on a thread of its own.
thread_local std::shared_ptr<btc::BitcoinProvider> t_bitcoinProvider;
thread_local bool t_bitcoinReleaseAdded = false;
} // namespace

void useEngineBitcoinProvider(std::shared_ptr<btc::BitcoinProvider> provider)
{
    // One release step serves however many providers are swapped in; it clears the flag too, so a
    // later engine on this thread registers its own.
    if (!t_bitcoinReleaseAdded) {
        t_bitcoinReleaseAdded = true;
        EngineContext::addReleaseStep([] {
            t_bitcoinProvider.reset();
            t_bitcoinReleaseAdded = false;
        });
    }
    t_bitcoinProvider = std::move(provider);
}

std::shared_ptr<btc::BitcoinProvider> engineBitcoinProvider()
{
    if (!t_bitcoinProvider)
        useEngineBitcoinProvider(std::make_shared<btc::BitcoinProvider>(&btc::loadedEndpoints));
    return t_bitcoinProvider;
}

BalanceNodes registryBalanceNodes()
{
    // The lambdas look their client up at each call, while the Bitcoin provider is fixed here:
    // replacing it later does not reach a refresh already running.
    return {[] { return Web3Provider::anyRuvWeb3Service(); }, [] { return Web3Provider::ethWeb3Service(); },
            engineBitcoinProvider()};
}

QCoro::Task<BalanceMap> updateBalance(QList<KeystoreData> keystores, QList<CoinInfoData> coins)
{
    const std::shared_ptr<PersonalizeDb> db = personalizeDb();
    co_return co_await updateBalance(*db, registryBalanceNodes(), std::move(keystores), std::move(coins));
}

QCoro::Task<BalanceMap> allUpdateBalance()
{
    const std::shared_ptr<ServicesDb> services = serviceDb();
    // Both handles are taken before the first suspension, so they come from the same initConfig().
    const std::shared_ptr<PersonalizeDb> personal = personalizeDb();
    co_return co_await allUpdateBalance(*services, *personal, registryBalanceNodes());
}

QCoro::Task<> updateHistories(QList<KeystoreData> keystores, QList<CoinInfoData> coins)
{
    const std::shared_ptr<PersonalizeDb> db = personalizeDb();
    const std::shared_ptr<btc::BitcoinProvider> bitcoin = engineBitcoinProvider(); // kept for the whole run
    co_await updateHistories(*db, *bitcoin, std::move(keystores), std::move(coins));
}
