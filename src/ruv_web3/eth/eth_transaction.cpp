/*
 * Gives a transaction two forms: the RLP items that are signed and sent, and JSON texts keyed by
 * field name. Both read the fields at the time of the call and change nothing.
 */
#include "ruv_web3/eth/eth_transaction.h"

#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3::eth {
namespace {

QString quantity(const BigInt& value)
{
    return QStringLiteral("0x") + toHexString(value);
}

} // namespace

RLPList EthTransaction::parameters() const
{
    // The order is part of what is signed, so moving an item changes the hash. Absent data still
    // takes its place, as an empty item.
    return RLPList{
        bigIntBytes(nonce),       bigIntBytes(gasPrice), bigIntBytes(gasLimit),
        RLPString::toAddress(to), bigIntBytes(value),    data.value_or(QByteArray()),
    };
}

QJsonObject EthTransaction::toJson() const
{
    // The prefix of to is removed before one is added, so "0xab" and "ab" both give "0xab". Absent
    // data reads "0x0", but present and empty data reads "0x".
    return QJsonObject{
        {QStringLiteral("nonce"), quantity(nonce)},
        {QStringLiteral("gasPrice"), quantity(gasPrice)},
        {QStringLiteral("gasLimit"), quantity(gasLimit)},
        {QStringLiteral("to"), QStringLiteral("0x") + (to.startsWith(QStringLiteral("0x")) ? to.mid(2) : to)},
        {QStringLiteral("value"), quantity(value)},
        {QStringLiteral("data"), data ? QStringLiteral("0x") + hexEncode(*data) : QStringLiteral("0x0")},
    };
}

} // namespace ruv_web3::eth
