/*
 * Maps the provider's replies to records and back. A record starts empty, lets readFields() take
 * the shared keys and then reads the keys of its own; nested lists go through json::readRecords(),
 * which calls the element type's fromJson(). toJson() mirrors this with the same keys. A mistyped
 * value throws json::JsonTypeError through the outermost fromJson(), so the caller never receives
 * a half-read record.
 */
#include "utils/bitcoin/blockcypher/blockcypher_models.h"

namespace btc {

BlockcypherBalance BlockcypherBalance::fromJson(const QJsonObject& json)
{
    BlockcypherBalance out;
    out.readFields(json);
    return out;
}

QJsonObject BlockcypherBalance::toJson() const
{
    QJsonObject json;
    writeFields(json);
    return json;
}

BlockcypherInputs BlockcypherInputs::fromJson(const QJsonObject& json)
{
    BlockcypherInputs out;
    out.readFields(json);
    return out;
}

QJsonObject BlockcypherInputs::toJson() const
{
    QJsonObject json;
    writeFields(json);
    return json;
}

BlockcypherOutputs BlockcypherOutputs::fromJson(const QJsonObject& json)
{
    BlockcypherOutputs out;
    out.readFields(json);
    return out;
}

QJsonObject BlockcypherOutputs::toJson() const
{
    QJsonObject json;
    writeFields(json);
    return json;
}

AddressTx AddressTx::fromJson(const QJsonObject& json)
{
    AddressTx out;
    out.readFields(json, true);
    return out;
}

QJsonObject AddressTx::toJson() const
{
    QJsonObject json;
    writeFields(json, true);
    return json;
}

BlockcypherAddress BlockcypherAddress::fromJson(const QJsonObject& json)
{
    BlockcypherAddress out;
    out.readFields(json);
    out.hasMore = json::readFlag(json, QStringLiteral("hasMore"));
    // Absent or null leaves the list unset, while [] gives an empty one. A single element that is
    // not an object fails the whole address.
    out.txs = json::readRecords<AddressTx>(json, QStringLiteral("txs"));
    return out;
}

QJsonObject BlockcypherAddress::toJson() const
{
    QJsonObject json;
    writeFields(json);
    // The order of the inserts does not show in the result, because QJsonObject keeps its keys
    // sorted.
    json.insert(QStringLiteral("hasMore"), json::write(hasMore));
    json.insert(QStringLiteral("txs"), json::writeRecords(txs));
    return json;
}

BlockcypherTxUnspent BlockcypherTxUnspent::fromJson(const QJsonObject& json)
{
    BlockcypherTxUnspent out;
    out.readFields(json);
    return out;
}

QJsonObject BlockcypherTxUnspent::toJson() const
{
    QJsonObject json;
    writeFields(json);
    return json;
}

BlockcypherUnspent BlockcypherUnspent::fromJson(const QJsonObject& json)
{
    BlockcypherUnspent out;
    out.readFields(json);
    // When the reply has no "txrefs" the list stays unset, and toJson() then writes null, not [].
    out.txrefs = json::readRecords<BlockcypherTxUnspent>(json, QStringLiteral("txrefs"));
    out.txUrl = json::readText(json, QStringLiteral("tx_url"));
    return out;
}

QJsonObject BlockcypherUnspent::toJson() const
{
    QJsonObject json;
    writeFields(json);
    json.insert(QStringLiteral("txrefs"), json::writeRecords(txrefs));
    json.insert(QStringLiteral("tx_url"), json::write(txUrl));
    return json;
}

BlockcypherPushTx BlockcypherPushTx::fromJson(const QJsonObject& json)
{
    BlockcypherPushTx out;
    // With false the three block keys are passed over even if the reply has them, and toJson()
    // leaves them out altogether.
    out.readFields(json, false);
    return out;
}

QJsonObject BlockcypherPushTx::toJson() const
{
    QJsonObject json;
    writeFields(json, false);
    return json;
}

BlockcypherPushResponse BlockcypherPushResponse::fromJson(const QJsonObject& json)
{
    BlockcypherPushResponse out;
    const QJsonValue tx = json.value(QStringLiteral("tx"));
    // Tested before objectOf(), which throws for anything but an object, null included. Both forms
    // of a missing transaction leave out.tx unset.
    if (!tx.isUndefined() && !tx.isNull())
        out.tx = BlockcypherPushTx::fromJson(json::objectOf(tx, QStringLiteral("tx")));
    return out;
}

QJsonObject BlockcypherPushResponse::toJson() const
{
    QJsonObject json;
    // The key is written in either case; fromJson() reads the null back as unset, so an empty
    // response survives the round trip.
    json.insert(QStringLiteral("tx"), tx ? QJsonValue(tx->toJson()) : QJsonValue(QJsonValue::Null));
    return json;
}

} // namespace btc
