/*
 * Runs the browser sign-in and hands out access tokens afterwards. signIn() makes a fresh PKCE
 * pair, has the library create the flow and waits for the outcome; accessToken() then reads the
 * token from that flow and refreshes it near its expiry. The flow's callback, a browser that does
 * not open and a refresh all report through the one signal finished(), which the waiting coroutine
 * turns into a return or an exception.
 */
#include "flows/drive/drive_sign_in.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <stdexcept>

#include "flows/drive/drive_sign_in_library.h"
#include "utils/loaded_library.h"

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

DriveSignIn::DriveSignIn(Config config, OpenBrowser openBrowser, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_openBrowser(std::move(openBrowser))
{
}

// Defined here because the header only declares DriveAuthorizationFlow, and unique_ptr needs the
// complete type to delete it.
DriveSignIn::~DriveSignIn() = default;

QByteArray DriveSignIn::makeCodeVerifier()
{
    // The buffer starts uninitialized and is filled in 4-byte words, so its size must stay a
    // multiple of 4: 32 bytes are 8 words and become 43 characters, the shortest verifier PKCE
    // allows.
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    return random.toBase64(kBase64Url);
}

QByteArray DriveSignIn::codeChallenge(const QByteArray& verifier)
{
    // The hash covers the verifier's encoded text, as it is sent later, not the 32 random bytes
    // behind it.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

QCoro::Task<> DriveSignIn::signIn()
{
    if (m_config.clientId.isEmpty())
        throw std::runtime_error("Drive sign-in: no client id is set");
    const DriveSignInPlugin* library =
        LoadedLibrary::instance<DriveSignInPlugin>("libPexloDriveSignIn.so", "drive sign-in");
    if (!library)
        throw std::runtime_error("Drive sign-in failed: its library could not be loaded");
    m_verifier = makeCodeVerifier();
    DriveAuthorizationFlow::Settings settings;
    settings.authorizationUrl = m_config.authorizationUrl;
    settings.tokenUrl = m_config.tokenUrl;
    settings.clientId = m_config.clientId;
    settings.clientSecret = m_config.clientSecret;
    settings.scope = m_config.scope;
    settings.codeChallenge = codeChallenge(m_verifier);
    settings.codeVerifier = m_verifier;
    m_flow = library->createFlow(
        settings,
        [this](const QUrl& url) {
            // Asked from within grant(), before the sign-in waits for the outcome.
            if (!m_openBrowser || !m_openBrowser(url))
                QMetaObject::invokeMethod(
                    this, [this] { emit finished(false, QStringLiteral("the browser could not be opened")); },
                    Qt::QueuedConnection);
        },
        [this](bool granted, const QString& error) { emit finished(granted, error); });
    m_flow->grant();
    const auto outcome =
        co_await qCoro(this, &DriveSignIn::finished, std::chrono::milliseconds(m_config.timeoutMs));
    // Closed before the outcome is examined, so the listening also ends after a timeout or a
    // refusal.
    m_flow->closeRedirect();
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
    // The 30 s margin keeps a token from expiring on its way: at 12:00:00 one that ends at
    // 12:00:20 is refreshed, one that ends at 12:00:40 is not. Without a valid expiry time the
    // token is used as it is.
    if (expiry.isValid() && expiry <= QDateTime::currentDateTimeUtc().addSecs(30)) {
        if (m_flow->refreshToken().isEmpty())
            throw std::runtime_error("Drive: the sign-in has expired");
        m_flow->refreshAccessToken();
        const auto outcome =
            co_await qCoro(this, &DriveSignIn::finished, std::chrono::milliseconds(m_config.timeoutMs));
        // An empty outcome means the wait timed out, so it is tested before the tuple is read.
        if (!outcome || !std::get<0>(*outcome))
            throw std::runtime_error("Drive: the token refresh failed");
    }
    co_return m_flow->token();
}
