/*
 * Turns the service records into JSON and back. Each `fromJson` and `toJson` hands its record to
 * the `json_fields` templates, which go through the record's `fields` list, so a key is added or
 * reordered there and not in these bodies. Two keys need their own readers, `readV` and
 * `readHttpStatus`, which `fields` passes along with the member. The remaining functions derive
 * values from fields already read: the joined text of a message and the bytes of a signature.
 */
#include "extinterface/ext_records.h"

#include <cmath>
#include <limits>

#include "ruv_web3/core/json_fields.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace extinterface {

namespace json_fields = ruv_web3::json_fields;

Order Order::fromJson(const QJsonObject& json)
{
    return json_fields::read<Order>(json);
}

OrderedJson Order::toJson() const
{
    return json_fields::write(*this);
}

Bill Bill::fromJson(const QJsonObject& json)
{
    return json_fields::read<Bill>(json);
}

OrderedJson Bill::toJson() const
{
    return json_fields::write(*this);
}

TypeData TypeData::fromJson(const QJsonObject& json)
{
    return json_fields::read<TypeData>(json);
}

OrderedJson TypeData::toJson() const
{
    return json_fields::write(*this);
}

OrderedJson PushOrder::toJson() const
{
    return json_fields::write(*this);
}

OrderedJson PushBill::toJson() const
{
    return json_fields::write(*this);
}

// Joins the stored fields with no separator, so their order is part of the result: "ab12",
// "1700000000" and no nonce give "ab121700000000null". It bypasses `ruvId()` and `timestamp()`,
// whose fallbacks "0x" and "0" would change the text.
QString Message::serializeValue() const
{
    const QString null = QStringLiteral("null");
    return storedRuvId.value_or(null) + storedTimestamp.value_or(null) + nonce.value_or(null);
}

Message Message::fromJson(const QJsonObject& json)
{
    return json_fields::read<Message>(json);
}

// Writes the stored fields, so an absent RuvID goes out as null and not as the "0x" of `ruvId()`.
OrderedJson Message::toJson() const
{
    return json_fields::write(*this);
}

// Decodes on each call; `fromJson` keeps the text as it came, so bad hex shows up only here. The
// length is not checked.
QByteArray Certificate::r() const
{
    return storedR ? ruv_web3::hexDecode(*storedR) : QByteArray();
}
QByteArray Certificate::s() const
{
    return storedS ? ruv_web3::hexDecode(*storedS) : QByteArray();
}

// Tells absent from unreadable: a missing key or null stays empty, while a bool, array or object
// gives 0 instead of throwing.
std::optional<qint64> Certificate::readV(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isDouble()) {
        // Integers are read exactly (a JSON integer is kept as a 64-bit one, never
        // through a double); a fraction or a number out of range is unreadable.
        constexpr qint64 unreadable = std::numeric_limits<qint64>::min();
        const qint64 exact = value.toInteger(unreadable);
        return exact == unreadable ? 0 : exact;
    }
    if (!value.isString())
        return value.isUndefined() || value.isNull() ? std::optional<qint64>() : std::optional<qint64>(0);
    const QString textForm = value.toString().trimmed();
    bool ok = false;
    qint64 parsed = 0;
    // "0x1b" and "27" both give 27; "1b" without the prefix fails as decimal and ends as 0.
    if (textForm.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        parsed = textForm.mid(2).toLongLong(&ok, 16);
    else
        parsed = textForm.toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

Certificate Certificate::fromJson(const QJsonObject& json)
{
    return json_fields::read<Certificate>(json);
}

// The form of "v" is not kept: one read from "0x1b" is written as the integer 27.
OrderedJson Certificate::toJson() const
{
    return json_fields::write(*this);
}

OrderedJson NonceRequest::toJson() const
{
    return json_fields::write(*this);
}

NonceResult NonceResult::fromJson(const QJsonObject& json)
{
    return json_fields::read<NonceResult>(json);
}

OrderedJson NonceResult::toJson() const
{
    return json_fields::write(*this);
}

NonceResponse NonceResponse::fromJson(const QJsonObject& json)
{
    return json_fields::read<NonceResponse>(json);
}

OrderedJson NonceResponse::toJson() const
{
    return json_fields::write(*this);
}

OrderedJson SendSignRequest::toJson() const
{
    return json_fields::write(*this);
}

Vumo Vumo::fromJson(const QJsonObject& json)
{
    return json_fields::read<Vumo>(json);
}

// An absent transaction list is written as null, although `unsignedRawTxs()` shows it as an empty
// list.
OrderedJson Vumo::toJson() const
{
    return json_fields::write(*this);
}

SendSignResult SendSignResult::fromJson(const QJsonObject& json)
{
    return json_fields::read<SendSignResult>(json);
}

OrderedJson SendSignResult::toJson() const
{
    return json_fields::write(*this);
}

// The result always holds a value. An empty "httpStatus" text still counts as present, so "code"
// is not consulted.
std::optional<QString> SendSignResponse::readHttpStatus(const QJsonObject& json, const QString& key)
{
    if (std::optional<QString> status = ruv_web3::json_read::optString(json, key))
        return status;
    const QJsonValue code = json.value(QStringLiteral("code"));
    // Whole numbers go through an integer, so 200 and 200.0 both give "200" and a large code gets
    // no exponent.
    if (code.isDouble() && std::floor(code.toDouble()) == code.toDouble())
        return QString::number(static_cast<qint64>(code.toDouble()));
    if (code.isDouble())
        return QString::number(code.toDouble());
    if (code.isString())
        return code.toString();
    if (code.isBool())
        return code.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Reached when "code" is missing, null, an array or an object.
    return QStringLiteral("null");
}

SendSignResponse SendSignResponse::fromJson(const QJsonObject& json)
{
    return json_fields::read<SendSignResponse>(json);
}

// A status taken from "code" is written under "httpStatus"; "code" itself is not written back.
OrderedJson SendSignResponse::toJson() const
{
    return json_fields::write(*this);
}

PullResult PullResult::fromJson(const QJsonObject& json)
{
    return json_fields::read<PullResult>(json);
}

OrderedJson PullResult::toJson() const
{
    return json_fields::write(*this);
}

PullResponse PullResponse::fromJson(const QJsonObject& json)
{
    return json_fields::read<PullResponse>(json);
}

OrderedJson PullResponse::toJson() const
{
    return json_fields::write(*this);
}

BgwSendRawTxResult BgwSendRawTxResult::fromJson(const QJsonObject& json)
{
    return json_fields::read<BgwSendRawTxResult>(json);
}

OrderedJson BgwSendRawTxResult::toJson() const
{
    return json_fields::write(*this);
}

} // namespace extinterface
