/*
 * Checks how WalletFigures turns stored values into what the wallet list shows: decimals, fiat
 * amounts, token labels, icon addresses and market prices. Most tests run a table of inputs and
 * expected texts. Number formats are tested with explicit locales, so the machine's own settings
 * do not matter.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "screen/wallet/wallet_coin_list_model.h"
#include "wallet_home/wallet_home_fixture.h"

namespace {

using namespace wallet_home;

// Builds the coin from the JSON body that coinRow writes. The network symbol is always "X", so a
// label cannot be taken from it and has to follow from the currency ID and the contract.
CoinServiceInfo coin(const QString& currencyId, const QString& symbol, const QString& contract = {})
{
    return CoinServiceInfo::fromJson(
        QJsonDocument::fromJson(coinRow(currencyId, symbol, QStringLiteral("X"), 0, contract).body.toUtf8())
            .object());
}

TEST(WalletFigures, DecimalTextsUseTheLocaleWithAtMostThreeFractionDigits)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Rounding goes to three digits, so 1.23456 gives 1.235, and trailing zeros are dropped.
    // -0.0004 rounds to zero and must not keep its minus sign.
    const struct {
        double value;
        QLocale locale;
        const char* text;
    } cases[] = {
        {0, en, "0"},      {3.75, en, "3.75"},      {1234567.5, en, "1,234,567.5"},
        {0.0004, en, "0"}, {-0.0004, en, "0"},      {1.23456, en, "1.235"},
        {2.0, en, "2"},    {1234.5, de, "1.234,5"}, {-1, en, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WalletFigures::formatDecimal(c.value, c.locale), QString::fromUtf8(c.text)) << c.value;
}

TEST(WalletFigures, FiatTextShowsADashOnlyWhenTheTestedValueIsExactlyMinusOne)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // The first argument is shown and the second is tested. So -3 with a tested -1 gives a dash,
    // while -1 with a tested -0.5 is printed as an amount.
    EXPECT_EQ(WalletFigures::fiatText(7.5, 7.5, QStringLiteral("USD"), en), QStringLiteral("7.5 USD"));
    EXPECT_EQ(WalletFigures::fiatText(-1, -1, QStringLiteral("USD"), en), QStringLiteral("-"));
    EXPECT_EQ(WalletFigures::fiatText(-3, -1, QStringLiteral("KRW"), en), QStringLiteral("-"));
    EXPECT_EQ(WalletFigures::fiatText(-1, -0.5, QStringLiteral("KRW"), en), QStringLiteral("-1 KRW"));
}

TEST(WalletFigures, SymbolLabelNamesTheTokenStandardOfTheChain)
{
    // With a contract, IDs starting 00 get the QTK label and those starting 01 the ERC label, with
    // or without 0x. An ID starting 03 keeps the bare symbol despite its contract, as do coins
    // that have none.
    const struct {
        CoinServiceInfo coin;
        const char* label;
    } cases[] = {
        {coin("000000000001", "RUV"), "RUV"},
        {coin("000000000042", "QTA", "0a0b"), "QTA (QTK20/21)"},
        {coin("0x000000000042", "QTA", "0a0b"), "QTA (QTK20/21)"},
        {coin("010000000042", "USDT", "dac17f958d2ee523a2206206994597c13d831ec7"), "USDT (ERC)"},
        {coin("0x010000000042", "USDT", "dac1"), "USDT (ERC)"},
        {coin("020000000003", "BTC"), "BTC"},
        {coin("030000000001", "ODD", "beef"), "ODD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WalletFigures::symbolLabel(c.coin), QString::fromUtf8(c.label))
            << c.coin.currencyId.toStdString();
}

// Over https; plain http only from this machine (the local network's icons).
TEST(WalletFigures, CoinIconsLoadOverHttpsOrFromThisMachine)
{
    for (const char* allowed : {"https://img.example/ruv.png", "http://127.0.0.1:4242/icons/ruv.svg",
                                "http://localhost:4242/icons/ruv.svg"})
        EXPECT_EQ(WalletFigures::iconUrl(QString::fromUtf8(allowed)), QString::fromUtf8(allowed));
    for (const char* refused :
         {"http://img.example/ruv.png", "http://127.0.0.2/ruv.png", "http://127.0.0.1.example/ruv.png",
          "file:///etc/passwd", "qrc:/x.png", "", "//img.example/a", "javascript:alert(1)"})
        EXPECT_EQ(WalletFigures::iconUrl(QString::fromUtf8(refused)), QString()) << refused;
    EXPECT_EQ(WalletFigures::iconUrl(std::nullopt), QString());
}

TEST(WalletFigures, PriceOfAMarketRow)
{
    const ExchangeRatioData priced = ratioRow(QStringLiteral("ruvelant"), 2.5);
    EXPECT_EQ(WalletFigures::priceOf(&priced), 2.5);
    EXPECT_EQ(WalletFigures::priceOf(nullptr), 0);
    // A missing row, a body without a price and a price that is not a number all count as 0.
    ExchangeRatioData noPrice = priced;
    noPrice.body = QStringLiteral("{\"id\":\"ruvelant\"}");
    EXPECT_EQ(WalletFigures::priceOf(&noPrice), 0);
    noPrice.body = QStringLiteral("{\"current_price\":\"high\"}");
    EXPECT_EQ(WalletFigures::priceOf(&noPrice), 0);
}

} // namespace
