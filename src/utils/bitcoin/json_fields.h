#pragma once

#include <optional>
#include <stdexcept>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

// Reading and writing the optional fields of the Bitcoin reply records: an absent
// key or JSON null leaves a field unset, a value of another JSON type fails the read.
namespace btc::json {

class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The object a JSON text or value holds; JsonTypeError for anything else.
QJsonObject objectOf(const QByteArray& jsonText);
QJsonObject objectOf(const QJsonValue& value, const QString& what);

std::optional<QString> readText(const QJsonObject& object, const QString& key);
std::optional<qint64> readInt(const QJsonObject& object, const QString& key);
// Any JSON number, fractions included.
std::optional<double> readNumber(const QJsonObject& object, const QString& key);
std::optional<bool> readFlag(const QJsonObject& object, const QString& key);
// Absent or null gives an empty list, never an unset one.
QStringList readTexts(const QJsonObject& object, const QString& key);

template <typename Record>
std::optional<QList<Record>> readRecords(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray())
        throw JsonTypeError(QStringLiteral("\"%1\" is not an array").arg(key));
    QList<Record> out;
    for (const QJsonValue& element : value.toArray())
        out.append(Record::fromJson(objectOf(element, key)));
    return out;
}

QJsonValue write(const std::optional<QString>& value);
QJsonValue write(const std::optional<qint64>& value);
QJsonValue write(const std::optional<double>& value);
QJsonValue write(const std::optional<bool>& value);
QJsonValue write(const std::optional<QStringList>& value);

template <typename Record> QJsonValue writeRecords(const std::optional<QList<Record>>& records)
{
    if (!records)
        return QJsonValue(QJsonValue::Null);
    QJsonArray array;
    for (const Record& record : *records)
        array.append(record.toJson());
    return array;
}

} // namespace btc::json
