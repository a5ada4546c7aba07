/*
 * Checks how two data models are read from service JSON and written back. The cases cover missing,
 * null and wrongly typed values, the fixed order of the written keys, and a round trip in which an
 * object read from its own output must equal the first one. Texts are compared literally, so a new
 * or moved field in a model changes the expected strings.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "data/coin_service_info.h"
#include "data/coingecko_exchange_ratio_info.h"
#include "database_fixture.h"

namespace {
// Text that does not parse gives an empty object and no error, so a typo in a case looks like JSON
// without any keys.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

TEST(CoinServiceInfo, IdsLoseOneLeadingHexPrefix)
{
    struct Case {
        const char* json;
        const char* currencyId;
        const char* contract;
    };
    // Only a lowercase 0x is removed, and only once: 0x0x12 becomes 0x12. Values that are not
    // strings are taken as their text, and a null or missing one becomes the word null.
    const Case cases[] = {
        {R"({"currencyId":"0x12ab","contract":"0xdead"})", "12ab", "dead"},
        {R"({"currencyId":"0x0x12","contract":""})", "0x12", ""},
        {R"({"currencyId":"0X12","contract":null})", "0X12", "null"},
        {R"({"currencyId":12})", "12", "null"},
        {R"({"currencyId":1.5,"contract":true})", "1.5", "true"},
    };
    for (const Case& c : cases) {
        const CoinServiceInfo info = CoinServiceInfo::fromJson(json(c.json));
        EXPECT_EQ(info.currencyId, c.currencyId) << c.json;
        EXPECT_EQ(info.contract, c.contract) << c.json;
    }
}

TEST(CoinServiceInfo, JsonUnderTheServiceKeys)
{
    const CoinServiceInfo info = CoinServiceInfo::fromJson(json(
        R"({"currencyId":"0x010000000003","dapp_symbol":"QTK","dapp_type":"RUV","name":"Token","use_type":"Y",)"
        R"("registr_dt":"2020","whitepaperurl":"w","willat_code":"c","extra":5})"));
    // A missing marketcap becomes an empty string, while a missing bgw_url stays an empty optional
    // and is written as null.
    EXPECT_EQ(info.marketCapId, "");
    EXPECT_EQ(info.registerDt, "2020");
    EXPECT_EQ(info.whitePaperUrl, "w");
    EXPECT_EQ(info.walletCode, "c");
    EXPECT_FALSE(info.bgwUrl.has_value());

    const QByteArray text = info.toJson().toJson();
    EXPECT_TRUE(text.startsWith(R"({"marketcap":"","app_aos_package_url":null,)")) << text.constData();
    EXPECT_TRUE(text.endsWith(R"("wallet_seq":null,"whitepaperurl":"w","willat_code":"c"})"))
        << text.constData();
    // Every key is written even when the input had only a few of them.
    EXPECT_EQ(info.toJson().members().size(), 33);
    EXPECT_EQ(CoinServiceInfo::fromJson(info.toJson().toJsonValue().toObject()), info);

    CoinServiceInfo other = info;
    other.walletCode = "d";
    EXPECT_NE(other, info);

    // These fields are strict, unlike currencyId and contract above: a number, list or object in
    // place of text throws and is not converted.
    for (const char* bad :
         {R"({"name":5})", R"({"marketcap":1})", R"({"bgw_url":[]})", R"({"dapp_symbol":{}})"})
        EXPECT_THROW(CoinServiceInfo::fromJson(json(bad)), ruv_web3::TypeError) << bad;
}

TEST(CoingeckoExchangeRatioInfo, NumbersKeepTheirKind)
{
    const auto info = CoingeckoExchangeRatioInfo::fromJson(
        json(R"({"id":"bitcoin","symbol":"btc","current_price":3,"high_24h":2.5,"max_supply":null,)"
             R"("market_cap_rank":1,"roi":{"currency":"usd"}})"));
    EXPECT_TRUE(info.current_price.isInteger());
    EXPECT_EQ(info.current_price.toDouble(), 3.0);
    EXPECT_FALSE(info.high_24h.isInteger());
    EXPECT_EQ(info.high_24h.toDouble(), 2.5);
    // An explicit null counts as 0, just like a missing number.
    EXPECT_EQ(info.max_supply.toDouble(), 0.0);
    EXPECT_EQ(info.total_volume.toDouble(), 0.0) << "missing numbers are 0";
    ASSERT_TRUE(info.roi.has_value());
    EXPECT_EQ(info.roi->currency, "usd");
    EXPECT_EQ(info.roi->percentage.toDouble(), 0.0);

    // Integers are written without a fraction (3) and others with one (2.5). The null max_supply
    // comes back as 0, and a partly filled roi gets zeros for its missing numbers.
    EXPECT_EQ(
        info.toJson().toJson(),
        R"({"ath":0,"ath_change_percentage":0,"ath_date":null,"atl":0,"atl_change_percentage":0,)"
        R"("atl_date":null,"circulating_supply":0,"current_price":3,"high_24h":2.5,"id":"bitcoin",)"
        R"("image":null,"last_updated":null,"low_24h":0,"market_cap":0,"market_cap_change_24h":0,)"
        R"("market_cap_change_percentage_24h":0,"market_cap_rank":1,"name":null,"price_change_24h":0,)"
        R"("price_change_percentage_24h":0,"symbol":"btc","total_volume":0,"fully_diluted_valuation":0,)"
        R"("max_supply":0,"roi":{"currency":"usd","percentage":0,"times":0},"total_supply":0})");
    EXPECT_EQ(CoingeckoExchangeRatioInfo::fromJson(info.toJson().toJsonValue().toObject()), info);

    const auto noRoi = CoingeckoExchangeRatioInfo::fromJson(json(R"({"roi":null})"));
    EXPECT_FALSE(noRoi.roi.has_value());
    // Without an roi the key is left out altogether, whereas missing texts such as name are
    // written as null.
    EXPECT_FALSE(noRoi.toJson().contains("roi"));
    EXPECT_EQ(noRoi.market_cap_rank, 0);

    // The rank must be a whole number, although prices may have fractions. Digits inside a string
    // are refused, and a bad value within roi fails the whole object.
    for (const char* bad : {R"({"market_cap_rank":1.5})", R"({"current_price":"3"})", R"({"roi":[]})",
                            R"({"roi":{"times":"x"}})", R"({"id":7})"})
        EXPECT_THROW(CoingeckoExchangeRatioInfo::fromJson(json(bad)), ruv_web3::TypeError) << bad;
}
