/*
 * Converts token contracts, contract holdings and platform-coin holdings between JSON and records.
 * Amounts stay hex texts in the records, so toJson writes them as received, and the getters turn
 * them into numbers when called. The fromJson methods must accept an empty object, because
 * ResponseOf::recordOrDefault passes one to get a record of defaults when a reply has no usable
 * result.
 */
#include "ruv_web3/core/response/data_object/contract.h"

#include <QJsonArray>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3 {
namespace {
// Keeps the key in the output when the text is absent, with an empty OrderedJson as its value.
OrderedJson optionalText(const std::optional<QString>& text)
{
    return text ? OrderedJson(*text) : OrderedJson();
}
// Matches the member initialisers in the header, so a record read from an empty object equals a
// default-constructed one. Change both together.
const QString kHexZero = QStringLiteral("0x");
} // namespace

Contract Contract::fromJson(const QJsonObject& json)
{
    using namespace json_read;
    Contract c;
    c.cpoint = string(json, QStringLiteral("cpoint"), kHexZero);
    c.total = string(json, QStringLiteral("total"), kHexZero);
    c.creator = string(json, QStringLiteral("creator"), kHexZero);
    // Read as optional, so a contract without a name stays distinct from one whose name is an
    // empty text. The symbol below works the same way.
    c.name = optString(json, QStringLiteral("name"));
    c.owner = string(json, QStringLiteral("owner"), kHexZero);
    c.state = string(json, QStringLiteral("state"), kHexZero);
    c.stateCode = string(json, QStringLiteral("stateCode"), kHexZero);
    c.symbol = optString(json, QStringLiteral("symbol"));
    c.type = string(json, QStringLiteral("type"), QStringLiteral("unknown"));
    c.lock = string(json, QStringLiteral("lock"), kHexZero);
    return c;
}

OrderedJson Contract::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("cpoint"), cpoint},
        {QStringLiteral("total"), total},
        {QStringLiteral("creator"), creator},
        {QStringLiteral("name"), optionalText(name)},
        {QStringLiteral("owner"), owner},
        {QStringLiteral("state"), state},
        {QStringLiteral("stateCode"), stateCode},
        {QStringLiteral("symbol"), optionalText(symbol)},
        {QStringLiteral("type"), type},
        {QStringLiteral("lock"), lock},
    });
}

ContractAccount ContractAccount::fromJson(const QJsonObject& json)
{
    using namespace json_read;
    ContractAccount a;
    a.balance = string(json, QStringLiteral("balance"), kHexZero);
    a.index = stringList(json, QStringLiteral("index"));
    a.lockBalance = string(json, QStringLiteral("lockBalance"), kHexZero);
    a.state = optString(json, QStringLiteral("state"));
    a.stateCode = string(json, QStringLiteral("stateCode"), kHexZero);
    return a;
}

OrderedJson ContractAccount::toJson() const
{
    // The list is copied item by item in its own order, and an empty list gives an empty array. It
    // is written as the last member, although the struct declares it second.
    OrderedJson indexJson = OrderedJson::array();
    for (const QString& item : index)
        indexJson.append(item);
    return OrderedJson::object({
        {QStringLiteral("balance"), balance},
        {QStringLiteral("lockBalance"), lockBalance},
        {QStringLiteral("state"), optionalText(state)},
        {QStringLiteral("stateCode"), stateCode},
        {QStringLiteral("index"), indexJson},
    });
}

BigInt ContractAccount::getBalance() const
{
    // For example, "0x10" gives 16. Text that is bad hex does not throw here, so a result of 0 can
    // also stand for an unreadable balance.
    return hexToBigInt(balance);
}
BigInt ContractAccount::getLockBalance() const
{
    return hexToBigInt(lockBalance);
}

Deposit Deposit::fromJson(const QJsonObject& json)
{
    using namespace json_read;
    Deposit d;
    d.account = string(json, QStringLiteral("account"), kHexZero);
    d.balance = string(json, QStringLiteral("balance"), kHexZero);
    d.deposit = string(json, QStringLiteral("deposit"), kHexZero);
    return d;
}

OrderedJson Deposit::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("account"), account},
        {QStringLiteral("balance"), balance},
        {QStringLiteral("deposit"), deposit},
    });
}

BigInt Deposit::getBalance() const
{
    return hexToBigInt(balance);
}
BigInt Deposit::getLockBalance() const
{
    // Reads the deposit member, as this record has no lockBalance of its own. With balance "0x10"
    // and deposit "0x0a", getBalance gives 16 and this gives 10.
    return hexToBigInt(deposit);
}

} // namespace ruv_web3
