#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace ruv_web3 {

// A JSON value whose objects keep their members in insertion order. QJsonObject
// sorts its keys, but the nodes' request envelopes, the log lines, the stored
// reply bodies and the keystore records are written with their members in a fixed
// order.
class OrderedJson {
public:
    enum class Kind { Null, Bool, Integer, Double, String, Array, Object };
    using Member = QPair<QString, OrderedJson>;

    OrderedJson() = default;
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool value) : m_kind(Kind::Bool), m_bool(value) {}
    OrderedJson(int value) : m_kind(Kind::Integer), m_int(value) {}
    OrderedJson(qint64 value) : m_kind(Kind::Integer), m_int(value) {}
    OrderedJson(double value) : m_kind(Kind::Double), m_double(value) {}
    OrderedJson(const QString& value) : m_kind(Kind::String), m_string(value) {}
    OrderedJson(const char* value) : m_kind(Kind::String), m_string(QString::fromUtf8(value)) {}

    static OrderedJson array(const QList<OrderedJson>& items = {});
    static OrderedJson object(const QList<Member>& members = {});
    // Objects keep the order that QJsonObject gives them (sorted).
    static OrderedJson fromJsonValue(const QJsonValue& value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isString() const { return m_kind == Kind::String; }
    bool isObject() const { return m_kind == Kind::Object; }
    bool isArray() const { return m_kind == Kind::Array; }

    bool toBool() const { return m_bool; }
    qint64 toInteger() const { return m_int; }
    QString toString() const { return m_string; }

    // Array items and object members.
    const QList<OrderedJson>& items() const { return m_items; }
    const QList<Member>& members() const { return m_members; }

    // Adds an item to an array.
    OrderedJson& append(const OrderedJson& item);
    // Sets a member of an object: a present key keeps its place, a new one goes last.
    OrderedJson& insert(const QString& key, const OrderedJson& value);
    // The member's value, or null when the object has no such key.
    OrderedJson value(const QString& key) const;
    bool contains(const QString& key) const;

    // Compact JSON text in UTF-8 (no white space, non-ASCII characters as themselves).
    QByteArray toJson() const;
    QString toJsonText() const { return QString::fromUtf8(toJson()); }
    // The same value as Qt's JSON types (objects then lose their order).
    QJsonValue toJsonValue() const;
    QJsonObject toJsonObject() const { return toJsonValue().toObject(); }

    bool operator==(const OrderedJson& other) const;

private:
    void write(QByteArray& out) const;

    Kind m_kind = Kind::Null;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_string;
    QList<OrderedJson> m_items;
    QList<Member> m_members;
};

} // namespace ruv_web3
