#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/big_int.h"

namespace ruv_web3 {

// The "error" member of a JSON-RPC reply.
struct JsonRpcError {
    qint64 code = 0;
    QString message;

    OrderedJson toJson() const;
    bool operator==(const JsonRpcError&) const = default;
};

// The error a reply without "result" and without "error" stands for.
JsonRpcError emptyResultError();

// A JSON-RPC error turned into a failure where a value is needed: "code : message".
class JsonRpcException : public std::runtime_error {
public:
    explicit JsonRpcException(const JsonRpcError& error);
    const JsonRpcError& error() const { return m_error; }

private:
    JsonRpcError m_error;
};

// How a result kind is read from and written back to JSON: texts are JSON strings,
// records JSON objects read with the record's fromJson.
template <typename T> struct ResultCodec {
    static T revert(const QJsonValue& raw)
    {
        return T::fromJson(json_read::requireObject(raw, QStringLiteral("result")));
    }
    static OrderedJson subJson(const T& value) { return value.toJson(); }
};

template <> struct ResultCodec<QString> {
    static QString revert(const QJsonValue& raw);
    static OrderedJson subJson(const QString& value) { return value; }
};

// Members of a reply read as the base does: throws on a body that is no JSON
// object or whose "jsonrpc"/"error" members have the wrong kind.
struct ParsedReply {
    OrderedJson id;
    QString jsonrpc;
    QJsonValue result; // undefined when missing or null
    std::optional<JsonRpcError> error;
};
ParsedReply parseReply(const QByteArray& body);

// The base of every JSON-RPC response: the reply's id and jsonrpc as received, the
// result turned into T, and the error. A reply with neither result nor error
// carries emptyResultError(). Callers test `error` first, then `result`.
template <typename T> class GRuvResponse {
public:
    OrderedJson id = qint64(0);
    QString jsonrpc = QStringLiteral("2.0");
    std::optional<T> result;
    std::optional<JsonRpcError> error;

    // {"id", "jsonrpc", "result", "error"} for log lines and stored bodies.
    OrderedJson toJson() const
    {
        OrderedJson errorJson;
        if (error)
            errorJson = error->toJson();
        else if (!result)
            errorJson = emptyResultError().toJson();
        return OrderedJson::object({
            {QStringLiteral("id"), id},
            {QStringLiteral("jsonrpc"), jsonrpc},
            {QStringLiteral("result"), result ? ResultCodec<T>::subJson(*result) : OrderedJson()},
            {QStringLiteral("error"), errorJson},
        });
    }

    bool hasUsableResult() const { return !error && result.has_value(); }

    // The result where a value is needed: a reply error (or a missing result)
    // becomes a JsonRpcException instead of a made-up value.
    const T& requireResult() const
    {
        if (error)
            throw JsonRpcException(*error);
        if (!result)
            throw JsonRpcException(emptyResultError());
        return *result;
    }

protected:
    void parse(const QByteArray& body)
    {
        ParsedReply reply = parseReply(body);
        id = reply.id;
        jsonrpc = reply.jsonrpc;
        if (!reply.result.isUndefined())
            result = ResultCodec<T>::revert(reply.result);
        error = reply.error;
        if (!result && !error)
            error = emptyResultError();
    }
};

// Shared fallbacks, defined for the text results.
BigInt hexResultOrZero(const std::optional<QString>& result, const std::optional<JsonRpcError>& error);
QString textResultOrEmptyHex(const std::optional<QString>& result, const std::optional<JsonRpcError>& error);
// The hex number of a text result where a value is needed: throws JsonRpcException
// on a reply error and FormatException on a text that is no hex number.
BigInt requireHexResult(const std::optional<QString>& result, const std::optional<JsonRpcError>& error);

template <typename Self, typename T> class ResponseOf : public GRuvResponse<T> {
public:
    static Self fromJsonString(const QByteArray& body)
    {
        Self self;
        self.parse(body);
        return self;
    }
    static Self fromJsonString(const QString& body) { return fromJsonString(body.toUtf8()); }

protected:
    // The record of defaults unless the reply carried a usable result.
    T recordOrDefault() const
    {
        if (this->hasUsableResult())
            return *this->result;
        return T::fromJson(QJsonObject());
    }
};

} // namespace ruv_web3
