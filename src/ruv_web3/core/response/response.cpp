/*
 * Parses JSON-RPC reply bodies and holds the non-template helpers behind the typed responses.
 * GRuvResponse::parse calls parseReply first, then has a ResultCodec convert the raw result. The
 * text getters end in one of two policies: fall back to 0 or "0x", or throw.
 */
#include "ruv_web3/core/response/response.h"

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

namespace ruv_web3 {

OrderedJson JsonRpcError::toJson() const
{
    return OrderedJson::object({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

// GRuvResponse uses this in parse, toJson and requireResult, so a reply with neither member
// reports the same error in all three.
JsonRpcError emptyResultError()
{
    return JsonRpcError{-32700,
                        QStringLiteral("Invalid JSON was received by the server.\n"
                                       "An error occurred on the server while parsing the JSON text.\n"
                                       "\"result\" is empty.")};
}

// The what() text for code 5 and message "denied" is "5 : denied". The whole error is kept too, so
// a caller can test the code without parsing that text.
JsonRpcException::JsonRpcException(const JsonRpcError& error)
    : std::runtime_error((QString::number(error.code) + QStringLiteral(" : ") + error.message).toStdString()),
      m_error(error)
{
}

QString ResultCodec<QString>::revert(const QJsonValue& raw)
{
    // QJsonValue::toString gives an empty text for other kinds, so without this check a numeric
    // result would pass as an empty one.
    if (!raw.isString())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String' of 'result'")
                            .arg(json_read::kindName(raw)));
    return raw.toString();
}

ParsedReply parseReply(const QByteArray& body)
{
    const QJsonObject object = json_read::requireObject(json_read::decode(body), QStringLiteral("response"));
    ParsedReply reply;
    const QJsonValue id = object.value(QStringLiteral("id"));
    // A missing or null id becomes 0. Any other id keeps its JSON kind.
    reply.id = (id.isUndefined() || id.isNull()) ? OrderedJson(qint64(0)) : OrderedJson::fromJsonValue(id);
    reply.jsonrpc = json_read::string(object, QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    const QJsonValue result = object.value(QStringLiteral("result"));
    // Folds null into undefined, so GRuvResponse::parse needs a single test for a missing result.
    reply.result = result.isNull() ? QJsonValue(QJsonValue::Undefined) : result;
    const QJsonValue error = object.value(QStringLiteral("error"));
    // A null error counts as no error, so a reply that sends "error": null beside a result is a
    // success.
    if (!error.isUndefined() && !error.isNull()) {
        const QJsonObject errorObject = json_read::requireObject(error, QStringLiteral("error"));
        reply.error = JsonRpcError{
            json_read::integer(errorObject, QStringLiteral("code"), 0),
            json_read::string(errorObject, QStringLiteral("message"), QStringLiteral("unknown error"))};
    }
    return reply;
}

BigInt hexResultOrZero(const std::optional<QString>& result, const std::optional<JsonRpcError>& error)
{
    // An error wins even when a result came with it.
    if (error || !result)
        return 0;
    return hexToBigInt(*result);
}

QString textResultOrEmptyHex(const std::optional<QString>& result, const std::optional<JsonRpcError>& error)
{
    if (error || !result)
        return QStringLiteral("0x");
    return *result;
}

BigInt requireHexResult(const std::optional<QString>& result, const std::optional<JsonRpcError>& error)
{
    // Tested before the missing result, so the node's own error is thrown rather than the generic
    // empty-result one.
    if (error)
        throw JsonRpcException(*error);
    if (!result)
        throw JsonRpcException(emptyResultError());
    // Throws on bad hex, unlike the hexToBigInt call in hexResultOrZero, so a malformed nonce
    // cannot turn into 0.
    return parseHexBigInt(*result);
}

} // namespace ruv_web3
