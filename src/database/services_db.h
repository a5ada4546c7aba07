#pragma once

#include <optional>

#include <QString>

#include "config/network_type.h"
#include "data/coin_service_info.h"
#include "database/database.h"

// One keystore of the wallet; `body` is the keystore's JSON, `priority` its place
// in the wallet list (smaller first).
struct KeystoreData : RowRecord<KeystoreData> {
    QString pubHash;
    std::optional<qint64> priority;
    QString body;

    static constexpr const char* recordName = "KeystoreData";
    static constexpr auto fields()
    {
        return std::make_tuple(field("pub_hash", "pubHash", &KeystoreData::pubHash, "NOT NULL PRIMARY KEY"),
                               field("priority", "priority", &KeystoreData::priority, "DEFAULT 1000"),
                               field("body", "body", &KeystoreData::body, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const KeystoreData&) const = default;
};

// One coin or token of the platform's coin list with the user's order: priorities
// 0 to 999 are shown in ascending order, 1000 and above are hidden. `body` is the
// coin's CoinServiceInfo JSON.
struct CoinInfoData : RowRecord<CoinInfoData> {
    QString currencyId;
    QString symbol;
    QString networkSymbol;
    std::optional<QString> contract;
    std::optional<qint64> priority;
    QString body;

    static constexpr const char* recordName = "CoinInfoData";
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("currency_id", "currencyId", &CoinInfoData::currencyId, "NOT NULL PRIMARY KEY"),
            field("symbol", "symbol", &CoinInfoData::symbol, "NOT NULL"),
            field("network_symbol", "networkSymbol", &CoinInfoData::networkSymbol, "NOT NULL"),
            field("contract", "contract", &CoinInfoData::contract),
            field("priority", "priority", &CoinInfoData::priority, "DEFAULT 1000"),
            field("body", "body", &CoinInfoData::body, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const CoinInfoData&) const = default;

    // The row of a coin: currency id, dappSymbol, dappType, contract, the given
    // priority and the coin's JSON. A coin without dappSymbol or dappType cannot be
    // stored: InvalidDataException naming the field.
    static CoinInfoData fromCoinServiceInfo(const CoinServiceInfo& coin, std::optional<qint64> priority);
};

// The latest price of one coin symbol in one fiat currency; `body` is the
// market-data item's JSON (CoingeckoExchangeRatioInfo).
struct ExchangeRatioData : RowRecord<ExchangeRatioData> {
    QString marketCapId;
    QString currencyCode;
    QString fromCurrencySymbol;
    QString toCurrencySymbol;
    QString body;

    static constexpr const char* recordName = "ExchangeRatioData";
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("market_cap_id", "marketCapId", &ExchangeRatioData::marketCapId, "NOT NULL"),
            field("currency_code", "currencyCode", &ExchangeRatioData::currencyCode, "NOT NULL"),
            field("from_currency_symbol", "fromCurrencySymbol", &ExchangeRatioData::fromCurrencySymbol,
                  "NOT NULL"),
            field("to_currency_symbol", "toCurrencySymbol", &ExchangeRatioData::toCurrencySymbol, "NOT NULL"),
            field("body", "body", &ExchangeRatioData::body, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const ExchangeRatioData&) const = default;
};

// The wallet's keystores, the platform's coin list with the user's choice and
// order, and the latest market prices, for one network: the file
// "<network text>_sdb.db" (for example "Network.MAIN_NET_sdb.db").
class ServicesDb : public Database {
public:
    // Opens lazily. Without a network, the network current at the first statement
    // names the file; without a directory, the application-support directory holds it.
    explicit ServicesDb(std::optional<Network> network = std::nullopt, const QString& directory = QString());
    // Whether `path` names a services database file (the one that holds the
    // keystores), of any network.
    static bool isServicesFile(const QString& path);

    Table<KeystoreData> keystore() const { return {}; }
    Table<CoinInfoData> coinInfo() const { return {}; }
    Table<ExchangeRatioData> exchangeRatio() const { return {}; }

    Query<ExchangeRatioData> findExchangeRatio(const QString& marketCapId) const;
    // In no defined order.
    Query<ExchangeRatioData> allExchangeRatio() const;
    // An absent contract binds NULL and so finds nothing.
    Query<CoinInfoData> findCoinInfoByContract(const std::optional<QString>& contract) const;
    Query<CoinInfoData> findCoinInfo(const QString& currencyId) const;
    // The hidden coins (priority 1000 and above), ascending.
    Query<CoinInfoData> unselectedCoinInfoList() const;
    // The shown coins (priority 0 to 999), ascending.
    Query<CoinInfoData> selectedCoinInfoList() const;
    // Every coin by priority, NULL first.
    Query<CoinInfoData> allCoinInfoList() const;
    // One element: the greatest keystore priority, absent on an empty table.
    Query<std::optional<qint64>> latestKeystorePriority() const;
    Query<KeystoreData> findKeystore(const QString& pubHash) const;
    // Every keystore in the wallet's order, NULL priority first.
    Query<KeystoreData> allKeystoreList() const;
};
