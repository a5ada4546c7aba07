#include "extinterface/ext_records.h"

#include <cmath>
#include <limits>

#include <QJsonArray>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace extinterface {
namespace {
namespace jr = ruv_web3::json_read;

std::optional<QString> text(const QJsonObject& json, const char* key)
{
    return jr::optString(json, QString::fromLatin1(key));
}

std::optional<qint64> integer(const QJsonObject& json, const char* key)
{
    return jr::optInteger(json, QString::fromLatin1(key));
}

// A nested object: {} when missing or null, TypeError for another kind.
QJsonObject nested(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QString::fromLatin1(key));
    if (value.isUndefined() || value.isNull())
        return {};
    return jr::requireObject(value, QString::fromLatin1(key));
}

OrderedJson opt(const std::optional<QString>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
OrderedJson opt(const std::optional<qint64>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}

OrderedJson::Member m(const char* key, const OrderedJson& value)
{
    return {QString::fromLatin1(key), value};
}

// "v": an integer, or a text read as decimal or "0x" hex; otherwise 0.
std::optional<qint64> readV(const QJsonObject& json)
{
    const QJsonValue value = json.value(QStringLiteral("v"));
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
    if (textForm.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        parsed = textForm.mid(2).toLongLong(&ok, 16);
    else
        parsed = textForm.toLongLong(&ok, 10);
    return ok ? parsed : 0;
}
} // namespace

Order Order::fromJson(const QJsonObject& json)
{
    return Order{text(json, "input"), text(json, "orderDes"), text(json, "orderNum")};
}

OrderedJson Order::toJson() const
{
    return OrderedJson::object(
        {m("input", opt(input)), m("orderDes", opt(orderDes)), m("orderNum", opt(orderNum))});
}

Bill Bill::fromJson(const QJsonObject& json)
{
    Bill bill;
    bill.billingDes = text(json, "billingDes");
    bill.billingNum = text(json, "billingNum");
    const QJsonValue orders = json.value(QStringLiteral("orders"));
    if (!orders.isUndefined() && !orders.isNull()) {
        if (!orders.isArray())
            throw ruv_web3::TypeError(
                QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>?' of 'orders'")
                    .arg(jr::kindName(orders)));
        for (const QJsonValue& order : orders.toArray())
            bill.orders.append(Order::fromJson(jr::requireObject(order, QStringLiteral("orders"))));
    }
    bill.storeName = text(json, "storeName");
    return bill;
}

OrderedJson Bill::toJson() const
{
    OrderedJson list = OrderedJson::array();
    for (const Order& order : orders)
        list.append(order.toJson());
    return OrderedJson::object({m("billingDes", opt(billingDes)), m("billingNum", opt(billingNum)),
                                m("orders", list), m("storeName", opt(storeName))});
}

TypeData TypeData::fromJson(const QJsonObject& json)
{
    TypeData data;
    data.session = text(json, "session");
    data.callback = text(json, "callback");
    data.endpoint = text(json, "endpoint");
    data.contract = text(json, "contract");
    data.qtk = text(json, "qtk");
    data.method = text(json, "method");
    data.scope = text(json, "scope");
    data.pull = text(json, "pull");
    data.bill = Bill::fromJson(nested(json, "bill"));
    return data;
}

OrderedJson TypeData::toJson() const
{
    return OrderedJson::object({m("session", opt(session)), m("callback", opt(callback)),
                                m("endpoint", opt(endpoint)), m("contract", opt(contract)),
                                m("qtk", opt(qtk)), m("method", opt(method)), m("scope", opt(scope)),
                                m("pull", opt(pull)), m("bill", bill.toJson())});
}

OrderedJson PushOrder::toJson() const
{
    return OrderedJson::object({m("orderNum", opt(orderNum)), m("rawTx", opt(rawTx))});
}

OrderedJson PushBill::toJson() const
{
    OrderedJson list = OrderedJson::array();
    for (const PushOrder& order : orders)
        list.append(order.toJson());
    return OrderedJson::object({m("billingNum", opt(billingNum)), m("orders", list)});
}

QString Message::serializeValue() const
{
    const QString null = QStringLiteral("null");
    return storedRuvId.value_or(null) + storedTimestamp.value_or(null) + nonce.value_or(null);
}

Message Message::fromJson(const QJsonObject& json)
{
    return Message(text(json, "ruvId"), text(json, "timestamp"), text(json, "nonce"));
}

OrderedJson Message::toJson() const
{
    return OrderedJson::object(
        {m("ruvId", opt(storedRuvId)), m("timestamp", opt(storedTimestamp)), m("nonce", opt(nonce))});
}

QByteArray Certificate::r() const
{
    return storedR ? ruv_web3::hexDecode(*storedR) : QByteArray();
}
QByteArray Certificate::s() const
{
    return storedS ? ruv_web3::hexDecode(*storedS) : QByteArray();
}

Certificate Certificate::fromJson(const QJsonObject& json)
{
    return Certificate(text(json, "ruvId"), readV(json), text(json, "r"), text(json, "s"));
}

OrderedJson Certificate::toJson() const
{
    return OrderedJson::object(
        {m("ruvId", opt(ruvId)), m("v", opt(storedV)), m("r", opt(storedR)), m("s", opt(storedS))});
}

OrderedJson NonceRequest::toJson() const
{
    return OrderedJson::object({m("serviceId", serviceId), m("message", message.toJson())});
}

NonceResult NonceResult::fromJson(const QJsonObject& json)
{
    return NonceResult{text(json, "serviceId"), Message::fromJson(nested(json, "message")),
                       Certificate::fromJson(nested(json, "sign"))};
}

OrderedJson NonceResult::toJson() const
{
    return OrderedJson::object(
        {m("serviceId", opt(serviceId)), m("message", message.toJson()), m("sign", sign.toJson())});
}

NonceResponse NonceResponse::fromJson(const QJsonObject& json)
{
    return NonceResponse{text(json, "httpStatus"), text(json, "message"),
                         NonceResult::fromJson(nested(json, "result"))};
}

OrderedJson NonceResponse::toJson() const
{
    return OrderedJson::object(
        {m("httpStatus", opt(httpStatus)), m("message", opt(message)), m("result", result.toJson())});
}

OrderedJson SendSignRequest::toJson() const
{
    return OrderedJson::object(
        {m("serviceId", serviceId), m("message", message.toJson()), m("sign", sign.toJson())});
}

Vumo Vumo::fromJson(const QJsonObject& json)
{
    Vumo vumo;
    vumo.callback = text(json, "callback");
    vumo.endpoint = text(json, "endpoint");
    vumo.contract = text(json, "contract");
    vumo.qtk = integer(json, "qtk");
    vumo.method = integer(json, "method");
    vumo.unsignedRawTx = text(json, "unsignedRawTx");
    const QJsonValue list = json.value(QStringLiteral("unsignedRawTxs"));
    if (!list.isUndefined() && !list.isNull())
        vumo.storedUnsignedRawTxs = jr::stringList(json, QStringLiteral("unsignedRawTxs"));
    return vumo;
}

OrderedJson Vumo::toJson() const
{
    OrderedJson list;
    if (storedUnsignedRawTxs) {
        list = OrderedJson::array();
        for (const QString& item : *storedUnsignedRawTxs)
            list.append(item);
    }
    return OrderedJson::object({m("callback", opt(callback)), m("endpoint", opt(endpoint)),
                                m("contract", opt(contract)), m("qtk", opt(qtk)), m("method", opt(method)),
                                m("unsignedRawTx", opt(unsignedRawTx)), m("unsignedRawTxs", list)});
}

SendSignResult SendSignResult::fromJson(const QJsonObject& json)
{
    return SendSignResult{
        text(json, "serviceId"), text(json, "authKey"), Vumo::fromJson(nested(json, "singleVumo")),
        Vumo::fromJson(nested(json, "massVumo")), Certificate::fromJson(nested(json, "certificate"))};
}

OrderedJson SendSignResult::toJson() const
{
    return OrderedJson::object({m("serviceId", opt(serviceId)), m("authKey", opt(authKey)),
                                m("singleVumo", singleVumo.toJson()), m("massVumo", massVumo.toJson()),
                                m("certificate", certificate.toJson())});
}

SendSignResponse SendSignResponse::fromJson(const QJsonObject& json)
{
    SendSignResponse response;
    response.httpStatus = text(json, "httpStatus");
    if (!response.httpStatus) {
        const QJsonValue code = json.value(QStringLiteral("code"));
        if (code.isUndefined() || code.isNull())
            response.httpStatus = QStringLiteral("null");
        else if (code.isDouble() && std::floor(code.toDouble()) == code.toDouble())
            response.httpStatus = QString::number(static_cast<qint64>(code.toDouble()));
        else if (code.isDouble())
            response.httpStatus = QString::number(code.toDouble());
        else if (code.isString())
            response.httpStatus = code.toString();
        else if (code.isBool())
            response.httpStatus = code.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else
            response.httpStatus = QStringLiteral("null");
    }
    response.message = text(json, "message");
    response.result = SendSignResult::fromJson(nested(json, "result"));
    return response;
}

OrderedJson SendSignResponse::toJson() const
{
    return OrderedJson::object(
        {m("httpStatus", opt(httpStatus)), m("message", opt(message)), m("result", result.toJson())});
}

PullResult PullResult::fromJson(const QJsonObject& json)
{
    return PullResult{text(json, "rawdata"), Certificate::fromJson(nested(json, "sign"))};
}

OrderedJson PullResult::toJson() const
{
    return OrderedJson::object({m("rawdata", opt(rawData)), m("sign", sign.toJson())});
}

PullResponse PullResponse::fromJson(const QJsonObject& json)
{
    return PullResponse{text(json, "httpStatus"), text(json, "message"),
                        PullResult::fromJson(nested(json, "result"))};
}

OrderedJson PullResponse::toJson() const
{
    return OrderedJson::object(
        {m("httpStatus", opt(httpStatus)), m("message", opt(message)), m("result", result.toJson())});
}

BgwSendRawTxResult BgwSendRawTxResult::fromJson(const QJsonObject& json)
{
    return BgwSendRawTxResult{integer(json, "reqNo"), text(json, "txHash")};
}

OrderedJson BgwSendRawTxResult::toJson() const
{
    return OrderedJson::object({m("reqNo", opt(reqNo)), m("txHash", opt(txHash))});
}

} // namespace extinterface
