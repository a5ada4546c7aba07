#include "common/fakes/onboarding_fakes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace fakes {

FakeCertificateAuthority::FakeCertificateAuthority()
{
    on(QStringLiteral("/ca/v1/citizenInfo"), [this](const Request& request) {
        if (status != 200)
            return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("refused")},
                                           {QStringLiteral("result"), QJsonValue::Null}},
                               status);
        if (refuseWithMessage)
            return Reply::json(QJsonObject{{QStringLiteral("message"), *refuseWithMessage},
                                           {QStringLiteral("result"), QJsonValue::Null}});
        const QJsonObject body = request.json();
        return Reply::json(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("success")},
                        {QStringLiteral("result"),
                         QJsonObject{{QStringLiteral("id"), 7},
                                     {QStringLiteral("ruvId"), ruvId},
                                     {QStringLiteral("citizenId"), ruvId.left(16)},
                                     {QStringLiteral("caOrgId"), 1},
                                     {QStringLiteral("userNm"), body.value(QStringLiteral("userNm"))},
                                     {QStringLiteral("email"), body.value(QStringLiteral("email"))},
                                     {QStringLiteral("mobileNum"), body.value(QStringLiteral("mobileNum"))},
                                     {QStringLiteral("birthday"), QJsonValue::Null}}}});
    });
}

QList<QByteArray> FakeCertificateAuthority::registrations() const
{
    QList<QByteArray> bodies;
    for (const Request& request : requests()) {
        if (request.path == QLatin1String("/ca/v1/citizenInfo"))
            bodies.append(request.body);
    }
    return bodies;
}

QByteArray FakeCertificateAuthority::endpointAsset() const
{
    const QJsonObject asset{
        {QStringLiteral("ruvelant"), QJsonObject{{QStringLiteral("service"), baseUrl()},
                                                 {QStringLiteral("gateway"), QStringLiteral("127.0.0.1:1")}}},
        {QStringLiteral("ethereum"), QJsonObject{}},
    };
    return QJsonDocument(asset).toJson();
}

Reply FakeCitizenNode::handle(const Request& request)
{
    const QJsonObject call = request.json();
    const QJsonValue id = call.value(QStringLiteral("id"));
    if (call.value(QStringLiteral("method")).toString() != QLatin1String("citizen_getCitizenByRuvID"))
        return Reply::json(
            QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("error"),
                         QJsonObject{{QStringLiteral("code"), -32601},
                                     {QStringLiteral("message"), QStringLiteral("method not found")}}}});
    ++m_lookups;
    m_params.append(call.value(QStringLiteral("params")).toArray());
    const QJsonObject error{{QStringLiteral("code"), -32000},
                            {QStringLiteral("message"), QStringLiteral("no citizen")}};
    switch (mode) {
    case Mode::Http500:
        return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                       {QStringLiteral("id"), id},
                                       {QStringLiteral("error"), error}},
                           500);
    case Mode::RpcError:
        return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                       {QStringLiteral("id"), id},
                                       {QStringLiteral("error"), error}});
    case Mode::Never:
        break;
    case Mode::FoundFromCall:
        if (m_lookups >= foundFromCall) {
            QJsonObject citizen{
                {QStringLiteral("ruvId"), call.value(QStringLiteral("params")).toArray().at(0)},
                {QStringLiteral("role"), role}};
            if (status)
                citizen.insert(QStringLiteral("status"), *status);
            return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                           {QStringLiteral("id"), id},
                                           {QStringLiteral("result"), citizen}});
        }
        break;
    }
    return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                   {QStringLiteral("id"), id},
                                   {QStringLiteral("result"), QJsonValue::Null}});
}

} // namespace fakes
