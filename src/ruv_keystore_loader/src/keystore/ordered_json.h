#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace ruv_keystore {

// A JSON object that keeps its keys in the order they were inserted. Keystore
// records are written with their keys in a fixed order, which QJsonObject (sorted
// keys) cannot keep.
class OrderedJsonObject {
public:
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    OrderedJsonObject& insert(const QString& key, const OrderedJsonObject& value);

    // Compact UTF-8 JSON text, keys in insertion order.
    QByteArray toJsonText() const;
    // The same content as a QJsonObject (whose keys are sorted).
    QJsonObject toJsonObject() const;

private:
    QList<QPair<QByteArray, QByteArray>> m_entries; // key text, value text
};

// Compact JSON text of a list of ordered objects.
QByteArray orderedJsonArrayText(const QList<OrderedJsonObject>& items);

// A JSON integer as a 64-bit value; nothing for a non-number or a number written
// with a fraction or an exponent, or one outside the 64-bit range.
std::optional<qint64> jsonInteger(const QJsonValue& value);

} // namespace ruv_keystore
