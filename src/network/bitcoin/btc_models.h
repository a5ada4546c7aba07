#pragma once

#include "network/bitcoin/record_fields.h"

// Provider-neutral Bitcoin records: what the provider client hands out and what the
// balance and history tables keep as bodies. Amounts are in satoshi, fee rates
// in satoshi per byte.
namespace btc {

// Body of a Bitcoin balance row.
struct BTCBalance {
    TextField address;
    IntField balance;
    IntField unconfirmedBalance;
    IntField finalBalance;

    ruv_web3::OrderedJson toJson() const;
    bool operator==(const BTCBalance&) const = default;
};

struct AddressInputs : InputFields {
    static AddressInputs fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const; // with "_provider"
};

struct AddressOutputs : OutputFields {
    static AddressOutputs fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const; // with "_provider"
};

// Body of a Bitcoin history row.
struct AddressTransaction : TransactionFields<AddressInputs, AddressOutputs> {
    static AddressTransaction fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

struct BTCAddress : BalanceFields {
    FlagField hasMore;
    RecordListField<AddressTransaction> txs;

    ruv_web3::OrderedJson toJson() const; // with "_provider"
};

struct BTCTxUnspent : UnspentFields {
    ruv_web3::OrderedJson toJson() const;
};

struct BTCFeesRecommended {
    IntField fastestFee;
    IntField hourFee;
    IntField lowFee;

    // Writes 0 for an unset value, never null.
    ruv_web3::OrderedJson toJson() const;
    bool operator==(const BTCFeesRecommended&) const = default;
};

} // namespace btc
