#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// Typed reads of keystore JSON. A missing or null key gives nothing; a key that
// holds a value of another kind throws KeystoreException "invalid <key>.".
namespace ruv_keystore {

std::optional<QString> textField(const QJsonObject& json, const QString& key);
std::optional<qint64> integerField(const QJsonObject& json, const QString& key);
std::optional<QJsonObject> objectField(const QJsonObject& json, const QString& key);

} // namespace ruv_keystore
