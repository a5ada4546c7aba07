/*
 * Reads the data provider's JSON replies into typed records and writes them back under the same
 * keys. A fromJson starts from an empty record and lets the inherited readFields fill the shared
 * keys, then adds the keys that only this reply has; toJson mirrors it with writeFields. The push
 * response has no shared keys and handles its single one itself. A key added on the reading side
 * needs its counterpart on the writing side, or a round trip loses it.
 */
#include "network/bitcoin/blockcypher_models.h"

using ruv_web3::OrderedJson;
namespace json_read = ruv_web3::json_read;
namespace json_write = ruv_web3::json_write;

namespace btc {

BlockcypherBalance BlockcypherBalance::fromJson(const QJsonObject& json)
{
    BlockcypherBalance out;
    out.readFields(json);
    return out;
}

OrderedJson BlockcypherBalance::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    return json;
}

BlockcypherInputs BlockcypherInputs::fromJson(const QJsonObject& json)
{
    BlockcypherInputs out;
    out.readFields(json);
    return out;
}

OrderedJson BlockcypherInputs::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    return json;
}

BlockcypherOutputs BlockcypherOutputs::fromJson(const QJsonObject& json)
{
    BlockcypherOutputs out;
    out.readFields(json);
    return out;
}

OrderedJson BlockcypherOutputs::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    return json;
}

AddressTx AddressTx::fromJson(const QJsonObject& json)
{
    AddressTx out;
    // The flag says whether the transaction carries the keys a push reply lacks, such as the block
    // hash and the confidence. It is true here and false in BlockcypherPushTx, and must be the
    // same in readFields and writeFields of one type.
    out.readFields(json, true);
    return out;
}

OrderedJson AddressTx::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json, true);
    return json;
}

BlockcypherAddress BlockcypherAddress::fromJson(const QJsonObject& json)
{
    BlockcypherAddress out;
    out.readFields(json);
    out.hasMore = json_read::optBool(json, QStringLiteral("hasMore"));
    // Each element is read as an AddressTx, whose own inputs and outputs are read in turn, so one
    // call builds the whole tree.
    out.txs = json_read::optRecordList<AddressTx>(json, QStringLiteral("txs"));
    return out;
}

OrderedJson BlockcypherAddress::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    json.insert(QStringLiteral("hasMore"), json_write::optional(hasMore));
    json.insert(QStringLiteral("txs"), json_write::records(txs));
    return json;
}

BlockcypherTxUnspent BlockcypherTxUnspent::fromJson(const QJsonObject& json)
{
    BlockcypherTxUnspent out;
    out.readFields(json);
    return out;
}

OrderedJson BlockcypherTxUnspent::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    return json;
}

BlockcypherUnspent BlockcypherUnspent::fromJson(const QJsonObject& json)
{
    BlockcypherUnspent out;
    out.readFields(json);
    out.txrefs = json_read::optRecordList<BlockcypherTxUnspent>(json, QStringLiteral("txrefs"));
    // The key is tx_url in the JSON although the member is txUrl.
    out.txUrl = json_read::optString(json, QStringLiteral("tx_url"));
    return out;
}

OrderedJson BlockcypherUnspent::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    json.insert(QStringLiteral("txrefs"), json_write::records(txrefs));
    json.insert(QStringLiteral("tx_url"), json_write::optional(txUrl));
    return json;
}

BlockcypherPushTx BlockcypherPushTx::fromJson(const QJsonObject& json)
{
    BlockcypherPushTx out;
    out.readFields(json, false);
    return out;
}

OrderedJson BlockcypherPushTx::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json, false);
    return json;
}

BlockcypherPushResponse BlockcypherPushResponse::fromJson(const QJsonObject& json)
{
    BlockcypherPushResponse out;
    const QJsonValue tx = json.value(QStringLiteral("tx"));
    // A missing key and an explicit null both leave tx unset, and only another value has to pass
    // requireObject. The push code relies on this: an unset tx yields a default hash, which fails
    // its check for 64 hex digits.
    if (!tx.isUndefined() && !tx.isNull())
        out.tx = BlockcypherPushTx::fromJson(json_read::requireObject(tx, QStringLiteral("tx")));
    return out;
}

OrderedJson BlockcypherPushResponse::toJson() const
{
    OrderedJson json = OrderedJson::object();
    // The key is written even when tx is unset, with a default-constructed value in place of the
    // transaction object.
    json.insert(QStringLiteral("tx"), tx ? tx->toJson() : OrderedJson());
    return json;
}

} // namespace btc
