#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// The exchange-rate refresh: market data of the listed coins, priced in the
// user's fiat currency, from the CoinGecko markets call into the exchange_ratio
// table (one row per coin symbol and fiat code).

// The markets call for a fiat code and market ids: base address,
// "/api/v3/coins/markets?vs_currency=…&order=market_cap_desc&per_page=250&page=1
// &sparkline=false&ids=…". Empty ids are left out, the others kept in order
// (twice when listed twice) and percent-encoded, joined with ",".
QString marketsUrl(const QString& baseUrl, const QString& fiatCode, const QStringList& marketCapIds);
