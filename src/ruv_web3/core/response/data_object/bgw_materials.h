#pragma once

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/big_int.h"

namespace ruv_web3 {

// What a signer needs to build a platform transaction, as the gateway sends it.
struct Materials {
    qint64 chainId = 1;
    qint64 forkId = 0;
    QString nodeId = QStringLiteral("0x");
    QString nonce = QStringLiteral("0");

    static Materials fromJson(const QJsonObject& json);
    OrderedJson toJson() const;
    // Decimal digits as decimal, "0x…" as hex; any other text gives 0.
    BigInt getNonce() const;
};

} // namespace ruv_web3
