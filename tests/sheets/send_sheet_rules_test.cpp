/*
 * These tests hold the send sheet's plain rules to tables of values: when sending is enabled, how
 * balances and fees read, which texts count as a recipient, and how much "send all" leaves. The
 * functions are called with values alone, with the locale passed in where numbers are formatted,
 * so no window or database takes part. Recognising a recipient and allowing the send are separate
 * steps, and one Bitcoin text passes the first but not the second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/fakes/qt_printers.h"
#include "screen/send/send_sheet_rules.h"
#include "widget/number_text/number_text.h"

namespace {

const QString kRuv = QStringLiteral("000000000001");
const QString kQtk = QStringLiteral("000000000123");
const QString kEth = QStringLiteral("010000000002");
const QString kBtc = QStringLiteral("020000000003");
const QString kOther = QStringLiteral("990000000001");

TEST(SendSheetRules, CheckSendFollowsTheRecipientWindowOfTheChain)
{
    struct Case {
        QString currencyId;
        int recipientLength;
        bool keystore;
        bool fee;
        bool enabled;
    };
    // The lengths include "0x": exactly 2 + 20 = 22 for the platform chain and 2 + 40 = 42 for
    // Ethereum. Bitcoin takes 25 to 50, both ends included. kQtk shares the "00" prefix of kRuv
    // and follows the same rule, while an unknown chain is refused at any length tried here. A
    // missing keystore or fee disables sending even with a fitting recipient.
    const QList<Case> cases = {
        {kRuv, 22, true, true, true},
        {kRuv, 21, true, true, false},
        {kRuv, 23, true, true, false},
        {kQtk, 22, true, true, true},
        {kEth, 42, true, true, true},
        {kEth, 41, true, true, false},
        {kEth, 43, true, true, false},
        {kBtc, 24, true, true, false},
        {kBtc, 25, true, true, true},
        {kBtc, 50, true, true, true},
        {kBtc, 51, true, true, false},
        {kOther, 22, true, true, false},
        {kRuv, 22, false, true, false},
        {kRuv, 22, true, false, false},
        // "0x" in front of a currency id is no chain for the send sheet.
        {QStringLiteral("0x000000000001"), 22, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currencyId.toStdString() + " " + std::to_string(c.recipientLength));
        // The recipient is just a run of "a", so the length is judged here and not whether the
        // text is a real address.
        EXPECT_EQ(send_sheet::checkSend(c.currencyId, c.keystore, c.fee,
                                        QString(c.recipientLength, QLatin1Char('a'))),
                  c.enabled);
    }
}

TEST(SendSheetRules, BalanceTexts)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Bitcoin balances keep their full value, with "1.0" for a whole number and an exponent for
    // 1e-7. The other two chains below are grouped and cut to three digits.
    EXPECT_EQ(send_sheet::balanceText(kBtc, 1, en), "1.0");
    EXPECT_EQ(send_sheet::balanceText(kBtc, 1e-7, en), "1e-7");
    EXPECT_EQ(send_sheet::balanceText(kBtc, 0.00123456, en), "0.00123456");
    // Cut, never rounded up: the balance never reads more than there is.
    EXPECT_EQ(send_sheet::balanceText(kRuv, 1234.56789, en), "1,234.567");
    EXPECT_EQ(send_sheet::balanceText(kEth, 1, en), "1");
}

// A balance for display at any size: grouped, cut to three fraction digits, read
// from the shortest decimal of the value (so 0.29 is not 0.289).
TEST(NumberText, TruncatedBalances)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Case {
        double value;
        const char* shown;
    };
    // Cutting goes towards zero, and a result of zero loses its sign: -0.0004 reads "0".
    // Not-a-number also reads "0". The 18-digit value ends in 680 because the shortest decimal of
    // that double has 17 digits and the rest is filled with a zero.
    const Case cases[] = {
        {0.48998875, "0.489"},
        {0.29, "0.29"},
        {0.999999, "0.999"},
        {1234567.0, "1,234,567"},
        {123456789012345678.0, "123,456,789,012,345,680"},
        {1e32, "100,000,000,000,000,000,000,000,000,000,000"},
        {0.0004, "0"},
        {-0.0004, "0"},
        {-1234.5678, "-1,234.567"},
        {std::nan(""), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(number_text::truncatedDecimal(c.value, en).toStdString(), c.shown);
    }
    // The last argument raises the limit from three fraction digits to eight, so nothing is cut
    // here.
    EXPECT_EQ(number_text::truncatedDecimal(0.48998875, en, 8), "0.48998875");
}

TEST(SendSheetRules, ScannedOrPickedTexts)
{
    const QString hex40 = QStringLiteral("00112233445566778899aabbccddeeff00112233");
    const QString hex20 = QStringLiteral("0123456789abcdefABCD");
    const QString btc = QStringLiteral("1BoatSLRHtKNngkdXEeobR76b53LETtpyT");
    struct Case {
        QString currencyId;
        QString text;
        std::optional<QString> recipient;
    };
    // Accepted hex comes back with "0x" whether or not the text had it, and its letter case is
    // kept. A scheme counts only for its own chain: "ethereum:" is refused for kRuv. One digit too
    // many or a stray leading "x" gives nothing.
    const QList<Case> cases = {
        {kEth, "ethereum:0x" + hex40, "0x" + hex40},
        {kEth, hex40, "0x" + hex40},
        {kEth, "0x" + hex40 + "0", std::nullopt},
        {kRuv, "ethereum:0x" + hex40, std::nullopt},
        {kRuv, hex20, "0x" + hex20},
        {kRuv, "0x" + hex20, "0x" + hex20},
        {kBtc, "bitcoin:" + btc, btc},
        {kBtc, btc, btc},
        {kBtc, "bc1" + QString(50, 'q'), "bc1" + QString(50, 'q')}, // accepted, too long to send
        {kBtc, "x" + btc, std::nullopt},
        {kOther, hex20, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(send_sheet::recipientFromText(c.currencyId, c.text), c.recipient);
    }
    // "bc1" and 50 letters make 53 characters, above the limit of 50, so the accepted text still
    // cannot be sent.
    EXPECT_FALSE(send_sheet::checkSend(kBtc, true, true, "bc1" + QString(50, 'q')));
}

TEST(SendSheetRules, SendAllLeavesThePlainTransferFeeCutToNineDigits)
{
    using ruv_web3::BigInt;
    // One coin is 10^18 units and the fee 0.0049 is 4.9 × 10^15 of them, which leaves 0.9951,
    // written with nine digits.
    const BigInt oneRuv("1000000000000000000");
    EXPECT_EQ(send_sheet::sendAllAmount(oneRuv), std::optional<QString>("0.995100000"));
    EXPECT_EQ(send_sheet::sendAllAmount(BigInt("4900000000000000")), std::nullopt); // exactly 0.0049
    // One unit above the fee is still an amount, though nothing of it survives the cut: the result
    // is a zero text, not nullopt.
    EXPECT_EQ(send_sheet::sendAllAmount(BigInt("4900000000000001")), std::optional<QString>("0.000000000"));
    EXPECT_EQ(send_sheet::sendAllAmount(BigInt(0)), std::nullopt);
    // Digits past the ninth are cut, not rounded.
    EXPECT_EQ(send_sheet::sendAllAmount(BigInt("12345678901234567890123")),
              std::optional<QString>("12345.674001234"));
    // 999,999,999 units are one short of the ninth digit, so the text does not change.
    EXPECT_EQ(send_sheet::sendAllAmount(oneRuv + BigInt("999999999")), std::optional<QString>("0.995100000"));
}

TEST(SendSheetRules, FeeRowTexts)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QString currencyId;
        // The same price in two units: feeValue in whole coins and feeUnitValue in the small unit
        // shown in brackets.
        double feeValue;
        double feeUnitValue;
        qint64 estTime;
        double gas;
        QString fee;
        QString gasText;
        QString time;
    };
    // Both texts come from price × gas. For the first row 100 × 49,000 = 4,900,000 GHUG, which is
    // 0.0049 RUV; for Bitcoin 20 × 226 = 4,520, shown as 0.0452 mBTC. The time is seconds as
    // hours, minutes and seconds, so 90 gives 00:01:30. An unknown chain has no unit names and
    // reads 0, with the space before the missing name kept.
    const QList<Case> cases = {
        // The fee to the coin's smallest unit: a small fee never reads as 0.
        {kRuv, 100 / 1e9, 100, 2, 49000, "0.0049 RUV", "(4,900,000 GHUG)", "00:00:02"},
        {kEth, 20 / 1e9, 20, 90, 29000, "0.00058 ETH", "(580,000 GWEI)", "00:01:30"},
        {kEth, 3 / 1e9, 3, 15, 29000, "0.000087 ETH", "(87,000 GWEI)", "00:00:15"},
        {kEth, 0.5 / 1e9, 0.5, 15, 21000, "0.0000105 ETH", "(10,500 GWEI)", "00:00:15"},
        {kEth, 1 / 1e18, 1e-9, 15, 1, "0.000000000000000001 ETH", "(0.000000001 GWEI)", "00:00:15"},
        // Price × gas exact to the wei too: neither a tiny price nor a long fraction
        // is rounded away.
        {kEth, 4e-13, 0.0004, 15, 1, "0.0000000000004 ETH", "(0.0004 GWEI)", "00:00:15"},
        {kEth, 1.23456789e-9, 1.23456789, 15, 21000, "0.00002592592569 ETH", "(25,925.92569 GWEI)",
         "00:00:15"},
        {kRuv, 1e-18, 1e-9, 2, 49000, "0.000000000000049 RUV", "(0.000049 GHUG)", "00:00:02"},
        {kEth, 0.1, 1e8, 15, 21000, "2,100 ETH", "(2,100,000,000,000 GWEI)", "00:00:15"},
        {kBtc, 20 / 1e8, 20, 3600, 226, "0.0452 mBTC", "(4,520 Shatoshi)", "01:00:00"},
        {kBtc, 5 / 1e8, 5, 43200, 226, "0.0113 mBTC", "(1,130 Shatoshi)", "12:00:00"},
        {kBtc, 1 / 1e8, 1, 60, 141, "0.00141 mBTC", "(141 Shatoshi)", "00:01:00"},
        {kOther, 1, 1, 0, 1, "0 ", "(0 )", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currencyId.toStdString());
        const send_sheet::FeeRowTexts texts =
            send_sheet::feeRowTexts(c.currencyId, c.feeValue, c.feeUnitValue, c.estTime, c.gas, en);
        EXPECT_EQ(texts.fee, c.fee);
        EXPECT_EQ(texts.gas, c.gasText);
        EXPECT_EQ(texts.time, c.time);
    }
}

} // namespace
