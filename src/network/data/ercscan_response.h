#pragma once

#include "network/data/scan_envelope.h"

// The account API's list of an address's transfers of one ERC-20 token (action
// "tokentx"). A Result's JSON is also the body of an ERC-20 history row.
namespace ercscan_response {

struct ResultKeys {
    static constexpr const char* names[] = {
        "blockNumber",      "timeStamp", "hash",     "nonce",     "blockHash",         "from",
        "contractAddress",  "to",        "value",    "tokenName", "tokenSymbol",       "tokenDecimal",
        "transactionIndex", "gas",       "gasPrice", "gasUsed",   "cumulativeGasUsed", "input",
        "confirmations"};
};

class Result : public ScanTextRecord<ResultKeys> {
public:
    static Result fromJson(const QJsonObject& json);

    QString blockNumber() const { return text(0, QStringLiteral("0")); }
    QString timeStamp() const { return text(1, QStringLiteral("0")); }
    QString hash() const { return text(2, QStringLiteral("0x")); }
    QString nonce() const { return text(3, QStringLiteral("0")); }
    const std::optional<QString>& blockHash() const { return field(4); }
    QString from() const { return text(5, QStringLiteral("0x")); }
    const std::optional<QString>& contractAddress() const { return field(6); }
    QString to() const { return text(7, QStringLiteral("0x")); }
    QString value() const { return text(8, QStringLiteral("0")); }
    QString tokenName() const { return text(9, QString()); }
    QString tokenSymbol() const { return text(10, QString()); }
    QString tokenDecimal() const { return text(11, QStringLiteral("0")); }
    const std::optional<QString>& transactionIndex() const { return field(12); }
    QString gas() const { return text(13, QStringLiteral("0")); }
    QString gasPrice() const { return text(14, QStringLiteral("0")); }
    QString gasUsed() const { return text(15, QStringLiteral("0")); }
    const std::optional<QString>& cumulativeGasUsed() const { return field(16); }
    // The empty text when absent (a transaction's input falls back to "0x").
    QString input() const { return text(17, QString()); }
    const std::optional<QString>& confirmations() const { return field(18); }
};

using ErcScanResponse = ScanEnvelope<Result>;

} // namespace ercscan_response

using ercscan_response::ErcScanResponse;
