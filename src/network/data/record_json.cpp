/*
 * Reads members of JSON objects strictly by kind and writes optional values back. Each opt reader
 * sorts out absent values first, then checks the kind and only then converts, because Qt's own
 * converters would silently turn a wrong kind into an empty or default value.
 */
#include "network/data/record_json.h"

#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace record_json {
namespace {

// QJsonObject::value() gives Undefined for a missing key, while a written null arrives as Null.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

JsonTypeError wrongKind(const QString& key, const char* expected)
{
    return JsonTypeError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

} // namespace

QJsonObject parseObject(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Tested before isObject(), since broken text also yields a document that is no object and
    // would be reported as the wrong fault.
    if (error.error != QJsonParseError::NoError)
        throw JsonTypeError(QStringLiteral("The reply is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw JsonTypeError(QStringLiteral("The reply is not a JSON object"));
    return document.object();
}

QJsonObject requireObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw wrongKind(what, "an object");
    return value.toObject();
}

std::optional<QString> optText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw wrongKind(key, "a text");
    return value.toString();
}

std::optional<qint64> optInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    // A number in quotes, such as "12", is a string and is refused here.
    if (!value.isDouble())
        throw wrongKind(key, "an integer");
    // toInteger() answers with its fallback for a fraction or a value beyond 64
    // bits; two different fallbacks tell that apart from a true integer.
    const qint64 low = value.toInteger(std::numeric_limits<qint64>::min());
    // For 1.5 the two calls give the lowest and the highest qint64, which differ, so it is
    // refused; for 7 both give 7.
    const qint64 high = value.toInteger(std::numeric_limits<qint64>::max());
    if (low != high)
        throw wrongKind(key, "an integer");
    return low;
}

std::optional<QStringList> optTextList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isArray())
        throw wrongKind(key, "a list");
    // An empty array gives an empty list, which callers can tell from nullopt.
    QStringList out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            throw wrongKind(key, "a list of texts");
        out.append(element.toString());
    }
    return out;
}

std::optional<QList<QJsonObject>> optObjectList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isArray())
        throw wrongKind(key, "a list");
    QList<QJsonObject> out;
    for (const QJsonValue& element : value.toArray()) {
        // A null element is refused too: null counts as absent only for the member itself.
        if (!element.isObject())
            throw wrongKind(key, "a list of objects");
        out.append(element.toObject());
    }
    return out;
}

// The key stays in the written object, and optText() reads its null back as nullopt.
QJsonValue write(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue write(const std::optional<qint64>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace record_json
