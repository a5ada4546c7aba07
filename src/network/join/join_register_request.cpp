#include "network/join/join_register_request.h"

#include "network/api_list.h"
#include "network/http.h"
#include "ruv_web3/core/json_fields.h"
#include "ruv_web3/core/json_read.h"
#include "utils/log_print.h"

namespace join {

namespace json_fields = ruv_web3::json_fields;
namespace json_read = ruv_web3::json_read;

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
    return json_fields::write(*this);
}

Result Result::fromJson(const QJsonValue& json)
{
    return json_fields::read<Result>(json_read::requireObject(json, QStringLiteral("result")));
}

OrderedJson Result::toJson() const
{
    return json_fields::write(*this);
}

JoinRegisterResponse JoinRegisterResponse::fromJson(const QJsonValue& json)
{
    return json_fields::read<JoinRegisterResponse>(
        json_read::requireObject(json, QStringLiteral("join response")));
}

OrderedJson JoinRegisterResponse::toJson() const
{
    return json_fields::write(*this);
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
