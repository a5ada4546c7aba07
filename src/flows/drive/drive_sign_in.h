#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class DriveAuthorizationFlow;

// Google sign-in for the Drive copy of a keystore export on the desktop: the
// OAuth 2.0 authorization-code flow with PKCE (S256) through the system browser,
// answered on a loopback redirect (http://127.0.0.1:<free port>/). The access
// is limited to the files the application creates itself (scope "drive.file").
// Tokens stay in memory for the life of this object only. The flow itself runs in
// the sign-in library (flows/drive/drive_sign_in_library.h), loaded by signIn().
class DriveSignIn : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString clientId; // a setting; empty: the Drive copy is not offered
        QString clientSecret;
        QUrl authorizationUrl = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
        QUrl tokenUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
        QString scope = QStringLiteral("https://www.googleapis.com/auth/drive.file");
        int timeoutMs = 5 * 60 * 1000;
    };
    using OpenBrowser = std::function<bool(const QUrl&)>;

    DriveSignIn(Config config, OpenBrowser openBrowser, QObject* parent = nullptr);
    ~DriveSignIn() override;

    // Opens the browser and waits for the user's consent; throws when it is
    // refused, fails or times out.
    QCoro::Task<> signIn();
    // The current access token, refreshed when it has expired; throws when there
    // is none or the refresh fails.
    QCoro::Task<QString> accessToken();

    // base64url without padding of 32 random bytes, and its S256 challenge.
    static QByteArray makeCodeVerifier();
    static QByteArray codeChallenge(const QByteArray& verifier);

signals:
    void finished(bool granted, const QString& error);

private:
    Config m_config;
    OpenBrowser m_openBrowser;
    std::unique_ptr<DriveAuthorizationFlow> m_flow;
    QByteArray m_verifier;
};
