#include "data/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The compact encoding of one JSON value: encode it as the only element of an
// array and drop the brackets, so escaping and number formatting stay Qt's.
QByteArray encodeValue(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

OrderedJson& OrderedJson::insert(const QString& key, const QJsonValue& value)
{
    members_.append(encodeValue(key) + ':' + encodeValue(value));
    object_.insert(key, value);
    return *this;
}

OrderedJson& OrderedJson::insert(const QString& key, const OrderedJson& nested)
{
    members_.append(encodeValue(key) + ':' + nested.toJson());
    object_.insert(key, nested.toObject());
    return *this;
}

QByteArray OrderedJson::toJson() const
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < members_.size(); ++i) {
        if (i > 0)
            text += ',';
        text += members_[i];
    }
    text += '}';
    return text;
}
