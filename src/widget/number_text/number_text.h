#pragma once

#include <QLocale>
#include <QString>

#include "ruv_web3/utils/big_int.h"

// Number texts of the wallet sheets.
namespace number_text {

// The shortest text that reads back as the same floating-point value, always
// with a fraction or an exponent: 1 gives "1.0", 0.001 "0.001", 1e-7 "1e-7",
// 1.5e21 "1.5e+21" (fixed form from 10^-6 up to below 10^21).
QString shortestDouble(double value);

// The locale's decimal pattern: grouped integer part and at most
// `maxFractionDigits` fraction digits, trailing zeros dropped ("1,234.5",
// "0.005" for 0.0049 with three digits).
QString decimalPattern(double value, const QLocale& locale, int maxFractionDigits = 3);

// The same pattern for an exact value: every fraction digit up to
// `maxFractionDigits` (rounded half away from zero past it), trailing zeros
// dropped, the integer part grouped at any size ("1,000.000000000000000001").
QString decimalPattern(const ruv_web3::BigRational& value, const QLocale& locale, int maxFractionDigits);

// The locale's separators, read once for many numbers.
struct Separators {
    QString point;
    QString group; // "" when the locale omits grouping
    QString negative;
    explicit Separators(const QLocale& locale);
};

// A balance for display: grouped integer part and at most `maxFractionDigits`
// fraction digits, the rest cut off, never rounded up, so that the text never
// names more than there is ("0.489" for 0.48998875 with three digits; trailing
// zeros dropped). Read from the value's shortest round-trip decimal, so 0.29
// stays 0.29. A value that cuts to zero has no sign; not-a-number and infinities
// give "0".
QString truncatedDecimal(double value, const Separators& separators, int maxFractionDigits = 3);
inline QString truncatedDecimal(double value, const QLocale& locale, int maxFractionDigits = 3)
{
    return truncatedDecimal(value, Separators(locale), maxFractionDigits);
}

// The amount fields' pattern "#,##0.#########": up to 9 fraction digits.
inline QString amountPattern(double value, const QLocale& locale)
{
    return decimalPattern(value, locale, 9);
}

} // namespace number_text
