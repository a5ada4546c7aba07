#include "ruv_web3/core/response/data_object/bgw_materials.h"

#include <QRegularExpression>

#include "ruv_web3/core/json_read.h"

namespace ruv_web3 {

Materials Materials::fromJson(const QJsonObject& json)
{
    Materials m;
    m.chainId = json_read::integer(json, QStringLiteral("chainId"), 1);
    m.forkId = json_read::integer(json, QStringLiteral("forkId"), 0);
    m.nodeId = json_read::string(json, QStringLiteral("nodeId"), QStringLiteral("0x"));
    m.nonce = json_read::string(json, QStringLiteral("nonce"), QStringLiteral("0"));
    return m;
}

OrderedJson Materials::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("chainId"), chainId},
        {QStringLiteral("forkId"), forkId},
        {QStringLiteral("nodeId"), nodeId},
        {QStringLiteral("nonce"), nonce},
    });
}

BigInt Materials::getNonce() const
{
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^0x[0-9a-fA-F]+$"));
    if (decimal.match(nonce).hasMatch())
        return BigInt(nonce.toStdString());
    if (hex.match(nonce).hasMatch())
        return BigInt(nonce.toStdString()); // cpp_int reads the 0x prefix as hex
    return 0;
}

} // namespace ruv_web3
