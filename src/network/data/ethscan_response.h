/*
 * Gives named access to the text fields of one transaction record. The key table and the accessors
 * are tied by position: an accessor passes the index of its key to the base class, along with a
 * fallback text where it has one. The row builder in history_rows reads these texts and parses the
 * numbers itself, so a numeric fallback has to be a text that parses.
 */
#pragma once

#include "network/data/scan_envelope.h"

// The account API's list of an address's normal transactions (action "txlist").
// A Result's JSON is also the body of an Ether history row.
namespace ethscan_response {

// The position of a name is the index used in Result, for example 8 for "value" and 16 for
// "gasUsed". Inserting or moving a name means renumbering the accessors after it; the compiler
// does not notice a mismatch.
struct ResultKeys {
    static constexpr const char* names[] = {"blockNumber",
                                            "timeStamp",
                                            "hash",
                                            "nonce",
                                            "blockHash",
                                            "transactionIndex",
                                            "from",
                                            "to",
                                            "value",
                                            "gas",
                                            "gasPrice",
                                            "isError",
                                            "txreceipt_status",
                                            "input",
                                            "contractAddress",
                                            "cumulativeGasUsed",
                                            "gasUsed",
                                            "confirmations"};
};

class Result : public ScanTextRecord<ResultKeys> {
public:
    static Result fromJson(const QJsonObject& json);

    QString blockNumber() const { return text(0, QStringLiteral("0")); }
    QString timeStamp() const { return text(1, QStringLiteral("0")); }
    QString hash() const { return text(2, QStringLiteral("0x")); }
    QString nonce() const { return text(3, QStringLiteral("0")); }
    // Accessors returning an optional have no fallback, so a caller can tell an absent field from
    // a present one.
    const std::optional<QString>& blockHash() const { return field(4); }
    const std::optional<QString>& transactionIndex() const { return field(5); }
    QString from() const { return text(6, QStringLiteral("0x")); }
    QString to() const { return text(7, QStringLiteral("0x")); }
    QString value() const { return text(8, QStringLiteral("0")); }
    QString gas() const { return text(9, QStringLiteral("0")); }
    QString gasPrice() const { return text(10, QStringLiteral("0")); }
    const std::optional<QString>& isError() const { return field(11); }
    // This becomes the status of an Ether history row, so an absent field gives status 0.
    QString txreceiptStatus() const { return text(12, QStringLiteral("0")); }
    QString input() const { return text(13, QStringLiteral("0x")); }
    const std::optional<QString>& contractAddress() const { return field(14); }
    const std::optional<QString>& cumulativeGasUsed() const { return field(15); }
    QString gasUsed() const { return text(16, QStringLiteral("0")); }
    const std::optional<QString>& confirmations() const { return field(17); }
};

using EtherScanResponse = ScanEnvelope<Result>;

} // namespace ethscan_response

using ethscan_response::EtherScanResponse;
