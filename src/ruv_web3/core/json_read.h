#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace ruv_web3 {

// A JSON value of another kind than the reader expects (a number where a text
// belongs, an array where an object belongs...).
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Typed reads of JSON members. "Absent" means a missing key or a null value; a
// present value of another kind throws TypeError naming the key.
namespace json_read {

// The JSON text decoded; throws FormatException with the decoder's message when it
// is no JSON. Any JSON value is accepted at the top level.
QJsonValue decode(const QByteArray& text);
// The value as an object; TypeError when it is anything else.
QJsonObject requireObject(const QJsonValue& value, const QString& what);

std::optional<QString> optString(const QJsonObject& object, const QString& key);
QString string(const QJsonObject& object, const QString& key, const QString& fallback);
// Integers only: a number with a fraction, or beyond 2^53, is a TypeError.
std::optional<qint64> optInteger(const QJsonObject& object, const QString& key);
qint64 integer(const QJsonObject& object, const QString& key, qint64 fallback);
// An array whose items are all texts; absent gives an empty list.
QStringList stringList(const QJsonObject& object, const QString& key);
// The JSON kind's name as error texts give it ("String", "int", "Map"...).
QString kindName(const QJsonValue& value);

} // namespace json_read
} // namespace ruv_web3
