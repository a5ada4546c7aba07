#pragma once

#include <optional>

#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"

// Records that name each key once. A record lists its keys with its members in a
// static `fields(self, visit)`:
//
//     template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
//     {
//         visit("txHash", self.txHash);
//         visit("v", self.v, readV); // a key with a reading rule of its own
//     }
//
// json_fields::read walks it to fill a record from a JSON object, json_fields::write
// to write the record's keys in that order. Reading follows json_read: a missing key
// or null leaves an optional member absent, a value of another kind throws
// ruv_web3::TypeError naming the key, unknown keys are ignored. A nested record
// member reads a missing key or null as an empty record (as std::optional<record>,
// as absent), a list of records as an empty list. Absent members are written as null.
namespace ruv_web3::json_fields {

struct Reader;
struct Writer;

// A type whose members `fields` names.
template <typename R>
concept Record = requires(R& record)
{
    R::fields(record, [](const char*, auto&, const auto&...) {});
};

template <Record R> R read(const QJsonObject& json);
template <Record R> OrderedJson write(const R& record);

struct Reader {
    const QJsonObject& json;

    void operator()(const char* key, std::optional<QString>& field) const
    {
        field = json_read::optString(json, QLatin1String(key));
    }
    void operator()(const char* key, std::optional<qint64>& field) const
    {
        field = json_read::optInteger(json, QLatin1String(key));
    }
    void operator()(const char* key, std::optional<double>& field) const
    {
        field = json_read::optDouble(json, QLatin1String(key));
    }
    void operator()(const char* key, std::optional<bool>& field) const
    {
        field = json_read::optBool(json, QLatin1String(key));
    }
    void operator()(const char* key, std::optional<QStringList>& field) const
    {
        field = json_read::optStringList(json, QLatin1String(key));
    }
    template <Record R> void operator()(const char* key, R& field) const
    {
        const QJsonValue value = json.value(QLatin1String(key));
        field = read<R>(value.isUndefined() || value.isNull()
                            ? QJsonObject()
                            : json_read::requireObject(value, QLatin1String(key)));
    }
    template <Record R> void operator()(const char* key, std::optional<R>& field) const
    {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            field.reset();
        else
            field = read<R>(json_read::requireObject(value, QLatin1String(key)));
    }
    template <Record R> void operator()(const char* key, QList<R>& field) const
    {
        field.clear();
        for (const QJsonObject& item :
             json_read::optObjectList(json, QLatin1String(key)).value_or(QList<QJsonObject>()))
            field.append(read<R>(item));
    }
    // A key with a rule of its own: `rule(json, key)` gives the member's value.
    template <typename T, typename Rule> void operator()(const char* key, T& field, const Rule& rule) const
    {
        field = rule(json, QLatin1String(key));
    }
};

struct Writer {
    OrderedJson& json;

    void operator()(const char* key, const QString& field) const { json.insert(QLatin1String(key), field); }
    template <typename T> void operator()(const char* key, const std::optional<T>& field) const
    {
        json.insert(QLatin1String(key), json_write::optional(field));
    }
    template <Record R> void operator()(const char* key, const R& field) const
    {
        json.insert(QLatin1String(key), write(field));
    }
    template <Record R> void operator()(const char* key, const std::optional<R>& field) const
    {
        json.insert(QLatin1String(key), field ? write(*field) : OrderedJson());
    }
    template <Record R> void operator()(const char* key, const QList<R>& field) const
    {
        OrderedJson list = OrderedJson::array();
        for (const R& item : field)
            list.append(write(item));
        json.insert(QLatin1String(key), list);
    }
    // A reading rule does not change how the member is written.
    template <typename T, typename Rule> void operator()(const char* key, const T& field, const Rule&) const
    {
        (*this)(key, field);
    }
};

template <Record R> R read(const QJsonObject& json)
{
    R record;
    R::fields(record, Reader{json});
    return record;
}

template <Record R> OrderedJson write(const R& record)
{
    OrderedJson json = OrderedJson::object();
    R::fields(record, Writer{json});
    return json;
}

} // namespace ruv_web3::json_fields
