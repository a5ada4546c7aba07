// The signing flows end to end against the fake service and node: what is
// pushed, who signed it, with which nonces and chain id, what the callback
// carries, and every refusal before anything is signed or sent.
#include <QJsonArray>
#include <QJsonDocument>

#include "common/task_helpers.h"
#include "extinterface/ext_flow_fixture.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/log_print.h"

using namespace extinterface;
using ext_test::ExtFlowTest;
using ruv_web3::BigInt;

namespace {
// 20 hex digits, so 10 bytes, which is the length of an address throughout these tests.
const QByteArray kRecipient = QByteArray::fromHex("00000000000000b0b001");
// Kept without "0x"; the tests add the prefix where they want to cover that spelling.
const QString kContract = QStringLiteral("c0ffee00000000000001");
// Decodes to 32 bytes of 0xdd, which is what the decrypted callbacks are compared with.
const QString kHash64 = QStringLiteral("0x") + QString(64, QLatin1Char('d'));

QJsonObject json(const fakes::TimedRequest& r)
{
    return r.request.json();
}

BigInt number(const QByteArray& bytes)
{
    return ruv_web3::bytesToBigInt(bytes);
}

// The top-level keys of a JSON object text, in order.
QStringList keysInOrder(const QByteArray& body)
{
    // Scans the raw text, because parsing into a QJsonObject would sort the keys. A string is a
    // key if it starts at depth 1 right after '{' or ','; one after ':' is a value. For
    // {"a":"b","c":[{"d":1}]} the result is a, c: "b" follows a colon and "d" lies at depth 3. The
    // text has to be an object, since strings in a top-level array would pass for keys.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QString current;
    bool readingKey = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            // Skips the escaped character too, so that \" does not end the string. An escape
            // inside a key is left out of the collected name.
            if (c == '\\') {
                ++i;
                continue;
            }
            if (c == '"') {
                inString = false;
                if (readingKey)
                    keys.append(current);
                readingKey = false;
            } else if (readingKey) {
                current += QLatin1Char(c);
            }
            // Brackets and commas inside a string never reach the code below, so they cannot
            // disturb the depth.
            continue;
        }
        if (c == '"') {
            inString = true;
            // The opening quote is outside any string, so the last non-blank character before it
            // is structure and not text.
            const QByteArray before = body.left(i).trimmed();
            readingKey = depth == 1 && (before.endsWith('{') || before.endsWith(','));
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}
} // namespace

// ---- delegated transaction -----------------------------------------------------------------

TEST_F(ExtFlowTest, DelegatedTransactionPullsSignsPushesAndReports)
{
    // The login stores the session that the later request refers to, and it leaves one consent
    // behind in the prompts.
    login();
    // Drops what the login left, so that the count at the end covers the transaction alone.
    service.callbackRequests.clear();
    service.setPullPayload(walletRuvId, nativePayload(kRecipient, 16));
    service.endpointReply =
        QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("txHash"), kHash64}}}};
    const FlowResult result =
        runTask(engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")},
                                             {QStringLiteral("endpoint"), service.url("/endpoint")},
                                             {QStringLiteral("callback"), service.url("/callback")}})));
    EXPECT_EQ(result.outcome, FlowOutcome::Completed);
    // The hash is the one from the endpoint's reply.
    EXPECT_EQ(result.txHash, kHash64);

    // The counts are asserted before indexing. The session id of the login travels as a header on
    // the pull and again on the push.
    ASSERT_EQ(service.pullRequests.size(), 1);
    EXPECT_EQ(service.pullRequests[0].request.method, "GET");
    EXPECT_EQ(service.pullRequests[0].request.header("session"), "s-1");
    EXPECT_EQ(service.pullRequests[0].request.header("User-Agent"), "Pexlo-test/1.0");

    ASSERT_EQ(service.endpointRequests.size(), 1);
    const fakes::TimedRequest& push = service.endpointRequests[0];
    EXPECT_EQ(push.request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(push.request.header("session"), "s-1");
    // The service expects this key order, which only the raw body can show.
    EXPECT_EQ(keysInOrder(push.request.body), (QStringList{"callbackId", "data", "callbackUrl"}));
    // The id is the fixture's clock in milliseconds, so the test can predict it.
    EXPECT_EQ(json(push)[QStringLiteral("callbackId")].toString(),
              QString::number(clock.toMSecsSinceEpoch()));
    const fakes::SignedRuvTransaction tx =
        expectSignedByWallet(json(push)[QStringLiteral("data")].toString(), 2, 0);
    EXPECT_EQ(number(tx.fields[1]), 5);                      // nonce: the node's count
    EXPECT_EQ(number(tx.fields[2]), BigInt("100000000000")); // gas price
    EXPECT_EQ(number(tx.fields[3]), 49000);
    EXPECT_EQ(tx.fields[4], kRecipient);
    // The amount stays in the smallest unit, exactly as the payload gave it.
    EXPECT_EQ(number(tx.fields[5]), 16);
    EXPECT_EQ(number(tx.fields[7]), 128);
    EXPECT_EQ(tx.warrantNodes, QList<QByteArray>{QByteArray::fromHex("000000000000000000aa")});

    // Consents pile up across the login and the flow, hence index 1 for the transaction.
    ASSERT_EQ(prompts.consents.size(), 2); // the login, then the transaction
    const ConsentRequest& consent = prompts.consents[1];
    EXPECT_EQ(consent.kind, ConsentRequest::Kind::Sign);
    // The fixture holds the service's RuvID without a prefix, while the user is shown one with
    // "0x".
    EXPECT_EQ(consent.serviceRuvId, QStringLiteral("0x") + service.serviceRuvId);
    EXPECT_EQ(consent.serviceOrigin, service.baseUrl());
    ASSERT_EQ(consent.transactions.size(), 1);
    EXPECT_EQ(ext_test::rowValue(consent.transactions[0], "recipient"),
              QStringLiteral("0x00000000000000b0b001"));
    EXPECT_EQ(ext_test::rowValue(consent.transactions[0], "amount"),
              QStringLiteral("0.000000000000000016 RUV"));
    // The fee is gas limit times gas price: 49000 * 100000000000 = 4900000000000000 units, which
    // is 0.0049 at 18 decimals.
    EXPECT_EQ(ext_test::rowValue(consent.transactions[0], "fee"), QStringLiteral("0.0049 RUV"));
    EXPECT_EQ(ext_test::rowValue(consent.transactions[0], "nonce"), QStringLiteral("5"));
    EXPECT_EQ(ext_test::rowValue(consent.transactions[0], "sender"), walletRuvId);

    // The callback reports the hash, encrypted: 32 bytes padded to 48.
    ASSERT_EQ(service.callbackRequests.size(), 1);
    const QString txhash = json(service.callbackRequests[0])[QStringLiteral("txhash")].toString();
    EXPECT_EQ(txhash.size(), 96);
    // The service can decrypt the hash with the session's token, and the "0x" of the reply is not
    // part of the plaintext.
    EXPECT_EQ(service.decryptFrom(walletRuvId, txhash), QByteArray(32, char(0xdd)));
    EXPECT_EQ(keysInOrder(service.callbackRequests[0].request.body), (QStringList{"session", "txhash"}));
}

TEST_F(ExtFlowTest, DelegatedTransactionWithoutEndpointGoesToTheNode)
{
    login();
    service.setPullPayload(walletRuvId, nativePayload(kRecipient, 16));
    // The login may have asked the node as well; after clearing, the last call belongs to this
    // flow.
    node.clearCalls();
    const FlowResult result =
        runTask(engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")}})));
    // Without an endpoint the hash comes from the node's reply, a different value from the one the
    // fake endpoint gives.
    EXPECT_EQ(result.txHash, QStringLiteral("0x") + QString(64, QLatin1Char('c')));
    EXPECT_TRUE(service.endpointRequests.isEmpty());
    const QJsonObject sent = node.calls().last();
    EXPECT_EQ(sent[QStringLiteral("method")].toString(), QStringLiteral("ruv_sendRawTransaction"));
    expectSignedByWallet(sent[QStringLiteral("params")].toArray().at(0).toString(), 2, 0);
}

TEST_F(ExtFlowTest, DelegatedTransactionAsksForAnOpenAmount)
{
    login();
    // An amount of 0 in the payload means that the service leaves it open, and the user is asked
    // for it.
    service.setPullPayload(walletRuvId, nativePayload(kRecipient, 0));
    prompts.amount = QStringLiteral("1.5");
    runTask(engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")},
                                         {QStringLiteral("endpoint"), service.url("/endpoint")}})));
    // The prompt gets the currency and its decimals, which decide how the entered text is scaled.
    EXPECT_TRUE(prompts.events.contains(QStringLiteral("amount RUV 18")));
    const fakes::SignedRuvTransaction tx =
        expectSignedByWallet(json(service.endpointRequests[0])[QStringLiteral("data")].toString(), 2, 0);
    // The entered 1.5 * 10^18 replaces the 0 of the payload before signing.
    EXPECT_EQ(number(tx.fields[5]), BigInt("1500000000000000000"));
}

TEST_F(ExtFlowTest, DelegatedTokenTransactionUsesTheCoinsDecimalsAndTheWalletsChainId)
{
    login();
    // The contract has to be a known coin, because its name and decimals come from this row.
    storeToken(kContract);
    // The chain id and the fork id both come from the wallet's own node, which
    // serves the wallet's network (chain 2).
    node.setResult(QStringLiteral("bgw_getMaterials"),
                   QJsonObject{{QStringLiteral("chainId"), 2},
                               {QStringLiteral("forkId"), 2},
                               {QStringLiteral("nodeId"), QStringLiteral("0x000000000000000000bb")},
                               {QStringLiteral("nonce"), QStringLiteral("7")}});
    // For a token the open amount lies inside the call data, not in the value field of the
    // transaction.
    service.setPullPayload(walletRuvId, tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), 0));
    prompts.amount = QStringLiteral("12.5");
    runTask(engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")},
                                         {QStringLiteral("endpoint"), service.url("/endpoint")},
                                         {QStringLiteral("contract"), QStringLiteral("0x") + kContract}})));
    EXPECT_TRUE(prompts.events.contains(QStringLiteral("amount QTK 18")));
    const fakes::SignedRuvTransaction tx =
        expectSignedByWallet(json(service.endpointRequests[0])[QStringLiteral("data")].toString(), 2, 2);
    // The nonce comes from the materials set above, not from the node's count of 5 that the native
    // transfers use.
    EXPECT_EQ(number(tx.fields[1]), 7);
    // The transaction goes to the contract. The recipient appears only in the call data, and the
    // native value stays 0.
    EXPECT_EQ(tx.fields[4].toHex(), kContract.toLatin1());
    EXPECT_EQ(number(tx.fields[5]), 0);
    EXPECT_EQ(number(tx.fields[7]), 1);
    // The call data is rebuilt with the entered amount, 12.5 * 10^18 units, so the signed bytes
    // differ from the ones that were pulled.
    EXPECT_EQ(tx.fields[6],
              tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), BigInt("12500000000000000000")));
    EXPECT_EQ(tx.warrantNodes, QList<QByteArray>{QByteArray::fromHex("000000000000000000bb")});
    // The user sees the decoded call: recipient and amount are parameters of the transfer, and the
    // contract has its own row.
    const ConsentTransaction& shown = prompts.consents.last().transactions.at(0);
    EXPECT_EQ(ext_test::rowValue(shown, "param_amount"), QStringLiteral("12.5 QTK"));
    EXPECT_EQ(ext_test::rowValue(shown, "param_recipient"), QStringLiteral("0x00000000000000b0b001"));
    EXPECT_EQ(ext_test::rowValue(shown, "contract"), QStringLiteral("0x") + kContract);
    EXPECT_EQ(shown.title, QStringLiteral("QTK20 · TRANSFER"));
}

TEST_F(ExtFlowTest, TokenTransactionOfANodeOfAnotherChainIsRefused)
{
    login();
    storeToken(kContract);
    // Chain 3 does not match the wallet's network, chain 2. Signing must stop here, or the
    // transaction would be made for a chain the user did not choose.
    node.setResult(QStringLiteral("bgw_getMaterials"), QJsonObject{{QStringLiteral("chainId"), 3},
                                                                   {QStringLiteral("forkId"), 2},
                                                                   {QStringLiteral("nonce"), "7"}});
    service.setPullPayload(walletRuvId, tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), 5));
    // errorOf turns the exception into its message, so that the test can go on and look at the
    // requests.
    const QString error = errorOf([&] {
        runTask(
            engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")},
                                         {QStringLiteral("endpoint"), service.url("/endpoint")},
                                         {QStringLiteral("contract"), QStringLiteral("0x") + kContract}})));
    });
    EXPECT_EQ(error, QStringLiteral("external_interface_generic_service_error"));
    EXPECT_TRUE(service.endpointRequests.isEmpty());
}

TEST_F(ExtFlowTest, DelegatedTransactionOutcomesOfThePushAndTheCallback)
{
    // The two statuses are set on the fake service. closeAfterPush takes the service away once it
    // has received the transaction.
    struct Case {
        const char* what;
        int endpointStatus;
        int callbackStatus;
        bool closeAfterPush;
        QString error; // empty: the flow ends without failure
        FlowOutcome outcome;
    };
    // 200 and 202 count as accepted, 201 does not. Once the push is accepted the flow no longer
    // fails: an answered callback, even with 500, gives Completed, and an unreachable one gives
    // its own outcome. The row that closes the service stands last, since later rows would find
    // nobody to pull from.
    const Case cases[] = {
        {"200", 200, 200, false, {}, FlowOutcome::Completed},
        {"202", 202, 200, false, {}, FlowOutcome::Completed},
        {"201 is no success", 201, 200, false, "external_interface_send_transaction_fail", {}},
        {"500", 500, 200, false, "external_interface_send_transaction_fail", {}},
        {"callback answers 500: still done", 200, 500, false, {}, FlowOutcome::Completed},
        {"callback unreachable after the push", 200, 200, true, {}, FlowOutcome::SentNotificationFailed},
    };
    callbackDelayMs = 500; // the service is gone by the time the callback goes out
    login();
    for (const Case& c : cases) {
        // The rows share one fixture and one login, so all switches are set anew on each pass.
        service.endpointStatus = c.endpointStatus;
        service.callbackStatus = c.callbackStatus;
        service.closeAfterPush = c.closeAfterPush;
        service.setPullPayload(walletRuvId, nativePayload(kRecipient, 16));
        // Stays empty if the flow throws, which tells a failure from an unexpected outcome.
        std::optional<FlowResult> result;
        const QString error = errorOf([&] {
            result = runTask(
                engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")},
                                             {QStringLiteral("endpoint"), service.url("/endpoint")},
                                             {QStringLiteral("callback"), service.url("/callback")}})));
        });
        if (c.error.isEmpty()) {
            // The error text is printed here because it is the only hint why there is no result.
            ASSERT_TRUE(result.has_value()) << c.what << ": " << error.toStdString();
            EXPECT_EQ(result->outcome, c.outcome) << c.what;
            // The transaction is already out at this point, so the user gets a notice and not an
            // error that would invite sending it again.
            if (c.outcome == FlowOutcome::SentNotificationFailed)
                EXPECT_EQ(result->notice, QStringLiteral("external_interface_sent_notification_failed"));
        } else {
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
}

TEST_F(ExtFlowTest, DelegatedTransactionRefusals)
{
    // Runs at its own address, which makes its URLs another origin than the one of the session's
    // scope.
    fakes::FakeExtService other; // another service, another origin
    struct Case {
        const char* what;
        // Changes the fixture just before the flow starts. The request's members are built
        // afterwards, so they see the changed state.
        std::function<void(ExtFlowTest&)> arrange;
        std::function<QJsonObject(ExtFlowTest&)> members;
        QString error;
        // Shows how far the flow got: session and URL checks refuse before any request, while
        // consent, password and decryption come after the pull.
        bool pulled; // whether the pull URL was asked
    };
    // A request that would succeed. Most rows keep it and spoil one thing in the fixture instead.
    const auto plain = [](ExtFlowTest& t) {
        return QJsonObject{{QStringLiteral("pull"), t.service.url("/pull")},
                           {QStringLiteral("endpoint"), t.service.url("/endpoint")}};
    };
    // The clock moves by 31 days to outlive the session. 64 digits of 7 are valid hex and 32 whole
    // bytes, so that row fails in decryption, whereas "zz" already fails as hex. An empty error
    // means that any error will do.
    const Case cases[] = {
        {"unknown session", [](ExtFlowTest&) {},
         [&](ExtFlowTest& t) {
             QJsonObject m = plain(t);
             m.insert(QStringLiteral("session"), QStringLiteral("nobody"));
             return m;
         },
         "external_interface_session_restore_fail", false},
        {"empty session id", [](ExtFlowTest&) {},
         [&](ExtFlowTest& t) {
             QJsonObject m = plain(t);
             m.insert(QStringLiteral("session"), QString());
             return m;
         },
         "external_interface_session_restore_fail", false},
        {"expired session", [](ExtFlowTest& t) { t.clock = t.clock.addDays(31); }, plain,
         "external_interface_session_restore_fail", false},
        {"session of another service", [](ExtFlowTest&) {},
         [&](ExtFlowTest&) {
             // The session id exists but was made with the first service, so the pull URL itself
             // is refused.
             return QJsonObject{{QStringLiteral("pull"), other.url("/pull")},
                                {QStringLiteral("endpoint"), other.url("/endpoint")}};
         },
         "external_interface_service_url_refused", false},
        {"endpoint of another origin", [](ExtFlowTest&) {},
         [&](ExtFlowTest& t) {
             // The pull URL is fine here. The endpoint is still checked before the pull, so
             // nothing is fetched for a request that could not be finished.
             return QJsonObject{{QStringLiteral("pull"), t.service.url("/pull")},
                                {QStringLiteral("endpoint"), other.url("/endpoint")}};
         },
         "external_interface_service_url_refused", false},
        {"wrong password", [](ExtFlowTest& t) { t.prompts.password = QStringLiteral("wrong"); }, plain,
         "wallet_send_input_password_check_error", true},
        {"declined", [](ExtFlowTest& t) { t.prompts.consent = false; }, plain,
         "external_interface_consent_declined", true},
        {"damaged ciphertext",
         [](ExtFlowTest& t) { t.service.setPullRawData(QString(64, QLatin1Char('7'))); }, plain,
         "external_interface_undecryptable_data", true},
        {"pull refused", [](ExtFlowTest& t) { t.service.pullStatus = 500; }, plain, "pull refused", true},
        {"data not hex", [](ExtFlowTest& t) { t.service.setPullRawData(QStringLiteral("zz")); }, plain, "",
         true},
    };
    login();
    for (const Case& c : cases) {
        // Set before arrange runs, since two of the rows replace this data with their own.
        service.setPullPayload(walletRuvId, nativePayload(kRecipient, 16));
        // Saved because one row moves the clock and the next rows need a session that is still
        // valid.
        const QDateTime savedClock = clock;
        c.arrange(*this);
        // Cleared after the login and the previous row, so that the counts below belong to this
        // row.
        service.pullRequests.clear();
        service.endpointRequests.clear();
        prompts.consents.clear();
        const QString error = errorOf([&] { runTask(engine().txDelegate(request(c.members(*this)))); });
        if (!c.error.isEmpty())
            EXPECT_EQ(error, c.error) << c.what;
        else
            EXPECT_NE(error, QStringLiteral("<no error>")) << c.what;
        EXPECT_EQ(service.pullRequests.size(), c.pulled ? 1 : 0) << c.what;
        EXPECT_TRUE(service.endpointRequests.isEmpty()) << c.what;
        // The foreign service must not be contacted at all, not even for the pull.
        EXPECT_TRUE(other.requests().isEmpty()) << c.what;
        // Whatever the flow has shown on the screen must be hidden again when it ends in an error.
        EXPECT_EQ(prompts.events.last(), QStringLiteral("hide")) << c.what;
        clock = savedClock;
        // Puts back what arrange may have changed; a leftover would make the next row fail for the
        // wrong reason.
        prompts.password = QStringLiteral("correct horse");
        prompts.consent = true;
        service.pullStatus = 200;
    }
}

// ---- Vumo ----------------------------------------------------------------------------------

TEST_F(ExtFlowTest, VumoLogsInThenSignsTheOrder)
{
    // There is no login() here: the order arrives as part of the login's own reply, and one call
    // does both steps.
    service.setSingleVumo(QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")},
                                      {QStringLiteral("callback"), service.url("/callback")}},
                          nativePayload(kRecipient, BigInt("1000000000000000000")));
    service.endpointReply =
        QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("txHash"), kHash64}}}};
    const FlowResult result = runTask(engine().vumoTxDelegate(request()));
    EXPECT_EQ(result.txHash, kHash64);
    ASSERT_EQ(service.endpointRequests.size(), 1);
    // The session made a moment ago within the same flow is already used for the push.
    EXPECT_EQ(service.endpointRequests[0].request.header("session"), "s-1");
    EXPECT_EQ(keysInOrder(service.endpointRequests[0].request.body),
              (QStringList{"callbackId", "data", "callbackUrl"}));
    const fakes::SignedRuvTransaction tx =
        expectSignedByWallet(json(service.endpointRequests[0])[QStringLiteral("data")].toString(), 2, 0);
    // 10^18 units, shown to the user as 1 RUV.
    EXPECT_EQ(number(tx.fields[5]), BigInt("1000000000000000000"));
    // The login and the transaction are confirmed separately, although the password is asked once.
    EXPECT_EQ(prompts.consents.size(), 2);
    EXPECT_EQ(ext_test::rowValue(prompts.consents[1].transactions.at(0), "amount"), QStringLiteral("1 RUV"));
    // One password for the whole flow.
    EXPECT_EQ(prompts.events.count(QStringLiteral("password")), 1);
    ASSERT_EQ(service.callbackRequests.size(), 1);
    EXPECT_EQ(service.decryptFrom(walletRuvId,
                                  json(service.callbackRequests[0])[QStringLiteral("txhash")].toString()),
              QByteArray(32, char(0xdd)));
}

TEST_F(ExtFlowTest, VumoTokenOrderTakesNoNodeFromTheService)
{
    storeToken(kContract);
    // The nonce of 7 marks the materials of the wallet's node, so the signed transaction shows
    // where they came from.
    node.setResult(QStringLiteral("bgw_getMaterials"), QJsonObject{{QStringLiteral("chainId"), 2},
                                                                   {QStringLiteral("forkId"), 2},
                                                                   {QStringLiteral("nonce"), "7"}});
    // The contract comes without "0x" here, and the endpoint has a query, which must survive up to
    // the push.
    service.setSingleVumo(QJsonObject{{QStringLiteral("endpoint"), service.url("/push?x=1")},
                                      {QStringLiteral("contract"), kContract},
                                      {QStringLiteral("qtk"), 20}},
                          tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), 5));
    // The fixture has no handler for this path, so the test adds one that files the request with
    // the other pushes.
    service.on(QStringLiteral("/push"), [this](const fakes::Request& r) {
        service.endpointRequests.append({r, 0});
        return fakes::Reply::json(service.endpointReply);
    });
    runTask(engine().vumoTxDelegate(request()));
    ASSERT_EQ(service.endpointRequests.size(), 1);
    // The last argument is 2 for token transactions and 0 for the native ones in this file.
    const fakes::SignedRuvTransaction tx =
        expectSignedByWallet(json(service.endpointRequests[0])[QStringLiteral("data")].toString(), 2, 2);
    EXPECT_EQ(number(tx.fields[1]), 7);
    // The materials came from the wallet's node, never from the service's endpoint.
    for (const fakes::Request& r : service.requests())
        EXPECT_NE(r.path, QStringLiteral("/api/v1/ruv/json-rpc"));
}

TEST_F(ExtFlowTest, VumoRefusalsBeforeSigning)
{
    // A Vumo is the set of members the service sends with its login reply; the payload is the data
    // that goes with it.
    struct Case {
        const char* what;
        QJsonObject vumo;
        QByteArray payload;
        QString error;
    };
    // The services' URLs are checked against the scope used at login. The contract starting with
    // "dead" has no stored coin at all. The last payload is an RLP list of one item where two are
    // needed.
    const Case cases[] = {
        {"no endpoint", QJsonObject{}, nativePayload(kRecipient, 1), "external_interface_endpoint_missing"},
        {"endpoint of another origin",
         QJsonObject{{QStringLiteral("endpoint"), QStringLiteral("https://evil.example/e")}},
         nativePayload(kRecipient, 1), "external_interface_service_url_refused"},
        {"callback of another origin",
         QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")},
                     {QStringLiteral("callback"), QStringLiteral("http://localhost:9/c")}},
         nativePayload(kRecipient, 1), "external_interface_service_url_refused"},
        {"token of an unknown currency",
         QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")},
                     {QStringLiteral("contract"), QStringLiteral("dead0000000000000000")},
                     {QStringLiteral("qtk"), 20}},
         tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), 5),
         "external_interface_unknown_currency"},
        {"payload not RLP of two items", QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")}},
         ruv_web3::encodeRlp({ruv_web3::RlpValue(kRecipient)}), "external_interface_invalid_delegate_data"},
    };
    // This coin is stored but cannot be scaled. It serves the check after the loop, not the rows.
    storeToken(QStringLiteral("beef0000000000000000"), QStringLiteral("99000000a001")); // unknown prefix
    for (const Case& c : cases) {
        service.setSingleVumo(c.vumo, c.payload);
        // Each pass logs in again, so the single consent counted below is the login of this pass.
        prompts.consents.clear();
        EXPECT_EQ(errorOf([&] { runTask(engine().vumoTxDelegate(request())); }), c.error) << c.what;
        EXPECT_TRUE(service.endpointRequests.isEmpty()) << c.what;
        EXPECT_EQ(prompts.consents.size(), 1) << c.what << ": only the login was asked";
    }
    // A token whose coin row has an unknown currency prefix is refused too.
    service.setSingleVumo(QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")},
                                      {QStringLiteral("contract"), QStringLiteral("beef0000000000000000")},
                                      {QStringLiteral("qtk"), 20}},
                          tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), 5));
    // Finding the coin is not enough: without known decimals the amount could not be shown
    // correctly for consent.
    EXPECT_EQ(errorOf([&] { runTask(engine().vumoTxDelegate(request())); }),
              QStringLiteral("external_interface_unknown_currency"));
}

TEST_F(ExtFlowTest, DeclinedVumoSignsAndSendsNothing)
{
    service.setSingleVumo(QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")}},
                          nativePayload(kRecipient, 1));
    int asked = 0;
    // Agrees to the login and declines everything else. The shared prompt cannot do this, as it
    // gives one answer to both questions. It counts through a pointer because a local struct
    // cannot use the function's local variables.
    struct Decliner : ConsentPrompt {
        int* asked;
        QCoro::Task<bool> askConsent(const ConsentRequest& r) override
        {
            ++*asked;
            co_return r.kind == ConsentRequest::Kind::Login;
        }
    } decliner;
    decliner.asked = &asked;
    // The engine is put together by hand to replace one prompt. It works with pointers to objects
    // owned by the fixture and by this function, and these are declared before it so that they
    // outlive it.
    ExtInterfaceServices s;
    s.servicesDb = servicesDb.get();
    s.personalizeDb = personalizeDb.get();
    s.tokenSealer = sealer.get();
    s.prompts = prompts.all();
    // Has to follow the line that copies all prompts, which would otherwise overwrite it.
    s.prompts.consent = &decliner;
    s.network = network;
    const QString nodeUrl = node.baseUrl();
    // The URL is captured by value, so the lambda does not depend on the local variable.
    s.anyNode = [nodeUrl] {
        return std::make_shared<ruv_web3::Web3Service>(nodeUrl, QStringLiteral("0x00aa"));
    };
    ExternalInterfaceEngine declining(s);
    EXPECT_EQ(errorOf([&] { runTask(declining.vumoTxDelegate(request())); }),
              QStringLiteral("external_interface_consent_declined"));
    // The login and the order were both asked, so the refusal came from the second question.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(service.endpointRequests.isEmpty());
}

// ---- batch Vumo ----------------------------------------------------------------------------

TEST_F(ExtFlowTest, BatchVumoSignsConsecutiveNoncesInOrder)
{
    // The amounts 1, 2 and 3 tell the orders apart, so a changed sequence would be noticed.
    const QList<QByteArray> payloads{nativePayload(kRecipient, 1), nativePayload(kRecipient, 2),
                                     nativePayload(kRecipient, 3)};
    service.setMassVumo(QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")},
                                    {QStringLiteral("callback"), service.url("/callback")}},
                        payloads);
    // The reply's result is a plain text here, and it is handed on as the flow's result.
    service.endpointReply = QJsonObject{{QStringLiteral("result"), QStringLiteral("done")}};
    const FlowResult result = runTask(engine().massVumoTxDelegate(request()));
    EXPECT_EQ(result.result, QStringLiteral("done"));
    ASSERT_EQ(service.endpointRequests.size(), 1);
    // A batch is pushed in one request, under dataArr instead of data.
    EXPECT_EQ(keysInOrder(service.endpointRequests[0].request.body),
              (QStringList{"callbackId", "dataArr", "callbackUrl"}));
    const QJsonArray signedList = json(service.endpointRequests[0])[QStringLiteral("dataArr")].toArray();
    ASSERT_EQ(signedList.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const fakes::SignedRuvTransaction tx = expectSignedByWallet(signedList[i].toString(), 2, 0);
        // The node's count of 5 gives the first nonce and the rest are counted up from it: 5, 6,
        // 7. Asking the node per transaction would give 5 each time, as none has been sent yet.
        EXPECT_EQ(number(tx.fields[1]), 5 + i);
        EXPECT_EQ(number(tx.fields[5]), 1 + i);
    }
    // One consent covers the whole batch and lists all three transactions.
    EXPECT_EQ(prompts.consents.last().transactions.size(), 3);
    // The batch's callback carries the session only.
    ASSERT_EQ(service.callbackRequests.size(), 1);
    EXPECT_EQ(service.callbackRequests[0].request.body, R"({"session":"s-1"})");
}

TEST_F(ExtFlowTest, BatchVumoTokenNeedsAKnownContract)
{
    storeToken(kContract);
    // The coin is stored in the wallet, but the node does not know the contract. The stored row
    // alone is not enough for a batch.
    node.setError(QStringLiteral("qtk_getContract"), -32000, QStringLiteral("unknown"));
    service.setMassVumo(QJsonObject{{QStringLiteral("endpoint"), service.url("/endpoint")},
                                    {QStringLiteral("contract"), kContract}},
                        {tokenTransferPayload(QStringLiteral("0x00000000000000b0b001"), 5)});
    EXPECT_EQ(errorOf([&] { runTask(engine().massVumoTxDelegate(request())); }),
              QStringLiteral("external_interface_qtk_not_found"));
    EXPECT_TRUE(service.endpointRequests.isEmpty());
}

// ---- payment gateway -----------------------------------------------------------------------

TEST_F(ExtFlowTest, PaymentGatewaySignsEveryOrderAndPushesTheBill)
{
    login();
    service.callbackRequests.clear();
    // Differs from the usual count of 5, so the nonces below can only stem from this answer.
    node.setResult(QStringLiteral("ruv_getTransactionCount"), QStringLiteral("0x9"));
    // 202 has to count as success here too.
    service.endpointStatus = 202;
    service.endpointReply = QJsonObject{{QStringLiteral("result"), QStringLiteral("0xab")}};
    // One input comes without "0x" and the other with it; both spellings must decode.
    const QJsonObject bill{
        {QStringLiteral("billingNum"), QStringLiteral("B-7")},
        {QStringLiteral("orders"),
         QJsonArray{QJsonObject{{QStringLiteral("orderNum"), QStringLiteral("O-1")},
                                {QStringLiteral("input"),
                                 QString::fromLatin1(nativePayload(kRecipient, 1000).toHex())}},
                    QJsonObject{{QStringLiteral("orderNum"), QStringLiteral("O-2")},
                                {QStringLiteral("input"),
                                 QStringLiteral("0x") +
                                     QString::fromLatin1(nativePayload(kRecipient, 7).toHex())}}}}};
    const FlowResult result = runTask(
        engine().blockchainPaymentGateway(request({{QStringLiteral("endpoint"), service.url("/endpoint")},
                                                   {QStringLiteral("callback"), service.url("/callback")},
                                                   {QStringLiteral("bill"), bill}})));
    // A plain text as result is taken as the transaction hash in this flow.
    EXPECT_EQ(result.txHash, QStringLiteral("0xab"));
    ASSERT_EQ(service.endpointRequests.size(), 1);
    const QByteArray body = service.endpointRequests[0].request.body;
    EXPECT_EQ(keysInOrder(body), (QStringList{"billingNum", "orders", "callbackUrl"}));
    const QJsonArray orders = json(service.endpointRequests[0])[QStringLiteral("orders")].toArray();
    ASSERT_EQ(orders.size(), 2);
    // Checked on the raw body, because a parsed object would not show that orderNum comes before
    // rawTx.
    EXPECT_TRUE(body.contains(R"({"orderNum":"O-1","rawTx":"0x)"));
    for (int i = 0; i < 2; ++i) {
        const fakes::SignedRuvTransaction tx =
            expectSignedByWallet(orders[i].toObject()[QStringLiteral("rawTx")].toString(), 2, 0);
        // Nonces 9 and 10 follow the order of the bill, and the amounts confirm that the orders
        // were not swapped.
        EXPECT_EQ(number(tx.fields[1]), 9 + i);
        EXPECT_EQ(number(tx.fields[3]), 49000);
        EXPECT_EQ(number(tx.fields[5]), i == 0 ? 1000 : 7);
    }
    ASSERT_EQ(service.callbackRequests.size(), 1);
    // Two digits make one byte; the callback encrypts whatever hash the service gave, not just one
    // of full length.
    EXPECT_EQ(service.decryptFrom(walletRuvId,
                                  json(service.callbackRequests[0])[QStringLiteral("txhash")].toString()),
              QByteArray::fromHex("ab"));
    // Both orders are shown in a single consent.
    EXPECT_EQ(prompts.consents.last().transactions.size(), 2);
}

TEST_F(ExtFlowTest, PaymentGatewayRefusals)
{
    login();
    // A valid bill, so that the rows fail for the reason they name and not because of their
    // orders.
    const QJsonObject bill{
        {QStringLiteral("billingNum"), QStringLiteral("B-1")},
        {QStringLiteral("orders"),
         QJsonArray{QJsonObject{
             {QStringLiteral("orderNum"), QStringLiteral("O-1")},
             {QStringLiteral("input"), QString::fromLatin1(nativePayload(kRecipient, 1).toHex())}}}}};
    struct Case {
        const char* what;
        QJsonObject members;
        // Separate from the members, because the refusal comes from the prompt and not from the
        // request.
        bool declines;
        QString error;
    };
    const Case cases[] = {
        {"no endpoint", {{QStringLiteral("bill"), bill}}, false, "external_interface_endpoint_missing"},
        {"unknown session",
         {{QStringLiteral("bill"), bill},
          {QStringLiteral("session"), QStringLiteral("other")},
          {QStringLiteral("endpoint"), service.url("/endpoint")}},
         false,
         "external_interface_session_restore_fail"},
        {"declined",
         {{QStringLiteral("bill"), bill}, {QStringLiteral("endpoint"), service.url("/endpoint")}},
         true,
         "external_interface_consent_declined"},
    };
    for (const Case& c : cases) {
        prompts.consent = !c.declines;
        // Removes the password event of the login, which would otherwise spoil the check at the
        // end of the loop.
        prompts.events.clear();
        EXPECT_EQ(errorOf([&] { runTask(engine().blockchainPaymentGateway(request(c.members))); }), c.error)
            << c.what;
        EXPECT_TRUE(service.endpointRequests.isEmpty()) << c.what;
        // The session and the consent are settled before the password, so a refused payment never
        // asks for it.
        EXPECT_FALSE(prompts.events.contains(QStringLiteral("password"))) << c.what;
    }
}

TEST_F(ExtFlowTest, TwoServicesWithOneSessionIdKeepTheirOwnSessions)
{
    fakes::FakeExtService other;
    other.serviceKey = service.serviceKey; // the fake node names one key hash for every citizen
    other.serviceRuvId = QStringLiteral("00000000000005e10002");
    // A different token gives a different cipher key, so data read with the wrong session could
    // not be decrypted properly.
    other.token = QString(64, QLatin1Char('f'));
    other.expectedWalletKeyHash = service.expectedWalletKeyHash;
    login();
    // The second login uses the same session id as the first. It must add a session and not
    // replace the one of the first service.
    runTask(engine().mutualAuthentication(request({{QStringLiteral("scope"), other.url("/scope")}})));
    EXPECT_EQ(runTask(personalizeDb->findSessions(QStringLiteral("s-1")).get()).size(), 2);

    // Each service's data is read with its own session's token.
    other.setPullPayload(walletRuvId, nativePayload(kRecipient, 3));
    service.setPullPayload(walletRuvId, nativePayload(kRecipient, 4));
    // The service that logged in last goes first, then the earlier one. Simply taking the newest
    // or the oldest session would fail for one of them.
    for (fakes::FakeExtService* s : {&other, &service}) {
        runTask(engine().txDelegate(request(
            {{QStringLiteral("pull"), s->url("/pull")}, {QStringLiteral("endpoint"), s->url("/endpoint")}})));
        ASSERT_EQ(s->endpointRequests.size(), 1);
        const fakes::SignedRuvTransaction tx =
            expectSignedByWallet(json(s->endpointRequests[0])[QStringLiteral("data")].toString(), 2, 0);
        // The amounts 3 and 4 show whose data was decrypted.
        EXPECT_EQ(number(tx.fields[5]), s == &other ? 3 : 4);
        EXPECT_EQ(prompts.consents.last().serviceRuvId, QStringLiteral("0x") + s->serviceRuvId);
    }
}

TEST_F(ExtFlowTest, NoTokenOrDecryptedDataReachesTheLog)
{
    login();
    // An unusual amount, so that finding the payload's hex in the output could not be a
    // coincidence.
    const QByteArray payload = nativePayload(kRecipient, BigInt("123456789"));
    service.setPullPayload(walletRuvId, payload);
    // Logging is switched on after the login, so the captured output covers the transaction flow
    // alone.
    ruv_web3::setNeedPrint(true);
    testing::internal::CaptureStdout();
    runTask(engine().txDelegate(request({{QStringLiteral("pull"), service.url("/pull")},
                                         {QStringLiteral("endpoint"), service.url("/endpoint")},
                                         {QStringLiteral("callback"), service.url("/callback")}})));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    ruv_web3::setNeedPrint(false);
    // Without this check the ones below would also pass if nothing were logged at all.
    EXPECT_FALSE(out.isEmpty());
    EXPECT_FALSE(out.contains(QString::fromLatin1(payload.toHex()))) << out.toStdString();
    // These 52 digits are the part of the token that goes into the cipher key, so a shortened
    // token in the log would be found as well.
    EXPECT_FALSE(out.contains(service.token.left(52)));
    EXPECT_FALSE(out.contains(QStringLiteral("rawdata"))) << "no reply body is logged";
}
