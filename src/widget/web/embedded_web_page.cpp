#include "widget/web/embedded_web_page.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>

#include <QCoro/QCoroSignal>

#include "extinterface/ext_session.h"
#include "utils/log_print.h"
#include "widget/widget_services.h"

namespace {

// The page shown when a view has no URL.
const QString kDefaultUrl = QStringLiteral("https://www.ruvelant.io/");

bool isLoopback(const QUrl& url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
           host == QLatin1String("::1");
}

bool isWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The origins that may have the bridge: https, or http on a loopback host.
QStringList bridgeOrigins(const std::function<QStringList()>& origins)
{
    QStringList result;
    if (!origins)
        return result;
    for (const QString& origin : origins()) {
        const QUrl url(origin);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url)))
            result << extinterface::urlOrigin(origin);
    }
    result.removeAll(QString());
    return result;
}

} // namespace

WebBridgeObject::WebBridgeObject(EmbeddedWebPage* page) : m_page(page) {}

void WebBridgeObject::attach(const QString& origin)
{
    m_page->attachDocument(origin);
}

void WebBridgeObject::call(const QString& origin, const QString& name, const QVariantList& arguments)
{
    m_page->callFromPage(origin, name, arguments);
}

EmbeddedWebPage::EmbeddedWebPage(QObject* parent) : QObject(parent), m_bridge(this)
{
    m_bridge.setObjectName(QStringLiteral("pexlo"));
}

EmbeddedWebPage::~EmbeddedWebPage()
{
    if (m_controller)
        m_controller->detach(this);
    if (m_handler)
        m_handler->detach(this);
}

void EmbeddedWebPage::classBegin()
{
    const WidgetServices* services = WidgetServices::forObject(this);
    if (!services)
        return;
    m_bridgeOrigins = services->webBridgeOrigins;
    m_errorToast = services->webErrorToast;
    m_browserOpener = services->webBrowserOpener;
}

bool EmbeddedWebPage::bridgeAllowedFor(const QUrl& url) const
{
    if (!isWebPage(url))
        return false;
    return bridgeOrigins(m_bridgeOrigins).contains(extinterface::urlOrigin(url.toString()));
}

void EmbeddedWebPage::setController(PlatformWebViewController* controller)
{
    if (m_controller)
        m_controller->detach(this);
    m_controller = controller;
    if (m_controller)
        m_controller->attach(this);
    emit changed();
}

void EmbeddedWebPage::setHandler(PlatformWebViewHandler* handler)
{
    if (m_handler)
        m_handler->detach(this);
    m_handler = handler;
    if (m_handler) {
        m_handler->attach(this);
        for (const auto& entry : m_handler->javascriptHandlers)
            logPrint(QStringLiteral("js handle : ") + entry.first);
    }
    emit changed();
}

bool EmbeddedWebPage::bridgeAllowed() const
{
    return !m_documentOrigin.isEmpty() && bridgeOrigins(m_bridgeOrigins).contains(m_documentOrigin);
}

void EmbeddedWebPage::setDocumentOrigin(const QString& origin)
{
    if (origin == m_documentOrigin)
        return;
    m_documentOrigin = origin;
    emit bridgeAllowedChanged();
}

void EmbeddedWebPage::attachDocument(const QString& origin)
{
    // Only the bridge script of a document reaches the channel, and it names the
    // origin the browser gives its document; a document of another origin never
    // attaches. A navigation of the page drops the bridge (navigationStarted)
    // until the new document attaches.
    const QString normalized = extinterface::urlOrigin(origin);
    if (normalized.isEmpty() || !bridgeOrigins(m_bridgeOrigins).contains(normalized)) {
        logPrint(QStringLiteral("[web] attach refused : ") + origin);
        setDocumentOrigin(QString());
        return;
    }
    setDocumentOrigin(normalized);
}

QString EmbeddedWebPage::defaultUrl() const
{
    return kDefaultUrl;
}

QString EmbeddedWebPage::bridgeScript() const
{
    // Runs in the view's own script world, where the channel is: the page's
    // scripts reach neither the channel nor its client library. A document
    // whose origin (as the browser has it) may not have the bridge never
    // attaches. The page's calls and the wallet's replies cross between the two
    // worlds as events of the document, in JSON.
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly)) {
        logPrint(QStringLiteral("[web] the web channel library is missing"));
        return QString();
    }
    return QStringLiteral("(function() {\n"
                          "var allowed = ") +
           allowedOriginsJson() +
           QStringLiteral(";\n"
                          "var origin = location.origin;\n"
                          "if (allowed.indexOf(origin) < 0 || typeof qt === 'undefined' ||\n"
                          "    !qt.webChannelTransport) return;\n") +
           QString::fromUtf8(library.readAll()) +
           QStringLiteral(
               "\nvar bridge = null, pending = [];\n"
               "document.addEventListener('pexlo-call', function(event) {\n"
               "  var call;\n"
               "  try { call = JSON.parse(String(event.detail)); } catch (e) { return; }\n"
               "  if (!Array.isArray(call) || !Array.isArray(call[1])) return;\n"
               "  if (bridge) bridge.call(origin, String(call[0]), call[1]);\n"
               "  else pending.push(call);\n"
               "});\n"
               "new QWebChannel(qt.webChannelTransport, function(channel) {\n"
               "  bridge = channel.objects.pexlo;\n"
               "  bridge.reply.connect(function(name, args) {\n"
               "    document.dispatchEvent(new CustomEvent('pexlo-reply',\n"
               "                                           {detail: JSON.stringify([name, args])}));\n"
               "  });\n"
               "  bridge.attach(origin);\n"
               "  window.pexloAttachAgain = function() { bridge.attach(origin); };\n"
               "  pending.forEach(function(c) { bridge.call(origin, String(c[0]), c[1]); });\n"
               "  pending = [];\n"
               "  document.dispatchEvent(new Event('pexloready'));\n"
               "});\n"
               "})();\n");
}

QString EmbeddedWebPage::pageScript() const
{
    // `window.pexlo` for a document of a bridge origin: its calls go to the
    // bridge script as events, and a reply runs the page's function by name.
    return QStringLiteral("(function() {\n"
                          "var allowed = ") +
           allowedOriginsJson() +
           QStringLiteral(
               ";\n"
               "if (allowed.indexOf(location.origin) < 0) return;\n"
               "window.pexlo = Object.freeze({ callHandler: function(name) {\n"
               "  var args = Array.prototype.slice.call(arguments, 1);\n"
               "  document.dispatchEvent(new CustomEvent('pexlo-call',\n"
               "                                         {detail: JSON.stringify([String(name), args])}));\n"
               "} });\n"
               "document.addEventListener('pexlo-reply', function(event) {\n"
               "  var reply;\n"
               "  try { reply = JSON.parse(String(event.detail)); } catch (e) { return; }\n"
               "  if (!Array.isArray(reply) || !Array.isArray(reply[1])) return;\n"
               "  var owner = window, target = window, parts = String(reply[0]).split('.');\n"
               "  for (var i = 0; i < parts.length && target; ++i) { owner = target; target = "
               "target[parts[i]]; }\n"
               "  if (typeof target === 'function') target.apply(owner, reply[1]);\n"
               "});\n"
               "})();\n");
}

QString EmbeddedWebPage::allowedOriginsJson() const
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(bridgeOrigins(m_bridgeOrigins)))
                                 .toJson(QJsonDocument::Compact));
}

bool EmbeddedWebPage::acceptNavigation(const QUrl& url, bool mainFrame, bool formSubmission)
{
    logPrint(QStringLiteral("mobile.web shouldOverrideUrlLoading : ") + url.toString());
    if (m_approved.remove(url))
        return true;
    // A form's submission to a web page that is none of the wallet's own sites
    // (the interceptor answers false for those) goes on as it is, so that a POST
    // keeps its body; asked later, the page could only be loaded again by a GET.
    if (mainFrame && formSubmission && isWebPage(url) &&
        !bridgeOrigins(m_bridgeOrigins).contains(extinterface::urlOrigin(url.toString())))
        return true;
    // Frames inside a page load web pages only; the interceptor sees the page's own navigations.
    if (!mainFrame)
        return isWebPage(url) || url.scheme() == QLatin1String("about");
    intercept(url);
    return false;
}

QCoro::Task<> EmbeddedWebPage::intercept(QUrl url)
{
    QPointer<EmbeddedWebPage> self(this);
    QPointer<PlatformWebViewHandler> handler = m_handler;
    // Shown even when the page has gone meanwhile.
    const std::function<void(QString)> errorToast = m_errorToast;
    bool handled = false;
    try {
        handled = handler ? co_await handler->shouldOverrideUrlLoading(url.toString())
                          : co_await PlatformWebViewHandler::ALWAYS_FALSE_FUNC(url.toString());
    } catch (const std::exception& error) {
        if (errorToast)
            errorToast(QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self || handled)
        co_return;
    // Not taken: the view loads it, web pages only.
    if (!isWebPage(url)) {
        logPrint(QStringLiteral("[web] not loaded : ") + url.toString());
        co_return;
    }
    self->m_approved.insert(url);
    emit self->loadRequested(url);
}

void EmbeddedWebPage::newWindowRequested(const QUrl& url)
{
    if (!isWebPage(url)) {
        logPrint(QStringLiteral("[web] new window refused : ") + url.toString());
        return;
    }
    if (m_browserOpener)
        m_browserOpener(url.toString());
}

void EmbeddedWebPage::javaScriptResult(int id, const QVariant& result)
{
    emit scriptFinished(id, result);
}

void EmbeddedWebPage::navigationStarted()
{
    // The document that follows has to attach itself.
    setDocumentOrigin(QString());
}

void EmbeddedWebPage::loadStarted(const QString& url, const QString& title)
{
    logPrint(QStringLiteral("mobile.web onLoadStart : ") + url);
    if (m_handler)
        m_handler->onLoadStart(url, title);
}

void EmbeddedWebPage::loadStopped(const QString& url, const QString& title)
{
    logPrint(QStringLiteral("mobile.web onLoadStop : ") + url);
    // The load that finished names the document shown: one of another origin
    // than the one attached keeps no bridge.
    if (!m_documentOrigin.isEmpty() && extinterface::urlOrigin(url) != m_documentOrigin)
        setDocumentOrigin(QString());
    if (m_handler)
        m_handler->onLoadStop(url, title);
}

void EmbeddedWebPage::loadFailed(const QString& url, int code, const QString& message)
{
    if (m_handler)
        m_handler->onLoadError(url, code, message);
}

void EmbeddedWebPage::progressChanged(int percent)
{
    logPrint(QStringLiteral("mobile.web onProgressChanged : ") + QString::number(percent));
    if (m_handler)
        m_handler->onProgressChange(percent);
}

void EmbeddedWebPage::consoleMessage(const QString& message)
{
    logPrint(message);
}

QCoro::Task<QVariant> EmbeddedWebPage::evaluateJs(QString script)
{
    QPointer<EmbeddedWebPage> self(this);
    const int id = m_nextScript++;
    emit runJavaScript(id, script);
    while (self) {
        const auto [done, result] = co_await qCoro(self.data(), &EmbeddedWebPage::scriptFinished);
        if (done == id)
            co_return result;
    }
    co_return QVariant();
}

void EmbeddedWebPage::loadUrl(const QUrl& url)
{
    if (!isWebPage(url))
        return;
    m_approved.insert(url);
    emit loadRequested(url);
}

bool EmbeddedWebPage::callPageFunction(const QString& name, const QVariantList& arguments)
{
    // The page may have changed since the call: only a page of a service's origin hears back.
    if (!isPageFunctionName(name) || !bridgeAllowed()) {
        logPrint(QStringLiteral("[web] reply refused : ") + name);
        return false;
    }
    emit m_bridge.reply(name, arguments);
    return true;
}

void EmbeddedWebPage::callFromPage(const QString& origin, const QString& name, const QVariantList& arguments)
{
    // Answered only for the document shown, of the origin that attached.
    if (!bridgeAllowed() || extinterface::urlOrigin(origin) != m_documentOrigin || !m_handler) {
        logPrint(QStringLiteral("[web] call refused : ") + name);
        return;
    }
    const auto* handler = m_handler->javascriptHandler(name);
    if (!handler) {
        logPrint(QStringLiteral("[web] no handler : ") + name);
        return;
    }
    try {
        (*handler)(arguments);
    } catch (const std::exception& error) {
        // The page sees nothing; the wallet shows nothing.
        logPrint(QStringLiteral("[web] ") + name + QStringLiteral(" : ") + QString::fromUtf8(error.what()));
    }
}
