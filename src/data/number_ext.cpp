/*
 * Converts between written amounts and exact numbers, and classifies currency ids by their digits.
 * Decimal text is read as an integer mantissa and a power of ten, so no binary rounding enters; a
 * double first becomes its shortest decimal text and then takes the same exact route. Rounding
 * happens only where an amount is cut to a chain's decimals. Typed text follows a locale's signs
 * and separators and throws when malformed, while parseExactDecimal reads one fixed notation and
 * returns nothing instead.
 */
#include "data/number_ext.h"

#include <cmath>

#include <QRegularExpression>
#include <QStringList>

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

using ruv_web3::FormatException;

BigInt DecimalExt::pow10(int exponent)
{
    BigInt result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

namespace {

using DecimalExt::pow10;

// |n/d| rounded half away from zero, sign restored.
BigInt roundHalfAwayFromZero(const BigInt& num, const BigInt& den)
{
    // The sign is set aside because integer division truncates toward zero. For -5/2 the
    // magnitudes give quotient 2 and remainder 1; 1 * 2 >= 2 raises it to 3, and the result is -3.
    // The denominator must not be zero.
    const bool negative = (num < 0) != (den < 0);
    const BigInt n = abs(num);
    const BigInt d = abs(den);
    BigInt q = n / d;
    const BigInt r = n % d;
    if (r * 2 >= d)
        q += 1;
    return negative ? BigInt(-q) : q;
}

// Expects ASCII digits only, which both callers check beforehand; an empty text gives 0.
BigInt digitsToBigInt(const QString& digits)
{
    BigInt v = 0;
    for (QChar c : digits) {
        v *= 10;
        v += c.unicode() - u'0';
    }
    return v;
}

} // namespace

BigInt ValueConverter::decimalToBigInt(const BigRational& value, int decimals)
{
    const BigRational scaled = value * BigRational(pow10(decimals));
    return roundHalfAwayFromZero(numerator(scaled), denominator(scaled));
}

BigInt ValueConverter::decimalStringToBigInt(const QString& text, int decimals, const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();

    QString s = text.trimmed();
    bool negative = false;
    // A locale's minus may be another character than the ASCII hyphen, or longer than one
    // character, so both forms are accepted and the matched length is removed.
    if (s.startsWith(minus) || s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s = s.mid(s.startsWith(minus) ? minus.size() : 1);
    } else if (s.startsWith(plus) || s.startsWith(QLatin1Char('+'))) {
        s = s.mid(s.startsWith(plus) ? plus.size() : 1);
    }

    // Split off an exponent ("1e-7", "1.5E+3").
    int exponent = 0;
    const qsizetype e = s.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    if (e >= 0) {
        bool ok = false;
        exponent = s.mid(e + 1).toInt(&ok);
        // The bound limits how large a power of ten a short text can ask for. An "e" with nothing
        // after it fails toInt and throws as well.
        if (!ok || std::abs(exponent) > 4096)
            throw FormatException(QStringLiteral("Invalid number: ") + text);
        s = s.left(e);
    }

    QString grouped;
    QString fraction;
    bool seenPoint = false;
    // The loop header has no increment because a separator may span several characters, and each
    // branch advances by what it consumed.
    for (qsizetype i = 0; i < s.size();) {
        if (!point.isEmpty() && s.mid(i, point.size()) == point && !seenPoint) {
            seenPoint = true;
            i += point.size();
            continue;
        }
        // Separators stay in the text so that ungroupedDigits can check their places. After the
        // decimal point they are not accepted: they fall through to the digit check and throw, as
        // does a second point.
        if (!seenPoint && !group.isEmpty() && s.mid(i, group.size()) == group) {
            grouped += group;
            i += group.size();
            continue;
        }
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw FormatException(QStringLiteral("Invalid number: ") + text);
        (seenPoint ? fraction : grouped).append(c);
        ++i;
    }
    // A group separator counts only where it groups; anywhere else the text says
    // another number than its digits joined up ("0,5" is no 5).
    const std::optional<QString> ungrouped = DecimalExt::ungroupedDigits(grouped, group);
    if (!ungrouped)
        throw FormatException(QStringLiteral("Invalid number: ") + text);
    const QString whole = *ungrouped;
    // Catches texts such as "", "-" or a lone decimal point, which pass the loop without giving a
    // digit.
    if (whole.isEmpty() && fraction.isEmpty())
        throw FormatException(QStringLiteral("Invalid number: ") + text);

    // value = digits × 10^(exponent − fraction length)
    BigInt mantissa = digitsToBigInt(whole + fraction);
    if (negative)
        mantissa = -mantissa;
    // "1.5" with 18 decimals gives mantissa 15 and shift 0 - 1 + 18 = 17, so 15 × 10^17. "0.125"
    // with 2 decimals gives 125 and shift -1, so 12.5 rounds to 13.
    const int shift = exponent - static_cast<int>(fraction.size()) + decimals;
    if (shift >= 0)
        return mantissa * pow10(shift);
    return roundHalfAwayFromZero(mantissa, pow10(-shift));
}

BigInt ValueConverter::doubleToBigInt(double value)
{
    // A double 0.1 is read as exactly 1/10 and gives 10^17, without the binary error of 0.1. NaN
    // and infinities give 0.
    return decimalToBigInt(DecimalExt::decimal(value), 18);
}

std::optional<BigRational> parseExactDecimal(const QString& text)
{
    // Every part is optional, so "" and "." match too and are turned away below. The exponent's
    // four-digit limit bounds the power of ten.
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,4}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    BigInt mantissa = digitsToBigInt(whole + fraction);
    if (m.captured(1) == QLatin1String("-"))
        mantissa = -mantissa;
    const int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    // "1.2e-7" has mantissa 12 and shift -7 - 1 = -8, giving 12/10^8.
    const int shift = exponent - static_cast<int>(fraction.size());
    if (shift >= 0)
        return BigRational(mantissa * pow10(shift));
    return BigRational(mantissa, pow10(-shift));
}

// Finds the smallest power of ten that makes the value whole, then places the point in the digits,
// so no trailing zeros appear after it. An endless expansion such as 1/3 is cut off after 400
// places, not rounded.
QString formatExactDecimal(const BigRational& value)
{
    BigInt num = numerator(value);
    BigInt den = denominator(value);
    const bool negative = num < 0;
    if (negative)
        num = -num;
    int scale = 0;
    BigInt scaledDen = 1;
    // A finite expansion needs at most as many digits as the denominator's
    // largest power of 2 or 5; stop far beyond any amount's precision.
    while ((num * scaledDen) % den != 0 && scale < 400) {
        scaledDen *= 10;
        ++scale;
    }
    const BigInt digitsValue = num * scaledDen / den;
    std::string digits = digitsValue.str();
    if (scale > 0) {
        // Pads so that a digit stands before the point: 1/20 has scale 2 and digits "5", two zeros
        // make "005", and the point goes in at index 1 for "0.05".
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale - static_cast<int>(digits.size()) + 1), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale), ".");
    }
    // The minus is added last so that it does not count as a digit above; a value cut down to zero
    // gets none.
    if (negative && digitsValue != 0)
        digits.insert(0, "-");
    return QString::fromStdString(digits);
}

std::optional<QString> DecimalExt::ungroupedDigits(const QString& whole, const QString& group)
{
    if (group.isEmpty() || !whole.contains(group))
        return whole;
    const QStringList groups = whole.split(group);
    // The first group may have any length but zero, so "1234,567" passes. A trailing separator
    // leaves an empty last group, which fails the length test below. Only lengths are compared
    // here; decimalStringToBigInt has already checked the characters.
    if (groups.first().isEmpty())
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return std::nullopt;
    }
    return groups.join(QString());
}

BigRational DecimalExt::decimal(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return BigRational(0);
    const QString text = QString::number(*value, 'g', QLocale::FloatingPointShortest);
    return parseExactDecimal(text).value_or(BigRational(0));
}

QString StringToBigInt::removeHexHeading(const QString& text)
{
    return text.startsWith(QStringLiteral("0x")) ? text.mid(2) : text;
}

BigInt StringToBigInt::toBigInt(const QString& text)
{
    const QString s = removeHexHeading(text);
    if (s.isEmpty())
        throw FormatException(QStringLiteral("Invalid radix-16 number: ") + text.left(80));
    // Only hex digits after the one heading: "0x0xab" names no number.
    for (const QChar c : s) {
        // The heading is matched in lower case only, so "0X1f" arrives here whole and gives 0
        // because of its "X". A sign gives 0 too.
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return 0;
    }
    try {
        return ruv_web3::parseHexBigInt(s);
    } catch (const FormatException&) {
        return 0;
    }
}

std::optional<QString> hexStringRemoveHexHeading(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return StringToBigInt::removeHexHeading(*text);
}

// Unlike hexStringRemoveHexHeading, this turns an absent text into an empty one, so callers can't
// tell the two apart.
QString safeHexStringRemoveHexHeading(const std::optional<QString>& text)
{
    return text ? StringToBigInt::removeHexHeading(*text) : QString();
}

namespace {
QString removeCurrencyPrefix(const QString& id)
{
    return id.startsWith(QStringLiteral("0x")) ? id.mid(2) : id;
}
} // namespace

// The whole id must match once the optional "0x" is gone. An id accepted here also satisfies
// isRuvelantCurrency, while one accepted by isErcRUV satisfies isEthereumCurrency, as it starts
// with "01".
bool CurrencyIdExt::isMainRUV(const QString& currencyId)
{
    return removeCurrencyPrefix(currencyId) == QStringLiteral("000000000001");
}

bool CurrencyIdExt::isErcRUV(const QString& currencyId)
{
    return removeCurrencyPrefix(currencyId) == QStringLiteral("010000000003");
}

bool isRuvelantCurrency(const QString& id)
{
    return removeCurrencyPrefix(id).startsWith(QStringLiteral("00"));
}
bool isEthereumCurrency(const QString& id)
{
    return removeCurrencyPrefix(id).startsWith(QStringLiteral("01"));
}
bool isBitcoinCurrency(const QString& id)
{
    return removeCurrencyPrefix(id).startsWith(QStringLiteral("02"));
}

QString supportCurrency(const QLocale& locale)
{
    static const QStringList supported = {QStringLiteral("KRW"), QStringLiteral("USD"), QStringLiteral("VND"),
                                          QStringLiteral("CNY"), QStringLiteral("JPY"), QStringLiteral("EUR"),
                                          QStringLiteral("GBP"), QStringLiteral("HKD")};
    // Asks for the ISO code because the list holds codes, not symbols such as "$". A locale that
    // yields no code falls back to "USD" as well.
    const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
    return supported.contains(code) ? code : QStringLiteral("USD");
}
