/*
 * Typed records for the data provider's replies, built on field groups shared with the neutral
 * records. Each adds a fromJson and toJson pair, and the address, unspent and push replies nest
 * further records inside themselves. Members are optional fields, so a key the provider leaves out
 * stays distinguishable until the mapping fills in defaults.
 */
#pragma once

#include "network/bitcoin/record_fields.h"

// Replies of the Bitcoin data provider, key for key. Only the provider client (bitcoin_provider.h) reads
// them.
namespace btc {

struct BlockcypherBalance : BalanceFields {
    static BlockcypherBalance fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

struct BlockcypherInputs : InputFields {
    static BlockcypherInputs fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

struct BlockcypherOutputs : OutputFields {
    static BlockcypherOutputs fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

struct AddressTx : TransactionFields<BlockcypherInputs, BlockcypherOutputs> {
    static AddressTx fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

// The shared balance fields plus one page of transactions; hasMore is the provider's word that
// others lie beyond it.
struct BlockcypherAddress : BalanceFields {
    FlagField hasMore;
    RecordListField<AddressTx> txs;

    static BlockcypherAddress fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

struct BlockcypherTxUnspent : UnspentFields {
    static BlockcypherTxUnspent fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

// The balance fields and txUrl are read and written back, but toUnspents passes on only txrefs.
struct BlockcypherUnspent : BalanceFields {
    RecordListField<BlockcypherTxUnspent> txrefs;
    TextField txUrl;

    static BlockcypherUnspent fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

// The transaction of a push reply: no block hash, confirmation time or confidence.
struct BlockcypherPushTx : TransactionFields<BlockcypherInputs, BlockcypherOutputs> {
    static BlockcypherPushTx fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

struct BlockcypherPushResponse {
    Field<BlockcypherPushTx> tx;

    static BlockcypherPushResponse fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;
};

} // namespace btc
