/*
 * Checks the sample price and amounts that WalletNonSelectedViewState draws for its guide, and the
 * texts made from them. The tests hand it a function that receives a bound and returns a draw, so
 * fixed draws give known figures; without one it draws at random, and only ranges and sums can be
 * checked.
 */
#include <gtest/gtest.h>

#include "data/number_ext.h"
#include "screen/wallet/wallet_non_selected_view_state.h"

namespace {

TEST(NoSelectionGuide, SamplesSpanTheirRangesAndAgree)
{
    const auto lowest = [](int) { return 0; };
    const auto highest = [](int bound) { return bound - 1; };
    WalletNonSelectedViewState low(lowest);
    EXPECT_DOUBLE_EQ(low.exchangeRatio(), 50.1);
    EXPECT_DOUBLE_EQ(low.firstAmount(), 1.1);
    WalletNonSelectedViewState high(highest);
    // The largest draw is not the largest value: it gives 124.1, while the loop below admits
    // prices up to 124.99.
    EXPECT_DOUBLE_EQ(high.exchangeRatio(), 124.1); // "124.1000"
    EXPECT_DOUBLE_EQ(high.firstAmount(), 100.1);

    // 57 and 3 read as 57.30.
    int step = 0;
    // One guide takes six draws, a whole part and a fraction for each of the three samples. A
    // seventh would read past the array.
    const int draws[] = {7, 2, 0, 0, 0, 0};
    WalletNonSelectedViewState sample([&](int) { return draws[step++]; });
    EXPECT_DOUBLE_EQ(sample.exchangeRatio(), 57.30);

    for (int i = 0; i < 200; ++i) {
        WalletNonSelectedViewState guide;
        EXPECT_GE(guide.exchangeRatio(), 50.1);
        EXPECT_LE(guide.exchangeRatio(), 124.99);
        for (double amount : {guide.firstAmount(), guide.secondAmount()}) {
            EXPECT_GE(amount, 1.1);
            EXPECT_LE(amount, 100.99);
        }
        EXPECT_DOUBLE_EQ(guide.sampleTotal(), guide.firstAmount() + guide.secondAmount());
    }
}

TEST(NoSelectionGuide, TextsShowTheSamplesInTheSupportedCurrency)
{
    int step = 0;
    const int draws[] = {0, 0, 0, 0, 1, 49}; // price 50.1; amounts 1.1 and 2.5
    WalletNonSelectedViewState guide([&](int) { return draws[step++]; });
    // The currency depends on the locale of the machine, so it is asked for instead of written
    // out.
    const QString code = QStringLiteral(" ") + supportCurrency();
    EXPECT_EQ(guide.firstAmountText(), QStringLiteral("1.1 RUV"));
    EXPECT_EQ(guide.secondAmountText(), QStringLiteral("2.5 RUV"));
    // The total carries no symbol, unlike the two amounts. The fiat texts follow from the price:
    // 50.1 * 1.1 = 55.11, 50.1 * 2.5 = 125.25 and 50.1 * 3.6 = 180.36.
    EXPECT_EQ(guide.totalText(), QStringLiteral("3.6"));
    EXPECT_EQ(guide.firstFiatText(), QStringLiteral("55.11") + code);
    EXPECT_EQ(guide.secondFiatText(), QStringLiteral("125.25") + code);
    EXPECT_EQ(guide.totalFiatText(), QStringLiteral("180.36") + code);
    EXPECT_EQ(supportCurrency(QLocale(QLocale::Swahili, QLocale::Kenya)), QStringLiteral("USD"));
}

TEST(NoSelectionGuide, EveryGuideDrawsAfresh)
{
    // Two guides agreeing on all three samples is a one-in-75-million chance.
    WalletNonSelectedViewState a;
    WalletNonSelectedViewState b;
    WalletNonSelectedViewState c;
    // This fails only when all four equalities hold, so a single chance match between guides does
    // no harm.
    EXPECT_FALSE(a.exchangeRatio() == b.exchangeRatio() && a.firstAmount() == b.firstAmount() &&
                 a.secondAmount() == b.secondAmount() && b.exchangeRatio() == c.exchangeRatio());
}

} // namespace
