#pragma once

// Fakes of the platform's service API, its certificate-authority API and the
// CoinGecko market-data API, on top of FakeHttpServer. Each answers its paths
// with a settable reply and records what it received (requests()).
//
//   fakes::FakeServiceApi  "/init" and "/coinlist"
//   fakes::FakeCaApi       "/ca/v1/citizenInfo"
//   fakes::FakeMarketData  "/api/v3/coins/markets"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "common/fakes/fake_http_server.h"

namespace fakes {

class FakeServiceApi : public FakeHttpServer {
public:
    FakeServiceApi();

    // "/coinlist" answers {"service": coins} with status 200.
    void setCoinList(const QJsonArray& coins);
    void setCoinListReply(const Reply& reply) { m_coinList = reply; }
    // "/init" answers `reply` ("{}" with status 200 until set).
    void setInitReply(const Reply& reply) { m_init = reply; }

private:
    Reply m_coinList = Reply::json(QJsonObject{{QStringLiteral("service"), QJsonArray()}});
    Reply m_init = Reply::json(QJsonObject());
};

class FakeCaApi : public FakeHttpServer {
public:
    FakeCaApi();
    // "/ca/v1/citizenInfo" answers `reply` ({"message": "ok"} with status 200 until set).
    void setRegisterReply(const Reply& reply) { m_register = reply; }

private:
    Reply m_register = Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("ok")}});
};

class FakeMarketData : public FakeHttpServer {
public:
    FakeMarketData();
    // "/api/v3/coins/markets" answers `items` with status 200 ("[]" until set).
    void setMarkets(const QJsonArray& items) { m_markets = Reply::json(items); }
    void setMarketsReply(const Reply& reply) { m_markets = reply; }

private:
    Reply m_markets = Reply::json(QJsonArray());
};

// A coin of the service's coin list: {"currencyId", "dapp_symbol", "dapp_type",
// "contract", "marketcap"}; an empty contract or market id is left out, and the
// symbol stands in for an empty dapp_type.
QJsonObject coinEntry(const QString& currencyId, const QString& symbol, const QString& contract = {},
                      const QString& marketCapId = {}, const QString& dappType = {});

// A CoinGecko market item: {"id", "symbol", "name", "current_price"}.
QJsonObject marketItem(const QString& id, const QString& symbol, double currentPrice);

} // namespace fakes
