#pragma once

#include "network/bitcoin/record_fields.h"

// Reply of the fee-recommendation service, in satoshi per byte.
namespace btc {

struct FeesRecommended {
    IntField fastestFee;
    IntField halfHourFee;
    IntField hourFee;

    static FeesRecommended fromJson(const QJsonObject& json);
    // Writes 0 for an unset value, never null.
    ruv_web3::OrderedJson toJson() const;
};

} // namespace btc
