#include "runner/pexlo_shell.h"

#include <QCborArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include "app/app_settings.h"
#include "app/entry_points.h"
#include "database/local_store_db.h"
#include "runner/platform_services.h"
#include "utils/log_excerpt.h"
#include "utils/log_print.h"
#include "widget/scheme_handleable_widget.h"

PexloShell::PexloShell(QObject* parent)
    : QObject(parent), m_mainEngine(std::make_unique<EngineContext>(QStringLiteral("main")))
{
    EngineContext::setCurrent(m_mainEngine.get());
    registerPlugins(*m_mainEngine);
    m_foregroundChannel.emplace(AppSettings::foregroundChannelName(), m_mainEngine->messenger(),
                                ChannelSide::Platform);
    m_foregroundChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodResult result) { handleForegroundCall(call, result); });
}

PexloShell::~PexloShell()
{
    // The headless engine ends first; then this thread's engine state goes, while
    // the application object still exists. The handlers call this shell: a channel
    // object leaves its handler in the messenger, which outlives the shell while a
    // message to it is still queued, so they are taken out first.
    if (m_backgroundChannel)
        m_backgroundChannel->setMethodCallHandler(nullptr);
    m_backgroundChannel.reset();
    if (m_backgroundEngine)
        forgetPlugins(m_backgroundEngine->context());
    m_backgroundEngine.reset();
    forgetPlugins(*m_mainEngine);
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
    if (!m_backgroundEngine->isRunning())
        m_backgroundEngine->start();
    m_isBackgroundStarted = m_backgroundEngine->isRunning();

    m_isDelivering = false; // a reply on the former channel no longer counts
    ++m_delivery;
    m_backgroundChannel.emplace(AppSettings::backgroundChannelName(),
                                m_backgroundEngine->context().messenger(), ChannelSide::Platform);
    m_backgroundChannel->setMethodCallHandler(
        [this](const MethodCall& call, MethodResult result) { handleBackgroundCall(call, result); });
    m_backgroundChannel->invokeMethod(QStringLiteral("initialize"),
                                      QStringLiteral("MainApplication initialize."), nullptr);
    registerPlugins(m_backgroundEngine->context());
}

int PexloShell::openUrls(const QStringList& links)
{
    startBackgroundEngine();
    int taken = 0;
    for (const QString& link : links) {
        // The same test as a link on the command line, then the shell's own.
        if (!pexlo::findScheme({link}))
            continue;
        if (acceptUrl(QUrl(link, QUrl::StrictMode)))
            ++taken;
    }
    return taken;
}

void PexloShell::raiseMainWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->transientParent() || window->flags().testFlag(Qt::Popup))
            continue;
        if (window->windowStates().testFlag(Qt::WindowMinimized))
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
        return;
    }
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
    if (m_pendingUrls.size() >= LocalStoreDb::maxPendingLinks) {
        logPrint(QStringLiteral("[DeepLink] too many links waiting, refused : ") +
                 logExcerpt(url.toString(QUrl::FullyEncoded)));
        SchemeHandleableWidget::refuse(1);
        return false;
    }
    m_pendingUrls.append(url.toString(QUrl::FullyEncoded));
    deliverPending();
    return true;
}

void PexloShell::deliverPending()
{
    if (!m_backgroundChannel || m_pendingUrls.isEmpty() || m_isDelivering)
        return;
    m_isDelivering = true;
    QPointer<PexloShell> self(this);
    const quint64 delivery = ++m_delivery;
    const QString delivered = m_pendingUrls.first();
    m_backgroundChannel->invokeMethod(QStringLiteral("deliverScheme"), delivered,
                                      [self, delivery, delivered](const MethodResponse& reply) {
                                          if (self)
                                              self->onDeliverReply(delivery, delivered, reply);
                                      });
}

void PexloShell::onDeliverReply(quint64 delivery, const QString& delivered, const MethodResponse& reply)
{
    // Only an explicit true for the oldest link acknowledges it, and the next one
    // goes; a refusal, an error or a missing handler keeps it (and the ones behind
    // it) for the next "pendingDeliverScheme".
    if (delivery != m_delivery)
        return; // sent on a channel made anew since
    m_isDelivering = false;
    if (reply.isSuccess() && reply.value.isTrue() && !m_pendingUrls.isEmpty() &&
        m_pendingUrls.first() == delivered) {
        m_pendingUrls.removeFirst();
        deliverPending();
    }
}

namespace {

// The desktop has no sandbox: access to a file is whether it can be read, and the
// resolved location is the file's own URL (none when the file is not there).
QCborValue startSandBox(const QCborValue& argument)
{
    if (!argument.isString() || argument.toString().isEmpty())
        return QCborArray{false, QString()};
    const QFileInfo file(argument.toString());
    if (!file.isAbsolute() || !file.exists())
        return QCborArray{false, QString()};
    return QCborArray{file.isReadable(), QUrl::fromLocalFile(file.absoluteFilePath()).toString()};
}

QCborValue stopSandBox(const QCborValue& argument)
{
    if (!argument.isString())
        return QCborArray{QString()};
    return QCborArray{QUrl::fromLocalFile(argument.toString()).toString()};
}

} // namespace

void PexloShell::handleForegroundCall(const MethodCall& call, const MethodResult& result)
{
    if (call.method == QStringLiteral("pendingDeliverScheme")) {
        result.success(!m_pendingUrls.isEmpty());
        deliverPending();
        return;
    }
    if (call.method == QStringLiteral("startSandBox")) {
        result.success(startSandBox(call.arguments));
        return;
    }
    if (call.method == QStringLiteral("stopSandBox")) {
        result.success(stopSandBox(call.arguments));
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
