/*
 * Reads and writes single typed values of a JSON object. A reader looks up its key, accepts absent
 * or null without error, and throws an error naming the key for a value of another type; it tries
 * no conversion between types. The write() overloads go the other way, and objectOf() supplies the
 * objects to read from, out of a reply's text or a nested value.
 */
#include "utils/bitcoin/json_fields.h"

#include <limits>

#include <QJsonDocument>
#include <QJsonParseError>

namespace btc::json {
namespace {

JsonTypeError wrongType(const QString& key, const char* expected)
{
    return JsonTypeError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

} // namespace

QJsonObject objectOf(const QByteArray& jsonText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText, &error);
    // Checked first, since a failed parse gives an empty document that would otherwise be reported
    // as merely not an object.
    if (error.error != QJsonParseError::NoError)
        throw JsonTypeError(QStringLiteral("The reply is not JSON: ") + error.errorString());
    // Valid JSON can still be an array, such as [1,2].
    if (!document.isObject())
        throw JsonTypeError(QStringLiteral("The reply is not a JSON object"));
    return document.object();
}

QJsonObject objectOf(const QJsonValue& value, const QString& what)
{
    // Without this check toObject() would give an empty object for a mismatch, and all its fields
    // would pass as unset.
    if (!value.isObject())
        throw wrongType(what, "an object");
    return value.toObject();
}

std::optional<QString> readText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // An empty text is a set value, distinct from unset.
    if (!value.isString())
        throw wrongType(key, "a text");
    return value.toString();
}

std::optional<qint64> readInt(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // isDouble() holds for every JSON number, whole ones included; a quoted "12" is refused.
    if (!value.isDouble())
        throw wrongType(key, "an integer");
    // toInteger() gives its fallback for a fraction or a value outside 64 bits:
    // two different fallbacks tell that case apart from a true integer.
    const qint64 low = value.toInteger(std::numeric_limits<qint64>::min());
    // For 1.5, low is the minimum and high the maximum, so the read fails; for 42 both are 42. The
    // 64-bit limits themselves pass, as both calls then return the real value.
    const qint64 high = value.toInteger(std::numeric_limits<qint64>::max());
    if (low != high)
        throw wrongType(key, "an integer");
    return low;
}

std::optional<double> readNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw wrongType(key, "a number");
    return value.toDouble();
}

std::optional<bool> readFlag(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Just true and false pass; 0, 1 and "true" are refused.
    if (!value.isBool())
        throw wrongType(key, "a flag");
    return value.toBool();
}

QStringList readTexts(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw wrongType(key, "an array");
    QStringList out;
    for (const QJsonValue& element : value.toArray()) {
        // One wrong element fails the whole list. A null element counts as wrong, although null
        // for the key itself does not.
        if (!element.isString())
            throw wrongType(key, "an array of texts");
        out.append(element.toString());
    }
    return out;
}

QJsonValue write(const std::optional<QString>& value)
{
    // Null keeps the key in the object; inserting an undefined value would remove it.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue write(const std::optional<qint64>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue write(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue write(const std::optional<bool>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue write(const std::optional<QStringList>& value)
{
    // An empty list is written as [], distinct from null, though readTexts() turns both into an
    // empty list.
    return value ? QJsonValue(QJsonArray::fromStringList(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace btc::json
