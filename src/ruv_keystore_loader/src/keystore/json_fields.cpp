/*
 * Reads single JSON values with a strict type and tells absence from error. The three field
 * readers share one pattern: an empty optional for a missing or null key, an exception naming the
 * key for a wrong kind, otherwise the value. integerField leaves the number test to jsonInteger,
 * which reports a misfit by an empty optional.
 */
#include "ruv_keystore_loader/src/keystore/json_fields.h"

#include <QMetaType>
#include <QVariant>

#include "ruv_keystore_loader/src/keystore/keystore_error.h"

namespace ruv_keystore {
namespace {

[[noreturn]] void wrongKind(const QString& key)
{
    throw KeystoreException(QStringLiteral("invalid %1.").arg(key));
}

} // namespace

std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps a JSON number written as a whole number that fits 64 bits as an
    // integer, and every other number as a double.
    const QVariant variant = value.toVariant();
    // The stored type decides: 3 passes, 3.5 does not.
    if (variant.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return variant.toLongLong();
}

std::optional<QString> textField(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // QJsonObject::value gives Undefined for a key that is not there.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongKind(key);
    return value.toString();
}

std::optional<qint64> integerField(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const std::optional<qint64> number = jsonInteger(value);
    // The key is present by now, so an empty result means a wrong kind and not absence.
    if (!number)
        wrongKind(key);
    return number;
}

std::optional<QJsonObject> objectField(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        wrongKind(key);
    return value.toObject();
}

} // namespace ruv_keystore
