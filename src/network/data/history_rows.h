#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "network/bitcoin/btc_models.h"
#include "network/data/ercscan_response.h"
#include "network/data/ethscan_response.h"
#include "network/ruvscan_v2/ruvscan_response.h"
#include "ruv_web3/utils/big_int.h"

// How the records of each chain's data source become history rows. Amounts and
// fees are floating-point whole coins; times are UTC instants.
namespace history_rows {

// The values of one history row, apart from the keystore and the coin.
struct RowValues {
    QString txId;
    std::optional<qint64> status;
    QString address; // the sender
    std::optional<QString> recipient;
    std::optional<double> amount;
    std::optional<double> fee;
    QDateTime txDt;
    std::optional<QString> data; // hex without "0x"
    QString body;                // the JSON of the source record

    bool operator==(const RowValues&) const = default;
};

// The platform's system account as stored in a row's address (no "0x").
inline const QString kRewardAddress = QStringLiteral("00010000000000030002");

// Each throws (ruv_web3::FormatException, or the QTK payload's own errors) when a
// field of the record does not read as the row needs it.
RowValues ruvRow(const MainTxContent& record);
RowValues qtkRow(const MainTxContent& record);
RowValues etherRow(const ethscan_response::Result& item);
RowValues erc20Row(const ercscan_response::Result& item);
// None for an unconfirmed transaction (no block hash yet).
std::optional<RowValues> bitcoinRow(const btc::AddressTransaction& tx, const QString& ownAddress);

// A smallest-unit integer text: decimal digits with an optional sign, or hex after
// "0x". Throws ruv_web3::FormatException for anything else.
ruv_web3::BigInt parseIntegerText(const QString& text);

// "yyyy-MM-ddTHH:mm:ss" on a 24-hour clock, read as UTC; anything after the
// seconds is ignored. Throws ruv_web3::FormatException when the text does not fit.
QDateTime parsePlatformTimestamp(const QString& text);
// An ISO 8601 date and time; one without an offset is read as UTC.
QDateTime parseIsoTimestamp(const QString& text);

// The paging key of a stored reward row: the block hash and index of its body.
// Throws ruv_web3::TypeError when the body is no platform transaction.
QString rewardPagingKey(const QString& body);

// Describes a set of texts kept in insertion order: "empty", the one text, or the
// first text followed by " + " and the number of the others.
struct MoreListDescription {
    QStringList items;
    void add(const QString& item);
    QString toMoreString() const;
};

} // namespace history_rows
