#include "widget/number_text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "utils/number_ext.h"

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
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        QString text = QString::fromLatin1(buffer, int(end - buffer));
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // Exponent form: mantissa without a needless ".0", exponent without leading zeros.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    return QString::fromStdString(mantissa) + QStringLiteral("e") +
           (exponent > 0 ? QStringLiteral("+") : QString()) + QString::number(exponent);
}

QString decimalPattern(double value, const QLocale& locale, int maxFractionDigits)
{
    QString text = locale.toString(value, 'f', maxFractionDigits);
    const QString point = locale.decimalPoint();
    const qsizetype at = text.lastIndexOf(point);
    if (at >= 0) {
        qsizetype cut = text.size();
        while (cut > at + point.size() && text.at(cut - 1) == locale.zeroDigit().at(0))
            --cut;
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
    const ruv_web3::BigInt scaled = ValueConverter::decimalToBigInt(value, digitsAfter);
    const bool negative = scaled < 0;
    QString digits = QString::fromStdString((negative ? ruv_web3::BigInt(-scaled) : scaled).str());
    if (digits.size() <= digitsAfter)
        digits = QString(digitsAfter - digits.size() + 1, QLatin1Char('0')) + digits;
    const QString whole = digits.left(digits.size() - digitsAfter);
    QString fraction = digits.right(digitsAfter);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString text;
    const bool grouped = !locale.numberOptions().testFlag(QLocale::OmitGroupSeparator);
    for (qsizetype i = 0; i < whole.size(); ++i) {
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

double readLocaleNumber(const QString& text, const QLocale& locale)
{
    QString plain = text;
    const QString point = locale.decimalPoint();
    if (plain.endsWith(point))
        plain.chop(point.size());
    bool ok = false;
    const double value = locale.toDouble(plain, &ok);
    return ok ? value : 0;
}

} // namespace number_text
