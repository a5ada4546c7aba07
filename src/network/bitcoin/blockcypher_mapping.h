#pragma once

#include "network/bitcoin/blockcypher_models.h"
#include "network/bitcoin/btc_models.h"
#include "network/bitcoin/fees_recommended.h"

// From the provider's replies to the neutral records: each neutral field takes
// the provider field of the same name, an unset one replaced by its default.
namespace btc::BlockcypherMapping {

// `address` is the address the caller asked for, not the reply's.
BTCBalance toBalance(const BlockcypherBalance& reply, const QString& address);
BTCAddress toAddress(const BlockcypherAddress& reply);
AddressTransaction toTransaction(const AddressTx& tx);
QList<BTCTxUnspent> toUnspents(const BlockcypherUnspent& reply);

// lowFee is hourFee / 50, rounded up. A rate missing from the reply, 0 or
// negative is the fallback's (a missing hourFee: its hourFee and lowFee).
BTCFeesRecommended toFees(const FeesRecommended& reply);
// What the send flow offers when the fee service does not answer 200: 30, 20 and
// 10 sat/byte.
BTCFeesRecommended fallbackFees();

} // namespace btc::BlockcypherMapping
