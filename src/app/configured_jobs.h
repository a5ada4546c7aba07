#pragma once

#include <memory>

#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "data/coin_service_info.h"
#include "data/node_info.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_update.h"

// The refresh jobs on the configuration's databases (app_config.h): each takes the
// current database object of the engine and keeps it for the whole run, then calls
// the job of network/ that receives it.

QCoro::Task<QList<NodeInfo>> updateNodeList();
QCoro::Task<QList<NodeInfo>> nodeList();
QCoro::Task<QList<CoinServiceInfo>> updateCoinList();
QCoro::Task<> updateExchangeRatio(QStringList marketCapIds);
// The engine's Bitcoin provider: made on the engine's first use, on the loaded
// endpoint list and the wall clock, and kept for the engine's life.
std::shared_ptr<btc::BitcoinProvider> engineBitcoinProvider();
// Hands the engine another provider (one with a clock of its own), as
// Web3Provider::initialize hands it other chain clients; null makes a fresh one
// on the next use.
void useEngineBitcoinProvider(std::shared_ptr<btc::BitcoinProvider> provider);
// The clients of the chain-client registry (Web3Provider) for the balance
// refresh (a Ruvelant node picked at random for each pair) and the engine's
// Bitcoin provider.
BalanceNodes registryBalanceNodes();
QCoro::Task<BalanceMap> updateBalance(QList<KeystoreData> keystores, QList<CoinInfoData> coins);
QCoro::Task<BalanceMap> allUpdateBalance();
QCoro::Task<> updateHistories(QList<KeystoreData> keystores, QList<CoinInfoData> coins);
