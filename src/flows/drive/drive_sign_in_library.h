#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>

// Qt NetworkAuth is used in a library of its own, libPexloDriveSignIn.so in the
// program's plugin folder (built from src/ondemand/): a start that never signs in to the drive
// does not load it. DriveSignIn loads the library when a sign-in starts.

// One OAuth 2.0 authorization-code flow, answered on a loopback redirect
// (http://127.0.0.1:<free port>/). It lives in the thread that made it and calls
// back there.
class DriveAuthorizationFlow {
public:
    struct Settings {
        QUrl authorizationUrl;
        QUrl tokenUrl;
        QString clientId;
        QString clientSecret;
        QString scope;
        // PKCE (S256): the challenge goes with the authorization request, the
        // verifier with the token request.
        QByteArray codeChallenge;
        QByteArray codeVerifier;
    };
    // Called with the consent page that the user's browser must show.
    using Authorize = std::function<void(const QUrl&)>;
    // Called when the consent, the token request or a refresh has ended.
    using Finished = std::function<void(bool granted, const QString& error)>;

    virtual ~DriveAuthorizationFlow() = default;
    // Starts listening for the redirect and asks for the consent page.
    virtual void grant() = 0;
    virtual void refreshAccessToken() = 0;
    // Stops listening for the browser's redirect.
    virtual void closeRedirect() = 0;
    virtual QString token() const = 0;
    virtual QString refreshToken() const = 0;
    virtual QDateTime expirationAt() const = 0;
};

// What the sign-in library offers (implemented there, found through QPluginLoader).
class DriveSignInPlugin {
public:
    virtual ~DriveSignInPlugin() = default;
    virtual std::unique_ptr<DriveAuthorizationFlow>
    createFlow(const DriveAuthorizationFlow::Settings& settings, DriveAuthorizationFlow::Authorize authorize,
               DriveAuthorizationFlow::Finished finished) const = 0;
};

#define DriveSignInPlugin_iid "com.pexlo.wallet.DriveSignInPlugin/1.0"
Q_DECLARE_INTERFACE(DriveSignInPlugin, DriveSignInPlugin_iid)
