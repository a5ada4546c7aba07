/*
 * Runs the Drive client and the sign-in against a local HTTP server that records requests and
 * gives canned answers. The client asks a callback for a token, looks a folder up by name, creates
 * it when it is absent and uploads a file as a multipart body; the tests then read the recorded
 * requests to see what was really sent. The sign-in tests play the browser themselves and follow
 * one code from the consent URL to the token exchange. A failure at any tested step must come out
 * of the task as a std::runtime_error.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include "common/fakes/fake_http_server.h"
#include "common/task_helpers.h"
#include "flows/drive/drive_client.h"
#include "flows/drive/drive_sign_in.h"

namespace {

using fakes::Reply;
using fakes::Request;

// The server comes first because the client's initializer asks it for its base URL. Tests steer
// the answers through folders and tokenFails, which the callbacks read when they are called, so a
// change takes effect on the next request.
struct DriveFixture : ::testing::Test {
    fakes::FakeHttpServer server;
    QStringList folders; // ids the list answers with
    bool tokenFails = false;
    // Being a coroutine, the callback raises its error inside the task, and the caller gets it
    // when that task is awaited.
    Encoded drive{QUrl(server.baseUrl()), [this]() -> QCoro::Task<QString> {
                      if (tokenFails)
                          throw std::runtime_error("Drive: the token refresh failed");
                      co_return QStringLiteral("token-1");
                  }};

    void SetUp() override
    {
        server.on(QStringLiteral("/drive/v3/files"), [this](const Request& request) {
            // Listing and creating share one path and differ in the method alone: GET answers with
            // the ids in folders, and other methods answer as if a folder had been made.
            if (request.method == QLatin1String("GET")) {
                QJsonArray files;
                for (const QString& id : folders)
                    files.append(QJsonObject{{QStringLiteral("id"), id}});
                return Reply::json(QJsonObject{{QStringLiteral("files"), files}});
            }
            return Reply::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("new-folder")}});
        });
        server.on(QStringLiteral("/upload/drive/v3/files"), [](const Request&) {
            return Reply::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("file-9")}});
        });
    }
    // Keeps the order of arrival, so first() and last() on the result mean the earliest and the
    // latest request to that path.
    QList<Request> requestsTo(const QString& path) const
    {
        QList<Request> found;
        for (const Request& r : server.requests())
            if (r.path == path)
                found.append(r);
        return found;
    }
};

TEST_F(DriveFixture, FindsFoldersByExactNameOutsideTheTrash)
{
    folders = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(runTask(drive.getFileIDWithScope(QStringLiteral("Pexlo Exports"))), (QStringList{"a", "b"}));
    const Request request = server.requests().last();
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer token-1"));
    // The query travels percent-encoded, so it is decoded in full before it is compared with the
    // readable search expression.
    EXPECT_EQ(QUrlQuery(request.query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("name='Pexlo Exports' and trashed=false"));

    // An empty list is a successful answer from the server; it is the client that must turn it
    // into an error.
    folders.clear();
    try {
        runTask(drive.getFileIDWithScope(QStringLiteral("Pexlo Exports")));
        FAIL() << "no folder must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
}

TEST_F(DriveFixture, CopyUsesTheFoundFolderOrCreatesOne)
{
    // With the ids existing and other, the first one becomes the parent and nothing is created.
    // With no ids the lookup fails, one POST creates new-folder, and that id becomes the parent.
    for (bool present : {true, false}) {
        // Drops the requests of the previous pass, so the counts below belong to this pass alone.
        server.clearRequests();
        folders = present ? QStringList{QStringLiteral("existing"), QStringLiteral("other")} : QStringList{};
        const auto id = runTask(copyFileToDriveFolder(drive, QStringLiteral("Pexlo Exports"),
                                                      QStringLiteral("export_20261217080000.ruvkey"),
                                                      QStringLiteral("[{\"k\":\"é\"}]")));
        EXPECT_EQ(id, QStringLiteral("file-9"));

        const auto creates = requestsTo(QStringLiteral("/drive/v3/files"));
        // The lookup's GET goes to the same path, so the POSTs have to be counted apart from it.
        const int posts = std::count_if(creates.begin(), creates.end(),
                                        [](const Request& r) { return r.method == QLatin1String("POST"); });
        EXPECT_EQ(posts, present ? 0 : 1);
        if (!present) {
            // The lookup comes before the creation, so the last request on this path is the one
            // that creates the folder.
            const QJsonObject folder = creates.last().json();
            EXPECT_EQ(folder.value(QStringLiteral("name")).toString(), QStringLiteral("Pexlo Exports"));
            EXPECT_EQ(folder.value(QStringLiteral("mimeType")).toString(), Encoded::kFolderMimeType);
            // Drive puts a folder without parents at the top level, which is where the export
            // folder belongs.
            EXPECT_FALSE(folder.contains(QStringLiteral("parents")));
        }

        const auto uploads = requestsTo(QStringLiteral("/upload/drive/v3/files"));
        ASSERT_EQ(uploads.size(), 1);
        const Request& upload = uploads.first();
        EXPECT_EQ(upload.method, QStringLiteral("POST"));
        EXPECT_EQ(upload.header("Authorization"), QByteArray("Bearer token-1"));
        EXPECT_TRUE(upload.header("Content-Type").startsWith("multipart/related; boundary="));
        EXPECT_EQ(QUrlQuery(upload.query).queryItemValue(QStringLiteral("uploadType")),
                  QStringLiteral("multipart"));
        // The accent makes the length matter: the text has 11 characters but 12 bytes in UTF-8,
        // and the part's Content-Length must say 12. A length taken from the QString would be one
        // short.
        const QByteArray content = QStringLiteral("[{\"k\":\"é\"}]").toUtf8();
        EXPECT_TRUE(upload.body.contains("\"name\":\"export_20261217080000.ruvkey\""));
        EXPECT_TRUE(upload.body.contains("\"mimeType\":\"application/json\""));
        EXPECT_TRUE(
            upload.body.contains(present ? "\"parents\":[\"existing\"]" : "\"parents\":[\"new-folder\"]"));
        EXPECT_TRUE(upload.body.contains("Content-Length: " + QByteArray::number(content.size()) +
                                         "\r\n\r\n" + content));
    }
}

// No parents are given, so the key must be left out of the metadata altogether, not sent as an
// empty list.
TEST_F(DriveFixture, AnEmptyFileUploadsZeroBytes)
{
    runTask(drive.createFileWithCoder(QStringLiteral("empty.json"), std::nullopt, QString()));
    const Request upload = requestsTo(QStringLiteral("/upload/drive/v3/files")).last();
    // The first two line breaks end the part's headers; the third, with the dashes, already begins
    // the closing boundary, so there are zero bytes of content between them.
    EXPECT_TRUE(upload.body.contains("Content-Length: 0\r\n\r\n\r\n--"));
    EXPECT_FALSE(upload.body.contains("parents"));
}

// Covers two places where an operation can stop: before anything is sent, when no token can be
// had, and after sending, when the server refuses.
TEST_F(DriveFixture, FailuresEndTheOperation)
{
    tokenFails = true;
    EXPECT_THROW(runTask(drive.createFolder(QStringLiteral("Pexlo Exports"))), std::runtime_error);
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is sent without a token";

    tokenFails = false;
    // Takes the place of the fixture's handler for this path, so the same upload that succeeds
    // elsewhere is now refused.
    server.on(QStringLiteral("/upload/drive/v3/files"), [](const Request&) {
        return Reply::json(QJsonObject{{QStringLiteral("error"),
                                        QJsonObject{{QStringLiteral("message"), QStringLiteral("quota")}}}},
                           403);
    });
    try {
        runTask(drive.createFileWithCoder(QStringLiteral("a.ruvkey"), QStringList{QStringLiteral("p")},
                                          QStringLiteral("[]")));
        FAIL() << "a refused upload must fail";
    } catch (const std::runtime_error& error) {
        // The status has to survive into the message, as the exception carries nothing else that
        // tells a refusal from another failure.
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("403")), -1);
    }
}

TEST(DriveSignIn, PkceChallengeIsTheS256OfTheVerifier)
{
    const QByteArray verifier = DriveSignIn::makeCodeVerifier();
    // PKCE asks for at least 43 characters. It is also the length of 32 bytes in base64url without
    // padding: 256 bits at 6 bits a character, rounded up.
    EXPECT_EQ(verifier.size(), 43);
    // Two calls must differ, since a verifier that repeats would no longer tie a code to one
    // sign-in.
    EXPECT_NE(verifier, DriveSignIn::makeCodeVerifier());
    // Checked with Python's hashlib and base64.
    EXPECT_EQ(DriveSignIn::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// The whole sign-in through the sign-in library: the "browser" follows the consent
// page's redirect with a code, and the fake token endpoint answers the code
// exchange.
TEST(DriveSignIn, SignsInThroughTheBrowserAndTheTokenEndpoint)
{
    const struct {
        const char* name;
        bool browserOpens;
        int tokenStatus;
        const char* error; // empty: signed in
    } cases[] = {
        {"granted", true, 200, ""},
        {"no browser", false, 200, "the browser could not be opened"},
        {"code refused", true, 400, "Drive sign-in failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts with no recorded requests, which the count after a
        // successful sign-in relies on.
        fakes::FakeHttpServer server;
        server.on(QStringLiteral("/token"), [&](const Request&) {
            if (c.tokenStatus != 200)
                return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_grant")}},
                                   c.tokenStatus);
            return Reply::json(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("token-9")},
                                           {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                           {QStringLiteral("expires_in"), 3600},
                                           {QStringLiteral("refresh_token"), QStringLiteral("refresh-1")}});
        });
        DriveSignIn::Config config;
        config.clientId = QStringLiteral("client-1");
        config.authorizationUrl = QUrl(server.baseUrl() + QStringLiteral("/auth"));
        config.tokenUrl = QUrl(server.baseUrl() + QStringLiteral("/token"));
        config.timeoutMs = 20000;
        QNetworkAccessManager browser;
        QUrlQuery consent;
        // Stands in for opening the browser. Returning false reports that none opened; otherwise
        // it skips the consent page and goes straight to the redirect that a granted consent would
        // cause.
        DriveSignIn signIn(config, [&](const QUrl& url) {
            if (!c.browserOpens)
                return false;
            // Kept outside the callback, so the challenge can be compared with the verifier after
            // the sign-in is over.
            consent = QUrlQuery(url);
            QUrl redirect(consent.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            // Goes to the IPv4 loopback directly, so the request does not depend on how a host
            // name in the redirect would resolve.
            redirect.setHost(QStringLiteral("127.0.0.1"));
            // The state must come back unchanged for the answer to be matched to its request. It
            // is copied in its encoded form because it goes straight into another query.
            redirect.setQuery(QStringLiteral("code=code-1&state=") +
                              consent.queryItemValue(QStringLiteral("state"), QUrl::FullyEncoded));
            // get() returns before the request is answered; the redirect is delivered while the
            // sign-in waits in the event loop.
            QNetworkReply* reply = browser.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        });

        QString error;
        try {
            runTask(signIn.signIn());
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
        // Tests the first character: an empty string means that sign-in should succeed, and any
        // other text must appear in the error.
        if (*c.error) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The token was granted for 3600 seconds, so it is handed out as it is; the count of one
        // request below shows that no refresh took place.
        EXPECT_EQ(runTask(signIn.accessToken()), QStringLiteral("token-9"));
        // The code exchange carries the verifier of the challenge the consent page got.
        EXPECT_EQ(consent.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        // The consent page is never fetched and the redirect goes to the sign-in's own listener,
        // so the code exchange is the sole request this server sees.
        ASSERT_EQ(server.requests().size(), 1);
        const QUrlQuery exchange(QString::fromUtf8(server.requests().first().body));
        EXPECT_EQ(exchange.queryItemValue(QStringLiteral("code")), QStringLiteral("code-1"));
        // Hashes the verifier that was sent with the code and compares it with the challenge from
        // the consent URL, so the two must come from the same sign-in.
        EXPECT_EQ(
            DriveSignIn::codeChallenge(exchange.queryItemValue(QStringLiteral("code_verifier")).toLatin1()),
            consent.queryItemValue(QStringLiteral("code_challenge")).toLatin1());
    }
}

} // namespace
