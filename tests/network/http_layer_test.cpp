// The application's HTTP layer: its user agent and device identity, the headers
// and log lines of its requests, and the endpoint list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "network/api_list.h"
#include "network/app_preferences.h"
#include "network/ethereum_settings.h"
#include "network/http.h"
#include "network/http_overrides.h"
#include "network/locale_platform.h"
#include "network/user_agent.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/errors.h"
#include "utils/log_print.h"

namespace {
// Drives the application's own request functions against servers on the loopback address and
// checks what was sent, returned and printed. Ordinary replies come from the fake server, while
// RawServer writes its bytes by hand so that a test can break the framing or the timing. The
// endpoint tests load the asset of a selected network, or a JSON text of their own, and then read
// the shared API sets. The user agent, the selected network, the stored preferences, the size
// limit, the deadline and the client factory outlive a single test, so tests set what they rely on
// and several put defaults back.
DeviceInfo linuxDevice()
{
    return DeviceInfo{"Linux", "Model X", "Debian", "Maker"};
}

// Returns what work prints to standard output, with the log switched on only for that time.
// GoogleTest allows one capture at a time, so work must not start its own. It is also expected to
// return normally, since an exception would skip the lines that end the capture and switch the log
// off.
QString captureLog(const std::function<void()>& work)
{
    setLogPrintEnabled(true);
    testing::internal::CaptureStdout();
    work();
    const std::string out = testing::internal::GetCapturedStdout();
    setLogPrintEnabled(false);
    return QString::fromStdString(out);
}
} // namespace

TEST(UserAgent, PackageValuesAreSanitised)
{
    const std::pair<const char*, const char*> cases[] = {
        {"My App!", "MyApp"}, {"1.2.0-beta", "1.2.0beta"},   {" !?", ""}, {"a_b.c,d", "a_b.c,d"},
        {"한글x", "x"},       {"v\u00e9\U0001F600.1", "v.1"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(sanitizePackageText(in), out) << in;

    // A name that sanitises to nothing is replaced by "app". An empty version and build number
    // have no such fallback, which leaves the bare "app/+" in the agent.
    initUserAgent(PackageInfo{" !?", "", ""}, linuxDevice());
    EXPECT_EQ(appName(), "app");
    EXPECT_TRUE(getUserAgent().contains(";) app/+ Linux:"));
}

TEST(UserAgent, PiecesInOrder)
{
    // Fixed identifiers are stored before the agent is built, because ones made on first use would
    // be random and the last bracket could not be compared literally.
    app_preferences::writeText("uuid", "11111111-2222-4333-8444-555555555555");
    app_preferences::writeText("generate_code", "AbC123xyZ");
    initUserAgent(PackageInfo{"Pexlo", "1.2.0", "7"}, linuxDevice());
    const QString os = QSysInfo::kernelType();
    // The system, locale and core count vary by machine, so they are asked for here again; the
    // rest is literal. The device part reorders the fields of DeviceInfo: maker first, then model
    // and "Debian" in brackets.
    const QString expected = "Qt/" + QString::fromLatin1(qVersion()) + " (" + os + "; " + os + " " +
                             QSysInfo::kernelVersion() + "; " + LocalePlatform::formedLocaleName() +
                             "; total cores " + QString::number(QThread::idealThreadCount()) +
                             ";) Pexlo/1.2.0+7 Linux:Maker(Model X-Debian) "
                             "(11111111-2222-4333-8444-555555555555+AbC123xyZ)";
    EXPECT_EQ(getUserAgent(), expected);
    EXPECT_EQ(appVersion(), "1.2.0");
    EXPECT_EQ(appBuildNumber(), "7");
    EXPECT_EQ(appDeviceModel(), "Model X");
}

TEST(UserAgent, DeviceIdentifiersAreMadeOnceAndKept)
{
    // Identifiers persist in the settings, so both are removed first; otherwise a value left by an
    // earlier test would be returned and nothing would be made.
    QSettings().remove("uuid");
    QSettings().remove("generate_code");
    EXPECT_FALSE(app_preferences::readText("uuid").has_value());
    const QString id = uuid();
    // This is the form of a random (version 4) UUID: the third group starts with 4 and the fourth
    // with 8, 9, a or b. It is lower case and has no braces, which QUuid's default text would add.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    // A second call has to find the stored identifier, as a newly made one would differ.
    EXPECT_EQ(uuid(), id);
    const QString code = generateCode();
    EXPECT_TRUE(QRegularExpression("^[0-9A-Za-z]{9}$").match(code).hasMatch());
    EXPECT_EQ(generateCode(), code);
    EXPECT_EQ(deviceGenCode(), id + "+" + code);

    // A stored empty value is a value.
    app_preferences::writeText("generate_code", "");
    // Only a missing entry leads to a new code. If empty counted as missing, nine fresh characters
    // would come back here.
    EXPECT_EQ(generateCode(), "");
}

TEST(UserAgent, FormedLocaleName)
{
    // The C locale comes out as en_US. Qt names Asturian in Spain "ast_ES": the language is cut to
    // "as" and the country falls back to US, not ES.
    const std::pair<QLocale, const char*> cases[] = {
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "ko_KR"},
        {QLocale::c(), "en_US"},
        // Three-letter languages keep their first two letters; the country is
        // then not read.
        {QLocale(QLocale::Asturian, QLocale::Spain), "as_US"},
        // The script is not part of the name.
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), "sr_RS"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "en_GB"},
    };
    for (const auto& [locale, formed] : cases)
        EXPECT_EQ(LocalePlatform::formedLocaleName(locale), formed) << locale.name().toStdString();
}

TEST(HttpLayer, RequestsCarryTheHeadersAndLogTwoLines)
{
    fakes::FakeHttpServer server;
    server.on("/echo", [](const fakes::Request& r) {
        // The constructor of QString decodes the bytes as UTF-8, so the body returns under "got"
        // as text and can be compared with the string that was posted.
        return fakes::Reply::json(QJsonObject{{"got", QString(r.body)}});
    });
    initUserAgent(PackageInfo{"Pexlo", "1.0", "1"}, linuxDevice());

    // The map is passed by pointer and changed in place: text/plain gives way to application/json
    // and User-Agent is added. X-Extra shows that other headers of the caller reach the server.
    http::Headers headers{{"Content-Type", "text/plain"}, {"X-Extra", "1"}};
    http::HttpResponse reply;
    const QString log = captureLog([&] { reply = runTask(http::get(server.baseUrl() + "/echo", &headers)); });
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(headers.value("Content-Type"), "application/json");
    EXPECT_EQ(headers.value("User-Agent"), getUserAgent());
    const fakes::Request& sent = server.requests().last();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("User-Agent"), getUserAgent().toUtf8());
    EXPECT_EQ(sent.header("X-Extra"), "1");
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    // The request's own two lines come after the user-agent line, which makes three. Skipping
    // empty parts removes the piece after the last newline, which would otherwise be counted.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "CustomUserAgent : " + getUserAgent());
    EXPECT_EQ(lines[1], "[GET] url : " + server.baseUrl() + "/echo");
    EXPECT_TRUE(lines[2].startsWith("headers : {\"Content-Type\":\"application/json\""));

    const QString body = R"({"a":"é"})";
    const QString postLog =
        captureLog([&] { reply = runTask(http::post(server.baseUrl() + "/echo", body)); });
    // The body must leave as UTF-8, where é takes two bytes; the comparison is with the bytes the
    // server received, not with a decoded copy.
    EXPECT_EQ(server.requests().last().body, body.toUtf8());
    EXPECT_EQ(QJsonDocument::fromJson(reply.bodyBytes).object().value("got").toString(), body);
    // The log shows the body as a JSON string, so its quotes gain backslashes while é is printed
    // as itself.
    EXPECT_TRUE(postLog.contains(R"(body : "{\"a\":\"é\"}")")) << postLog.toStdString();
}

TEST(HttpLayer, StatusesAreRepliesAndTheLogIsSilentWhenOff)
{
    fakes::FakeHttpServer server;
    server.on("/gone", [](const fakes::Request&) {
        return fakes::Reply{503, "busy", "text/plain; charset=utf-8", 0};
    });
    // Output is captured directly here because captureLog would switch the log on, and this test
    // needs it off.
    testing::internal::CaptureStdout();
    const auto reply = runTask(http::get(server.baseUrl() + "/gone"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // An HTTP error status is a normal reply with its body; callers have to look at statusCode, as
    // nothing is thrown for it.
    EXPECT_EQ(reply.statusCode, 503);
    EXPECT_EQ(reply.body(), "busy");
    // The unclosed bracket makes the address unreadable, and that raises FormatException, not the
    // exception used for failed transfers.
    EXPECT_THROW(runTask(http::get("http://[bad")), ruv_web3::FormatException);
}

TEST(HttpLayer, RepliesLargerThanTheLimitAreRefused)
{
    fakes::FakeHttpServer server;
    server.on("/huge", [](const fakes::Request&) {
        // 10 << 20 is 10,485,760 bytes, above the limit of 8,388,608 that the message below names.
        return fakes::Reply{200, QByteArray(10 << 20, '7'), "application/json", 0};
    });
    server.on("/small", [](const fakes::Request&) {
        return fakes::Reply{200, QByteArray(2048, '7'), "application/json", 0};
    });

    // The default limit (8 MiB) stops a 10 MiB reply from a hostile node.
    EXPECT_EQ(ruv_web3::maxReplyBytes(), ruv_web3::defaultMaxReplyBytes);
    // The try block lets the message be compared as well as the type. ADD_FAILURE covers the case
    // where nothing is thrown, and an exception of another type fails the test by escaping it.
    try {
        runTask(http::get(server.baseUrl() + "/huge"));
        ADD_FAILURE() << "a 10 MiB reply was read";
    } catch (const ruv_web3::HttpTransportException& e) {
        EXPECT_EQ(std::string(e.what()), "The reply is larger than 8388608 bytes");
    }
    EXPECT_EQ(runTask(http::get(server.baseUrl() + "/small")).bodyBytes.size(), 2048);

    // The limit is a setting.
    ruv_web3::setMaxReplyBytes(1024);
    // The same 2,048 bytes that were accepted a moment ago are now twice the limit.
    EXPECT_THROW(runTask(http::get(server.baseUrl() + "/small")), ruv_web3::HttpTransportException);
    // Zero stands for the default, not for "no bytes" or "no limit". It also leaves the shared
    // limit as later tests need it.
    ruv_web3::setMaxReplyBytes(0);
    EXPECT_EQ(ruv_web3::maxReplyBytes(), ruv_web3::defaultMaxReplyBytes);
    EXPECT_EQ(runTask(http::get(server.baseUrl() + "/small")).bodyBytes.size(), 2048);
}

// A server that answers every connection with `head` and then, one byte every
// `dripMs`, `body` (or all at once, then closes, when dripMs is 0).
class RawServer : public QTcpServer {
public:
    // Takes a free port on the loopback address and answers whatever arrives without parsing it.
    // The bytes of head and body are sent as given, so a wrong length or a broken encoding reaches
    // the client unchanged.
    RawServer(QByteArray head, QByteArray body, int dripMs) : m_head(head), m_body(body), m_dripMs(dripMs)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A request can arrive in several pieces and raise readyRead more than once. The
                // mark on the socket keeps the reply from being written twice on one connection.
                if (socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                socket->write(m_head);
                if (m_dripMs == 0) {
                    socket->write(m_body);
                    socket->flush();
                    // disconnectFromHost closes only after pending bytes are written, so the
                    // client gets the complete head and body before the end of the stream.
                    socket->disconnectFromHost();
                    return;
                }
                // The timer is a child of the socket and is destroyed with it, so no tick can
                // write to a socket that is gone.
                auto* timer = new QTimer(socket);
                // The position sits behind a shared pointer because the captures of a lambda that
                // is not mutable are const. It starts at 0 for each connection. Once the body is
                // sent, further ticks do nothing unless closeAtEnd was called, and the connection
                // stays open.
                connect(timer, &QTimer::timeout, socket, [this, socket, at = std::make_shared<int>(0)] {
                    if (*at < m_body.size())
                        socket->write(m_body.mid((*at)++, 1));
                    else if (m_closeAtEnd)
                        socket->disconnectFromHost();
                });
                timer->start(m_dripMs);
            });
        });
    }
    // The port is known only after listen has run in the constructor, so the address is built on
    // request.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(serverPort()); }
    // A dripping server closes the connection a drip after the last byte.
    void closeAtEnd() { m_closeAtEnd = true; }

private:
    QByteArray m_head;
    QByteArray m_body;
    int m_dripMs;
    bool m_closeAtEnd = false;
};

TEST(HttpLayer, ShortAndEndlessRepliesAreErrors)
{
    // The reply names 100 bytes and brings 14: no reply at all.
    RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n", "{\"result\":\"ok\"",
                  0);
    try {
        runTask(http::get(cut.url()));
        ADD_FAILURE() << "a cut reply was read";
    } catch (const ruv_web3::HttpTransportException& e) {
        EXPECT_EQ(std::string(e.what()), "The reply was cut short: 14 of 100 bytes");
    }
    // The whole length is a reply.
    RawServer whole("HTTP/1.1 200 OK\r\nContent-Length: 14\r\nConnection: close\r\n\r\n",
                    "{\"result\":\"ok\"", 0);
    EXPECT_EQ(runTask(http::get(whole.url())).bodyBytes.size(), 14);

    // A byte now and then keeps the transfer time-out away; the deadline ends it.
    RawServer drip("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", QByteArray(100, 'x'), 50);
    EXPECT_EQ(ruv_web3::requestDeadlineMs(), 60000);
    // A hundred bytes at 50 ms each need about 5 s. A deadline of 400 ms cuts in after roughly
    // eight of them, and the message gives it in seconds, as 0.4.
    ruv_web3::setRequestDeadlineMs(400);
    QElapsedTimer took;
    took.start();
    try {
        runTask(http::get(drip.url()));
        ADD_FAILURE() << "a dripping reply never ended";
    } catch (const ruv_web3::HttpTransportException& e) {
        EXPECT_EQ(std::string(e.what()), "The request took longer than 0.4 s");
    }
    // Three seconds leave room for a slow machine but are shorter than the full drip of 5 s, so
    // the deadline must have ended the request.
    EXPECT_LT(took.elapsed(), 3000);
    // As with the size limit, zero brings back the default; a leftover 400 ms would cut later
    // requests short.
    ruv_web3::setRequestDeadlineMs(0);
    EXPECT_EQ(ruv_web3::requestDeadlineMs(), ruv_web3::defaultRequestDeadlineMs);
}

TEST(HttpLayer, TransfersThatFailAfterTheStatusLineAreErrors)
{
    // The two padded heads differ in what they strain: these 300 short fields total under 9 KB,
    // while the 40 long ones below come to about 400 KB.
    QByteArray manyHeaders; // more than Qt reads
    for (int i = 0; i < 300; ++i)
        manyHeaders += "X-Pad-" + QByteArray::number(i) + ": " + QByteArray(16, 'h') + "\r\n";
    QByteArray bigHeaders; // within what Qt reads, past the wallet's limit
    for (int i = 0; i < 40; ++i)
        bigHeaders += "X-Pad-" + QByteArray::number(i) + ": " + QByteArray(10000, 'h') + "\r\n";
    // 32 MiB of zeros, deflated to a few KiB (qCompress puts the length first).
    const QByteArray bomb = qCompress(QByteArray(32 << 20, '\0'), 9).mid(4);
    const QByteArray ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    // Each row has a 200 status and a Content-Length that matches its body, so only the named
    // defect can make the request fail. For the deflated zeros that length is the compressed one,
    // and the 32 MiB they expand to is four times the default limit.
    const struct {
        const char* name;
        QByteArray head;
        QByteArray body;
    } cases[] = {
        {"body that does not inflate", ok + "Content-Encoding: gzip\r\nContent-Length: 12\r\n\r\n",
         "not gzipped!"},
        {"body that inflates past the limit",
         ok + "Content-Encoding: deflate\r\nContent-Length: " + QByteArray::number(bomb.size()) + "\r\n\r\n",
         bomb},
        {"too many headers", ok + manyHeaders + "Content-Length: 2\r\n\r\n", "{}"},
        {"a header of a MiB", ok + "X-Pad: " + QByteArray(1 << 20, 'h') + "\r\nContent-Length: 2\r\n\r\n",
         "{}"},
        {"headers past the limit", ok + bigHeaders + "Content-Length: 2\r\n\r\n", "{}"},
    };
    for (const auto& c : cases) {
        RawServer server(c.head, c.body, 0);
        // The name is printed on failure, since the loop reuses this one line for all rows.
        EXPECT_THROW(runTask(http::get(server.url())), ruv_web3::HttpTransportException) << c.name;
    }
    // The connection closes amid a chunk (apart from the last bytes: Qt takes a
    // close that comes with the last bytes of a chunked body as its end).
    RawServer cutChunk(ok + "Transfer-Encoding: chunked\r\n\r\n", "20\r\n{\"result\":\"ok\"", 5);
    // The chunk announces hexadecimal 20, which is 32 bytes, but 14 follow, and the close comes
    // one tick after the last. Without this call the connection would stay open and the request
    // would end by the deadline, which raises the same exception type for a different reason.
    cutChunk.closeAtEnd();
    EXPECT_THROW(runTask(http::get(cutChunk.url())), ruv_web3::HttpTransportException);
    // A whole chunked body, and a compressed one, are replies.
    RawServer chunked(ok + "Transfer-Encoding: chunked\r\n\r\n", "2\r\n{}\r\n0\r\n\r\n", 0);
    // Only the two bytes of the chunk are the body; the size lines and the closing zero chunk are
    // framing.
    EXPECT_EQ(runTask(http::get(chunked.url())).bodyBytes, "{}");
    const QByteArray deflated = qCompress(QByteArray("{\"result\":1}"), 9).mid(4);
    RawServer compressed(ok + "Content-Encoding: deflate\r\nContent-Length: " +
                             QByteArray::number(deflated.size()) + "\r\n\r\n",
                         deflated, 0);
    // Content-Length counts the compressed bytes, whereas bodyBytes already holds the inflated
    // text.
    EXPECT_EQ(runTask(http::get(compressed.url())).bodyBytes, "{\"result\":1}");
}

TEST(HttpLayer, BodiesDecodeByTheirCharsetAndUtf8ByDefault)
{
    fakes::FakeHttpServer server;
    server.on("/latin1", [](const fakes::Request&) {
        // é is the single byte E9 in ISO-8859-1, which is not valid UTF-8 here, so the text is
        // right only if the charset is obeyed.
        return fakes::Reply{200, "caf\xe9", "text/plain; charset=iso-8859-1", 0};
    });
    server.on("/json", [](const fakes::Request&) {
        // No charset is named, and é is sent as the two bytes C3 A9; reading them as Latin-1 would
        // give two characters.
        return fakes::Reply{200, "\"caf\xc3\xa9\"", "application/json", 0};
    });
    EXPECT_EQ(runTask(http::get(server.baseUrl() + "/latin1")).body(), QStringLiteral("café"));
    EXPECT_EQ(runTask(http::get(server.baseUrl() + "/json")).body(), QStringLiteral("\"café\""));
}

// Each network's account API is asked at its path for the chain the network
// signs for, and its explorer pages name that chain. No network ships an
// Ethereum node or account-API key: the user's settings, hidden in the log.
TEST(EndpointList, EthereumEndpointsMatchTheChainAndTakeTheUsersSettings)
{
    struct Case {
        Network network;
        qint64 chainId;
        const char* explorer;
    };
    // The test and development networks share chain 11155111 and its explorer, so two rows differ
    // only in the network.
    const Case cases[] = {
        {Network::MAIN_NET, 1, "etherscan.io"},
        {Network::TEST_NET, 11155111, "sepolia.etherscan.io"},
        {Network::DEV_NET, 11155111, "sepolia.etherscan.io"},
    };
    // Both values contain an easily found word, which the checks on the log look for below.
    const QString node = QStringLiteral("https://node.example/v3/NODESECRET0123456789");
    const QString key = QStringLiteral("APIKEYSECRET0123456789");
    for (const Case& c : cases) {
        SCOPED_TRACE(networkText(c.network).toStdString());
        const QString nodeKey = ethereum_settings::nodePreferenceKey(c.network);
        setNetwork(c.network);
        // This first load runs without any user setting, so the two empty values checked below
        // show what the asset alone provides.
        runTask(loadApiList());
        const QUrl scan(ethereumApi().ethScan.scan);
        EXPECT_TRUE(scan.path().endsWith(QLatin1String("/api"))) << scan.toString().toStdString();
        EXPECT_EQ(QUrlQuery(scan).queryItemValue(QStringLiteral("chainid")), QString::number(c.chainId));
        EXPECT_EQ(ethereumApi().chainIdFor(c.network), c.chainId);
        EXPECT_EQ(ethereumApi().explorerWeb.hostFor(c.network), QString::fromLatin1(c.explorer));
        EXPECT_TRUE(ethereumApi().infura.infuraJsonRpc.isEmpty());
        EXPECT_TRUE(ethereumApi().ethScan.apiKey.isEmpty());

        // The node address is stored under a key of its network, the account key under one shared
        // by the networks. They take effect through the load that follows.
        app_preferences::writeText(nodeKey, node);
        app_preferences::writeText(ethereum_settings::kAccountApiKeyPreference, key);
        const QString log = captureLog([] { runTask(loadApiList()); });
        // The loaded sets already hold the values, so the checks below are unaffected, and the
        // next network starts without settings.
        QSettings().remove(nodeKey);
        QSettings().remove(ethereum_settings::kAccountApiKeyPreference);
        EXPECT_EQ(ethereumApi().infura.infuraJsonRpc, node);
        EXPECT_EQ(ethereumApi().ethScan.apiKey, key);
        // This proves that the Ethereum set was logged at all; without it, the two checks for
        // absent words would pass on an empty log.
        EXPECT_TRUE(log.contains(QLatin1String("load api[Ethereum"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("NODESECRET"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("APIKEYSECRET"))) << log.toStdString();
    }
    setNetwork(Network::MAIN_NET);
}

TEST(EndpointList, ReadsTheAssetOfTheNetworkAndLogsItWithKeysHidden)
{
    setNetwork(Network::DEV_NET);
    runTask(loadApiList());
    EXPECT_TRUE(ethereumApi().infura.infuraJsonRpc.isEmpty()); // the user's setting, none by default
    EXPECT_FALSE(ruvelantApi().gateway.devGateway.isEmpty());

    // The key appears inside the node address and again in "accessKeys". The loaded set keeps the
    // full address, and the log must show the word nowhere.
    const QByteArray asset = R"({"ruvelant":{"service":"http://ca","api":"http://svc","checkToken":"9876"},
        "ethereum":{"infuraJsonRpc":"http://eth/v3/SECRETKEY"},"accessKeys":["SECRETKEY"]})";
    const QString log = captureLog([&] { loadApiListFromJson(asset, Network::TEST_NET); });
    // The member names of the asset do not match the fields: "service" fills ca.ca and "api" fills
    // service.service, on which the coin list address is built. A member that is absent, such as
    // scan, becomes an empty string.
    EXPECT_EQ(ruvelantApi().ca.ca, "http://ca");
    EXPECT_EQ(ruvelantApi().service.service, "http://svc");
    EXPECT_EQ(ruvelantApi().service.coinListUrl(), "http://svc/coinlist");
    EXPECT_EQ(ruvelantApi().scan.scan, "");
    EXPECT_EQ(ethereumApi().infura.infuraJsonRpc, "http://eth/v3/SECRETKEY");
    EXPECT_TRUE(
        log.contains(R"(load api[Ruvelant - Network.TEST_NET] : {"ca":"http://ca","service":"http://svc",)"
                     R"("scan":"","qtkScan":"","bgwApi":"","bgwJsonRpc":""})"));
    EXPECT_TRUE(log.contains("load api[Ethereum - Network.TEST_NET] : "));
    EXPECT_FALSE(log.contains("SECRETKEY"));
    EXPECT_EQ(ruvelantApi().bgw.toJson().toJsonText(), R"({"bgwApi":"","bgwJsonRcp":""})");

    app_preferences::writeText("generate_code", "CODE12345");
    initUserAgent(PackageInfo{"Pexlo", "2.0", "9"}, linuxDevice());
    auto body = ruvelantApi().service.defaultBody();
    // The country is the part after the underscore, "KR" in "ko_KR". It is taken from the running
    // system because the expected body cannot fix it.
    const QString country = LocalePlatform::formedLocaleName().section('_', 1, 1);
    // The order of the members is checked too. The token comes from "checkToken" in the asset, the
    // code from the preferences, and the version and build from initUserAgent.
    EXPECT_EQ(body.toJsonText(),
              R"({"v_app_os":"Linux","v_app_version":"2.0","v_app_code":"9","v_country_code":")" + country +
                  R"(","v_device_code":"CODE12345","check_token":"9876"})");
    body.insert("cointype", "x"); // callers extend their own copy
    EXPECT_FALSE(ruvelantApi().service.defaultBody().contains("cointype"));
}

TEST(EndpointList, BundledAssetsNameEveryOutsideHostOfTheirNetworks)
{
    for (Network selected : {Network::MAIN_NET, Network::TEST_NET, Network::DEV_NET}) {
        SCOPED_TRACE(networkText(selected).toStdString());
        setNetwork(selected);
        runTask(loadApiList());
        const QString hosts[] = {
            ruvelantApi().scanApi.mainNet,
            ruvelantApi().scanApi.testNet,
            ruvelantApi().explorerWeb.hostFor(selected),
            ruvelantApi().sites.walletSite,
            ruvelantApi().sites.deepLinkSite,
            ethereumApi().explorerWeb.hostFor(selected),
            bitcoinApi().providerApi,
            bitcoinApi().feeApi,
            bitcoinApi().explorerWeb,
            marketDataApi().marketDataApi,
        };
        // The explorer hosts are those of the selected network, but both scanApi hosts must be
        // filled whichever network is selected.
        for (const QString& host : hosts)
            EXPECT_FALSE(host.isEmpty());
        // Asking for a network's bundled set by argument must agree with what loading that network
        // produced.
        EXPECT_EQ(bundledRuvelantApi(selected).sites.walletSite, ruvelantApi().sites.walletSite);
    }
    setNetwork(Network::MAIN_NET);
}

TEST(EndpointList, BadAssetsFailAndKeepThePreviousSets)
{
    loadApiListFromJson(R"({"ruvelant":{"api":"http://kept"}})", Network::MAIN_NET);
    // The cases go from text that is not JSON, through a wrong root and wrong member types, to an
    // asset whose "ruvelant" part is good but whose key list holds a number.
    const QByteArray bad[] = {"not json", "[1]", R"({"ruvelant":"x"})", R"({"ethereum":{"scan":5}})",
                              R"({"ruvelant":{"service":"http://ca"},"accessKeys":[1]})"};
    for (const QByteArray& asset : bad) {
        SCOPED_TRACE(asset.toStdString());
        EXPECT_ANY_THROW(loadApiListFromJson(asset, Network::MAIN_NET));
        EXPECT_EQ(ruvelantApi().service.service, "http://kept");
        EXPECT_EQ(ruvelantApi().ca.ca, "");
    }
    // The CA URL is read from "service" only.
    loadApiListFromJson(R"({"ruvelant":{"ca":"http://ca"}})", Network::MAIN_NET);
    EXPECT_EQ(ruvelantApi().ca.ca, "");
}

TEST(HttpLayer, UntrustedCertificateIsPrintedAndRejected)
{
    // The overrides must be in place before the request, as they do the printing that is checked
    // below.
    AppHttpOverrides::install();
    fakes::FakeHttpServer server;
    const auto [certificate, key] = fakes::selfSignedCertificate();
    // These checks stop the test at once, since the server cannot speak TLS without both parts.
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());
    server.useTls(certificate, key);
    server.on("/", [](const fakes::Request&) { return fakes::Reply::json(QJsonObject{}); });

    testing::internal::CaptureStdout();
    EXPECT_THROW(runTask(http::get(server.baseUrl() + "/")), ruv_web3::HttpTransportException);
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(out.contains("[BadCertificate] 127.0.0.1:" + QString::number(server.port()) + " : " +
                             QString::fromLatin1(certificate.toPem())))
        << out.toStdString();
    // The connection is refused during the handshake, so no request, with its headers and body,
    // reaches the server.
    EXPECT_TRUE(server.requests().isEmpty());
    // Clears the client factory so that later tests do not run with the overrides.
    ruv_web3::setHttpClientFactory(nullptr);
}
