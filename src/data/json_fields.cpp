#include "data/json_fields.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

namespace {
QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return value.toVariant().typeId() == QMetaType::LongLong ? QStringLiteral("an integer")
                                                                 : QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongKind(const QString& key, const QString& expected, const QJsonValue& found)
{
    throw JsonTypeError(QStringLiteral("\"%1\": expected %2, found %3").arg(key, expected, kindName(found)));
}

bool missing(const QJsonValue& value)
{
    return value.isNull() || value.isUndefined();
}

bool holdsInteger(const QJsonValue& value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}
} // namespace

double JsonNumber::toDouble() const
{
    return isInteger() ? double(std::get<qint64>(value_)) : std::get<double>(value_);
}

QJsonValue JsonNumber::toJson() const
{
    return isInteger() ? QJsonValue(std::get<qint64>(value_)) : QJsonValue(std::get<double>(value_));
}

QString JsonNumber::toString() const
{
    return isInteger() ? QString::number(std::get<qint64>(value_))
                       : JsonFields::doubleText(std::get<double>(value_));
}

std::optional<QString> JsonFields::optionalText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (missing(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(key, QStringLiteral("a text"), value);
    return value.toString();
}

JsonNumber JsonFields::number(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (missing(value))
        return JsonNumber(qint64(0));
    if (!value.isDouble())
        wrongKind(key, QStringLiteral("a number"), value);
    if (holdsInteger(value))
        return JsonNumber(value.toInteger());
    return JsonNumber(value.toDouble());
}

qint64 JsonFields::integer(const QJsonObject& json, const QString& key, qint64 fallback)
{
    const QJsonValue value = json.value(key);
    if (missing(value))
        return fallback;
    if (!holdsInteger(value))
        wrongKind(key, QStringLiteral("an integer"), value);
    return value.toInteger();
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
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
