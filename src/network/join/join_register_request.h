#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/ordered_json.h"

// Registration of a new key's owner as a citizen with the certificate-authority
// service: the key-creation flow posts a JoinRegisterRequest to
// "/ca/v1/citizenInfo" and reads the assigned RuvID from the JoinRegisterResponse.
namespace join {

using ruv_web3::OrderedJson;

class JoinRegisterRequest {
public:
    // `country` is the formed locale name ("ko_KR"), `publicKeyHash` "0x" and the
    // hex public-key hash, `userNm` the name the user entered.
    JoinRegisterRequest(QString country, QString publicKeyHash, QString userNm);

    // The service stores no contact data of the user: every request carries the
    // same placeholders for the id, the e-mail address and the phone number.
    static const QString placeholderId;
    static const QString placeholderEmail;

    QString id;
    QString email;
    QString userNm;
    QString mobileNum;
    QString publicKeyHash;
    QString verificationType; // "CELL_PHONE"
    QString country;

    // The CA URL followed by "/ca/v1/citizenInfo".
    static QString url();
    OrderedJson toJson() const;

    // The keys, in writing order (ruv_web3/core/json_fields.h).
    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("id", self.id);
        visit("email", self.email);
        visit("userNm", self.userNm);
        visit("mobileNum", self.mobileNum);
        visit("publicKeyHash", self.publicKeyHash);
        visit("verificationType", self.verificationType);
        visit("country", self.country);
    }
};

// The registered citizen.
struct Result {
    std::optional<qint64> idValue;
    std::optional<QString> ruvId;
    std::optional<QString> citizenId;
    std::optional<qint64> caOrgId;
    std::optional<QString> userNm;
    std::optional<QString> email;
    std::optional<QString> mobileNum;
    std::optional<QString> birthday;

    // 0 when the reply had no "id".
    qint64 id() const { return idValue.value_or(0); }

    // Throws ruv_web3::TypeError when the value is no object or a field has
    // another JSON type ("id" and "caOrgId" integers, the rest texts; null is absent).
    static Result fromJson(const QJsonValue& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("id", self.idValue);
        visit("ruvId", self.ruvId);
        visit("citizenId", self.citizenId);
        visit("caOrgId", self.caOrgId);
        visit("userNm", self.userNm);
        visit("email", self.email);
        visit("mobileNum", self.mobileNum);
        visit("birthday", self.birthday);
    }
};

struct JoinRegisterResponse {
    std::optional<QString> message;
    std::optional<Result> result;

    // Throws ruv_web3::TypeError when the reply does not fit the records.
    static JoinRegisterResponse fromJson(const QJsonValue& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("message", self.message);
        visit("result", self.result);
    }
};

// Posts the registration as UTF-8 JSON to JoinRegisterRequest::url(), sent once
// (a closed connection is not answered with a second POST). A reply of status
// 200 is logged ("joinRawResponse.body : …") and read (TypeError when it does not
// fit the records); any other status gives none and is not read. Transport
// failures reach the caller.
QCoro::Task<std::optional<JoinRegisterResponse>> postJoinRegister(JoinRegisterRequest request);

// What the certificate authority's answer to a registration says, as far as it
// can be told.
enum class RegisterAnswer {
    Registered, // status 200 with the new RuvID
    Refused,    // a definite refusal of the new key: a 4xx other than 408, 409, 425 and 429
    NotKnown,   // no answer, a time-out, a 5xx, a refused duplicate (409), an answer that
                // does not read: the key may or may not be registered
};

struct JoinRegisterOutcome {
    RegisterAnswer answer = RegisterAnswer::NotKnown;
    QString ruvId;  // Registered: the RuvID text as received (without "0x")
    QString detail; // the authority's message, or what went wrong
};

// The answer to a registration reply: Registered only for status 200 whose
// "result" carries a "ruvId" of at least 16 characters.
JoinRegisterOutcome registerOutcomeOf(const ruv_web3::HttpResponse& reply);

// The registration, sent once, and what its answer says; never throws for what
// the network or the authority does (that is NotKnown).
QCoro::Task<JoinRegisterOutcome> registerKey(JoinRegisterRequest request);

// Asks the certificate authority under which RuvID it registered a public-key
// hash ("0x" and hex): GET JoinRegisterRequest::url() with the query
// "publicKeyHash=<hash>", answered as a registration is. Yields the RuvID text
// (without "0x"); none when the authority answers 404, or 200 without a RuvID
// (nothing registered under that key). Throws when it cannot tell (no answer, any
// other status, a reply that does not read).
QCoro::Task<std::optional<QString>> findRegisteredRuvId(QString publicKeyHash);

} // namespace join
