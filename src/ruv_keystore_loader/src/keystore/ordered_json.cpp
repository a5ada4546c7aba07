#include "ruv_keystore_loader/src/keystore/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QVariant>

namespace ruv_keystore {
namespace {

// Qt writes single values only inside a document: write a one-element array and
// keep what is between its brackets.
QByteArray valueText(const QJsonValue& value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    m_entries.append({valueText(key), valueText(value)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    m_entries.append({valueText(key), value.toJsonText()});
    return *this;
}

QByteArray OrderedJsonObject::toJsonText() const
{
    QByteArray text("{");
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(m_entries[i].first).append(':').append(m_entries[i].second);
    }
    text.append('}');
    return text;
}

QJsonObject OrderedJsonObject::toJsonObject() const
{
    return QJsonDocument::fromJson(toJsonText()).object();
}

QByteArray orderedJsonArrayText(const QList<OrderedJsonObject>& items)
{
    QByteArray text("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(items[i].toJsonText());
    }
    text.append(']');
    return text;
}

std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps a JSON number written as a whole number that fits 64 bits as an
    // integer, and every other number as a double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return variant.toLongLong();
}

} // namespace ruv_keystore
