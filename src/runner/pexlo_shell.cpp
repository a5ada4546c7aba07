#include "runner/pexlo_shell.h"

#include <QCborArray>
#include <QPointer>

#include "app/app_settings.h"

PexloShell::PexloShell(QObject* parent)
    : QObject(parent), m_mainEngine(std::make_unique<EngineContext>(QStringLiteral("main")))
{
    EngineContext::setCurrent(m_mainEngine.get());
    m_foregroundChannel.emplace(AppSettings::foregroundChannelName(), m_mainEngine->messenger(),
                                ChannelSide::Platform);
    m_foregroundChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodResult result) { handleForegroundCall(call, result); });
}

PexloShell::~PexloShell()
{
    // The headless engine ends first; then this thread's engine state goes, while
    // the application object still exists.
    m_backgroundChannel.reset();
    m_backgroundEngine.reset();
    m_foregroundChannel->setMethodCallHandler(nullptr);
    EngineContext::releaseThreadState();
    if (EngineContext::current() == m_mainEngine.get())
        EngineContext::setCurrent(nullptr);
}

QString PexloShell::tagText()
{
    return AppSettings::tag() + QStringLiteral("[Linux]");
}

void PexloShell::startBackgroundEngine()
{
    if (m_isBackgroundStarted)
        return;
    if (!m_backgroundEngine)
        m_backgroundEngine = std::make_unique<HeadlessEngine>();
    m_backgroundEngine->start();
    m_isBackgroundStarted = m_backgroundEngine->isRunning();

    m_backgroundChannel.emplace(AppSettings::backgroundChannelName(),
                                m_backgroundEngine->context().messenger(), ChannelSide::Platform);
    m_backgroundChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodResult result) { handleBackgroundCall(call, result); });
    m_backgroundChannel->invokeMethod(QStringLiteral("initialize"),
                                      QStringLiteral("MainApplication initialize."), nullptr);
}

bool PexloShell::isAcceptedUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return url.scheme() == QStringLiteral("ruvelant") ||
           (!url.host().isEmpty() &&
            (url.host() == AppSettings::walletHost() || url.host() == AppSettings::deepLinkHost()));
}

bool PexloShell::acceptUrl(const QUrl& url)
{
    if (!isAcceptedUrl(url))
        return false;
    m_pendingUrl = url.toString(QUrl::FullyEncoded);
    if (m_backgroundChannel) {
        QPointer<PexloShell> self(this);
        m_backgroundChannel->invokeMethod(QStringLiteral("deliverScheme"), *m_pendingUrl,
                                          [self](const MethodResponse& reply) {
                                              if (self)
                                                  self->onDeliverSchemeReply(reply);
                                          });
    }
    return true;
}

void PexloShell::onDeliverSchemeReply(const MethodResponse& reply)
{
    // Only an explicit true acknowledges; anything else keeps the link for the
    // next "pendingDeliverScheme".
    if (reply.isSuccess() && reply.value.isTrue())
        m_pendingUrl.reset();
}

void PexloShell::onPendingDeliverReply(const MethodResponse& reply)
{
    if (!reply.isError())
        m_pendingUrl.reset();
}

void PexloShell::handleForegroundCall(const MethodCall& call, const MethodResult& result)
{
    if (call.method == QStringLiteral("pendingDeliverScheme")) {
        if (!m_pendingUrl) {
            result.success(false);
            return;
        }
        result.success(true);
        if (m_backgroundChannel) {
            QPointer<PexloShell> self(this);
            m_backgroundChannel->invokeMethod(QStringLiteral("deliverScheme"), *m_pendingUrl,
                                              [self](const MethodResponse& reply) {
                                                  if (self)
                                                      self->onPendingDeliverReply(reply);
                                              });
        }
        return;
    }
    // "getStatusBarHeight" (phones only), "storeFile" (iCloud) and anything else.
    result.notImplemented();
}

void PexloShell::handleBackgroundCall(const MethodCall& call, const MethodResult& result)
{
    if (call.method == QStringLiteral("getTag")) {
        result.success(tagText());
        return;
    }
    if (call.method == QStringLiteral("echo")) {
        result.success();
        if (m_backgroundChannel)
            m_backgroundChannel->invokeMethod(
                QStringLiteral("echo"),
                QCborArray{call.method, call.arguments.isUndefined() ? QCborValue(nullptr) : call.arguments},
                nullptr);
        return;
    }
    result.notImplemented();
}
