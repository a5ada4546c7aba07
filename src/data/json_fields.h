#pragma once

#include <variant>

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"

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
    ruv_web3::OrderedJson toJson() const;
    QString toString() const;

    bool operator==(const JsonNumber&) const = default;

private:
    std::variant<qint64, double> value_ = qint64(0);
};

// Readers of JSON members that the chain client's json_read does not cover. A
// member that holds null counts as missing; a value of the wrong kind throws
// ruv_web3::TypeError naming the key.
namespace JsonFields {
// A number, or the integer 0 when missing.
JsonNumber number(const QJsonObject& json, const QString& key);
// The text form of any value: a text unchanged, a number in decimal, true/false,
// a list or object as compact JSON, and "null" when missing.
QString textForm(const QJsonObject& json, const QString& key);
// Shortest round-trip decimal text of a double, always with a fraction or an
// exponent ("0.0", "2.5", "1e+21").
QString doubleText(double value);
} // namespace JsonFields
