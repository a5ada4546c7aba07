#pragma once

#include <array>
#include <iterator>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"

// The envelope of the Etherscan-style account API's list replies:
// {"status", "message", "result": [items]}. "status" and "message" are kept, not
// interpreted; "result" absent or null reads as an empty list.
template <typename Item> class ScanEnvelope {
public:
    // Reads the envelope. A "result" that is not a list fails the read. With
    // `skippedErrors` null, one item that cannot be read fails the whole read;
    // otherwise such an item is left out and its error text appended there.
    static ScanEnvelope fromJson(const QJsonObject& json, QStringList* skippedErrors = nullptr)
    {
        ScanEnvelope out;
        const QJsonValue result = json.value(QStringLiteral("result"));
        if (!result.isUndefined() && !result.isNull()) {
            if (!result.isArray())
                throw ruv_web3::TypeError(QStringLiteral("\"result\" is not a list"));
            for (const QJsonValue& element : result.toArray()) {
                try {
                    out.m_result.append(Item::fromJson(
                        ruv_web3::json_read::requireObject(element, QStringLiteral("result"))));
                } catch (const ruv_web3::TypeError& error) {
                    if (!skippedErrors)
                        throw;
                    skippedErrors->append(QString::fromStdString(error.what()));
                }
            }
        }
        out.m_status = ruv_web3::json_read::optString(json, QStringLiteral("status"));
        out.m_message = ruv_web3::json_read::optString(json, QStringLiteral("message"));
        return out;
    }

    ruv_web3::OrderedJson toJson() const
    {
        ruv_web3::OrderedJson items = ruv_web3::OrderedJson::array();
        for (const Item& item : m_result)
            items.append(item.toJson());
        return ruv_web3::OrderedJson::object(
            {{QStringLiteral("status"), ruv_web3::json_write::optional(m_status)},
             {QStringLiteral("message"), ruv_web3::json_write::optional(m_message)},
             {QStringLiteral("result"), items}});
    }

    const std::optional<QString>& status() const { return m_status; }
    const std::optional<QString>& message() const { return m_message; }
    const QList<Item>& result() const { return m_result; }

private:
    std::optional<QString> m_status;
    std::optional<QString> m_message;
    QList<Item> m_result;
};

// An item of the account API: a fixed list of keys, each an optional text.
// `Keys` supplies the key names in reading and writing order.
template <typename Keys> class ScanTextRecord {
public:
    static constexpr int kFieldCount = static_cast<int>(std::size(Keys::names));

    // The keys in the order of `Keys`, absent values as null.
    ruv_web3::OrderedJson toJson() const
    {
        ruv_web3::OrderedJson json = ruv_web3::OrderedJson::object();
        for (int i = 0; i < kFieldCount; ++i)
            json.insert(QLatin1String(Keys::names[i]), ruv_web3::json_write::optional(m_fields[i]));
        return json;
    }

    bool operator==(const ScanTextRecord&) const = default;

protected:
    void readFields(const QJsonObject& json)
    {
        for (int i = 0; i < kFieldCount; ++i)
            m_fields[i] = ruv_web3::json_read::optString(json, QLatin1String(Keys::names[i]));
    }
    const std::optional<QString>& field(int index) const { return m_fields[index]; }
    QString text(int index, const QString& fallback) const { return m_fields[index].value_or(fallback); }

private:
    std::array<std::optional<QString>, kFieldCount> m_fields;
};
