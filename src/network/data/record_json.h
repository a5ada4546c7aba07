#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// Typed reads of the members of outside services' JSON records. A missing key or
// a null value is "absent"; a present value of another kind throws JsonTypeError
// naming the key. Nothing is converted between kinds.
namespace record_json {

class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The object a reply body holds; JsonTypeError when the body is not JSON or not an object.
QJsonObject parseObject(const QByteArray& text);
// The value as an object; JsonTypeError naming `what` when it is anything else.
QJsonObject requireObject(const QJsonValue& value, const QString& what);

std::optional<QString> optText(const QJsonObject& object, const QString& key);
// A whole number within 64 bits; a fraction is a JSON type error.
std::optional<qint64> optInteger(const QJsonObject& object, const QString& key);
// An array whose elements are all texts.
std::optional<QStringList> optTextList(const QJsonObject& object, const QString& key);
// An array whose elements are all objects.
std::optional<QList<QJsonObject>> optObjectList(const QJsonObject& object, const QString& key);

// Writers: an absent value is written as null.
QJsonValue write(const std::optional<QString>& value);
QJsonValue write(const std::optional<qint64>& value);

} // namespace record_json
