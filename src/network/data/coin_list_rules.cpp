/*
 * Looks up constant market ids and priorities by currency id, and settles a coin's priority from
 * those, the stored values and a running counter. The planner changes with every call, so its
 * leftovers mean something after the whole reply has gone through it.
 */
#include "network/data/coin_list_rules.h"

namespace coin_list_rules {

std::optional<QString> fixedMarketCapId(const QString& currencyId)
{
    if (currencyId == QLatin1String("000000000001") || currencyId == QLatin1String("010000000003"))
        return QStringLiteral("ruvelant");
    if (currencyId == QLatin1String("010000000002"))
        return QStringLiteral("ethereum");
    if (currencyId == QLatin1String("020000000003"))
        return QStringLiteral("bitcoin");
    return std::nullopt;
}

std::optional<qint64> fixedPriority(const QString& currencyId)
{
    if (currencyId == QLatin1String("000000000001"))
        return 0;
    if (currencyId == QLatin1String("010000000003"))
        return 1;
    return std::nullopt;
}

std::optional<qint64> CoinPriorityPlanner::priorityFor(const QString& currencyId)
{
    // The value is copied out before the erase, which invalidates the iterator. Erasing comes
    // before the fixed check so that a stored fixed coin is not left over either.
    const auto stored = m_stored.constFind(currencyId);
    const bool wasStored = stored != m_stored.constEnd();
    const std::optional<qint64> storedPriority = wasStored ? *stored : std::nullopt;
    if (wasStored)
        m_stored.erase(stored);

    if (const auto fixed = fixedPriority(currencyId))
        return fixed;
    // A stored row without a priority stays without one and uses up no new number.
    if (wasStored)
        return storedPriority;
    return m_next++;
}

} // namespace coin_list_rules
