/*
 * Answers the HTTP calls by which a new key is registered and its citizen is then looked up on a
 * node. Registration and lookup share one map from key text to RuvID; it is written before the
 * answer is chosen, so a key can be found by GET even when its POST ended in an error. The node
 * keeps no citizens: it counts matching calls and decides from that count and its mode what to
 * return. Settings are public fields read at each request, so a test can change them between
 * calls.
 */
#include "common/fakes/onboarding_fakes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace fakes {

FakeCertificateAuthority::FakeCertificateAuthority()
{
    // One path serves both directions: GET looks up, and every other method is handled as a
    // registration.
    on(QStringLiteral("/ca/v1/citizenInfo"), [this](const Request& request) {
        return request.method == QLatin1String("GET") ? lookup(request) : registration(request);
    });
}

namespace {
// A lookup passes an empty body. QJsonObject leaves out a key whose value is undefined, so userNm,
// email and mobileNum are then absent. citizenId is the RuvID without its last four digits:
// "00000000000a1b2c0003" gives "00000000000a1b2c".
QJsonObject citizenResult(const QString& ruvId, const QJsonObject& body)
{
    return QJsonObject{{QStringLiteral("id"), 7},
                       {QStringLiteral("ruvId"), ruvId},
                       {QStringLiteral("citizenId"), ruvId.left(16)},
                       {QStringLiteral("caOrgId"), 1},
                       {QStringLiteral("userNm"), body.value(QStringLiteral("userNm"))},
                       {QStringLiteral("email"), body.value(QStringLiteral("email"))},
                       {QStringLiteral("mobileNum"), body.value(QStringLiteral("mobileNum"))},
                       {QStringLiteral("birthday"), QJsonValue::Null}};
}
} // namespace

Reply FakeCertificateAuthority::registration(const Request& request)
{
    // This refusal and the next return before the key is stored, so a new key refused here stays
    // unknown to lookup() and can be registered by a later POST.
    if (status != 200)
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("refused")},
                                       {QStringLiteral("result"), QJsonValue::Null}},
                           status);
    if (refuseWithMessage)
        return Reply::json(QJsonObject{{QStringLiteral("message"), *refuseWithMessage},
                                       {QStringLiteral("result"), QJsonValue::Null}});
    const QJsonObject body = request.json();
    const QString key = body.value(QStringLiteral("publicKeyHash")).toString();
    if (refuseDuplicates && m_registered.contains(key))
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("already registered")},
                                       {QStringLiteral("result"), QJsonValue::Null}},
                           409);
    // Stored before the answer is picked: with Http500, Garbage or Conflict the client sees a
    // failure, yet a GET for the key returns its RuvID. With refuseDuplicates off, a repeated key
    // takes the current ruvId in place of its earlier one.
    m_registered.insert(key, ruvId);
    switch (answer) {
    case Answer::Http500:
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("internal error")}}, 500);
    // The status is 200, so a client gets past a status check and fails only when it parses the
    // body.
    case Answer::Garbage:
        return Reply{200, "<html>gateway", "text/html"};
    case Answer::Conflict:
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("already registered")},
                                       {QStringLiteral("result"), QJsonValue::Null}},
                           409);
    case Answer::RuvId:
        break;
    }
    return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("success")},
                                   {QStringLiteral("result"), citizenResult(ruvId, body)}});
}

Reply FakeCertificateAuthority::lookup(const Request& request) const
{
    if (lookupStatus != 200)
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("unavailable")}},
                           lookupStatus);
    // The key is compared as text, so the query must carry the same spelling as the registration's
    // publicKeyHash, including prefix and letter case.
    const QString key = QUrlQuery(request.query).queryItemValue(QStringLiteral("publicKeyHash"));
    if (!m_registered.contains(key))
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("not found")},
                                       {QStringLiteral("result"), QJsonValue::Null}},
                           404);
    // Uses the RuvID stored with this key, so changing ruvId after a registration does not alter
    // what earlier keys return.
    return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("success")},
                                   {QStringLiteral("result"), citizenResult(m_registered.value(key), {})}});
}

// Counts from the request record, so lookups answered with 404 or lookupStatus are included. Each
// comparison adds 0 or 1.
int FakeCertificateAuthority::lookups() const
{
    int count = 0;
    for (const Request& request : requests())
        count +=
            request.path == QLatin1String("/ca/v1/citizenInfo") && request.method == QLatin1String("GET");
    return count;
}

// Refused and duplicate POSTs are listed too, so this list can be longer than registered().
QList<QByteArray> FakeCertificateAuthority::registrations() const
{
    QList<QByteArray> bodies;
    for (const Request& request : requests()) {
        if (request.path == QLatin1String("/ca/v1/citizenInfo") && request.method == QLatin1String("POST"))
            bodies.append(request.body);
    }
    return bodies;
}

QByteArray FakeCertificateAuthority::endpointAsset() const
{
    // Only the service entry leads to this fake; the gateway entry is a fixed address and ethereum
    // is left empty.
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
    // Every reply carries the call's own id, by which a JSON-RPC client matches it to its request.
    const QJsonValue id = call.value(QStringLiteral("id"));
    if (call.value(QStringLiteral("method")).toString() != QLatin1String("citizen_getCitizenByRuvID"))
        return Reply::json(
            QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("error"),
                         QJsonObject{{QStringLiteral("code"), -32601},
                                     {QStringLiteral("message"), QStringLiteral("method not found")}}}});
    // Other methods have returned by now, so they are not counted. The count rises before the mode
    // is examined, which makes foundFromCall one-based and counts failed and silent calls as well.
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
    case Mode::Silent: {
        Reply silent = Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                               {QStringLiteral("id"), id},
                                               {QStringLiteral("result"), QJsonValue::Null}});
        // 600000 ms, ten minutes: the reply exists but is held back far longer than a client is
        // expected to wait.
        silent.delayMs = 10 * 60 * 1000;
        return silent;
    }
    case Mode::FoundFromCall:
        // With foundFromCall = 3, calls 1 and 2 fall through to the null result and call 3 onwards
        // finds the citizen. A value of 1 or less finds it at once.
        if (m_lookups >= foundFromCall) {
            QJsonObject citizen{
                {QStringLiteral("ruvId"), call.value(QStringLiteral("params")).toArray().at(0)},
                {QStringLiteral("role"), role}};
            // Without a status the key is left out of the citizen, not sent as null.
            if (status)
                citizen.insert(QStringLiteral("status"), *status);
            return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                           {QStringLiteral("id"), id},
                                           {QStringLiteral("result"), citizen}});
        }
        break;
    }
    // Reached by Never, and by FoundFromCall while the count is still too low: a successful call
    // that found nothing.
    return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                   {QStringLiteral("id"), id},
                                   {QStringLiteral("result"), QJsonValue::Null}});
}

} // namespace fakes
