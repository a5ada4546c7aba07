/*
 * Converts the provider-neutral Bitcoin records to JSON, and some of them from it. Records with
 * shared keys leave those to readFields() and writeFields() and add only their own, such as the
 * provider label or the transaction list.
 */
#include "utils/bitcoin/adpater/btc_models.h"

namespace btc {
namespace {
// Shared by the three records below that name their provider, so that they use one key.
const QString kProviderKey = QStringLiteral("_provider");
}

QJsonObject BTCBalance::toJson() const
{
    // The keys are listed here instead of coming from writeFields(), so just these four are
    // written; an unset field becomes null.
    return QJsonObject{{QStringLiteral("address"), json::write(address)},
                       {QStringLiteral("balance"), json::write(balance)},
                       {QStringLiteral("unconfirmed_balance"), json::write(unconfirmedBalance)},
                       {QStringLiteral("final_balance"), json::write(finalBalance)}};
}

AddressInputs AddressInputs::fromJson(const QJsonObject& json)
{
    AddressInputs out;
    out.readFields(json);
    return out;
}

QJsonObject AddressInputs::toJson() const
{
    QJsonObject json{{kProviderKey, kProviderLabel}};
    writeFields(json);
    return json;
}

AddressOutputs AddressOutputs::fromJson(const QJsonObject& json)
{
    AddressOutputs out;
    out.readFields(json);
    return out;
}

QJsonObject AddressOutputs::toJson() const
{
    QJsonObject json{{kProviderKey, kProviderLabel}};
    writeFields(json);
    return json;
}

AddressTransaction AddressTransaction::fromJson(const QJsonObject& json)
{
    AddressTransaction out;
    // The flag includes "block_hash", "confirmed" and "confidence". toJson() has to pass the same
    // value, or they are lost on the way out.
    out.readFields(json, true);
    return out;
}

QJsonObject AddressTransaction::toJson() const
{
    QJsonObject json;
    writeFields(json, true);
    return json;
}

QJsonObject BTCAddress::toJson() const
{
    QJsonObject json{{kProviderKey, kProviderLabel}};
    writeFields(json);
    json.insert(QStringLiteral("hasMore"), json::write(hasMore));
    // Each transaction is written by its own toJson(); an unset list gives null, an empty one [].
    json.insert(QStringLiteral("txs"), json::writeRecords(txs));
    return json;
}

QJsonObject BTCTxUnspent::toJson() const
{
    QJsonObject json;
    writeFields(json);
    return json;
}

QJsonObject BTCFeesRecommended::toJson() const
{
    return QJsonObject{{QStringLiteral("fastestFee"), fastestFee()},
                       {QStringLiteral("hourFee"), hourFee()},
                       {QStringLiteral("lowFee"), lowFee()}};
}

} // namespace btc
