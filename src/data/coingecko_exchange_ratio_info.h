#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"

using ruv_web3::JsonNumber;

// Return on investment of a market-data item.
struct Roi {
    std::optional<QString> currency;
    JsonNumber percentage;
    JsonNumber times;

    static Roi fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
    bool operator==(const Roi&) const = default;
};

// One element of the market-data service's markets list: the price and market
// figures of one coin in one fiat currency. Fields carry the service's key names.
// Numbers keep their kind (integer or fraction) and are 0 when missing.
struct CoingeckoExchangeRatioInfo {
    JsonNumber ath;
    JsonNumber ath_change_percentage;
    std::optional<QString> ath_date;
    JsonNumber atl;
    JsonNumber atl_change_percentage;
    std::optional<QString> atl_date;
    JsonNumber circulating_supply;
    JsonNumber current_price;
    JsonNumber fully_diluted_valuation;
    JsonNumber high_24h;
    std::optional<QString> id; // the market-data id, a coin's marketCapId
    std::optional<QString> image;
    std::optional<QString> last_updated;
    JsonNumber low_24h;
    JsonNumber market_cap;
    JsonNumber market_cap_change_24h;
    JsonNumber market_cap_change_percentage_24h;
    qint64 market_cap_rank = 0;
    JsonNumber max_supply;
    std::optional<QString> name;
    JsonNumber price_change_24h;
    JsonNumber price_change_percentage_24h;
    std::optional<Roi> roi;
    std::optional<QString> symbol;
    JsonNumber total_supply;
    JsonNumber total_volume;

    // A member of another kind than its field (a text price, a fractional rank, a
    // roi that is no object) throws ruv_web3::TypeError.
    static CoingeckoExchangeRatioInfo fromJson(const QJsonObject& json);
    // The service's member order; "roi" only when present.
    ruv_web3::OrderedJson toJson() const;

    bool operator==(const CoingeckoExchangeRatioInfo&) const = default;
};
