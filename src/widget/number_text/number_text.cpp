/*
 * Turns doubles and exact rationals into display text, keeping no state between calls. The two
 * decimalPattern() overloads round to the digit limit, while truncatedDecimal() cuts, working on
 * the digits of the shortest decimal that reads back as the value. These drop trailing zeros, and
 * the decimal point as well when no fraction is left. shortestDouble() uses no locale and marks a
 * whole number with ".0" or an exponent instead.
 */
#include "widget/number_text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "data/number_ext.h"

namespace number_text {

QString shortestDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buffer[64];
    const double magnitude = std::fabs(value);
    // In this range the fixed form stays far shorter than the 64-character buffer, so to_chars
    // cannot run out of room.
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        QString text = QString::fromLatin1(buffer, int(end - buffer));
        // to_chars writes a whole number without a point: 1 arrives as "1".
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // Exponent form: mantissa without a needless ".0", exponent without leading zeros.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    // to_chars writes at least two exponent digits, so 1e-7 arrives as "1e-07". Reading the
    // exponent as an integer drops the padding and also the plus sign, which is put back below.
    const int exponent = std::stoi(text.substr(e + 1));
    return QString::fromStdString(mantissa) + QStringLiteral("e") +
           (exponent > 0 ? QStringLiteral("+") : QString()) + QString::number(exponent);
}

QString decimalPattern(double value, const QLocale& locale, int maxFractionDigits)
{
    // Writes exactly maxFractionDigits digits, rounded: 1234.5 with three gives "1,234.500" in an
    // English locale, which the loop shortens to "1,234.5".
    QString text = locale.toString(value, 'f', maxFractionDigits);
    const QString point = locale.decimalPoint();
    const qsizetype at = text.lastIndexOf(point);
    if (at >= 0) {
        qsizetype cut = text.size();
        while (cut > at + point.size() && text.at(cut - 1) == locale.zeroDigit().at(0))
            --cut;
        // Every fraction digit was a zero, so the point goes too: "2.000" ends as "2".
        if (cut == at + point.size())
            cut = at;
        text.truncate(cut);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

QString decimalPattern(const ruv_web3::BigRational& value, const QLocale& locale, int maxFractionDigits)
{
    const int digitsAfter = std::max(0, maxFractionDigits);
    // The value counted in units of the last kept digit: 0.005 with three digits becomes 5. From
    // here on the work is on integer digits, so large values lose no precision.
    const ruv_web3::BigInt scaled = ValueConverter::decimalToBigInt(value, digitsAfter);
    const bool negative = scaled < 0;
    QString digits = QString::fromStdString((negative ? ruv_web3::BigInt(-scaled) : scaled).str());
    // Guarantees a digit before the point: "5" with three digits after it becomes "0005", which
    // splits into "0" and "005".
    if (digits.size() <= digitsAfter)
        digits = QString(digitsAfter - digits.size() + 1, QLatin1Char('0')) + digits;
    const QString whole = digits.left(digits.size() - digitsAfter);
    QString fraction = digits.right(digitsAfter);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString text;
    const bool grouped = !locale.numberOptions().testFlag(QLocale::OmitGroupSeparator);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Counted from the right: "1234567" gets a separator where six and then three digits
        // remain.
        if (grouped && i > 0 && (whole.size() - i) % 3 == 0)
            text += locale.groupSeparator();
        text += whole.at(i);
    }
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    // A value that rounds to zero has no sign.
    if (negative)
        text.prepend(locale.negativeSign());
    return text;
}

Separators::Separators(const QLocale& locale)
    : point(locale.decimalPoint()),
      group(locale.numberOptions().testFlag(QLocale::OmitGroupSeparator) ? QString()
                                                                         : locale.groupSeparator()),
      negative(locale.negativeSign())
{
}

QString truncatedDecimal(double value, const Separators& separators, int maxFractionDigits)
{
    // Infinities and not-a-number have no exponent part, which the parsing below depends on.
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // The shortest decimal that reads back as the value: its digits and exponent,
    // written out in fixed notation (1e32 is 1 and 32 zeros, not the binary value's
    // 33 digits).
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const std::string scientific(buffer, end);
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    // 1234.5 is written "1.2345e+03": the digits become "12345" and `point` 4, so the last branch
    // yields "1234" and "5".
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // The decimal point sits after `point` digits (negative: leading zeros).
    const int point = std::stoi(scientific.substr(e + 1)) + 1;
    std::string whole;
    std::string fractionDigits;
    // 0.00123 has the digits "123" and `point` -2, so two zeros go in front: "00123".
    if (point <= 0) {
        whole = "0";
        fractionDigits = std::string(std::size_t(-point), '0') + digits;
    } else if (std::size_t(point) >= digits.size()) {
        whole = digits + std::string(std::size_t(point) - digits.size(), '0');
    } else {
        whole = digits.substr(0, std::size_t(point));
        fractionDigits = digits.substr(std::size_t(point));
    }
    std::string_view fraction(fractionDigits);
    // substr() clamps the length, so a fraction shorter than the limit passes whole.
    fraction = fraction.substr(0, std::size_t(std::max(0, maxFractionDigits)));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);

    QString text;
    text.reserve(int(whole.size() + whole.size() / 3 + fraction.size() + 2));
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += separators.group;
        text += QLatin1Char(whole[i]);
    }
    if (!fraction.empty())
        text += separators.point + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    // The sign waits until the digits are cut: -0.0004 with three digits has become "0" and gets
    // none.
    if (value < 0 && text != QLatin1String("0"))
        text.prepend(separators.negative);
    return text;
}

} // namespace number_text
