#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/big_int.h"

namespace ruv_web3 {

// One Ruvelant transaction as the wallet builds it: a coin transfer, or a QTK
// token call whose payload travels in data. Sign it with
//   keyPair.signMessage(tx.parameters(), chainId, forkId, HashAlgorithm::SHA3_256)
// which hashes the ten items followed by [chainId, chainId × forkId, empty] with
// SHA3-256 and returns the raw transaction (the ten items, then v, r, s) that
// ruv_sendRawTransaction takes as "0x" + hex.
class RuvTransaction {
public:
    QString from; // sender's RuvID, "0x" and 20 hex digits
    BigInt nonce = 0;
    BigInt gasPrice = 0; // per gas unit, smallest RUV unit
    BigInt gasLimit = 0;
    QString to;                     // recipient RuvID, or the QTK token contract
    BigInt value = 0;               // smallest RUV unit
    std::optional<QByteArray> data; // QTK payload; absent for a plain transfer
    std::int64_t type = 0;          // transaction type code
    QStringList warrantNodes;       // RuvIDs of the warrant nodes

    std::int64_t getType() const { return type; }

    // The ten RLP items: from, nonce, gasPrice, gasLimit, to, value, data, type,
    // [warrant nodes], extra (always empty). Addresses as raw bytes, numbers in
    // minimal big-endian form with 0 as the empty string. Throws
    // FormatException("It is not hex decimal.") when an address is not hex.
    RLPList parameters() const;

    // Texts keyed by field name; numbers as "0x" + lowercase hex ("0x0" for 0),
    // data "0x0" when absent, extra "0x0".
    QJsonObject toJson() const;
};

} // namespace ruv_web3
