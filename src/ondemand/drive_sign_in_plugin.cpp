// The drive sign-in's library (libPexloDriveSignIn.so): Qt NetworkAuth's
// authorization-code flow behind the interface of
// flows/drive/drive_sign_in_library.h, found through QPluginLoader.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QObject>

#include "flows/drive/drive_sign_in_library.h"

namespace {

// Runs one sign-in and reports its end through the finished callback. The constructor only wires
// things up; grant() starts the work: authorize receives the browser URL, m_replies takes the
// redirect on a local port, and m_flow exchanges the code at the token URL. Member order matters:
// m_replies is built with m_flow as its parent, so m_flow must be declared before it.
class Flow : public DriveAuthorizationFlow {
public:
    // Port 0 lets the system pick a free port, and LocalHost accepts the redirect from this
    // machine only.
    Flow(const Settings& settings, Authorize authorize, Finished finished)
        : m_replies(new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, &m_flow))
    {
        m_flow.setNetworkAccessManager(&m_network);
        m_flow.setReplyHandler(m_replies);
        m_flow.setAuthorizationUrl(settings.authorizationUrl);
        m_flow.setAccessTokenUrl(settings.tokenUrl);
        m_flow.setClientIdentifier(settings.clientId);
        m_flow.setClientIdentifierSharedKey(settings.clientSecret);
        m_flow.setScope(settings.scope);
        // The challenge goes out with the browser request and the verifier with the code exchange,
        // so the server can match the two. The lambda holds copies because settings is a reference
        // that may be gone when a stage runs. A refresh matches neither branch and keeps its
        // parameters as they are.
        m_flow.setModifyParametersFunction(
            [challenge = QString::fromLatin1(settings.codeChallenge),
             verifier = QString::fromLatin1(settings.codeVerifier)](
                QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
                if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                    // replace overwrites a value already set under this name, where insert would
                    // add a second one.
                    parameters->replace(QStringLiteral("code_challenge"), challenge);
                    parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
                } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                    parameters->replace(QStringLiteral("code_verifier"), verifier);
                }
            });
        QObject::connect(&m_flow, &QAbstractOAuth::authorizeWithBrowser, &m_flow, std::move(authorize));
        QObject::connect(&m_flow, &QAbstractOAuth::granted, &m_flow, [finished] { finished(true, {}); });
        // Qt only logs a refused code exchange or refresh; the sign-in ends on it.
        QObject::connect(&m_network, &QNetworkAccessManager::finished, &m_flow,
                         [finished, tokenUrl = settings.tokenUrl](QNetworkReply* reply) {
                             // The manager signals the end of every request it carries, so the URL
                             // test singles out the token endpoint.
                             if (reply->error() != QNetworkReply::NoError && reply->url() == tokenUrl)
                                 finished(false, reply->errorString());
                         });
        QObject::connect(
            &m_flow, &QAbstractOAuth2::error, &m_flow,
            [finished](const QString& error, const QString&, const QUrl&) { finished(false, error); });
    }

    void grant() override { m_flow.grant(); }
    // Relies on the refresh token m_flow got from an earlier grant, as this class offers no way to
    // set one.
    void refreshAccessToken() override { m_flow.refreshAccessToken(); }
    void closeRedirect() override { m_replies->close(); }
    QString token() const override { return m_flow.token(); }
    QString refreshToken() const override { return m_flow.refreshToken(); }
    QDateTime expirationAt() const override { return m_flow.expirationAt(); }

private:
    QNetworkAccessManager m_network; // outlives the flow that uses it
    QOAuth2AuthorizationCodeFlow m_flow;
    QOAuthHttpServerReplyHandler* m_replies; // owned by m_flow
};

class DriveSignInLibrary : public QObject, public DriveSignInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DriveSignInPlugin_iid)
    Q_INTERFACES(DriveSignInPlugin)

public:
    std::unique_ptr<DriveAuthorizationFlow>
    createFlow(const DriveAuthorizationFlow::Settings& settings, DriveAuthorizationFlow::Authorize authorize,
               DriveAuthorizationFlow::Finished finished) const override
    {
        // The flow's code lives in this library, which must stay loaded while a flow exists.
        return std::make_unique<Flow>(settings, std::move(authorize), std::move(finished));
    }
};

} // namespace

#include "drive_sign_in_plugin.moc"
