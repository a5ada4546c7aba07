// The coin list and exchange-rate refreshes against the fake service API and the
// fake market-data API: request bodies and query strings, rows and priorities.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "data/number_ext.h"
#include "network/data/coin_list_update.h"
#include "network/data/exchange_ratio_update.h"
#include "network/locale_platform.h"
#include "sync/sync_fixture.h"

using namespace sync_test;
using fakes::coinEntry;
using fakes::marketItem;

namespace {

// Adds shortcuts for the coin and rate tables to the wired wallet. A test queues fake replies,
// runs one refresh against the fixture's own services database, then compares both ends: the
// requests the fakes recorded and the rows left in the database.
class CoinListUpdate : public SyncFixture {
protected:
    // currency id → (symbol, priority) of every stored coin.
    QMap<QString, QPair<QString, std::optional<qint64>>> storedCoins()
    {
        // Keyed by currency id, so a comparison covers which coins exist with which symbol and
        // priority, but not the order in which the query returns them.
        QMap<QString, QPair<QString, std::optional<qint64>>> coins;
        for (const CoinInfoData& row : runTask(services.allCoinInfoList().get()))
            coins.insert(row.currencyId, {row.symbol, row.priority});
        return coins;
    }

    // Seeds a row as if an earlier refresh had left it, without a contract. The write replaces a
    // row of the same id, so a test may call it again to change a priority.
    void store(const QString& currencyId, const QString& symbol, qint64 priority)
    {
        runTask(
            services.insertOnConflictUpdate(services.coinInfo(), coinRow(currencyId, symbol, {}, priority)));
    }

    QList<ExchangeRatioData> storedRates() { return runTask(services.allExchangeRatio().get()); }

    // The market-data request's query, without the part before "ids=".
    QString marketIds() const
    {
        // Needs at least one recorded request, and a query that contains "&ids=". That marker is 5
        // characters long, so the text returned starts at the first id, or is empty when no id was
        // sent.
        const QString query = market.requests().last().query;
        return query.mid(query.indexOf("&ids=") + 5);
    }

    // The four coins whose market ids are fixed by currency id. Two of them arrive with ids of
    // their own, "x" and "btc", which the refresh must replace by "ruvelant" and "bitcoin".
    const QJsonArray fixedCoins{coinEntry("000000000001", "RUV", {}, "x"),
                                coinEntry("010000000003", "RUV", "aa01"), coinEntry("010000000002", "ETH"),
                                coinEntry("020000000003", "BTC", {}, "btc")};
};

} // namespace

TEST_F(CoinListUpdate, RequestBodyIsTheServiceDefaultWithCoinType)
{
    runTask(updateCoinList(services));
    ASSERT_EQ(service.requests().size(), 1);
    const fakes::Request& sent = service.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/coinlist");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // In a name of the form xx_YY, section 1 is the part after the underscore. Taking it from the
    // running system keeps the expectation valid under whatever locale the tests run.
    const QString country = LocalePlatform::formedLocaleName().section('_', 1, 1);
    // Compared as text and not as a parsed object, so the order of the members and the empty
    // "cointype" are part of what is checked.
    EXPECT_EQ(QString::fromUtf8(sent.body),
              R"({"v_app_os":"Linux","v_app_version":"1.2.0","v_app_code":"7",)"
              R"("v_country_code":")" +
                  country + R"(","v_device_code":"AbC123xyZ","check_token":"4821","cointype":""})");
}

// Starts from an empty table, so no priority can be carried over: the two RUV coins get 0 and 1,
// and the other four count up from 1000 in the order of the list.
TEST_F(CoinListUpdate, FixedCoinsNewCoinsAndMarketIds)
{
    QJsonArray listed = fixedCoins;
    listed.append(coinEntry("000000000123", "QTK", "c0ffee", "qtk-coin"));
    listed.append(coinEntry("010000000009", "TOK", "0x1111"));
    service.setCoinList(listed);

    const QList<CoinServiceInfo> coins = runTask(updateCoinList(services));

    ASSERT_EQ(coins.size(), 6);
    EXPECT_EQ(coins[0].marketCapId, "ruvelant");
    // The listed contract was "0x1111"; the prefix is dropped when the entry is read.
    EXPECT_EQ(coins[5].contract, "1111");
    using Coin = QPair<QString, std::optional<qint64>>;
    // ETH, BTC, QTK and TOK are the first to fourth coins without a fixed priority, hence 1000,
    // 1001, 1002 and 1003. The RUV coins between them do not use up a number.
    EXPECT_EQ(storedCoins(), (QMap<QString, Coin>{{"000000000001", {"RUV", 0}},
                                                  {"010000000003", {"RUV", 1}},
                                                  {"010000000002", {"ETH", 1000}},
                                                  {"020000000003", {"BTC", 1001}},
                                                  {"000000000123", {"QTK", 1002}},
                                                  {"010000000009", {"TOK", 1003}}}));
    // The JSON body kept in the row must carry the replaced market id too, since the listed entry
    // said "btc".
    const CoinInfoData bitcoin = runTask(services.findCoinInfo("020000000003").getSingle());
    EXPECT_EQ(QJsonDocument::fromJson(bitcoin.body.toUtf8()).object().value("marketcap").toString(),
              "bitcoin");
    EXPECT_EQ(bitcoin.networkSymbol, "BTC");

    ASSERT_EQ(market.requests().size(), 1);
    EXPECT_EQ(market.requests().first().path, "/api/v3/coins/markets");
    // Six coins give five ids: TOK has no market id and is left out, while "ruvelant" appears
    // twice because both RUV coins map to it.
    EXPECT_EQ(market.requests().first().query,
              "vs_currency=" + supportCurrency() +
                  "&order=market_cap_desc&per_page=250&page=1&sparkline=false"
                  "&ids=ruvelant,ruvelant,ethereum,bitcoin,qtk-coin");
}

TEST_F(CoinListUpdate, StoredOrderIsKeptAndUnlistedCoinsGo)
{
    // ETH and BTC should keep these priorities. RUV's 7 must give way to its fixed 0, and OLD is
    // missing from the list below, so its row must go.
    store("010000000002", "ETH", 5);
    store("000000000001", "RUV", 7);
    store("0000000000ff", "OLD", 2);
    store("020000000003", "BTC", 1500);
    QJsonArray listed = fixedCoins;
    // The second index counts the coin just inserted, so the list runs RUV, NEW, RUV, NXT, ETH,
    // BTC. The new coins thus stand between known ones.
    listed.insert(1, coinEntry("00000000000a", "NEW"));
    listed.insert(3, coinEntry("00000000000b", "NXT"));
    service.setCoinList(listed);

    runTask(updateCoinList(services));

    using Coin = QPair<QString, std::optional<qint64>>;
    // NEW and NXT get 1000 and 1001 although BTC already holds 1500: numbering of new coins starts
    // at 1000 and does not continue from the highest stored value.
    EXPECT_EQ(storedCoins(), (QMap<QString, Coin>{{"000000000001", {"RUV", 0}},
                                                  {"00000000000a", {"NEW", 1000}},
                                                  {"010000000003", {"RUV", 1}},
                                                  {"00000000000b", {"NXT", 1001}},
                                                  {"010000000002", {"ETH", 5}},
                                                  {"020000000003", {"BTC", 1500}}}));
}

TEST_F(CoinListUpdate, ACoinListedTwiceKeepsItsLaterRow)
{
    // The first entry takes 1000 and the second 1001. Both write the same id, so the second
    // replaces the first, symbol and priority alike.
    service.setCoinList({coinEntry("00000000000a", "ONE"), coinEntry("00000000000a", "TWO")});
    runTask(updateCoinList(services));
    using Coin = QPair<QString, std::optional<qint64>>;
    EXPECT_EQ(storedCoins(), (QMap<QString, Coin>{{"00000000000a", {"TWO", 1001}}}));
}

TEST_F(CoinListUpdate, StoredCoinsSurviveFailuresAndEmptyLists)
{
    store("010000000002", "ETH", 5);
    store("0000000000ff", "OLD", 2);
    const auto before = storedCoins();
    // A reply either fails the refresh or lists nothing; in both cases the table must stay as it
    // was. OLD is unlisted in the empty list as well, yet it is not removed there.
    const struct {
        const char* name;
        fakes::Reply reply;
        bool fails;
    } cases[] = {
        {"empty list", fakes::Reply::json(QJsonObject{{"service", QJsonArray()}}), false},
        {"status 500 with a list",
         fakes::Reply::json(QJsonObject{{"service", QJsonArray{coinEntry("00000000000a", "A")}}}, 500), true},
        {"no service list", fakes::Reply::json(QJsonObject{{"result", "ok"}}), true},
        {"service not a list", fakes::Reply::json(QJsonObject{{"service", "none"}}), true},
        {"no JSON", fakes::Reply{200, "<html>", "text/html"}, true},
        {"a coin of the wrong shape", fakes::Reply::json(QJsonObject{{"service", QJsonArray{1}}}), true},
    };
    for (const auto& c : cases) {
        // Resets the count, so that the check at the end of the loop sees the requests of this
        // case alone.
        market.clearRequests();
        service.setCoinListReply(c.reply);
        if (c.fails)
            EXPECT_ANY_THROW(runTask(updateCoinList(services))) << c.name;
        else
            EXPECT_TRUE(runTask(updateCoinList(services)).isEmpty()) << c.name;
        EXPECT_EQ(storedCoins(), before) << c.name;
        // An empty list still leads on to the market request, whereas a failure stops the refresh
        // before it.
        EXPECT_EQ(market.requests().size(), c.fails ? 0 : 1) << c.name;
    }
    service.setCoinListReply(fakes::Reply{503, "busy", "text/plain"});
    // Caught by hand because the status inside the exception is checked, not just its type.
    try {
        runTask(updateCoinList(services));
        FAIL() << "no failure";
    } catch (const CoinListException& e) {
        EXPECT_EQ(e.status(), 503);
    }
}

TEST_F(CoinListUpdate, ExchangeRowsPerSymbolAndFiat)
{
    // The item with a numeric id is skipped without failing the rest. "eth" and "ETH" count as one
    // symbol, so those two items compete for a single row.
    market.setMarkets({marketItem("ethereum", "eth", 3000.5), marketItem("ruvelant", "ruv", 0.25),
                       QJsonObject{{"id", 7}, {"symbol", "bad"}}, marketItem("ether-two", "ETH", 2999)});
    runTask(updateExchangeRatio(services, {"ethereum", "", "ruvelant", "ethereum"}));

    // The empty id is dropped, but the repeated "ethereum" is sent twice.
    EXPECT_EQ(
        market.requests().last().query,
        "vs_currency=" + supportCurrency() +
            "&order=market_cap_desc&per_page=250&page=1&sparkline=false&ids=ethereum,ruvelant,ethereum");
    // Sorted by its "symbol/fiat" key, which gives the key list below a fixed order.
    QMap<QString, ExchangeRatioData> rows;
    for (const ExchangeRatioData& row : storedRates())
        rows.insert(row.fromCurrencySymbol + "/" + row.toCurrencySymbol, row);
    const QString fiat = supportCurrency();
    ASSERT_EQ(rows.keys(), (QStringList{"ETH/" + fiat, "RUV/" + fiat}));
    const ExchangeRatioData& eth = rows.value("ETH/" + fiat);
    EXPECT_EQ(eth.marketCapId, "ether-two"); // the later item of one symbol stays
    EXPECT_EQ(eth.currencyCode, "ETH");
    // The whole market item is kept as the row's body, with the symbol in the spelling it arrived
    // in.
    EXPECT_EQ(QJsonDocument::fromJson(eth.body.toUtf8()).object(), marketItem("ether-two", "ETH", 2999));
    EXPECT_EQ(rows.value("RUV/" + fiat).marketCapId, "ruvelant");
}

TEST_F(CoinListUpdate, ExchangeFailuresStoreNothing)
{
    market.setMarkets({marketItem("ethereum", "eth", 1)});
    // Without ids the request is still sent, with an empty "ids=", and the items in its reply are
    // stored. That one row is the baseline for the failures below.
    runTask(updateExchangeRatio(services, {}));
    EXPECT_TRUE(marketIds().isEmpty());
    const auto rows = storedRates();
    ASSERT_EQ(rows.size(), 1);

    // Another status, or no connection at all, stores nothing and does not fail.
    market.setMarketsReply(fakes::Reply::json(QJsonArray{marketItem("bitcoin", "btc", 1)}, 429));
    runTask(updateExchangeRatio(services, {"bitcoin"}));
    // Nothing is expected to listen on port 1, so the connection itself fails. This loads the
    // other endpoints again unchanged.
    useMarketData("http://127.0.0.1:1");
    runTask(updateExchangeRatio(services, {"bitcoin"}));
    EXPECT_EQ(storedRates(), rows);

    // A 200 reply that is no list of objects fails.
    useMarketData(market.baseUrl());
    // An object, a list holding a number, and text that is no JSON. An element that is no object
    // fails the refresh, unlike an object with a member of the wrong type, which is skipped.
    for (const char* body : {"{}", "[1]", "nope"}) {
        market.setMarketsReply(fakes::Reply{200, body, "application/json"});
        EXPECT_ANY_THROW(runTask(updateExchangeRatio(services, {"bitcoin"}))) << body;
    }
    EXPECT_EQ(storedRates(), rows);
}
