#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Typed reads of keystore JSON. A missing or null key gives nothing; a key that
// holds a value of another kind throws KeystoreException "invalid <key>.".
namespace ruv_keystore {

std::optional<QString> textField(const QJsonObject& json, const QString& key);
std::optional<qint64> integerField(const QJsonObject& json, const QString& key);
std::optional<QJsonObject> objectField(const QJsonObject& json, const QString& key);

// A JSON integer as a 64-bit value; nothing for a non-number or a number written
// with a fraction or an exponent, or one outside the 64-bit range.
std::optional<qint64> jsonInteger(const QJsonValue& value);

} // namespace ruv_keystore
