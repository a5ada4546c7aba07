/*
 * Reads the gateway's materials into a record, writes them back in a fixed key order and decodes
 * the nonce on request. The nonce stays text in the record, so toJson returns it as received, and
 * getNonce parses it anew on each call.
 */
#include "ruv_web3/core/response/data_object/bgw_materials.h"

#include <QRegularExpression>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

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
    // Decimal digits (base 10 even with a leading zero) or "0x" hex; anything
    // else reads as 0.
    try {
        // The prefix picks the base: "0x10" gives 16 and "010" gives 10. The test is
        // case-sensitive, so "0X10" goes to the decimal parser.
        if (nonce.startsWith(QStringLiteral("0x")))
            return parseHexBigInt(nonce);
        return parseDecimalBigInt(nonce);
    } catch (const FormatException&) {
        return 0;
    }
}

} // namespace ruv_web3
