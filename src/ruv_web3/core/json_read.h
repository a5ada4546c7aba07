#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/ordered_json.h"

namespace ruv_web3 {

// A JSON value of another kind than the reader expects (a number where a text
// belongs, an array where an object belongs...), or a reply that is no JSON
// object at all. The one error of every JSON record reader.
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A JSON number that keeps the kind it was written as: an integer stays an
// integer, a fraction a double.
class JsonNumber {
public:
    JsonNumber() = default;
    JsonNumber(qint64 value) : value_(value) {}
    JsonNumber(int value) : value_(qint64(value)) {}
    JsonNumber(double value) : value_(value) {}

    bool isInteger() const { return std::holds_alternative<qint64>(value_); }
    double toDouble() const;
    OrderedJson toJson() const;
    QString toString() const;

    bool operator==(const JsonNumber&) const = default;

private:
    std::variant<qint64, double> value_ = qint64(0);
};

// Typed reads of JSON members. "Absent" means a missing key or a null value; a
// present value of another kind throws TypeError naming the key.
namespace json_read {

// Where a JSON text wrote numbers with a fraction or an exponent ("1.0", "1e0",
// "-0.0"). The decoder keeps such a number as an integer when its value is
// whole, so only the text tells "1.0" from "1". A default value knows of none
// (a body the wallet wrote itself).
class WrittenFractions {
public:
    WrittenFractions() = default;
    // The places of a JSON text that the decoder accepted, as JSON-pointer paths
    // ("/content/0/status"). For a repeated key the last value counts, as in the
    // decoded object.
    static WrittenFractions scan(const QByteArray& text);

    // The places inside the member `key` / the item `index` of this place.
    WrittenFractions at(const QString& key) const;
    WrittenFractions at(qsizetype index) const;
    // Whether the member `key` of this place is a number written with a fraction
    // or an exponent.
    bool contains(const QString& key) const;

private:
    WrittenFractions(std::shared_ptr<const QSet<QString>> paths, QString prefix);

    std::shared_ptr<const QSet<QString>> m_paths;
    QString m_prefix;
};

// A reply body's object together with where its numbers were written as fractions.
struct ParsedObject {
    QJsonObject object;
    WrittenFractions fractions;
};

// The JSON text decoded; throws FormatException with the decoder's message when it
// is no JSON. Any JSON value is accepted at the top level.
QJsonValue decode(const QByteArray& text);
// The object a reply body holds; TypeError when the body is no JSON or no object.
QJsonObject parseObject(const QByteArray& text);
// parseObject(), keeping where the text wrote fractions.
ParsedObject parseObjectKeepingKinds(const QByteArray& text);
// The value as an object; TypeError when it is anything else.
QJsonObject requireObject(const QJsonValue& value, const QString& what);

std::optional<QString> optString(const QJsonObject& object, const QString& key);
QString string(const QJsonObject& object, const QString& key, const QString& fallback);
// Integers only: a number with a fraction, or beyond 64 bits, is a TypeError.
std::optional<qint64> optInteger(const QJsonObject& object, const QString& key);
// The same, and a number written with a fraction or an exponent ("1.0", "1e2") is
// a TypeError too, whatever its value.
std::optional<qint64> optInteger(const QJsonObject& object, const QString& key,
                                 const WrittenFractions& fractions);
qint64 integer(const QJsonObject& object, const QString& key, qint64 fallback);
// Any JSON number, fractions included.
std::optional<double> optDouble(const QJsonObject& object, const QString& key);
std::optional<bool> optBool(const QJsonObject& object, const QString& key);
// A number as it was written (integer or fraction); the integer 0 when absent.
JsonNumber number(const QJsonObject& object, const QString& key);
// The text form of any value: a text unchanged, a number in decimal, true/false,
// a list or object as compact JSON, and "null" when absent.
QString textForm(const QJsonObject& object, const QString& key);
// An array whose items are all texts; absent gives an empty list.
QStringList stringList(const QJsonObject& object, const QString& key);
std::optional<QStringList> optStringList(const QJsonObject& object, const QString& key);
// An array whose items are all objects.
std::optional<QList<QJsonObject>> optObjectList(const QJsonObject& object, const QString& key);
// An array of records, each item read by Record::fromJson(const QJsonObject&).
template <typename Record>
std::optional<QList<Record>> optRecordList(const QJsonObject& object, const QString& key)
{
    const std::optional<QList<QJsonObject>> items = optObjectList(object, key);
    if (!items)
        return std::nullopt;
    QList<Record> out;
    for (const QJsonObject& item : *items)
        out.append(Record::fromJson(item));
    return out;
}
// The JSON kind's name as error texts give it ("String", "int", "Map"...).
QString kindName(const QJsonValue& value);

// Shortest round-trip decimal text of a double, always with a fraction or an
// exponent ("0.0", "2.5", "1e+21").
QString doubleText(double value);

} // namespace json_read

// Writers of optional values for OrderedJson records: an absent value is null.
namespace json_write {
OrderedJson optional(const std::optional<QString>& value);
OrderedJson optional(const std::optional<qint64>& value);
OrderedJson optional(const std::optional<double>& value);
OrderedJson optional(const std::optional<bool>& value);
OrderedJson optional(const std::optional<QStringList>& value);
OrderedJson texts(const QStringList& values);
// An array of the records' toJson(), or null when the list is absent.
template <typename Record> OrderedJson records(const std::optional<QList<Record>>& records)
{
    if (!records)
        return OrderedJson();
    OrderedJson array = OrderedJson::array();
    for (const Record& record : *records)
        array.append(record.toJson());
    return array;
}
} // namespace json_write
} // namespace ruv_web3
