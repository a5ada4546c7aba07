/*
 * Reads the recommended fees from a reply and writes them back under the same three keys.
 */
#include "utils/bitcoin/fees/fees_recommended.h"

namespace btc {

FeesRecommended FeesRecommended::fromJson(const QJsonObject& json)
{
    FeesRecommended out;
    out.fastestFee = json::readInt(json, QStringLiteral("fastestFee"));
    out.halfHourFee = json::readInt(json, QStringLiteral("halfHourFee"));
    out.hourFee = json::readInt(json, QStringLiteral("hourFee"));
    return out;
}

QJsonObject FeesRecommended::toJson() const
{
    // Calling a field gives its value or 0, so a fee the reply lacked is written as 0, not null.
    return QJsonObject{{QStringLiteral("fastestFee"), fastestFee()},
                       {QStringLiteral("halfHourFee"), halfHourFee()},
                       {QStringLiteral("hourFee"), hourFee()}};
}

} // namespace btc
