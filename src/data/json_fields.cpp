/*
 * Keeps JSON integers and fractions apart on reading, and writes each back in its own form.
 * JsonFields::number chooses which alternative a JsonNumber holds, and the class's methods branch
 * on it. Both JsonNumber::toString and textForm send fractions through doubleText, so the two
 * write a double alike.
 */
#include "data/json_fields.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

namespace {
// QJsonValue reports the type Double for integers too; the variant's type tells a stored 64-bit
// integer from a stored double.
bool holdsInteger(const QJsonValue& value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}
} // namespace

double JsonNumber::toDouble() const
{
    return isInteger() ? double(std::get<qint64>(value_)) : std::get<double>(value_);
}

ruv_web3::OrderedJson JsonNumber::toJson() const
{
    return isInteger() ? ruv_web3::OrderedJson(std::get<qint64>(value_))
                       : ruv_web3::OrderedJson(std::get<double>(value_));
}

QString JsonNumber::toString() const
{
    return isInteger() ? QString::number(std::get<qint64>(value_))
                       : JsonFields::doubleText(std::get<double>(value_));
}

JsonNumber JsonFields::number(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // Must come before the kind check: null and a missing key are not of type Double and would
    // throw there.
    if (value.isNull() || value.isUndefined())
        return JsonNumber(qint64(0));
    if (!value.isDouble())
        throw ruv_web3::TypeError(QStringLiteral("type '%1' is not a subtype of type 'num' of '%2'")
                                      .arg(ruv_web3::json_read::kindName(value), key));
    // Going through double would round integers beyond 2^53: 9007199254740993 would become
    // 9007199254740992.
    if (holdsInteger(value))
        return JsonNumber(value.toInteger());
    return JsonNumber(value.toDouble());
}

QString JsonFields::textForm(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return holdsInteger(value) ? QString::number(value.toInteger()) : doubleText(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString JsonFields::doubleText(double value)
{
    // Qt writes these values as "nan" and "inf", which hold neither a point nor an "e" and would
    // get ".0" appended below.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The double 2 comes out as "2" and becomes "2.0", so its text differs from the integer's;
    // "1e+21" stays as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
