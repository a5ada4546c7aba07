/*
 * Serves replies that a test has stored in advance, and builds the JSON entries to put in them.
 * Each constructor ties a path to a handler that returns the stored reply at the moment of the
 * request, so a setter called later affects the following requests. The request itself is ignored:
 * method, query and body do not change the answer.
 */
#include "common/fakes/platform_service_fakes.h"

namespace fakes {

FakeServiceApi::FakeServiceApi()
{
    on(QStringLiteral("/coinlist"), [this](const Request&) { return m_coinList; });
    on(QStringLiteral("/init"), [this](const Request&) { return m_init; });
}

void FakeServiceApi::setCoinList(const QJsonArray& coins)
{
    // Replaces the whole reply, including an error status set earlier through setCoinListReply.
    m_coinList = Reply::json(QJsonObject{{QStringLiteral("service"), coins}});
}

FakeCaApi::FakeCaApi()
{
    on(QStringLiteral("/ca/v1/citizenInfo"), [this](const Request&) { return m_register; });
}

FakeMarketData::FakeMarketData()
{
    on(QStringLiteral("/api/v3/coins/markets"), [this](const Request&) { return m_markets; });
}

QJsonObject coinEntry(const QString& currencyId, const QString& symbol, const QString& contract,
                      const QString& marketCapId, const QString& dappType)
{
    QJsonObject coin{{QStringLiteral("currencyId"), currencyId}, {QStringLiteral("dapp_symbol"), symbol}};
    if (!contract.isEmpty())
        coin.insert(QStringLiteral("contract"), contract);
    if (!marketCapId.isEmpty())
        coin.insert(QStringLiteral("marketcap"), marketCapId);
    // For example, symbol "ABC" with an empty dappType gives dapp_type "ABC".
    coin.insert(QStringLiteral("dapp_type"), dappType.isEmpty() ? symbol : dappType);
    return coin;
}

QJsonObject marketItem(const QString& id, const QString& symbol, double currentPrice)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("name"), id},
                       {QStringLiteral("current_price"), currentPrice}};
}

} // namespace fakes
