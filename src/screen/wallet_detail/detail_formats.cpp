#include "screen/wallet_detail/detail_formats.h"

#include <cmath>

#include <QRegularExpression>

#include "data/number_ext.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace detail_formats {

QString standardDateTimeText(const QDateTime& when)
{
    if (!when.isValid())
        return QStringLiteral("-");
    QString text = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (when.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

QString localDateTimeText(const QDateTime& when)
{
    if (!when.isValid())
        return QStringLiteral("-");
    return standardDateTimeText(when.toLocalTime());
}

QString grouped(const BigRational& value, int maxFraction)
{
    const BigInt scale = DecimalExt::pow10(maxFraction);
    const bool negative = value < 0;
    const BigRational magnitude = negative ? BigRational(-value) : value;
    const BigRational scaled = magnitude * scale;
    BigInt units = numerator(scaled) / denominator(scaled);
    if ((scaled - BigRational(units)) * 2 >= 1)
        units += 1;

    const BigInt whole = units / scale;
    BigInt fraction = units % scale;
    QString wholeText = QString::fromStdString(whole.str());
    for (int i = static_cast<int>(wholeText.size()) - 3; i > 0; i -= 3)
        wholeText.insert(i, QLatin1Char(','));

    QString fractionText;
    if (maxFraction > 0 && fraction != 0) {
        fractionText = QString::fromStdString(fraction.str()).rightJustified(maxFraction, QLatin1Char('0'));
        while (fractionText.endsWith(QLatin1Char('0')))
            fractionText.chop(1);
    }
    QString text = wholeText;
    if (!fractionText.isEmpty())
        text += QLatin1Char('.') + fractionText;
    if (negative && units != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString grouped(std::optional<double> value, int maxFraction)
{
    return grouped(DecimalExt::decimal(value), maxFraction);
}

QString exactDecimalText(const BigRational& value)
{
    return formatExactDecimal(value);
}

QString hexText(const BigInt& value)
{
    if (value < 0)
        return QLatin1Char('-') + ruv_web3::toHexString(-value);
    return ruv_web3::toHexString(value);
}

std::optional<BigInt> readInteger(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^0x[0-9a-fA-F]+$"));
    const QString trimmed = text.trimmed();
    if (decimal.match(trimmed).hasMatch())
        return BigInt(trimmed.toStdString());
    if (hex.match(trimmed).hasMatch())
        return ruv_web3::parseHexBigInt(trimmed.mid(2));
    return std::nullopt;
}

QString bare(const QString& text)
{
    return text.startsWith(QStringLiteral("0x")) ? text.mid(2) : text;
}

} // namespace detail_formats
