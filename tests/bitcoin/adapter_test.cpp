/*
 * Drives BitcoinProvider over HTTP against two local fake servers, one for chain data and one for
 * fee rates, and checks what it sends, when, and what it makes of good, bad and absent replies.
 * The fixture points the endpoint list at the fakes; a test registers replies by path, runs calls
 * with runTask() and often reads the recorded requests. Address reads pass a throttle kept per
 * provider, so tests take a freshClient() to skip its wait or assign `clock` to steer it. The
 * network and the print flag are shared settings, put back after each test.
 */
#include <gtest/gtest.h>

#include <deque>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "common/fakes/fake_http_server.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/core/json_read.h"

using namespace btc;
using fakes::Reply;
using fakes::Request;

namespace {

const QString kAddress = QStringLiteral("mvTtAddress");
// 64 hex digits, the length of a transaction hash. The length matters: the push test shows that a
// reply with the hash "abc" is refused.
const QString kHash = QStringLiteral("1d2c3b4a5f6e7d8c9b0a1d2c3b4a5f6e7d8c9b0a1d2c3b4a5f6e7d8c9b0a1d2c");
const QString kToken = QStringLiteral("5b0f7e1d9a6c2e8f4d0b7a3c1e9f6d2b");

// A reply with its body given byte for byte, for error texts and for bodies that are not valid
// JSON.
Reply text(int status, const QByteArray& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

class BitcoinAdapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        setNetwork(Network::MAIN_NET);
        setNeedPrint(false);
        useEndpoints(provider.baseUrl(), fees.baseUrl());
    }
    void TearDown() override
    {
        // Both settings outlive the fixture, so a test that changed the network or turned printing
        // on must not pass that on to the next one.
        setNetwork(Network::MAIN_NET);
        setNeedPrint(false);
    }

    static void useEndpoints(const QString& providerUrl, const QString& feeUrl)
    {
        const QJsonObject asset{
            {"bitcoin",
             QJsonObject{{"providerApi", providerUrl}, {"feeApi", feeUrl}, {"providerToken", kToken}}},
            {"accessKeys", QJsonArray{kToken}}};
        // The endpoints stay loaded when a test calls setNetwork() afterwards; the network then
        // changes just the segment in the request path.
        loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
    }

    // Every address path answered with the same reply.
    void answerAddressCalls(const QString& network, const Reply& reply)
    {
        // The empty suffix is the bare address path, which getUnspents() reads; the other two
        // serve getBalance() and getAddressInfo().
        for (const QString& suffix : {QStringLiteral("/balance"), QStringLiteral("/full"), QString()})
            provider.on(QStringLiteral("/v1/btc/%1/addrs/%2%3").arg(network, kAddress, suffix),
                        [reply](const Request&) { return reply; });
    }

    // A provider on the loaded endpoints whose clock is `clock` (the wall clock
    // while it is empty), with a throttle of its own.
    BitcoinProvider freshClient()
    {
        // The endpoints are passed as a function, not as a value: `client` is built with the
        // fixture, before SetUp() has loaded them. The clock lambda likewise looks at `clock` at
        // each reading, so a test can assign it after the client exists.
        return BitcoinProvider(&loadedEndpoints,
                               [this] { return clock ? clock() : QDateTime::currentMSecsSinceEpoch(); });
    }

    fakes::FakeHttpServer provider;
    fakes::FakeHttpServer fees;
    std::function<qint64()> clock;
    // Declared after `clock`, which its time function reads through `this`, so the client is
    // destroyed first.
    BitcoinProvider client = freshClient();
};

} // namespace

// Runs on the wall clock: three reads in a row give two gaps, and each must be at least the call
// limit, both in the times the client recorded and, with some slack, in the times the server saw.
TEST_F(BitcoinAdapters, ReadsAreSpacedAtTheProvider)
{
    QList<qint64> arrivals;
    provider.on(QStringLiteral("/v1/btc/main/addrs/%1/balance").arg(kAddress), [&](const Request&) {
        arrivals.append(QDateTime::currentMSecsSinceEpoch());
        return Reply::json(QJsonObject{{"balance", 5}});
    });
    QList<qint64> sent;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(runTask(client.getBalance(kAddress)).has_value());
        sent.append(client.recentlyRequest());
    }
    ASSERT_EQ(arrivals.size(), 3);
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(sent[i] - sent[i - 1], BitcoinProvider::_callLimit);
        // The client records the time before the request goes out, so an arrival can never be
        // earlier than its record.
        EXPECT_GE(arrivals[i], sent[i]);
        // Arrival times also carry each request's own latency on the loopback.
        EXPECT_GE(arrivals[i] - arrivals[i - 1], BitcoinProvider::_callLimit - 50) << i;
    }
}

TEST_F(BitcoinAdapters, ThrottleWaitsFromTheLastSentRead)
{
    answerAddressCalls(QStringLiteral("main"), Reply::json(QJsonObject{}));
    const qint64 start = 1'700'000'000'000;
    std::deque<qint64> readings;
    clock = [&] {
        // Hands out the scripted readings in order and then repeats the last one, so the deque
        // never runs empty however often the client looks at the time.
        const qint64 now = readings.front();
        if (readings.size() > 1)
            readings.pop_front();
        return now;
    };
    setNeedPrint(true);
    struct Step {
        std::vector<qint64> clock;
        const char* log;
        qint64 recorded;
    };
    // The steps build on each other, as each starts from the time the previous one recorded. A new
    // client has recorded 0, so the first interval is the whole clock value. Step two is 100 ms
    // after `start`, which leaves 300 - 100 = 200 ms to wait, and records start + 301; step three
    // at start + 601 is then exactly 300 ms later. Step four finds a negative interval of -5601
    // ms, and the wait is held at 300 instead of growing to 5901.
    const Step steps[] = {
        {{start}, "btc adapter interval : 1700000000000 ms", start},
        // 100 ms later: wait 200 ms, record the time after the wait.
        {{start + 100, start + 301}, "avoid request limitation : 200 ms delay", start + 301},
        // Exactly 300 ms after the last one was sent: at once.
        {{start + 601}, "btc adapter interval : 300 ms", start + 601},
        // A clock set back never makes a wait longer than the limit.
        {{start - 5000, start - 4700}, "avoid request limitation : 300 ms delay", start - 4700},
    };
    for (const Step& step : steps) {
        readings.assign(step.clock.begin(), step.clock.end());
        ::testing::internal::CaptureStdout();
        runTask(client.getBalance(kAddress));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(step.log), std::string::npos) << out;
        EXPECT_EQ(client.recentlyRequest(), step.recorded);
    }
}

TEST_F(BitcoinAdapters, PushAndFeeReadsAreNotThrottled)
{
    answerAddressCalls(QStringLiteral("main"), Reply::json(QJsonObject{}));
    provider.on("/v1/btc/main/txs/push", [](const Request&) {
        return Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", kHash}}}});
    });
    fees.on("/api/v1/fees/recommended", [](const Request&) {
        return Reply::json(QJsonObject{{"hourFee", 20}});
    });

    runTask(client.getBalance(kAddress));
    // The push and the fee read follow directly on this read, when another address read would have
    // to wait. The recorded time must not change either: otherwise they would push back the next
    // address read.
    const qint64 readSent = client.recentlyRequest();
    setNeedPrint(true);
    ::testing::internal::CaptureStdout();
    runTask(client.pushRawTransaction(QByteArray("\x01\x02", 2)));
    runTask(client.getFeesRecommended());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("avoid request limitation"), std::string::npos);
    EXPECT_EQ(client.recentlyRequest(), readSent);
}

TEST_F(BitcoinAdapters, EachProviderHasItsOwnThrottleAndAsksForItsEndpointsAtEveryCall)
{
    answerAddressCalls(QStringLiteral("main"), Reply::json(QJsonObject{}));
    fakes::FakeHttpServer other;
    other.on(QStringLiteral("/v1/btc/main/addrs/%1/balance").arg(kAddress),
             [](const Request&) { return Reply::json(QJsonObject{}); });
    const qint64 start = 1'700'000'000'000;
    // `start` is a constant initialised from a literal, so the lambda may use it without capturing
    // it.
    clock = [] { return start; };
    BitcoinEndpoints endpoints{other.baseUrl(), fees.baseUrl(), std::nullopt};
    qint64 secondNow = start;
    // Both lambdas capture by reference, so the test can later change the endpoints and the time
    // of `second` without building it anew.
    BitcoinProvider second([&] { return endpoints; }, [&] { return secondNow; });

    // The same instant on both: neither waits for the other's read.
    runTask(client.getBalance(kAddress));
    setNeedPrint(true);
    ::testing::internal::CaptureStdout();
    // With a shared throttle this read would find an interval of 0 ms and log a wait of 300.
    runTask(second.getBalance(kAddress));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("avoid request limitation"), std::string::npos) << out;
    EXPECT_EQ(client.recentlyRequest(), start);
    EXPECT_EQ(second.recentlyRequest(), start);
    EXPECT_EQ(other.requests().size(), 1);

    // Endpoints changed between two calls: the next call goes to the new ones.
    setNeedPrint(false);
    endpoints.providerBaseUrl = provider.baseUrl();
    // Exactly one limit later is enough for the read to go out without a wait.
    secondNow = start + BitcoinProvider::_callLimit;
    runTask(second.getBalance(kAddress));
    EXPECT_EQ(other.requests().size(), 1);
    // One request is the first read by `client`, the other is the redirected read by `second`.
    EXPECT_EQ(provider.requests().size(), 2);
}

// The test and development networks share the segment "test3". Each network goes through the four
// calls, whose order fixes the indexes used on the recorded requests below.
TEST_F(BitcoinAdapters, NetworkSegmentAndPaths)
{
    struct Case {
        Network network;
        const char* segment;
    };
    for (const Case& c : {Case{Network::MAIN_NET, "main"}, Case{Network::TEST_NET, "test3"},
                          Case{Network::DEV_NET, "test3"}}) {
        setNetwork(c.network);
        const QString segment = QString::fromLatin1(c.segment);
        answerAddressCalls(segment, Reply::json(QJsonObject{}));
        provider.on("/v1/btc/" + segment + "/txs/push", [](const Request&) {
            return Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", kHash}}}});
        });
        provider.clearRequests();
        // A new client before each read starts with an empty throttle, which saves the 300 ms
        // wait. The push after getUnspents() needs none, as pushes are not throttled.
        client = freshClient();

        runTask(client.getBalance(kAddress));
        client = freshClient();
        runTask(client.getAddressInfo(kAddress));
        client = freshClient();
        runTask(client.getUnspents(kAddress));
        EXPECT_EQ(runTask(client.pushRawTransaction(QByteArray("\xab\xcd", 2))), kHash);

        const QList<Request>& seen = provider.requests();
        ASSERT_EQ(seen.size(), 4);
        const QString base = "/v1/btc/" + segment + "/addrs/" + kAddress;
        EXPECT_EQ(seen[0].path, base + "/balance");
        EXPECT_EQ(seen[1].path, base + "/full");
        EXPECT_EQ(seen[2].path, base);
        EXPECT_EQ(seen[2].query, "unspentOnly=true&includeScript=true");
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[3].method, "POST");
        EXPECT_EQ(seen[3].path, "/v1/btc/" + segment + "/txs/push");
        // The token travels in the query of the push alone; the query of getUnspents() above is
        // compared in full and has none.
        EXPECT_EQ(seen[3].query, "token=" + kToken);
        EXPECT_EQ(seen[3].header("Content-Type"), "application/json");
        // The raw bytes AB CD go out as lowercase hex inside a JSON object.
        EXPECT_EQ(seen[3].body, R"({"tx":"abcd"})");
    }
}

// The second address holds a slash, dots, a question mark and a hash sign. Put into the URL
// unescaped, it would climb out of the address path, reach the push path and start a query of its
// own.
TEST_F(BitcoinAdapters, AddressStaysOnePathSegment)
{
    // The fake shows the path decoded: the whole address arrives inside it, with
    // no query and no other path.
    for (const QString& address : {QString(), QStringLiteral("x/../../txs/push?token=1#")}) {
        provider.clearRequests();
        client = freshClient();
        // No reply is registered for these paths, so there is no balance; what counts is the
        // request. The empty address still goes out, with two slashes in a row where it would
        // stand.
        EXPECT_FALSE(runTask(client.getBalance(address)).has_value());
        ASSERT_EQ(provider.requests().size(), 1);
        const Request& request = provider.requests()[0];
        EXPECT_EQ(request.path, "/v1/btc/main/addrs/" + address + "/balance");
        EXPECT_TRUE(request.query.isEmpty());
    }
}

// The same error reply is handled in three ways: getBalance() yields no value, getAddressInfo()
// and getUnspents() throw APINotResponding with the body as the reason, and getFeesRecommended()
// falls back to the fixed rates 30, 20 and 10.
TEST_F(BitcoinAdapters, ErrorReplies)
{
    struct Case {
        int status;
        QByteArray body;
    };
    for (const Case& c : {Case{404, "{\"error\": \"not found\"}"},
                          Case{429, "{\"error\": \"Limits reached.\"}"}, Case{500, "oops"}, Case{503, ""}}) {
        answerAddressCalls(QStringLiteral("main"), text(c.status, c.body));
        client = freshClient();
        EXPECT_FALSE(runTask(client.getBalance(kAddress)).has_value()) << c.status;

        const QString expected =
            c.body.isEmpty() ? QStringLiteral("API not responding.")
                             : QStringLiteral("API not responding. reason : ") + QString::fromUtf8(c.body);
        for (int call = 0; call < 2; ++call) {
            client = freshClient();
            try {
                if (call == 0)
                    runTask(client.getAddressInfo(kAddress));
                else
                    runTask(client.getUnspents(kAddress));
                ADD_FAILURE() << "no failure for " << c.status;
            } catch (const APINotResponding& e) {
                EXPECT_EQ(QString::fromStdString(e.what()), expected);
                // An absent message and an empty one both pass here, which covers the 503 with no
                // body.
                EXPECT_EQ(e.message.value_or(QString()), QString::fromUtf8(c.body));
            }
        }

        // The case is captured by value because the handler stays registered in the fake after
        // this turn of the loop.
        fees.on("/api/v1/fees/recommended", [c](const Request&) { return text(c.status, c.body); });
        const BTCFeesRecommended fallback = runTask(client.getFeesRecommended());
        EXPECT_EQ(fallback.fastestFee(), 30);
        EXPECT_EQ(fallback.hourFee(), 20);
        EXPECT_EQ(fallback.lowFee(), 10);
    }
    EXPECT_EQ(APINotResponding().toString(), "API not responding.");
}

// Status 200 with a body that cannot be decoded is an error, not a missing balance: the calls
// throw instead of yielding no value or the fallback rates.
TEST_F(BitcoinAdapters, UndecodableAcceptedRepliesFail)
{
    for (const QByteArray& body :
         {QByteArray("not json"), QByteArray("[1,2]"), QByteArray(R"({"balance":"5"})")}) {
        answerAddressCalls(QStringLiteral("main"), text(200, body));
        client = freshClient();
        EXPECT_THROW(runTask(client.getBalance(kAddress)), ruv_web3::TypeError) << body.data();
        fees.on("/api/v1/fees/recommended", [body](const Request&) { return text(200, body); });
        // The third body is a proper JSON object whose fault is the type of its balance, a field
        // the fee read has no use for, so it is left out here.
        if (body != R"({"balance":"5"})")
            EXPECT_THROW(runTask(client.getFeesRecommended()), ruv_web3::TypeError);
    }
}

TEST_F(BitcoinAdapters, RecordsFromReplies)
{
    // One reply carries the fields of all three address calls, and each call picks its own out of
    // it. The second output has no "tx_output_n" and still becomes a record.
    answerAddressCalls(
        QStringLiteral("main"),
        Reply::json(QJsonObject{
            {"address", "other"},
            {"balance", 4000},
            {"unconfirmed_balance", -1000},
            {"final_balance", 3000},
            {"hasMore", true},
            {"txs", QJsonArray{QJsonObject{{"hash", "aa"}, {"fees", 226}}}},
            {"txrefs", QJsonArray{QJsonObject{{"tx_hash", "bb"}, {"value", 700}, {"tx_output_n", 1}},
                                  QJsonObject{{"tx_hash", "cc"}, {"value", 900}}}}}));
    const BTCBalance balance = *runTask(client.getBalance(kAddress));
    // The record carries the address that was asked for, not the "other" named in the reply.
    EXPECT_EQ(balance.address(), kAddress);
    EXPECT_EQ(balance.unconfirmedBalance(), -1000);
    EXPECT_EQ(balance.finalBalance(), 3000);

    client = freshClient();
    const BTCAddress address = runTask(client.getAddressInfo(kAddress));
    EXPECT_TRUE(address.hasMore());
    ASSERT_EQ(address.txs().size(), 1);
    EXPECT_EQ(address.txs()[0].fees(), 226);
    // One request for the balance and one for the address details: "hasMore" in the reply does not
    // make the client fetch further pages.
    EXPECT_EQ(provider.requests().size(), 2);

    client = freshClient();
    const QList<BTCTxUnspent> unspents = runTask(client.getUnspents(kAddress));
    ASSERT_EQ(unspents.size(), 2);
    EXPECT_EQ(unspents[0].txHash(), "bb");
    EXPECT_EQ(unspents[1].value(), 900);

    fees.on("/api/v1/fees/recommended", [](const Request&) {
        return Reply::json(QJsonObject{{"fastestFee", 41}, {"halfHourFee", 30}, {"hourFee", 51}});
    });
    const BTCFeesRecommended rates = runTask(client.getFeesRecommended());
    EXPECT_EQ(rates.fastestFee(), 41);
    EXPECT_EQ(rates.hourFee(), 51);
    // The reply names no low fee. lowFee() then gives 2, not the 10 of the rates used after an
    // error reply.
    EXPECT_EQ(rates.lowFee(), 2);
}

TEST_F(BitcoinAdapters, PushCountsOnlyWithATransactionHash)
{
    struct Case {
        Reply reply;
        bool accepted;
    };
    // Acceptance needs both a success status and a full hash: 200 and 201 pass with one, while an
    // error text, an empty "tx" or a short hash fails despite the same status, and status 400
    // fails despite a good hash.
    const Case cases[] = {
        {Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", kHash}}}}, 201), true},
        {Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", kHash}, {"block_height", -1}}}}, 200), true},
        {Reply::json(QJsonObject{{"error", "Error validating transaction"}}, 200), false},
        {Reply::json(QJsonObject{{"tx", QJsonObject{}}}, 201), false},
        {Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", "abc"}}}}, 201), false},
        {Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", kHash}}}}, 400), false},
        {text(500, "down"), false},
    };
    for (const Case& c : cases) {
        provider.on("/v1/btc/main/txs/push", [c](const Request&) { return c.reply; });
        if (c.accepted) {
            // The same client serves all cases without a wait, since pushes bypass the throttle.
            EXPECT_EQ(runTask(client.pushRawTransaction(QByteArray(10, '\x01'))), kHash);
            continue;
        }
        try {
            runTask(client.pushRawTransaction(QByteArray(10, '\x01')));
            ADD_FAILURE() << c.reply.body.data();
        } catch (const APINotResponding& e) {
            EXPECT_EQ(e.message.value_or(QString()), QString::fromUtf8(c.reply.body));
        }
    }
}

TEST_F(BitcoinAdapters, LogLinesAndTheToken)
{
    answerAddressCalls(QStringLiteral("main"), text(429, "{\"error\":\"limit\"}"));
    provider.on("/v1/btc/main/txs/push", [](const Request&) { return text(400, "{\"error\":\"bad\"}"); });

    setNeedPrint(false);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(runTask(client.getBalance(kAddress)).has_value());
    EXPECT_THROW(runTask(client.pushRawTransaction(QByteArray(1, '\x01'))), APINotResponding);
    // With printing off even the failed calls leave stdout empty.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    setNeedPrint(true);
    client = freshClient();
    ::testing::internal::CaptureStdout();
    runTask(client.getBalance(kAddress));
    EXPECT_THROW(runTask(client.pushRawTransaction(QByteArray(1, '\x01'))), APINotResponding);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("getBalanceResponse : {\"error\":\"limit\"}"), std::string::npos) << out;
    // The expected text ends in a line break right after the path, so the query with the token may
    // not follow it. The last check then looks for the token in the whole output.
    EXPECT_NE(out.find(("push endpoint : " + provider.baseUrl() + "/v1/btc/main/txs/push\n").toStdString()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("getPushResponse [400] : {\"error\":\"bad\"}"), std::string::npos) << out;
    EXPECT_EQ(out.find(kToken.toStdString()), std::string::npos) << out;
}

TEST_F(BitcoinAdapters, TransportFailuresReachTheCaller)
{
    QString closedUrl;
    {
        // The server lives just for this block, which yields a local address where nothing answers
        // once it is gone.
        fakes::FakeHttpServer gone;
        closedUrl = gone.baseUrl();
    }
    useEndpoints(closedUrl, closedUrl);
    // The client made with the fixture is used on purpose without a fresh one: it asks for the
    // endpoints at each call and so sees the closed address. Without any reply there is no soft
    // result either; even the balance and fee reads, which bear error statuses, throw.
    EXPECT_THROW(runTask(client.getBalance(kAddress)), ruv_web3::HttpTransportException);
    EXPECT_THROW(runTask(client.pushRawTransaction(QByteArray(1, '\x01'))), ruv_web3::HttpTransportException);
    EXPECT_THROW(runTask(client.getFeesRecommended()), ruv_web3::HttpTransportException);
}
