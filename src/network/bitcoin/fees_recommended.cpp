/*
 * Reads the fee service's recommended rates from JSON and writes them back under the same three
 * keys.
 */
#include "network/bitcoin/fees_recommended.h"

using ruv_web3::OrderedJson;

namespace btc {

FeesRecommended FeesRecommended::fromJson(const QJsonObject& json)
{
    FeesRecommended out;
    // A missing rate stays unset and reads as 0 when called, which toFees treats as absent. The
    // mapping does not use halfHourFee.
    out.fastestFee = ruv_web3::json_read::optInteger(json, QStringLiteral("fastestFee"));
    out.halfHourFee = ruv_web3::json_read::optInteger(json, QStringLiteral("halfHourFee"));
    out.hourFee = ruv_web3::json_read::optInteger(json, QStringLiteral("hourFee"));
    return out;
}

OrderedJson FeesRecommended::toJson() const
{
    return OrderedJson::object({{QStringLiteral("fastestFee"), fastestFee()},
                                {QStringLiteral("halfHourFee"), halfHourFee()},
                                {QStringLiteral("hourFee"), hourFee()}});
}

} // namespace btc
