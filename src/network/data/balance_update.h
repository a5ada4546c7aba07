#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "database/personalize_db.h"
#include "database/services_db.h"
#include "ruv_web3/core/ordered_json.h"

namespace btc {
class BitcoinProvider;
}

namespace ruv_web3 {
class Web3Service;
namespace eth {
class Web3Service;
}
} // namespace ruv_web3

// The rows a balance refresh wrote, under "<currencyId>-<pubHash>", in the order
// they were first written (a later row of the same key replaces the value and
// keeps the place).
class BalanceMap {
public:
    void insert(const QString& key, const BalanceData& row);
    bool contains(const QString& key) const { return m_rows.contains(key); }
    BalanceData value(const QString& key) const { return m_rows.value(key); }
    const QStringList& keys() const { return m_keys; }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // {key: row with column names as keys, …}
    ruv_web3::OrderedJson toJson() const;

    // The coins of which some keystore's balance could not be read (once each,
    // in the order met); their stored figures stay as they were.
    void markFailed(const QString& currencyId);
    const QStringList& failedCoins() const { return m_failed; }

private:
    QStringList m_keys;
    QHash<QString, BalanceData> m_rows;
    QStringList m_failed;
};

// A refresh that could not read some coins (a chain's node failing fails all of
// its coins): their stored figures stay as they were. `lastGood` holds each
// such coin, by currency id, with the time its chain was last refreshed whole
// (none: not known).
class BalancesNotRefreshed : public std::runtime_error {
public:
    explicit BalancesNotRefreshed(QHash<QString, std::optional<QDateTime>> lastGood);
    const QHash<QString, std::optional<QDateTime>>& lastGood() const { return m_lastGood; }

private:
    QHash<QString, std::optional<QDateTime>> m_lastGood;
};

// The base coin id of a coin's chain ("000000000001", "010000000002",
// "020000000003"), by the currency id's first two digits; "" for another.
QString chainCoinOf(const QString& currencyId);

// The chain clients a balance refresh reads from: a Ruvelant node (picked anew
// for every pair), the Ethereum node and the Bitcoin provider. Each throws "not
// initialized." when there is none.
struct BalanceNodes {
    std::function<std::shared_ptr<ruv_web3::Web3Service>()> anyRuv;
    std::function<std::shared_ptr<ruv_web3::eth::Web3Service>()> eth;
    std::shared_ptr<btc::BitcoinProvider> bitcoin;
};

// The balance refresh: for every coin row and every keystore row, the keystore's
// holding of the coin read from the coin's chain (platform coin and QTK tokens
// from a Ruvelant node picked at random, Ether and ERC-20 tokens from the Ethereum
// node, Bitcoin from the provider), stored as one balance row (insert, or update
// the row of the same pub_hash and currency_id). Strictly one request at a time;
// the rows of one coin are written together (one transaction) once its last
// keystore is read, and every keystore body is read once per run.
//
// A pair whose chain gives no usable answer is logged through that chain's log
// gate and passed over: no row, no map entry, its earlier row stays, and its coin
// is marked failed in the map. Coins of no
// known chain are passed over. The run itself fails when `nodes` has no client
// of a needed kind ("not initialized."), a row's body cannot be read, or a
// balance write fails; rows read until then are stored (those of a failed write
// excepted).
QCoro::Task<BalanceMap> updateBalance(PersonalizeDb& db, BalanceNodes nodes, QList<KeystoreData> keystores,
                                      QList<CoinInfoData> coins);

// Every keystore for every shown coin (priority 0 to 999) of the services database.
QCoro::Task<BalanceMap> allUpdateBalance(ServicesDb& services, PersonalizeDb& personal, BalanceNodes nodes);
