/*
 * Parses JSON text with Qt and reads typed values out of the objects by key. The opt readers treat
 * a missing key and null alike as absent, and refuse a value of another kind with a TypeError that
 * names the key; the readers with a fallback or default build on the same checks. Since a parsed
 * value no longer tells 1.0 from 1, a second walk over the same text can record the paths of
 * numbers written as fractions, and the stricter integer reader consults that record. The last
 * part turns numbers and optional values back into ordered JSON.
 */
#include "ruv_web3/core/json_read.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QVariant>

#include "ruv_web3/utils/errors.h"

namespace ruv_web3::json_read {
namespace {
// Only builds the exception; the caller throws it. The kind found comes from the value, the
// expected kind from the reader, so the two can be compared in one message.
TypeError mismatch(const QString& key, const QJsonValue& value, const QString& expected)
{
    return TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                         .arg(kindName(value), expected, key));
}

// QJsonObject::value() answers Undefined for a missing key, so this one test covers both a missing
// key and an explicit null.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// Asks how Qt stores the number: toVariant() gives a LongLong for one held as a 64-bit integer and
// a double otherwise. Such a value can be read with toInteger() without rounding.
bool holdsInteger(const QJsonValue& value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

// A key as a JSON-pointer path step: "~" as "~0", "/" as "~1".
QString pathStep(const QString& key)
{
    // The order matters: "~" goes first, or the "~" of a fresh "~1" would be escaped again. The
    // key "a/b~c" becomes "/a~1b~0c", so a slash inside a key cannot pass for a path separator.
    QString step = key;
    step.replace(QLatin1Char('~'), QStringLiteral("~0"));
    step.replace(QLatin1Char('/'), QStringLiteral("~1"));
    return QLatin1Char('/') + step;
}

// Walks a JSON text that the decoder accepted and notes the paths of the numbers
// written with '.', 'e' or 'E'. Each step moves forward, so a text that is not
// JSON after all ends the walk instead of looping.
class FractionScanner {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the scanner.
    explicit FractionScanner(const QByteArray& text) : m_text(text) {}

    // Meant for one call per scanner, since position and findings are not reset. The root value
    // has the empty path, and deeper paths grow from it: {"a":[1,2.5]} yields "/a/1".
    QSet<QString> run()
    {
        // The decoder passes over a leading byte-order mark.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        value(QString());
        return m_found;
    }

private:
    // Answers '\0' past the end, which matches no JSON token, so the callers can test the next
    // character without a bounds check of their own.
    char peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : '\0'; }

    void skipSpace()
    {
        while (m_pos < m_text.size() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }

    // Reads one value of any kind, recursing through object() and array(). It also skips the space
    // on both sides, so on return the callers can test directly for ',' or a closing bracket.
    void value(const QString& path)
    {
        // A repeated key: the later value replaces the earlier one.
        m_found.remove(path);
        skipSpace();
        switch (peek()) {
        case '{':
            object(path);
            break;
        case '[':
            array(path);
            break;
        case '"':
            string();
            break;
        default:
            scalar(path);
            break;
        }
        skipSpace();
    }

    // Starts on '{' and ends after the matching '}'. A key without a colon stops the walk of this
    // object at that point, leaving the paths found so far.
    void object(const QString& path)
    {
        ++m_pos; // '{'
        skipSpace();
        while (peek() == '"') {
            const QString key = string();
            skipSpace();
            if (peek() != ':')
                return;
            ++m_pos;
            value(path + pathStep(key));
            if (peek() != ',')
                break;
            ++m_pos;
            // The loop condition looks for the opening quote of the next key directly, so space
            // after the comma has to be gone by then.
            skipSpace();
        }
        if (peek() == '}')
            ++m_pos;
    }

    void array(const QString& path)
    {
        ++m_pos; // '['
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return;
        }
        // The index counts elements of every kind, not just numbers, so that paths agree with
        // positions in the parsed array: in ["x", 2.0] the number is noted as "/1".
        for (qsizetype index = 0; m_pos < m_text.size(); ++index) {
            value(path + QLatin1Char('/') + QString::number(index));
            if (peek() != ',')
                break;
            ++m_pos;
        }
        if (peek() == ']')
            ++m_pos;
    }

    // A string token, its escapes decoded (keys may be written with escapes).
    QString string()
    {
        ++m_pos; // '"'
        QString out;
        qsizetype runStart = m_pos;
        // Decodes the plain bytes between two escapes in one piece, so a multi-byte UTF-8
        // character is not split. Searching byte by byte for '"' and '\\' is sound because neither
        // occurs inside such a character.
        const auto flushRun = [&] { out += QString::fromUtf8(m_text.mid(runStart, m_pos - runStart)); };
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos);
            if (c == '"') {
                flushRun();
                ++m_pos;
                return out;
            }
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            flushRun();
            const char escaped = m_pos + 1 < m_text.size() ? m_text.at(m_pos + 1) : '\0';
            // Steps over the backslash and the character after it together, so an escaped quote is
            // not taken for the end of the string.
            m_pos += 2;
            switch (escaped) {
            case 'b':
                out += QLatin1Char('\b');
                break;
            case 'f':
                out += QLatin1Char('\f');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'u': {
                bool ok = false;
                const ushort unit = m_text.mid(m_pos, 4).toUShort(&ok, 16);
                if (ok)
                    out += QChar(unit);
                m_pos += 4;
                break;
            }
            default: // '"', '\\', '/'
                out += QLatin1Char(escaped);
                break;
            }
            runStart = m_pos;
        }
        // Reached when the text ends inside the string. An escape near the end may have moved the
        // position past it, so it is set back to the end.
        m_pos = m_text.size();
        return out;
    }

    // A number, true, false or null: up to the next separator.
    void scalar(const QString& path)
    {
        // The first character decides, because "true" and "false" contain an 'e' and would
        // otherwise count as numbers with an exponent.
        const bool isNumber = peek() == '-' || (peek() >= '0' && peek() <= '9');
        bool fraction = false;
        while (m_pos < m_text.size()) {
            const char c = peek();
            // The separator is left unread for the caller, which needs it to see whether the list
            // or object goes on.
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r')
                break;
            // It is the spelling that counts, not the value: 5.0 and 5e0 are both noted, 5 is not.
            fraction = fraction || c == '.' || c == 'e' || c == 'E';
            ++m_pos;
        }
        if (isNumber && fraction)
            m_found.insert(path);
    }

    const QByteArray& m_text;
    qsizetype m_pos = 0;
    // Full paths from the root, in the form that WrittenFractions builds for its lookups; both
    // sides must use pathStep() for keys.
    QSet<QString> m_found;
};
} // namespace

// A view of the set below one path. Views share the set through the pointer and differ in their
// prefix, so going deeper copies no paths.
WrittenFractions::WrittenFractions(std::shared_ptr<const QSet<QString>> paths, QString prefix)
    : m_paths(std::move(paths)), m_prefix(std::move(prefix))
{
}

// Does no validation, so the result is meaningful for text that a JSON parser has accepted. The
// temporary scanner finishes before this returns, and the result keeps no reference to the text.
WrittenFractions WrittenFractions::scan(const QByteArray& text)
{
    return WrittenFractions(std::make_shared<const QSet<QString>>(FractionScanner(text).run()), QString());
}

// Moves the view to a member, in step with the caller moving to the nested object. Whether the key
// exists is not checked; an unknown path simply matches nothing.
WrittenFractions WrittenFractions::at(const QString& key) const
{
    // A view without a set stays one at every depth, and contains() then answers false.
    if (!m_paths)
        return {};
    return WrittenFractions(m_paths, m_prefix + pathStep(key));
}

// Like the overload for keys, but for an array element, counted from 0 as in the scan.
WrittenFractions WrittenFractions::at(qsizetype index) const
{
    if (!m_paths)
        return {};
    return WrittenFractions(m_paths, m_prefix + QLatin1Char('/') + QString::number(index));
}

// Tests a direct member of the object this view stands at: for {"fee":1.0} the root view answers
// true for "fee", for {"fee":1} false.
bool WrittenFractions::contains(const QString& key) const
{
    return m_paths && m_paths->contains(m_prefix + pathStep(key));
}

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Goes by the value alone, so 2.0 is named "int" and 2.5 "double"; the spelling in the
        // text plays no part here.
        return std::floor(d) == d ? QStringLiteral("int") : QStringLiteral("double");
    }
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List<dynamic>");
    case QJsonValue::Object:
        return QStringLiteral("Map<String, dynamic>");
    // Undefined, the result of looking up a missing key, is named like null.
    default:
        return QStringLiteral("Null");
    }
}

QJsonValue decode(const QByteArray& text)
{
    // QJsonDocument reads only arrays and objects; wrapping the text reads any value.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    // The count catches what the brackets would let through: empty text becomes an empty array,
    // and "1,2" an array of two.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw FormatException(QStringLiteral("Unexpected JSON text: ") +
                              (error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not one value")));
    return document.array().at(0);
}

// Text that does not parse and JSON that is no object, such as an array, both end in TypeError,
// unlike decode(), which throws FormatException.
QJsonObject parseObject(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw TypeError(QStringLiteral("The reply is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw TypeError(QStringLiteral("The reply is not a JSON object"));
    return document.object();
}

ParsedObject parseObjectKeepingKinds(const QByteArray& text)
{
    // Parsing comes first, since it throws on bad text and the scan relies on text that was
    // accepted.
    QJsonObject object = parseObject(text);
    return ParsedObject{std::move(object), WrittenFractions::scan(text)};
}

// Null and a missing value are refused too; callers that allow them test before calling. The
// second argument serves only for the message.
QJsonObject requireObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw mismatch(what, value, QStringLiteral("Map<String, dynamic>"));
    return value.toObject();
}

std::optional<QString> optString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw mismatch(key, value, QStringLiteral("String?"));
    return value.toString();
}

// The fallback stands in for a missing key or null only. An empty string is returned as it is, and
// a value of another kind still throws.
QString string(const QJsonObject& object, const QString& key, const QString& fallback)
{
    return optString(object, key).value_or(fallback);
}

std::optional<qint64> optInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isDouble())
        throw mismatch(key, value, QStringLiteral("int?"));
    // toInteger() answers with its fallback for a fraction or a value beyond 64
    // bits; two different fallbacks tell that apart from a true integer.
    const qint64 low = value.toInteger(std::numeric_limits<qint64>::min());
    // For 7 both calls give 7; for 1.5 one gives the smallest and the other the largest 64-bit
    // integer. A true value equal to either limit still passes, as both calls then return it.
    const qint64 high = value.toInteger(std::numeric_limits<qint64>::max());
    if (low != high)
        throw mismatch(key, value, QStringLiteral("int?"));
    return low;
}

std::optional<qint64> optInteger(const QJsonObject& object, const QString& key,
                                 const WrittenFractions& fractions)
{
    // This call already refuses 1.5 and returns nothing for an absent key. What remains for the
    // check below is a whole number written as 5.0 or 5e0. The fractions view must stand at the
    // same object as the one read.
    const std::optional<qint64> value = optInteger(object, key);
    if (value && fractions.contains(key))
        throw TypeError(QStringLiteral("type 'double' is not a subtype of type 'int?' of '%1'").arg(key));
    return value;
}

// Accepts integers as well; those beyond 2^53 may be rounded by the conversion to double.
std::optional<double> optDouble(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isDouble())
        throw mismatch(key, value, QStringLiteral("num?"));
    return value.toDouble();
}

std::optional<bool> optBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isBool())
        throw mismatch(key, value, QStringLiteral("bool?"));
    return value.toBool();
}

JsonNumber number(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // The default is an integer zero, so it prints as "0" and not as "0.0".
    if (isAbsent(value))
        return JsonNumber(qint64(0));
    if (!value.isDouble())
        throw mismatch(key, value, QStringLiteral("num"));
    // Keeps integers out of double: 9007199254740993 (2^53 + 1) would come back as
    // 9007199254740992.
    if (holdsInteger(value))
        return JsonNumber(value.toInteger());
    return JsonNumber(value.toDouble());
}

// Accepts every kind instead of throwing. Strings come without quotes, arrays and objects as
// compact JSON, and a missing key gives the same text "null" as an explicit null.
QString textForm(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return holdsInteger(value) ? QString::number(value.toInteger()) : doubleText(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest digits that read back as the same double, so 0.1 stays "0.1".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Marks a whole value as a double: 3 becomes "3.0". A text with an exponent, such as "1e+22",
    // is left alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

qint64 integer(const QJsonObject& object, const QString& key, qint64 fallback)
{
    return optInteger(object, key).value_or(fallback);
}

// An absent key and an empty array both give an empty list; optStringList() is the one that tells
// them apart.
QStringList stringList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        throw mismatch(key, value, QStringLiteral("List<dynamic>?"));
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        // One element of another kind, null included, fails the whole list; the message names the
        // list's key, not the position.
        if (!item.isString())
            throw mismatch(key, item, QStringLiteral("String"));
        list << item.toString();
    }
    return list;
}

std::optional<QStringList> optStringList(const QJsonObject& object, const QString& key)
{
    // Only absence is settled here; the kind checks on the array and its elements are left to
    // stringList().
    if (isAbsent(object.value(key)))
        return std::nullopt;
    return stringList(object, key);
}

std::optional<QList<QJsonObject>> optObjectList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isArray())
        throw mismatch(key, value, QStringLiteral("List<dynamic>?"));
    QList<QJsonObject> out;
    // The elements are as strict as the list: a null among them throws instead of being skipped.
    for (const QJsonValue& item : value.toArray())
        out.append(requireObject(item, key));
    return out;
}

} // namespace ruv_web3::json_read

namespace ruv_web3 {

double JsonNumber::toDouble() const
{
    // The test must match the alternative held, as std::get throws for the other one. Large
    // integers may lose their last digits here, which toJson() and toString() avoid.
    return isInteger() ? double(std::get<qint64>(value_)) : std::get<double>(value_);
}

OrderedJson JsonNumber::toJson() const
{
    return isInteger() ? OrderedJson(std::get<qint64>(value_)) : OrderedJson(std::get<double>(value_));
}

// The kind stays visible in the text: integer 5 gives "5", double 5 gives "5.0".
QString JsonNumber::toString() const
{
    return isInteger() ? QString::number(std::get<qint64>(value_))
                       : json_read::doubleText(std::get<double>(value_));
}

namespace json_write {
// A default-constructed OrderedJson stands for null, so an absent value keeps its key in the
// output; the overloads below follow the same rule.
OrderedJson optional(const std::optional<QString>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
OrderedJson optional(const std::optional<qint64>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
OrderedJson optional(const std::optional<double>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
OrderedJson optional(const std::optional<bool>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
OrderedJson optional(const std::optional<QStringList>& value)
{
    // An absent list becomes null, while a present but empty one becomes an empty array.
    return value ? texts(*value) : OrderedJson();
}

OrderedJson texts(const QStringList& values)
{
    // Starts from an explicit array, so a list without elements is still written as an array and
    // not as null.
    OrderedJson array = OrderedJson::array();
    for (const QString& value : values)
        array.append(value);
    return array;
}
} // namespace json_write

} // namespace ruv_web3
