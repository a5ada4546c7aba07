#pragma once

#include <array>
#include <iterator>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "network/data/record_json.h"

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
                throw record_json::JsonTypeError(QStringLiteral("\"result\" is not a list"));
            for (const QJsonValue& element : result.toArray()) {
                try {
                    out.m_result.append(
                        Item::fromJson(record_json::requireObject(element, QStringLiteral("result"))));
                } catch (const record_json::JsonTypeError& error) {
                    if (!skippedErrors)
                        throw;
                    skippedErrors->append(QString::fromStdString(error.what()));
                }
            }
        }
        out.m_status = record_json::optText(json, QStringLiteral("status"));
        out.m_message = record_json::optText(json, QStringLiteral("message"));
        return out;
    }

    QJsonObject toJson() const
    {
        QJsonArray items;
        for (const Item& item : m_result)
            items.append(item.toJson());
        return QJsonObject{{QStringLiteral("status"), record_json::write(m_status)},
                           {QStringLiteral("message"), record_json::write(m_message)},
                           {QStringLiteral("result"), items}};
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

    QJsonObject toJson() const
    {
        QJsonObject json;
        for (int i = 0; i < kFieldCount; ++i)
            json.insert(QLatin1String(Keys::names[i]), record_json::write(m_fields[i]));
        return json;
    }

    bool operator==(const ScanTextRecord&) const = default;

protected:
    void readFields(const QJsonObject& json)
    {
        for (int i = 0; i < kFieldCount; ++i)
            m_fields[i] = record_json::optText(json, QLatin1String(Keys::names[i]));
    }
    const std::optional<QString>& field(int index) const { return m_fields[index]; }
    QString text(int index, const QString& fallback) const { return m_fields[index].value_or(fallback); }

private:
    std::array<std::optional<QString>, kFieldCount> m_fields;
};
