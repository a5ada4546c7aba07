#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class ServicesDb;

// The exchange-rate refresh: market data of the listed coins, priced in the
// user's fiat currency, from the CoinGecko markets call into the exchange_ratio
// table (one row per coin symbol and fiat code).

// The markets call for a fiat code and market ids: base address,
// "/api/v3/coins/markets?vs_currency=…&order=market_cap_desc&per_page=250&page=1
// &sparkline=false&ids=…". Empty ids are left out, the others kept in order
// (twice when listed twice) and percent-encoded, joined with ",".
QString marketsUrl(const QString& baseUrl, const QString& fiatCode, const QStringList& marketCapIds);

// Asks the market-data API for the given ids in the fiat currency of
// supportCurrency() and stores one row per returned coin: market id, the symbol
// in upper case, the fiat code and the item's JSON. A request that fails or
// answers other than 200 is logged and stores nothing; only a 200 reply that is
// no JSON list of objects fails the refresh (and then stores nothing). An item
// that cannot become a row ("id" or "symbol" not a text) or whose write fails is
// logged and passed over; the others are stored.
QCoro::Task<> updateExchangeRatio(ServicesDb& db, QStringList marketCapIds);
