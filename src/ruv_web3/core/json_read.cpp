#include "ruv_web3/core/json_read.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "ruv_web3/utils/errors.h"

namespace ruv_web3::json_read {
namespace {
TypeError mismatch(const QString& key, const QJsonValue& value, const QString& expected)
{
    return TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                         .arg(kindName(value), expected, key));
}

bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }
} // namespace

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("Null");
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        return std::floor(d) == d ? QStringLiteral("int") : QStringLiteral("double");
    }
    case QJsonValue::String: return QStringLiteral("String");
    case QJsonValue::Array: return QStringLiteral("List<dynamic>");
    case QJsonValue::Object: return QStringLiteral("Map<String, dynamic>");
    default: return QStringLiteral("Null");
    }
}

QJsonValue decode(const QByteArray& text)
{
    // QJsonDocument reads only arrays and objects; wrapping the text reads any value.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1)
        throw FormatException(QStringLiteral("Unexpected JSON text: ") +
                              (error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not one value")));
    return document.array().at(0);
}

QJsonObject requireObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw mismatch(what, value, QStringLiteral("Map<String, dynamic>"));
    return value.toObject();
}

std::optional<QString> optString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw mismatch(key, value, QStringLiteral("String?"));
    return value.toString();
}

QString string(const QJsonObject& object, const QString& key, const QString& fallback)
{
    return optString(object, key).value_or(fallback);
}

std::optional<qint64> optInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    const double d = value.toDouble();
    if (!value.isDouble() || !std::isfinite(d) || std::floor(d) != d ||
        std::fabs(d) > 9007199254740992.0)
        throw mismatch(key, value, QStringLiteral("int?"));
    return static_cast<qint64>(d);
}

qint64 integer(const QJsonObject& object, const QString& key, qint64 fallback)
{
    return optInteger(object, key).value_or(fallback);
}

QStringList stringList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        throw mismatch(key, value, QStringLiteral("List<dynamic>?"));
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            throw mismatch(key, item, QStringLiteral("String"));
        list << item.toString();
    }
    return list;
}

} // namespace ruv_web3::json_read
