/*
 * Pins down the conversions between decimal texts, doubles, hex texts and big integers, then the
 * sorting of currency ids by prefix and the choice of a display currency from the locale. Amounts
 * are held as exact rationals and scaled by a power of ten, with rounding only at the last step.
 * Input that makes no number either throws FormatException or gives 0, depending on the function,
 * and the cases fix which.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/number_ext.h"
#include "ruv_web3/utils/errors.h"

using ruv_web3::FormatException;

namespace {
BigInt big(const char* decimal)
{
    return BigInt(decimal);
}
// The parse result is dereferenced without a check, so pass only texts that parse.
BigRational dec(const char* text)
{
    return *parseExactDecimal(QString::fromLatin1(text));
}
} // namespace

TEST(ValueConverter, DecimalToBigIntRoundsHalfAwayFromZero)
{
    struct Case {
        const char* value;
        int decimals;
        const char* expected;
    };
    // Rounding applies to the scaled value: 5e-19 at 18 decimals is 0.5 and becomes 1, -1.5
    // becomes -2, and 0.125 at 2 decimals is 12.5 and becomes 13. -0.001 scales to -0.1 and gives
    // 0.
    const Case cases[] = {
        {"1.5", 18, "1500000000000000000"},
        {"5e-19", 18, "1"},
        {"-1.5e-18", 18, "-2"},
        {"-0.001", 2, "0"},
        {"0.125", 2, "13"},
        {"-0.125", 2, "-13"},
        {"0.1249", 2, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueConverter::decimalToBigInt(dec(c.value), c.decimals), big(c.expected)) << c.value;
}

TEST(ValueConverter, DecimalStringIsExact)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    };
    // Grouping, exponents and a missing digit on either side of the point are all accepted. The
    // rounding is the same as above: the text one place longer than 18 decimals scales to 1.5 and
    // gives 2.
    const Case cases[] = {
        {"1,234.5", 8, "123450000000"},
        {"0.1", 18, "100000000000000000"},
        // 27 significant digits at 18 decimals survive unchanged.
        {"123456789.123456789123456789", 18, "123456789123456789123456789"},
        {"0.000000000000000001", 18, "1"},
        {"0.0000000000000000015", 18, "2"},
        {"-2.5", 1, "-25"},
        {"1e-7", 8, "10"},
        {".5", 2, "50"},
        {"7.", 2, "700"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueConverter::decimalStringToBigInt(QString::fromLatin1(c.text), c.decimals, english),
                  big(c.expected))
            << c.text;

    // A group separator that does not group makes no number ("0,5" is not 5).
    for (const char* bad :
         {"abc", "", "1.2.3", "1,234.5,6", "--1", "0x10", "0,5", "1,25", ",5", "1,,000", "1,00", "12,34,567"})
        EXPECT_THROW(ValueConverter::decimalStringToBigInt(QString::fromLatin1(bad), 18, english),
                     FormatException)
            << bad;
}

TEST(ValueConverter, DecimalStringFollowsTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // In German the point groups and the comma is the decimal sign, so the text is 1234.5, and two
    // decimals make it 123450.
    EXPECT_EQ(ValueConverter::decimalStringToBigInt("1.234,5", 2, german), 123450);
}

TEST(ValueConverter, DoubleToBigInt)
{
    EXPECT_EQ(ValueConverter::doubleToBigInt(0.000001), big("1000000000000"));
    // The scale here is 18 decimals. The double nearest 0.1 is slightly above it, and scaling its
    // full binary value would give 100000000000000006, so the conversion must go through the
    // shortest decimal text.
    EXPECT_EQ(ValueConverter::doubleToBigInt(0.1), big("100000000000000000"));
    EXPECT_EQ(ValueConverter::doubleToBigInt(0), 0);
}

TEST(DecimalExt, ShortestRoundTrip)
{
    EXPECT_EQ(DecimalExt::decimal(0.1), BigRational(1, 10));
    // A missing value, NaN and infinity have no decimal form, and all count as 0.
    EXPECT_EQ(DecimalExt::decimal(std::nullopt), 0);
    EXPECT_EQ(DecimalExt::decimal(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(DecimalExt::decimal(std::numeric_limits<double>::infinity()), 0);
    // Added as doubles, these two would print as 0.30000000000000004.
    EXPECT_EQ(formatExactDecimal(DecimalExt::decimal(0.1) + DecimalExt::decimal(0.2)), "0.3");
    EXPECT_EQ(formatExactDecimal(BigRational(-5, 1000)), "-0.005");
    EXPECT_EQ(formatExactDecimal(BigRational(42)), "42");
}

TEST(StringToBigInt, HexTexts)
{
    EXPECT_EQ(StringToBigInt::toBigInt("0xff"), 255);
    EXPECT_EQ(StringToBigInt::toBigInt("FF"), 255);
    // Only a lower-case 0x is taken as a heading, so the X here is a bad digit, and a bad digit
    // gives 0. A text with no digits left throws instead.
    EXPECT_EQ(StringToBigInt::toBigInt("0XFF"), 0);
    EXPECT_EQ(StringToBigInt::toBigInt("0xzz"), 0);
    EXPECT_EQ(StringToBigInt::toBigInt("0xff\n"), 0); // not 255·16 + a garbage digit
    EXPECT_EQ(StringToBigInt::toBigInt("0x0xab"), 0); // one heading only
    EXPECT_THROW(StringToBigInt::toBigInt("0x"), FormatException);
    EXPECT_THROW(StringToBigInt::toBigInt(""), FormatException);

    EXPECT_EQ(StringToBigInt::removeHexHeading("0x0xab"), "0xab");
    EXPECT_EQ(StringToBigInt::removeHexHeading("ab0x"), "ab0x");
    // The two variants differ on a missing text: this one turns it into an empty string, the other
    // keeps it missing.
    EXPECT_EQ(safeHexStringRemoveHexHeading(std::nullopt), "");
    EXPECT_FALSE(hexStringRemoveHexHeading(std::nullopt).has_value());
    EXPECT_EQ(hexStringRemoveHexHeading(QStringLiteral("0x12")), QStringLiteral("12"));
}

TEST(CurrencyIdExt, Prefixes)
{
    EXPECT_TRUE(CurrencyIdExt::isMainRUV("000000000001"));
    EXPECT_TRUE(CurrencyIdExt::isMainRUV("0x000000000001"));
    EXPECT_FALSE(CurrencyIdExt::isMainRUV("0X000000000001"));
    // The id is compared as text, so a number without its leading zeros does not match.
    EXPECT_FALSE(CurrencyIdExt::isMainRUV("1"));
    EXPECT_TRUE(CurrencyIdExt::isErcRUV("010000000003"));
    // This id is still an Ethereum currency, as checked below, so the two predicates must not be
    // swapped for one another.
    EXPECT_FALSE(CurrencyIdExt::isErcRUV("010000000002"));

    EXPECT_TRUE(isRuvelantCurrency("0x000000000001"));
    EXPECT_TRUE(isEthereumCurrency("010000000002"));
    EXPECT_TRUE(isBitcoinCurrency("020000000003"));
    EXPECT_FALSE(isBitcoinCurrency("0X020000000003"));
}

TEST(SupportCurrency, LocaleCurrencyOrUsd)
{
    EXPECT_EQ(supportCurrency(QLocale("ko_KR")), "KRW");
    EXPECT_EQ(supportCurrency(QLocale("en_US")), "USD");
    EXPECT_EQ(supportCurrency(QLocale("ja_JP")), "JPY");
    EXPECT_EQ(supportCurrency(QLocale("de_DE")), "EUR");
    // Canada uses the Canadian dollar, which is not among the supported currencies, so the answer
    // falls back to USD.
    EXPECT_EQ(supportCurrency(QLocale("fr_CA")), "USD");
}
