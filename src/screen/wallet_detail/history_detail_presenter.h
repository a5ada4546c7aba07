#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "data/coin_service_info.h"
#include "database/personalize_db.h"

// The history detail sheet's bodies, one per chain, as lists of detail lines.
// Pure presenters: they read the stored history row (its body is the chain's
// record) and the coins, and never fail on what the network stored; a missing or
// malformed field shows "-" and the other lines stay.
namespace history_detail {

enum class DisplayCoinType { RUV, QTK, ETH, ERC, BTC, UNKNOWN };
// By the currency id: "000000000001" RUV, other "00…" QTK, "010000000002" ETH,
// other "01…" ERC, "02…" BTC, anything else UNKNOWN.
DisplayCoinType checkCoinType(const QString& currencyId);

enum class LineKind {
    Plain,      // label, description
    WithButton, // label, description and a button acting on `buttonValue`
    Long,       // label and a mark-up listing over the full width
};
enum class Style { Normal, Success, Warning };
enum class Button { None, Copy, Explorer };
// Which explorer page an explorer button opens.
enum class Explorer { None, RuvTx, RuvBlock, EthTx, EthBlock, BtcTx, BtcBlock };

struct Line {
    LineKind kind = LineKind::Plain;
    QString labelKey;
    QString value; // mark-up for Long lines, plain text otherwise
    Style style = Style::Normal;
    Button button = Button::None;
    Explorer explorer = Explorer::None;
    QString buttonValue;

    bool operator==(const Line&) const = default;
};

struct Sheet {
    DisplayCoinType type = DisplayCoinType::UNKNOWN;
    QList<Line> lines; // empty for UNKNOWN
};

struct Inputs {
    CoinServiceInfo baseCoin; // the chain's network coin: the unit of fees
    CoinServiceInfo coin;     // the row's coin or token: the unit of amounts
    HistoryData row;
    // RUV: the coin that the payload listing names (found by the contract the
    // transaction called); none lists the payload without it.
    std::optional<CoinServiceInfo> listingCoin;
};

Sheet present(const Inputs& inputs);

// RUV rows of a QTK contract call: the contract (without "0x") whose coin the
// payload listing names; none for any other row.
std::optional<QString> listingContract(const CoinServiceInfo& coin, const HistoryData& row);

// What a line shows for a field that is missing or does not read.
inline const QString kMissing = QStringLiteral("-");

} // namespace history_detail
