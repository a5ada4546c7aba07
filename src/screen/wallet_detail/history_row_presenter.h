#pragma once

#include <QString>

#include "data/coin_service_info.h"
#include "database/personalize_db.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

// One line of a wallet detail's history: what the transaction was for the
// keystore, its icon, title and time. Pure: it reads only the stored row, the
// coin and the keystore, and never fails on what the network stored.
namespace history_row {

enum class Kind { Sent, Received, Reward, QtkCall, Other };

struct RowView {
    Kind kind = Kind::Other;
    // A platform-chain transaction that did not succeed (not for rewards).
    bool failed = false;
    // Material icon name and the AppColors name of its circle; empty for Other.
    QString icon;
    QString circleColor;
    QString title;
    // The stored UTC time in the user's time zone.
    QString time;

    bool operator==(const RowView&) const = default;
};

// `mainNet`: the configured network is the main network (Bitcoin addresses).
RowView present(const ruv_keystore::Keystore& keystore, const CoinServiceInfo& coin, const HistoryData& row,
                bool mainNet);

// A send that may still arrive, as a history row: sent from the keystore's own
// address of the coin's chain to its recipient, at the time it was pushed.
HistoryData pendingRow(const ruv_keystore::Keystore& keystore, const UnsettledSendData& send, bool mainNet);
// Its line: as a sent transaction, its time marked as pending.
RowView presentPending(const ruv_keystore::Keystore& keystore, const CoinServiceInfo& coin,
                       const HistoryData& row, bool mainNet);

// The base coin of a chain: "000000000001", "010000000002", "020000000003" by the
// currency id's first two digits (an optional "0x" before them); empty otherwise.
QString baseCoinId(const QString& currencyId);

// The coin names a contract (not absent, empty or "null").
bool hasContract(const CoinServiceInfo& coin);

} // namespace history_row
