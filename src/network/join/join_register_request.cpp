#include "network/join/join_register_request.h"

#include "network/api_list.h"
#include "network/http.h"
#include "ruv_web3/core/json_read.h"
#include "utils/log_print.h"

namespace join {

namespace json_read = ruv_web3::json_read;

namespace {

OrderedJson text(const std::optional<QString>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}
OrderedJson integer(const std::optional<qint64>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}

} // namespace

const QString JoinRegisterRequest::placeholderId = QStringLiteral("0000");
const QString JoinRegisterRequest::placeholderEmail = QStringLiteral("anonymous@pexlo.invalid");

JoinRegisterRequest::JoinRegisterRequest(QString country_, QString publicKeyHash_, QString userNm_)
    : id(placeholderId), email(placeholderEmail), userNm(std::move(userNm_)), mobileNum(placeholderId),
      publicKeyHash(std::move(publicKeyHash_)), verificationType(QStringLiteral("CELL_PHONE")),
      country(std::move(country_))
{
}

QString JoinRegisterRequest::url()
{
    return ruvelantApi().ca.ca + QStringLiteral("/ca/v1/citizenInfo");
}

OrderedJson JoinRegisterRequest::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("userNm"), userNm},
        {QStringLiteral("mobileNum"), mobileNum},
        {QStringLiteral("publicKeyHash"), publicKeyHash},
        {QStringLiteral("verificationType"), verificationType},
        {QStringLiteral("country"), country},
    });
}

Result Result::fromJson(const QJsonValue& json)
{
    const QJsonObject o = json_read::requireObject(json, QStringLiteral("result"));
    Result r;
    r.idValue = json_read::optInteger(o, QStringLiteral("id"));
    r.ruvId = json_read::optString(o, QStringLiteral("ruvId"));
    r.citizenId = json_read::optString(o, QStringLiteral("citizenId"));
    r.caOrgId = json_read::optInteger(o, QStringLiteral("caOrgId"));
    r.userNm = json_read::optString(o, QStringLiteral("userNm"));
    r.email = json_read::optString(o, QStringLiteral("email"));
    r.mobileNum = json_read::optString(o, QStringLiteral("mobileNum"));
    r.birthday = json_read::optString(o, QStringLiteral("birthday"));
    return r;
}

OrderedJson Result::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("id"), integer(idValue)},
        {QStringLiteral("ruvId"), text(ruvId)},
        {QStringLiteral("citizenId"), text(citizenId)},
        {QStringLiteral("caOrgId"), integer(caOrgId)},
        {QStringLiteral("userNm"), text(userNm)},
        {QStringLiteral("email"), text(email)},
        {QStringLiteral("mobileNum"), text(mobileNum)},
        {QStringLiteral("birthday"), text(birthday)},
    });
}

JoinRegisterResponse JoinRegisterResponse::fromJson(const QJsonValue& json)
{
    const QJsonObject o = json_read::requireObject(json, QStringLiteral("join response"));
    JoinRegisterResponse response;
    response.message = json_read::optString(o, QStringLiteral("message"));
    const QJsonValue result = o.value(QStringLiteral("result"));
    if (!result.isUndefined() && !result.isNull())
        response.result = Result::fromJson(result);
    return response;
}

OrderedJson JoinRegisterResponse::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("message"), text(message)},
        {QStringLiteral("result"), result ? result->toJson() : OrderedJson()},
    });
}

QCoro::Task<std::optional<JoinRegisterResponse>> postJoinRegister(JoinRegisterRequest request)
{
    http::Headers headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const http::HttpResponse reply = co_await http::post(
        JoinRegisterRequest::url(), request.toJson().toJsonText(), QByteArray("utf-8"), &headers);
    if (reply.statusCode != 200)
        co_return std::nullopt;
    logPrint(QStringLiteral("joinRawResponse.body : ") + reply.body());
    co_return JoinRegisterResponse::fromJson(json_read::decode(reply.bodyBytes));
}

} // namespace join
