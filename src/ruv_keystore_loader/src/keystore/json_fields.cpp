#include "ruv_keystore_loader/src/keystore/json_fields.h"

#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/ordered_json.h"

namespace ruv_keystore {
namespace {

[[noreturn]] void wrongKind(const QString& key)
{
    throw KeystoreException(QStringLiteral("invalid %1.").arg(key));
}

} // namespace

std::optional<QString> textField(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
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
