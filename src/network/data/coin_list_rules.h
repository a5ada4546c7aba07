#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

// The coin list's own rules: the four coins the wallet always knows, and the
// order (priority) each listed coin gets. Priorities 0 to 999 are the coins the
// wallet shows, from 1000 up the ones hidden until the user picks them.
namespace coin_list_rules {

inline constexpr qint64 firstHiddenPriority = 1000;

// The market-data id of a fixed coin ("000000000001" and "010000000003" the
// platform coin, "010000000002" Ether, "020000000003" Bitcoin); none for others.
std::optional<QString> fixedMarketCapId(const QString& currencyId);

// The priority a fixed coin always gets: 0 for the platform coin, 1 for the
// platform coin as an ERC-20 token; none for every other coin.
std::optional<qint64> fixedPriority(const QString& currencyId);

// Hands out priorities for one reply, coin by coin in reply order: the fixed
// priority, else the one stored for the same currency id, else the next number
// from 1000. Every currency id met is taken off the stored ones, so what is left
// at the end are the coins the reply no longer lists.
class CoinPriorityPlanner {
public:
    // The stored priority of each currency id (a stored row may have none).
    explicit CoinPriorityPlanner(QHash<QString, std::optional<qint64>> stored) : m_stored(std::move(stored))
    {
    }

    std::optional<qint64> priorityFor(const QString& currencyId);

    // The stored currency ids that no listed coin took.
    QStringList leftOver() const { return m_stored.keys(); }

private:
    QHash<QString, std::optional<qint64>> m_stored;
    qint64 m_next = firstHiddenPriority;
};

} // namespace coin_list_rules
