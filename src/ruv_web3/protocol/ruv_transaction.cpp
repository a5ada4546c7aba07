/*
 * Renders one set of transaction fields in two forms: a positional RLP list for signing and a JSON
 * object with hex texts. Neither form changes the fields, so the two agree as long as nothing is
 * assigned between the calls.
 */
#include "ruv_web3/protocol/ruv_transaction.h"

#include <QJsonArray>

#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3 {
namespace {

// Takes an address with or without its prefix: "ab12" and "0xab12" both give "0xab12".
QString withHeading(const QString& address)
{
    return QStringLiteral("0x") + (address.startsWith(QStringLiteral("0x")) ? address.mid(2) : address);
}

QString quantity(const BigInt& value)
{
    return QStringLiteral("0x") + toHexString(value);
}

} // namespace

RLPList RuvTransaction::parameters() const
{
    RLPList nodes;
    nodes.reserve(static_cast<size_t>(warrantNodes.size()));
    for (const QString& node : warrantNodes)
        nodes.emplace_back(RLPString::toAddress(node));
    // The items have no names, so their order is part of what gets signed, and the warrant nodes
    // stay nested as a single item. Absent and empty data are the same here.
    return RLPList{
        RLPString::toAddress(from),
        bigIntBytes(nonce),
        bigIntBytes(gasPrice),
        bigIntBytes(gasLimit),
        RLPString::toAddress(to),
        bigIntBytes(value),
        data.value_or(QByteArray()),
        bigIntBytes(BigInt(type)),
        std::move(nodes),
        QByteArray(),
    };
}

QJsonObject RuvTransaction::toJson() const
{
    QJsonArray nodes;
    for (const QString& node : warrantNodes)
        nodes.append(withHeading(node));
    // Unlike the RLP form, this one tells absent data, "0x0", from present but empty data, "0x".
    return QJsonObject{
        {QStringLiteral("from"), withHeading(from)},
        {QStringLiteral("nonce"), quantity(nonce)},
        {QStringLiteral("gasPrice"), quantity(gasPrice)},
        {QStringLiteral("gasLimit"), quantity(gasLimit)},
        {QStringLiteral("to"), withHeading(to)},
        {QStringLiteral("value"), quantity(value)},
        {QStringLiteral("data"), data ? QStringLiteral("0x") + hexEncode(*data) : QStringLiteral("0x0")},
        {QStringLiteral("type"), quantity(BigInt(type))},
        {QStringLiteral("warrantNodes"), nodes},
        {QStringLiteral("extra"), QStringLiteral("0x0")},
    };
}

} // namespace ruv_web3
