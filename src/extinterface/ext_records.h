#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/ordered_json.h"

// The JSON objects exchanged with a service that asks the wallet to log a user in
// or to sign for it. Every field may be absent. Readers take a decoded object:
// a missing key or null gives an absent field, a value of another JSON kind throws
// ruv_web3::TypeError, unknown keys are ignored, a missing nested object reads as
// an empty one (so nested records always exist). Writers emit exactly the record's
// keys in the order of its `fields` (ruv_web3/core/json_fields.h), absent fields
// as null.
namespace extinterface {

using ruv_web3::OrderedJson;

// One order of a bill: its transaction data as hex ("0x" allowed).
struct Order {
    std::optional<QString> input;
    std::optional<QString> orderDes;
    std::optional<QString> orderNum;

    static Order fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("input", self.input);
        visit("orderDes", self.orderDes);
        visit("orderNum", self.orderNum);
    }
};

// A bill of the payment gateway.
struct Bill {
    std::optional<QString> billingDes;
    std::optional<QString> billingNum;
    QList<Order> orders;
    std::optional<QString> storeName;

    static Bill fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("billingDes", self.billingDes);
        visit("billingNum", self.billingNum);
        visit("orders", self.orders);
        visit("storeName", self.storeName);
    }
};

// The request payload of an external-interface link.
struct TypeData {
    std::optional<QString> session;
    std::optional<QString> callback;
    std::optional<QString> endpoint;
    std::optional<QString> contract;
    std::optional<QString> qtk;
    std::optional<QString> method;
    std::optional<QString> scope;
    std::optional<QString> pull;
    Bill bill;

    static TypeData fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("session", self.session);
        visit("callback", self.callback);
        visit("endpoint", self.endpoint);
        visit("contract", self.contract);
        visit("qtk", self.qtk);
        visit("method", self.method);
        visit("scope", self.scope);
        visit("pull", self.pull);
        visit("bill", self.bill);
    }
};

// One signed order of a bill, as posted.
struct PushOrder {
    PushOrder(std::optional<QString> orderNum, QString rawTx)
        : orderNum(std::move(orderNum)), rawTx(std::move(rawTx))
    {
    }
    std::optional<QString> orderNum;
    std::optional<QString> rawTx;

    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("orderNum", self.orderNum);
        visit("rawTx", self.rawTx);
    }
};

// The signed bill posted to the store's endpoint.
struct PushBill {
    PushBill(std::optional<QString> billingNum, QList<PushOrder> orders)
        : billingNum(std::move(billingNum)), orders(std::move(orders))
    {
    }
    std::optional<QString> billingNum;
    QList<PushOrder> orders;

    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("billingNum", self.billingNum);
        visit("orders", self.orders);
    }
};

// The authentication message: a RuvID without "0x", a timestamp in seconds and
// the sender's challenge.
struct Message {
    Message() = default;
    Message(std::optional<QString> ruvId_, std::optional<QString> timestamp_, std::optional<QString> nonce_)
        : storedRuvId(std::move(ruvId_)), storedTimestamp(std::move(timestamp_)), nonce(std::move(nonce_))
    {
    }
    std::optional<QString> storedRuvId;
    std::optional<QString> storedTimestamp;
    std::optional<QString> nonce;

    // "0x" and "0" when absent.
    QString ruvId() const { return storedRuvId.value_or(QStringLiteral("0x")); }
    QString timestamp() const { return storedTimestamp.value_or(QStringLiteral("0")); }
    // The same RuvID and timestamp, no nonce.
    Message returnMessage() const { return Message(storedRuvId, storedTimestamp, std::nullopt); }
    // RuvID, timestamp and nonce as stored, concatenated; absent ones as "null".
    QString serializeValue() const;

    static Message fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("ruvId", self.storedRuvId);
        visit("timestamp", self.storedTimestamp);
        visit("nonce", self.nonce);
    }
};

// A recoverable secp256k1 signature with the signer's RuvID.
struct Certificate {
    Certificate() = default;
    Certificate(std::optional<QString> ruvId_, std::optional<qint64> v_, std::optional<QString> r_,
                std::optional<QString> s_)
        : ruvId(std::move(ruvId_)), storedV(v_), storedR(std::move(r_)), storedS(std::move(s_))
    {
    }
    std::optional<QString> ruvId;
    std::optional<qint64> storedV;
    std::optional<QString> storedR;
    std::optional<QString> storedS;

    qint64 v() const { return storedV.value_or(0); }
    // The hex decoding of r and s (empty when absent); FormatException for a text
    // that is not hex.
    QByteArray r() const;
    QByteArray s() const;

    // "v" may be a JSON integer or a text (decimal, or hex after "0x"); anything
    // unreadable gives 0.
    static Certificate fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("ruvId", self.ruvId);
        visit("v", self.storedV, readV);
        visit("r", self.storedR);
        visit("s", self.storedS);
    }

private:
    // "v": an integer, or a text read as decimal or "0x" hex; anything else 0.
    static std::optional<qint64> readV(const QJsonObject& json, const QString& key);
};

// The wallet's first POST to the scope URL.
struct NonceRequest {
    explicit NonceRequest(Message message_) : message(std::move(message_)) {}
    QString serviceId = QStringLiteral("ruvelantAPICommon");
    Message message;

    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("serviceId", self.serviceId);
        visit("message", self.message);
    }
};

// The service's part of the first exchange.
struct NonceResult {
    std::optional<QString> serviceId;
    Message message;
    Certificate sign;

    static NonceResult fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("serviceId", self.serviceId);
        visit("message", self.message);
        visit("sign", self.sign);
    }
};

struct NonceResponse {
    std::optional<QString> httpStatus;
    std::optional<QString> message;
    NonceResult result;

    static NonceResponse fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("httpStatus", self.httpStatus);
        visit("message", self.message);
        visit("result", self.result);
    }
};

// The wallet's second POST: its message (without nonce) and its signature.
struct SendSignRequest {
    SendSignRequest(Message message_, Certificate sign_)
        : message(std::move(message_)), sign(std::move(sign_))
    {
    }
    QString serviceId = QStringLiteral("ruvelantAPICommon");
    Message message;
    Certificate sign;

    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("serviceId", self.serviceId);
        visit("message", self.message);
        visit("sign", self.sign);
    }
};

// Delegated-transaction orders that a service hands over after a login.
struct Vumo {
    std::optional<QString> callback;
    std::optional<QString> endpoint;
    std::optional<QString> contract;
    std::optional<qint64> qtk;
    std::optional<qint64> method;
    std::optional<QString> unsignedRawTx;
    std::optional<QStringList> storedUnsignedRawTxs;

    QStringList unsignedRawTxs() const { return storedUnsignedRawTxs.value_or(QStringList{}); }

    static Vumo fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("callback", self.callback);
        visit("endpoint", self.endpoint);
        visit("contract", self.contract);
        visit("qtk", self.qtk);
        visit("method", self.method);
        visit("unsignedRawTx", self.unsignedRawTx);
        visit("unsignedRawTxs", self.storedUnsignedRawTxs);
    }
};

struct SendSignResult {
    std::optional<QString> serviceId;
    std::optional<QString> authKey;
    Vumo singleVumo;
    Vumo massVumo;
    Certificate certificate;

    static SendSignResult fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("serviceId", self.serviceId);
        visit("authKey", self.authKey);
        visit("singleVumo", self.singleVumo);
        visit("massVumo", self.massVumo);
        visit("certificate", self.certificate);
    }
};

struct SendSignResponse {
    // "httpStatus", or the text form of "code" ("null" when neither is there).
    std::optional<QString> httpStatus;
    std::optional<QString> message;
    SendSignResult result;

    static SendSignResponse fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("httpStatus", self.httpStatus, readHttpStatus);
        visit("message", self.message);
        visit("result", self.result);
    }

private:
    // The key's text, else the text form of "code", else "null".
    static std::optional<QString> readHttpStatus(const QJsonObject& json, const QString& key);
};

// The reply of a pull URL: the encrypted transaction data (key "rawdata").
struct PullResult {
    std::optional<QString> rawData;
    Certificate sign;

    static PullResult fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("rawdata", self.rawData);
        visit("sign", self.sign);
    }
};

struct PullResponse {
    std::optional<QString> httpStatus;
    std::optional<QString> message;
    PullResult result;

    static PullResponse fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("httpStatus", self.httpStatus);
        visit("message", self.message);
        visit("result", self.result);
    }
};

// The "result" object of an endpoint's reply to a push.
struct BgwSendRawTxResult {
    std::optional<qint64> reqNo;
    std::optional<QString> txHash;

    static BgwSendRawTxResult fromJson(const QJsonObject& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("reqNo", self.reqNo);
        visit("txHash", self.txHash);
    }
};

} // namespace extinterface
