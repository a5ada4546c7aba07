// Mutual authentication against the fake service: the two exchanges, the
// service's proof, the user's consent, the stored session and the callback.
#include <QJsonDocument>
#include <QRegularExpression>

#include "common/task_helpers.h"
#include "extinterface/ext_flow_fixture.h"
#include "ruv_web3/utils/log_print.h"

using namespace extinterface;
using ext_test::ExtFlowTest;

namespace {
QByteArray bodyOf(const fakes::TimedRequest& r)
{
    return r.request.body;
}

// The names of the request's headers in the order they came, lower case.
QList<QByteArray> headerOrder(const fakes::Request& request)
{
    QList<QByteArray> names;
    // Other headers, such as those an HTTP client adds by itself, are skipped so that they can't
    // disturb the comparison. A repeated header would be listed twice and fail it.
    for (const auto& [name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "user-agent" || lower == "content-type" || lower == "session")
            names.append(lower);
    }
    return names;
}
} // namespace

// Follows one successful login from end to end: both requests as the service received them, the
// consent shown, the row stored and the callback sent.
TEST_F(ExtFlowTest, LoginExchangesBothChallengesAndStoresTheSession)
{
    const QString callback = service.url(QStringLiteral("/callback"));
    const AuthenticationResult result =
        runTask(engine().mutualAuthentication(request({{QStringLiteral("callback"), callback}})));

    // Must stop the test on a wrong count, because both entries are indexed below.
    ASSERT_EQ(service.scopeRequests.size(), 2);
    for (const fakes::TimedRequest& r : service.scopeRequests) {
        EXPECT_EQ(r.request.method, "POST");
        EXPECT_EQ(r.request.header("User-Agent"), "Pexlo-test/1.0");
        EXPECT_EQ(r.request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.request.header("session"), "s-1");
        EXPECT_EQ(headerOrder(r.request), (QList<QByteArray>{"user-agent", "content-type", "session"}));
    }
    // Key order of both bodies, as the services read them.
    const QRegularExpression first(QStringLiteral(
        R"(^\{"serviceId":"ruvelantAPICommon","message":\{"ruvId":"00000000000a1b2c0001","timestamp":"\d+","nonce":"[0-9a-f]{64}"\}\}$)"));
    // The pattern is anchored at both ends, so an extra, missing or reordered key fails. The RuvID
    // joins the account part "00000000000a1b2c" and index 1 as four digits, "0001"; the nonce is
    // 32 bytes in hex.
    EXPECT_TRUE(first.match(QString::fromUtf8(bodyOf(service.scopeRequests[0]))).hasMatch())
        << bodyOf(service.scopeRequests[0]).toStdString();
    const QRegularExpression second(QStringLiteral(
        R"(^\{"serviceId":"ruvelantAPICommon","message":\{"ruvId":"00000000000a1b2c0001","timestamp":"\d+","nonce":null\},"sign":\{"ruvId":"0x00000000000a1b2c0001","v":[0-3],"r":"([0-9a-f]{2})+","s":"([0-9a-f]{2})+"\}\}$)"));
    // This time the nonce is null and a signature follows. The RuvID is bare in the message but
    // has "0x" in the sign object, and r and s must have an even number of hex digits.
    EXPECT_TRUE(second.match(QString::fromUtf8(bodyOf(service.scopeRequests[1]))).hasMatch())
        << bodyOf(service.scopeRequests[1]).toStdString();
    // The service recovered the wallet's key from the signature over its own nonce.
    EXPECT_EQ(service.walletSignatureValid, std::optional<bool>(true));

    // The user saw which service asked before anything naming them was sent (its
    // platform identity is checked on the chain afterwards).
    ASSERT_EQ(prompts.consents.size(), 1);
    EXPECT_EQ(prompts.consents[0].kind, ConsentRequest::Kind::Login);
    EXPECT_EQ(prompts.consents[0].serviceRuvId, QString());
    // indexOf gives -1 for a missing event. Consent is known to be there from the size check
    // above, and a missing password event would make this comparison fail.
    EXPECT_LT(prompts.events.indexOf(QStringLiteral("consent")),
              prompts.events.indexOf(QStringLiteral("password")));
    EXPECT_EQ(prompts.consents[0].serviceOrigin, service.baseUrl());
    EXPECT_EQ(prompts.consents[0].account, walletRuvId);

    // The stored row: token sealed, expiry 30 days from the wallet's clock.
    const SessionData row = runTask(personalizeDb->findSession(QStringLiteral("s-1")).getSingle());
    EXPECT_EQ(row.pubHash, wallet->pubHash());
    EXPECT_EQ(row.ruvId, QStringLiteral("00000000000a1b2c0001"));
    EXPECT_EQ(row.serviceRuvId, service.serviceRuvId);
    EXPECT_EQ(row.scopeUrl, service.url(QStringLiteral("/scope")));
    // The column holds the expiry, not the time of login. Whole seconds are compared, so the
    // clock's milliseconds don't matter.
    EXPECT_EQ(row.timestamp->toSecsSinceEpoch(), clock.addDays(30).toSecsSinceEpoch());
    ASSERT_TRUE(row.token.has_value());
    // The plain token must not appear in the column, yet the engine's own sealer must give it
    // back: together these show it was sealed and not just lost.
    EXPECT_FALSE(row.token->contains(service.token));
    EXPECT_EQ(sealer->open(*row.token), service.token);
    EXPECT_EQ(result.session.sessionId, QStringLiteral("s-1"));
    EXPECT_EQ(result.result.result.authKey, service.token);

    // The callback carries only the session.
    ASSERT_EQ(service.callbackRequests.size(), 1);
    EXPECT_EQ(bodyOf(service.callbackRequests[0]), R"({"session":"s-1"})");
    EXPECT_EQ(service.callbackRequests[0].request.header("session"), "s-1");
    // The waiting overlay is taken down at the end and nothing is shown after it.
    EXPECT_EQ(prompts.events.last(), QStringLiteral("hide"));
}

TEST_F(ExtFlowTest, CallbackWaitsTwoSeconds)
{
    // Has to come before engine() is first called, which copies the delay.
    callbackDelayMs = 2000;
    runTask(engine().mutualAuthentication(request({{QStringLiteral("callback"), service.url("/callback")}})));
    ASSERT_EQ(service.callbackRequests.size(), 1);
    // Measured from the arrival of the second exchange to that of the callback, with 10 ms of
    // tolerance for timer and clock rounding.
    EXPECT_GE(service.callbackRequests[0].receivedMs - service.scopeRequests.last().receivedMs, 1990);
}

TEST_F(ExtFlowTest, CallbackOnlyWhenTheRequestNamesOne)
{
    // Covers both ways of naming none: login() sends no callback member at all, the next request
    // sends an empty one.
    login();
    runTask(engine().mutualAuthentication(request({{QStringLiteral("callback"), QString()}})));
    EXPECT_TRUE(service.callbackRequests.isEmpty());
}

// Runs a table of failures against one engine. Each case changes one thing, then checks the error
// text, how many requests went out, and that neither a session nor a callback came of it.
TEST_F(ExtFlowTest, LoginRefusals)
{
    struct Case {
        // Serves as the failure label and also as the session id, so each case looks for a row of
        // its own.
        const char* what;
        // Whatever this changes must be put back at the end of the loop, or it leaks into the
        // following cases.
        std::function<void(ExtFlowTest&)> arrange;
        QJsonObject members;
        QString message;
        int scopeRequests; // how far the exchange went
    };
    // Another origin than the scope URL, which request() takes from the fake service.
    const QString foreign = QStringLiteral("http://localhost:1/callback");
    // The last number shows where the login stops. It is 0 when the request, the password or the
    // consent fails, as these come before any traffic; 1 when the first reply or the service's
    // identity is refused; 2 when the second reply fails. For a refused token the message is the
    // service's own text, not a message key.
    const Case cases[] = {
        {"keystore sheet dismissed",
         [](ExtFlowTest& t) { t.prompts.keystore.reset(); },
         {},
         "external_interface_session_keystore_not_found",
         0},
        {"password sheet dismissed",
         [](ExtFlowTest& t) { t.prompts.password.reset(); },
         {},
         "wallet_send_input_password_is_empty",
         0},
        {"empty password",
         [](ExtFlowTest& t) { t.prompts.password = QString(); },
         {},
         "wallet_send_input_password_is_empty",
         0},
        {"wrong password",
         [](ExtFlowTest& t) { t.prompts.password = QStringLiteral("wrong"); },
         {},
         "wallet_send_input_password_check_error",
         0},
        {"empty session id",
         [](ExtFlowTest&) {},
         {{QStringLiteral("session"), QString()}},
         "external_interface_session_id_empty",
         0},
        {"callback of another origin",
         [](ExtFlowTest&) {},
         {{QStringLiteral("callback"), foreign}},
         "external_interface_service_url_refused",
         0},
        {"plain http to a remote host",
         [](ExtFlowTest&) {},
         {{QStringLiteral("scope"), QStringLiteral("http://example.com/scope")}},
         "external_interface_service_url_refused",
         0},
        {"no scope",
         [](ExtFlowTest&) {},
         {{QStringLiteral("scope"), QJsonValue::Null}},
         "external_interface_service_url_refused",
         0},
        {"service signs with another key",
         [](ExtFlowTest& t) { t.service.impostorKey.emplace(ruv_web3::ECKeyPair::generatePrivateKey()); },
         {},
         "external_interface_service_citizen_info_not_verify",
         1},
        {"service RuvID with a right-to-left override",
         [](ExtFlowTest& t) { t.service.serviceRuvId = QString::fromUtf8("00000000000005e1\u202e0001"); },
         {},
         "external_interface_service_citizen_info_not_found",
         1},
        {"service RuvID with a line end",
         [](ExtFlowTest& t) { t.service.serviceRuvId = QStringLiteral("00000000000005e10001\n"); },
         {},
         "external_interface_service_citizen_info_not_found",
         1},
        {"citizen unknown",
         [](ExtFlowTest& t) { t.node.setError(QStringLiteral("citizen_getCitizenByRuvID"), -32000, "none"); },
         {},
         "external_interface_service_citizen_info_not_found",
         1},
        {"login declined",
         [](ExtFlowTest& t) { t.prompts.consent = false; },
         {},
         "external_interface_consent_declined",
         0},
        {"first reply 500",
         [](ExtFlowTest& t) { t.service.firstStatus = 500; },
         {},
         "external_interface_generic_service_error",
         1},
        {"second reply 500",
         [](ExtFlowTest& t) { t.service.secondStatus = 500; },
         {},
         "external_interface_service_verify_invalid_response",
         2},
        {"token refused",
         [](ExtFlowTest& t) { t.service.refuseWithMessage = QStringLiteral("not today"); },
         {},
         "not today",
         2},
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        // Cleared for each case, so that the count below belongs to this login alone.
        service.scopeRequests.clear();
        QJsonObject members{{QStringLiteral("session"), QString::fromUtf8(c.what)}};
        // The case's members go in last, so "empty session id" can replace the id made from its
        // name.
        for (auto it = c.members.begin(); it != c.members.end(); ++it)
            members.insert(it.key(), it.value());
        const QString error = errorOf([&] { runTask(engine().mutualAuthentication(request(members))); });
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(service.scopeRequests.size(), c.scopeRequests) << c.what;
        EXPECT_FALSE(
            runTask(personalizeDb->findSession(QString::fromUtf8(c.what)).getSingleOrNull()).has_value())
            << c.what;
        // This list is not cleared between cases: it has to stay empty through the whole table.
        EXPECT_TRUE(service.callbackRequests.isEmpty()) << c.what;
        // The wallet's signature travels in the second request, so a login that stops earlier must
        // leave the service with no verdict at all, neither true nor false.
        if (c.scopeRequests < 2) // nothing signed for the service
            EXPECT_FALSE(service.walletSignatureValid.has_value()) << c.what;
        // Defaults back for the next case.
        prompts.keystore = wallet;
        // Must equal the password the fixture encrypted the keystore with, or the cases after this
        // one would fail on the password instead of on their own cause.
        prompts.password = QStringLiteral("correct horse");
        prompts.consent = true;
        service.impostorKey.reset();
        service.firstStatus = service.secondStatus = 200;
        service.refuseWithMessage.reset();
        service.walletSignatureValid.reset();
        service.serviceRuvId = QStringLiteral("00000000000005e10001");
        // Replaces the error left by the "citizen unknown" case with a valid record again.
        node.setResult(
            QStringLiteral("citizen_getCitizenByRuvID"),
            QJsonObject{{QStringLiteral("aKeyPubH"), QStringLiteral("0x") + service.serviceKeyHash()}});
    }
}

// Logs in twice under the default id "s-1", with a new token and a later clock, and expects the
// second login to overwrite the first.
TEST_F(ExtFlowTest, SecondLoginWithTheSameIdReplacesTheRow)
{
    login();
    service.token = QString(64, QLatin1Char('e'));
    // Takes effect although the engine already exists, because the engine asks for the time
    // through a callback that reads this member.
    clock = clock.addDays(3);
    login();
    // Reads the whole table without a filter, so a leftover row under any id would be counted.
    const QList<SessionData> rows =
        runTask(personalizeDb
                    ->customSelect<SessionData>(QStringLiteral("SELECT * FROM session"), {},
                                                {QStringLiteral("session")},
                                                [](const SqlRow& row) { return SessionData::fromData(row); })
                    .get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(sealer->open(*rows[0].token), service.token);
    // The expiry is renewed, not kept: 33 days after the first login's clock, which is 30 days
    // after the moved one.
    EXPECT_EQ(rows[0].timestamp->toSecsSinceEpoch(), clock.addDays(30).toSecsSinceEpoch());
}

TEST_F(ExtFlowTest, NoSecretReachesTheLog)
{
    // Printing is a global switch, so it is turned off again below to keep other tests quiet.
    ruv_web3::setNeedPrint(true);
    testing::internal::CaptureStdout();
    runTask(engine().mutualAuthentication(request({{QStringLiteral("callback"), service.url("/callback")}})));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    ruv_web3::setNeedPrint(false);
    // Shows that logging really ran; with no output the checks below would pass without proving
    // anything.
    EXPECT_FALSE(out.isEmpty());
    EXPECT_FALSE(out.contains(service.token));
    EXPECT_FALSE(out.contains(QStringLiteral("correct horse")));
    // Looks for the beginning of the token as well, so a log line that cuts it short after 52
    // characters is also caught.
    EXPECT_FALSE(out.contains(service.token.left(52)));
}
