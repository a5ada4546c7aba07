/*
 * Reads one coin's market data from JSON into a struct and writes it back. Numeric fields go
 * through the shared number reader and keep that type's own JSON form, while texts are optional
 * and return as null when absent. The nested roi object is converted by its own pair of methods,
 * which the outer pair calls only when there is one. The writer sets its own member order, which
 * is not the order of reading.
 */
#include "data/coingecko_exchange_ratio_info.h"

#include "ruv_web3/core/json_read.h"

namespace json_read = ruv_web3::json_read;
using ruv_web3::OrderedJson;

namespace {
// Gives an absent text an explicit null, so its key stays in the output; both toJson() methods
// rely on it.
OrderedJson text(const std::optional<QString>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
} // namespace

Roi Roi::fromJson(const QJsonObject& json)
{
    // Designated initializers must follow the declaration order of the fields, so reordering the
    // struct means reordering these lines too.
    return Roi{
        .currency = json_read::optString(json, QStringLiteral("currency")),
        .percentage = ruv_web3::json_read::number(json, QStringLiteral("percentage")),
        .times = ruv_web3::json_read::number(json, QStringLiteral("times")),
    };
}

OrderedJson Roi::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("currency"), text(currency)},
        {QStringLiteral("percentage"), percentage.toJson()},
        {QStringLiteral("times"), times.toJson()},
    });
}

CoingeckoExchangeRatioInfo CoingeckoExchangeRatioInfo::fromJson(const QJsonObject& json)
{
    // These two helpers bind the JSON object and turn the plain key into a QString, which leaves
    // one short line per field below; the key must be Latin-1.
    auto number = [&](const char* key) {
        return ruv_web3::json_read::number(json, QString::fromLatin1(key));
    };
    auto optText = [&](const char* key) { return json_read::optString(json, QString::fromLatin1(key)); };

    CoingeckoExchangeRatioInfo info;
    info.ath = number("ath");
    info.ath_change_percentage = number("ath_change_percentage");
    info.ath_date = optText("ath_date");
    info.atl = number("atl");
    info.atl_change_percentage = number("atl_change_percentage");
    info.atl_date = optText("atl_date");
    info.circulating_supply = number("circulating_supply");
    info.current_price = number("current_price");
    info.fully_diluted_valuation = number("fully_diluted_valuation");
    info.high_24h = number("high_24h");
    info.id = optText("id");
    info.image = optText("image");
    info.last_updated = optText("last_updated");
    info.low_24h = number("low_24h");
    info.market_cap = number("market_cap");
    info.market_cap_change_24h = number("market_cap_change_24h");
    info.market_cap_change_percentage_24h = number("market_cap_change_percentage_24h");
    // The rank is a plain integer with 0 as its fallback, unlike the other figures, which use the
    // number type. It is written back as that integer, so a rank that fell back to 0 comes out as
    // 0 and not as null.
    info.market_cap_rank = json_read::integer(json, QStringLiteral("market_cap_rank"), 0);
    info.max_supply = number("max_supply");
    info.name = optText("name");
    info.price_change_24h = number("price_change_24h");
    info.price_change_percentage_24h = number("price_change_percentage_24h");
    // A missing roi and a null one are treated alike and leave the field empty. Only a value that
    // is present reaches requireObject(), so the check has to come first.
    const QJsonValue roi = json.value(QStringLiteral("roi"));
    if (!roi.isNull() && !roi.isUndefined())
        info.roi = Roi::fromJson(json_read::requireObject(roi, QStringLiteral("roi")));
    info.symbol = optText("symbol");
    info.total_supply = number("total_supply");
    info.total_volume = number("total_volume");
    return info;
}

OrderedJson CoingeckoExchangeRatioInfo::toJson() const
{
    // The order here is deliberate output order: "fully_diluted_valuation" and "max_supply" come
    // after "total_volume", although they are read much earlier. Moving a line changes the text
    // that is produced.
    auto json = OrderedJson::object({
        {QStringLiteral("ath"), ath.toJson()},
        {QStringLiteral("ath_change_percentage"), ath_change_percentage.toJson()},
        {QStringLiteral("ath_date"), text(ath_date)},
        {QStringLiteral("atl"), atl.toJson()},
        {QStringLiteral("atl_change_percentage"), atl_change_percentage.toJson()},
        {QStringLiteral("atl_date"), text(atl_date)},
        {QStringLiteral("circulating_supply"), circulating_supply.toJson()},
        {QStringLiteral("current_price"), current_price.toJson()},
        {QStringLiteral("high_24h"), high_24h.toJson()},
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("image"), text(image)},
        {QStringLiteral("last_updated"), text(last_updated)},
        {QStringLiteral("low_24h"), low_24h.toJson()},
        {QStringLiteral("market_cap"), market_cap.toJson()},
        {QStringLiteral("market_cap_change_24h"), market_cap_change_24h.toJson()},
        {QStringLiteral("market_cap_change_percentage_24h"), market_cap_change_percentage_24h.toJson()},
        {QStringLiteral("market_cap_rank"), market_cap_rank},
        {QStringLiteral("name"), text(name)},
        {QStringLiteral("price_change_24h"), price_change_24h.toJson()},
        {QStringLiteral("price_change_percentage_24h"), price_change_percentage_24h.toJson()},
        {QStringLiteral("symbol"), text(symbol)},
        {QStringLiteral("total_volume"), total_volume.toJson()},
        {QStringLiteral("fully_diluted_valuation"), fully_diluted_valuation.toJson()},
        {QStringLiteral("max_supply"), max_supply.toJson()},
    });
    // Unlike the absent texts, an absent roi leaves its key out altogether; fromJson() reads both
    // forms as empty.
    if (roi)
        json.insert(QStringLiteral("roi"), roi->toJson());
    // Inserted on its own after the optional roi, because in the initial list it would come before
    // that key.
    json.insert(QStringLiteral("total_supply"), total_supply.toJson());
    return json;
}
