#pragma once

#include <optional>
#include <stdexcept>
#include <variant>

#include <QJsonObject>
#include <QString>

// A JSON member holds a value of another kind than the model expects.
class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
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
    QJsonValue toJson() const;
    QString toString() const;

    bool operator==(const JsonNumber&) const = default;

private:
    std::variant<qint64, double> value_ = qint64(0);
};

// Readers of one member of a decoded JSON object. A member that holds null counts
// as missing. A value of the wrong kind throws JsonTypeError naming the key.
namespace JsonFields {
// A text, or none when missing.
std::optional<QString> optionalText(const QJsonObject& json, const QString& key);
// A number, or the integer 0 when missing.
JsonNumber number(const QJsonObject& json, const QString& key);
// An integer, or `fallback` when missing; a fraction is a type error.
qint64 integer(const QJsonObject& json, const QString& key, qint64 fallback = 0);
// The text form of any value: a text unchanged, a number in decimal, true/false,
// a list or object as compact JSON, and "null" when missing.
QString textForm(const QJsonObject& json, const QString& key);
// Shortest round-trip decimal text of a double, always with a fraction or an
// exponent ("0.0", "2.5", "1e+21").
QString doubleText(double value);
} // namespace JsonFields
