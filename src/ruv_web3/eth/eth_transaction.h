#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/big_int.h"

namespace ruv_web3::eth {

// A legacy (untyped) Ethereum transaction: an Ether transfer, or an ERC-20 call
// whose ABI data travels in data. Sign it by EIP-155 with
//   keyPair.signMessage(tx.parameters(), chainId, 0, HashAlgorithm::Keccak256)
// which returns the raw transaction (six items, then v, r, s) for
// eth_sendRawTransaction.
class EthTransaction {
public:
    BigInt nonce = 0;
    BigInt gasPrice = 0; // wei per gas unit
    BigInt gasLimit = 0;
    QString to;                     // recipient or token contract, "0x" and 40 hex digits
    BigInt value = 0;               // wei
    std::optional<QByteArray> data; // ABI call data; absent for a plain transfer

    // The six RLP items: nonce, gasPrice, gasLimit, to (20 bytes), value, data.
    // Throws FormatException("It is not hex decimal.") when to is not hex.
    RLPList parameters() const;

    // Texts keyed by field name, in the same forms as RuvTransaction::toJson.
    QJsonObject toJson() const;
};

} // namespace ruv_web3::eth
