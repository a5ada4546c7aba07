/*
 * Writes the neutral Bitcoin records as JSON bodies and reads back inputs, outputs and
 * transactions. Records built on shared field groups leave most keys to readFields and
 * writeFields; balances and fees list theirs here. Inputs, outputs and whole addresses also carry
 * a provider label, put in before the other keys.
 */
#include "network/bitcoin/btc_models.h"

using ruv_web3::OrderedJson;
namespace json_write = ruv_web3::json_write;

namespace btc {
namespace {
// One constant for the three writers that add the label, so the key cannot drift apart between
// them.
const QString kProviderKey = QStringLiteral("_provider");
}

OrderedJson BTCBalance::toJson() const
{
    // BTCBalance does not derive from BalanceFields, so its keys are spelled out here, in the
    // provider's snake case.
    return OrderedJson::object(
        {{QStringLiteral("address"), json_write::optional(address)},
         {QStringLiteral("balance"), json_write::optional(balance)},
         {QStringLiteral("unconfirmed_balance"), json_write::optional(unconfirmedBalance)},
         {QStringLiteral("final_balance"), json_write::optional(finalBalance)}});
}

AddressInputs AddressInputs::fromJson(const QJsonObject& json)
{
    AddressInputs out;
    out.readFields(json);
    return out;
}

OrderedJson AddressInputs::toJson() const
{
    // The label is a constant written afresh on each call, not a member of the record.
    OrderedJson json = OrderedJson::object({{kProviderKey, kProviderLabel}});
    writeFields(json);
    return json;
}

AddressOutputs AddressOutputs::fromJson(const QJsonObject& json)
{
    AddressOutputs out;
    out.readFields(json);
    return out;
}

OrderedJson AddressOutputs::toJson() const
{
    OrderedJson json = OrderedJson::object({{kProviderKey, kProviderLabel}});
    writeFields(json);
    return json;
}

AddressTransaction AddressTransaction::fromJson(const QJsonObject& json)
{
    AddressTransaction out;
    // The flag is true on both sides, so block hash, confirmation time and confidence survive
    // being stored and read again. A false on either side would lose them.
    out.readFields(json, true);
    return out;
}

OrderedJson AddressTransaction::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json, true);
    return json;
}

OrderedJson BTCAddress::toJson() const
{
    OrderedJson json = OrderedJson::object({{kProviderKey, kProviderLabel}});
    writeFields(json);
    json.insert(QStringLiteral("hasMore"), json_write::optional(hasMore));
    json.insert(QStringLiteral("txs"), json_write::records(txs));
    return json;
}

OrderedJson BTCTxUnspent::toJson() const
{
    OrderedJson json = OrderedJson::object();
    writeFields(json);
    return json;
}

OrderedJson BTCFeesRecommended::toJson() const
{
    // Calling the fields yields plain numbers, so an unset rate comes out as 0, whereas the
    // balance above hands its optional fields over as they are.
    return OrderedJson::object({{QStringLiteral("fastestFee"), fastestFee()},
                                {QStringLiteral("hourFee"), hourFee()},
                                {QStringLiteral("lowFee"), lowFee()}});
}

} // namespace btc
