#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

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

// Posts the registration as UTF-8 JSON to JoinRegisterRequest::url(). A reply of
// status 200 is logged ("joinRawResponse.body : …") and read (TypeError when it
// does not fit the records); any other status gives none and is not read.
// Transport failures reach the caller.
QCoro::Task<std::optional<JoinRegisterResponse>> postJoinRegister(JoinRegisterRequest request);

} // namespace join
