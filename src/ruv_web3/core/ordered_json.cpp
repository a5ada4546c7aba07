/*
 * Builds, looks up, compares and writes JSON values whose objects keep their insertion order. The
 * kind tag decides which one of the value fields counts, and nested values are handled by
 * recursion through arrays and members. Text output goes through one growing byte buffer that the
 * whole tree appends to, while conversion to and from Qt's types copies the tree node by node.
 */
#include "ruv_web3/core/ordered_json.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ruv_web3 {

OrderedJson OrderedJson::array(const QList<OrderedJson>& items)
{
    OrderedJson json;
    json.m_kind = Kind::Array;
    json.m_items = items;
    return json;
}

// Members go through insert(), so a repeated key keeps its first place and takes its last value:
// a=1, b=2, a=3 gives a=3, b=2.
OrderedJson OrderedJson::object(const QList<Member>& members)
{
    OrderedJson json;
    json.m_kind = Kind::Object;
    for (const auto& member : members)
        json.insert(member.first, member.second);
    return json;
}

OrderedJson OrderedJson::fromJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return OrderedJson(value.toBool());
    // Qt reports one number type for integers and fractions, so the kind is chosen by value: 1.0
    // becomes the Integer 1, 2.5 stays a Double. The bound is 2^53, above which neighbouring
    // integers can share one double; whole numbers from there on stay Double.
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Qt keeps integers that fit in 53 bits exactly; keep them integers.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return OrderedJson(static_cast<qint64>(d));
        return OrderedJson(d);
    }
    case QJsonValue::String:
        return OrderedJson(value.toString());
    case QJsonValue::Array: {
        OrderedJson json = array();
        for (const QJsonValue& item : value.toArray())
            json.append(fromJsonValue(item));
        return json;
    }
    case QJsonValue::Object: {
        OrderedJson json = object();
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            json.insert(it.key(), fromJsonValue(it.value()));
        return json;
    }
    // Null and Undefined both end here and become null.
    default:
        return OrderedJson();
    }
}

// Switches the kind to Array whatever it was, so a default-constructed null can be filled
// directly. Returning the value itself lets calls be chained.
OrderedJson& OrderedJson::append(const OrderedJson& item)
{
    m_kind = Kind::Array;
    m_items.append(item);
    return *this;
}

// Keys are found by a linear scan, which keeps them unique without a separate index; building an
// object of n members therefore takes on the order of n squared comparisons. Like append(), it
// sets the kind, here to Object.
OrderedJson& OrderedJson::insert(const QString& key, const OrderedJson& value)
{
    m_kind = Kind::Object;
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = value;
            return *this;
        }
    }
    m_members.append({key, value});
    return *this;
}

// Returns a copy, so changing the result leaves this object as it was. A missing key and a member
// that holds null look the same here; contains() tells them apart.
OrderedJson OrderedJson::value(const QString& key) const
{
    for (const auto& member : m_members)
        if (member.first == key)
            return member.second;
    return OrderedJson();
}

bool OrderedJson::contains(const QString& key) const
{
    for (const auto& member : m_members)
        if (member.first == key)
            return true;
    return false;
}

namespace {
const char kHex[] = "0123456789abcdef";

void writeEscape(QByteArray& out, char16_t unit)
{
    out += "\\u";
    out += kHex[(unit >> 12) & 0xf];
    out += kHex[(unit >> 8) & 0xf];
    out += kHex[(unit >> 4) & 0xf];
    out += kHex[unit & 0xf];
}

// Expects a point of at least 0x80, because there is no one-byte branch; writeString() handles
// ASCII itself. Each branch writes the lead byte and the middle bytes, and the shared last line
// adds the final six bits. U+20AC takes the middle branch and gives e2 82 ac.
void writeUtf8(QByteArray& out, char32_t point)
{
    if (point < 0x800) {
        out += char(0xc0 | (point >> 6));
    } else if (point < 0x10000) {
        out += char(0xe0 | (point >> 12));
        out += char(0x80 | ((point >> 6) & 0x3f));
    } else {
        out += char(0xf0 | (point >> 18));
        out += char(0x80 | ((point >> 12) & 0x3f));
        out += char(0x80 | ((point >> 6) & 0x3f));
    }
    out += char(0x80 | (point & 0x3f));
}

// Written as Qt's own JSON writer does: non-ASCII characters as themselves in
// UTF-8, a lone surrogate (no character of its own) as a \u escape so that it
// reads back unchanged.
void writeString(QByteArray& out, const QString& text)
{
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            switch (u) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The remaining control characters have no short escape and may not stand raw in a
                // JSON string. 0x7f is not among them and is written as it is.
                if (u < 0x20)
                    writeEscape(out, u);
                else
                    out += char(u);
            }
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            writeUtf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            // The low half was consumed with the high one; without this step the next round would
            // write it again as a lone surrogate.
            ++i;
        } else if (QChar::isSurrogate(u)) {
            writeEscape(out, u);
        } else {
            writeUtf8(out, u);
        }
    }
    out += '"';
}
} // namespace

void OrderedJson::write(QByteArray& out) const
{
    switch (m_kind) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Bool:
        out += m_bool ? "true" : "false";
        break;
    case Kind::Integer:
        out += QByteArray::number(m_int);
        break;
    case Kind::Double: {
        // Qt's writer gives the shortest text that reads back the same number.
        QByteArray text = QJsonDocument(QJsonArray{m_double}).toJson(QJsonDocument::Compact);
        out += text.mid(1, text.size() - 2);
        break;
    }
    case Kind::String:
        writeString(out, m_string);
        break;
    case Kind::Array:
        out += '[';
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (i > 0)
                out += ',';
            m_items[i].write(out);
        }
        out += ']';
        break;
    case Kind::Object:
        out += '{';
        for (qsizetype i = 0; i < m_members.size(); ++i) {
            if (i > 0)
                out += ',';
            // Keys need the same escaping as string values.
            writeString(out, m_members[i].first);
            out += ':';
            m_members[i].second.write(out);
        }
        out += '}';
        break;
    }
}

QByteArray OrderedJson::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

QJsonValue OrderedJson::toJsonValue() const
{
    switch (m_kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::Bool:
        return m_bool;
    case Kind::Integer:
        return m_int;
    case Kind::Double:
        return m_double;
    case Kind::String:
        return m_string;
    case Kind::Array: {
        QJsonArray array;
        for (const auto& item : m_items)
            array.append(item.toJsonValue());
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        for (const auto& member : m_members)
            object.insert(member.first, member.second.toJsonValue());
        return object;
    }
    }
    // Each kind has returned above; this only gives the function a result on its last path.
    return QJsonValue();
}

// Kinds must match first, so the Integer 1 and the Double 1.0 differ. Only the field of the
// current kind is compared, and object members are compared as lists, so the same members in
// another order are unequal.
bool OrderedJson::operator==(const OrderedJson& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return m_bool == other.m_bool;
    case Kind::Integer:
        return m_int == other.m_int;
    case Kind::Double:
        return m_double == other.m_double;
    case Kind::String:
        return m_string == other.m_string;
    case Kind::Array:
        return m_items == other.m_items;
    case Kind::Object:
        return m_members == other.m_members;
    }
    return false;
}

} // namespace ruv_web3
