#include "flows/drive/drive_sign_in.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>

#include <stdexcept>

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

DriveSignIn::DriveSignIn(Config config, OpenBrowser openBrowser, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_openBrowser(std::move(openBrowser))
{
}

DriveSignIn::~DriveSignIn() = default;

QByteArray DriveSignIn::makeCodeVerifier()
{
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    return random.toBase64(kBase64Url);
}

QByteArray DriveSignIn::codeChallenge(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

QCoro::Task<> DriveSignIn::signIn()
{
    if (m_config.clientId.isEmpty())
        throw std::runtime_error("Drive sign-in: no client id is set");
    m_flow = std::make_unique<QOAuth2AuthorizationCodeFlow>();
    auto* replies = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, m_flow.get());
    m_flow->setReplyHandler(replies);
    m_flow->setAuthorizationUrl(m_config.authorizationUrl);
    m_flow->setAccessTokenUrl(m_config.tokenUrl);
    m_flow->setClientIdentifier(m_config.clientId);
    m_flow->setClientIdentifierSharedKey(m_config.clientSecret);
    m_flow->setScope(m_config.scope);
    m_verifier = makeCodeVerifier();
    const QByteArray challenge = codeChallenge(m_verifier);
    m_flow->setModifyParametersFunction(
        [this, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->replace(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
                parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->replace(QStringLiteral("code_verifier"), QString::fromLatin1(m_verifier));
            }
        });
    connect(m_flow.get(), &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
        if (!m_openBrowser || !m_openBrowser(url))
            emit finished(false, QStringLiteral("the browser could not be opened"));
    });
    connect(m_flow.get(), &QAbstractOAuth::granted, this, [this] { emit finished(true, {}); });
    connect(m_flow.get(), &QAbstractOAuth2::error, this,
            [this](const QString& error, const QString&, const QUrl&) { emit finished(false, error); });
    m_flow->grant();
    const auto outcome =
        co_await qCoro(this, &DriveSignIn::finished, std::chrono::milliseconds(m_config.timeoutMs));
    replies->close();
    if (!outcome)
        throw std::runtime_error("Drive sign-in timed out");
    const auto& [granted, error] = *outcome;
    if (!granted)
        throw std::runtime_error(("Drive sign-in failed: " + error).toStdString());
}

QCoro::Task<QString> DriveSignIn::accessToken()
{
    if (!m_flow || m_flow->token().isEmpty())
        throw std::runtime_error("Drive: not signed in");
    const QDateTime expiry = m_flow->expirationAt();
    if (expiry.isValid() && expiry <= QDateTime::currentDateTimeUtc().addSecs(30)) {
        if (m_flow->refreshToken().isEmpty())
            throw std::runtime_error("Drive: the sign-in has expired");
        m_flow->refreshAccessToken();
        const auto outcome =
            co_await qCoro(this, &DriveSignIn::finished, std::chrono::milliseconds(m_config.timeoutMs));
        if (!outcome || !std::get<0>(*outcome))
            throw std::runtime_error("Drive: the token refresh failed");
    }
    co_return m_flow->token();
}
