#pragma once

#include <optional>

#include <QLocale>
#include <QString>

#include "ruv_web3/utils/big_int.h"

using ruv_web3::BigInt;
using ruv_web3::BigRational;

// Amounts typed by the user, or fees held as floating-point values, turned into
// integers in a chain's smallest unit.
class ValueConverter {
public:
    // value × 10^decimals, rounded half away from zero.
    static BigInt decimalToBigInt(const BigRational& value, int decimals);

    // The amount a typed text names, in units of 10^-decimals. The text is read
    // exactly (no floating point on the way), with the grouping and decimal
    // separators of the given locale; digits past `decimals` round half away
    // from zero. Throws ruv_web3::FormatException for a text that is no number,
    // and for a group separator that does not group (see ungroupedDigits).
    static BigInt decimalStringToBigInt(const QString& text, int decimals, const QLocale& locale = QLocale());

    // value in units of 10^-18, through its shortest round-trip decimal.
    static BigInt doubleToBigInt(double value);
};

namespace DecimalExt {
// 10^exponent; 1 for an exponent of 0 or less.
BigInt pow10(int exponent);

// The digits of an integer part written with `group` separators, when each
// separator groups: a digit before the first, exactly three digits after each one
// up to the next or the end. Nothing for a separator anywhere else.
std::optional<QString> ungroupedDigits(const QString& whole, const QString& group);

// The exact decimal of a floating-point value's shortest round-trip text; 0 for
// an absent or non-finite value.
BigRational decimal(std::optional<double> value);
} // namespace DecimalExt

// Reads a plain decimal text ("12", "-1.5", "1e-7", "1.2345e+21") exactly.
std::optional<BigRational> parseExactDecimal(const QString& text);

// Writes an exact rational with a finite decimal expansion as plain decimal text.
QString formatExactDecimal(const BigRational& value);

namespace StringToBigInt {
// The text without one leading lower-case "0x".
QString removeHexHeading(const QString& text);
// The integer the text names in base 16; a text with a non-hex character gives 0,
// an empty text ("" or "0x") throws ruv_web3::FormatException.
BigInt toBigInt(const QString& text);
} // namespace StringToBigInt

std::optional<QString> hexStringRemoveHexHeading(const std::optional<QString>& text);
QString safeHexStringRemoveHexHeading(const std::optional<QString>& text);

namespace CurrencyIdExt {
bool isMainRUV(const QString& currencyId);
bool isErcRUV(const QString& currencyId);
} // namespace CurrencyIdExt

// Currency ids name their chain by their first two digits.
bool isRuvelantCurrency(const QString& currencyId);
bool isEthereumCurrency(const QString& currencyId);
bool isBitcoinCurrency(const QString& currencyId);

// The fiat currency for market values: the locale's own when supported, else "USD".
QString supportCurrency(const QLocale& locale = QLocale::system());
