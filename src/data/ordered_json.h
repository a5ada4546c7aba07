#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// A JSON object that keeps its members in the order they were added.
// QJsonObject sorts its keys, but stored bodies and log lines list members in a
// fixed order, so models build their JSON with this and take the text from it.
class OrderedJson {
public:
    // Appends a member (a key added twice appears twice in the text; the object
    // form keeps the last value).
    OrderedJson& insert(const QString& key, const QJsonValue& value);
    OrderedJson& insert(const QString& key, const OrderedJson& nested);

    // Compact JSON text with the members in insertion order.
    QByteArray toJson() const;
    QString toJsonText() const { return QString::fromUtf8(toJson()); }
    // The same members as a QJsonObject (keys sorted by Qt).
    QJsonObject toObject() const { return object_; }

    bool isEmpty() const { return members_.isEmpty(); }

private:
    // Each member is kept already encoded as `"key":value`.
    QList<QByteArray> members_;
    QJsonObject object_;
};
