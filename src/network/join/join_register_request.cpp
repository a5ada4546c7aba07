/*
 * Registers a new key's owner with the certificate authority and looks up earlier registrations by
 * key hash. postJoinRegister hands back the decoded reply and lets failures through, while
 * registerKey folds replies and failures alike into one JoinRegisterOutcome. registerOutcomeOf
 * does the judging without touching the network. After NotKnown the key may be registered already,
 * and findRegisteredRuvId can ask about it without posting again. Replies that are read go through
 * JoinRegisterResponse::fromJson, so the registration and the lookup expect the same shape.
 */
#include "network/join/join_register_request.h"

#include <QUrl>
#include <QUrlQuery>

#include "network/api_list.h"
#include "network/http.h"
#include "ruv_web3/core/json_fields.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/errors.h"
#include "utils/log_print.h"

namespace join {

namespace json_fields = ruv_web3::json_fields;
namespace json_read = ruv_web3::json_read;

const QString JoinRegisterRequest::placeholderId = QStringLiteral("0000");
// The ".invalid" top-level domain is reserved and never resolves, so no mail can reach this
// address.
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
    const http::HttpResponse reply = co_await http::postOnce(
        JoinRegisterRequest::url(), request.toJson().toJsonText(), QByteArray("utf-8"), &headers);
    if (reply.statusCode != 200)
        co_return std::nullopt;
    // Logged before decoding, so a body that fails to read still reaches the log call.
    logPrint(QStringLiteral("joinRawResponse.body : ") + reply.body());
    co_return JoinRegisterResponse::fromJson(json_read::decode(reply.bodyBytes));
}

namespace {

// The smallest RuvID text the key creation can read: the 16 characters of the
// citizen id.
constexpr qsizetype kRuvIdMinLength = 16;

// The reply's message and RuvID; throws when the body does not read.
JoinRegisterResponse readReply(const ruv_web3::HttpResponse& reply)
{
    return JoinRegisterResponse::fromJson(json_read::decode(reply.bodyBytes));
}

QString ruvIdIn(const JoinRegisterResponse& response)
{
    // A missing result, a missing ruvId and an empty one all come out as the empty text, which the
    // callers treat as no RuvID.
    return response.result && response.result->ruvId ? *response.result->ruvId : QString();
}

QString statusText(const ruv_web3::HttpResponse& reply)
{
    return QStringLiteral("status ") + QString::number(reply.statusCode);
}

// The message of a reply that is not a registration, when it reads as one.
QString messageOf(const ruv_web3::HttpResponse& reply)
{
    // The body of an error need not be JSON. A failed read is dropped and the status stands alone:
    // "status 503", against "status 400: bad key" when a message reads.
    try {
        const JoinRegisterResponse response = readReply(reply);
        if (response.message && !response.message->isEmpty())
            return statusText(reply) + QStringLiteral(": ") + *response.message;
    } catch (const std::exception&) {
    }
    return statusText(reply);
}

} // namespace

// Failures to read are caught on both paths, so registerKey can call this outside its own try.
JoinRegisterOutcome registerOutcomeOf(const ruv_web3::HttpResponse& reply)
{
    const int status = reply.statusCode;
    if (status == 200) {
        try {
            const JoinRegisterResponse response = readReply(reply);
            const QString ruvId = ruvIdIn(response);
            const QString message = response.message.value_or(QString());
            // Only the length is tested: 16 characters count as registered, 15 fall through to
            // NotKnown, because a 200 does not say that the key was refused.
            if (ruvId.size() >= kRuvIdMinLength)
                return {RegisterAnswer::Registered, ruvId, message};
            return {RegisterAnswer::NotKnown,
                    {},
                    message.isEmpty() ? QStringLiteral("no RuvID in the answer") : message};
        } catch (const std::exception& error) {
            return {RegisterAnswer::NotKnown, {}, QString::fromUtf8(error.what())};
        }
    }
    // The authority read the request and refused this key; 408, 409 (a duplicate:
    // an earlier copy may have been registered), 425 and 429 say nothing of it.
    const bool definite =
        status >= 400 && status < 500 && status != 408 && status != 409 && status != 425 && status != 429;
    // 400 gives Refused; 409 and 503 give NotKnown, and so does a success other than 200, such as
    // 201.
    return {definite ? RegisterAnswer::Refused : RegisterAnswer::NotKnown, {}, messageOf(reply)};
}

QCoro::Task<JoinRegisterOutcome> registerKey(JoinRegisterRequest request)
{
    http::Headers headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    http::HttpResponse reply;
    try {
        // The try also covers building the request, so an invalid URL ends as NotKnown though
        // nothing was sent.
        reply = co_await http::postOnce(JoinRegisterRequest::url(), request.toJson().toJsonText(),
                                        QByteArray("utf-8"), &headers);
    } catch (const std::exception& error) {
        co_return JoinRegisterOutcome{RegisterAnswer::NotKnown, {}, QString::fromUtf8(error.what())};
    }
    logPrint(QStringLiteral("joinRawResponse.body : ") + reply.body());
    co_return registerOutcomeOf(reply);
}

QCoro::Task<std::optional<QString>> findRegisteredRuvId(QString publicKeyHash)
{
    QUrl url(JoinRegisterRequest::url());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("publicKeyHash"), publicKeyHash);
    url.setQuery(query);
    const http::HttpResponse reply = co_await http::get(url.toString());
    // Must come before the general status check, or an unregistered key would throw.
    if (reply.statusCode == 404)
        co_return std::nullopt;
    if (reply.statusCode != 200)
        throw ruv_web3::HttpTransportException(
            QStringLiteral("The certificate authority answered the lookup with ") + messageOf(reply));
    const QString ruvId = ruvIdIn(readReply(reply));
    // Tested before the length, or a reply without a RuvID would throw instead of yielding none.
    if (ruvId.isEmpty())
        co_return std::nullopt;
    // For 1 to 15 characters the authority did name something, so yielding none would wrongly
    // report the key as unregistered.
    if (ruvId.size() < kRuvIdMinLength)
        throw ruv_web3::FormatException(QStringLiteral("The certificate authority's RuvID does not read: ") +
                                        ruvId);
    co_return ruvId;
}

} // namespace join
