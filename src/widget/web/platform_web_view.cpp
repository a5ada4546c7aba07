/*
 * Passes calls between a web view's owner and the page attached at the moment, and hands the URL
 * to a launcher when pages are not embedded. Commands run from the owner through the controller to
 * m_page; events come back through the handler's callbacks, where an unset callback drops the
 * event. The view model works apart from both: classBegin stores what the engine's services offer,
 * and start and launch use it later.
 */
#include "widget/web/platform_web_view.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>

#include "widget/widget_services.h"

QCoro::Task<QVariant> PlatformWebViewController::evaluateJs(QString script)
{
    if (!m_page)
        co_return QVariant();
    co_return co_await m_page->evaluateJs(std::move(script));
}

QCoro::Task<bool> PlatformWebViewController::canGoBack()
{
    co_return m_page && m_page->canGoBack();
}

QCoro::Task<> PlatformWebViewController::goBack()
{
    if (m_page)
        m_page->goBack();
    co_return;
}

QCoro::Task<bool> PlatformWebViewController::canGoForward()
{
    co_return m_page && m_page->canGoForward();
}

QCoro::Task<> PlatformWebViewController::goForward()
{
    if (m_page)
        m_page->goForward();
    co_return;
}

QCoro::Task<> PlatformWebViewController::loadUrl(QString url)
{
    // The page is checked first, so without one even a bad URL ends quietly. The throw below is
    // kept in the task and reaches only a caller that awaits it.
    if (!m_page)
        co_return;
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty())
        throw std::invalid_argument("Only http and https pages can be loaded.");
    m_page->loadUrl(parsed);
}

bool PlatformWebViewController::callPageFunction(const QString& name, const QVariantList& arguments)
{
    // Checked from left to right, so the page is never asked for a name that fails the pattern.
    return m_page && isPageFunctionName(name) && m_page->callPageFunction(name, arguments);
}

bool isPageFunctionName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_$][\\w$.]*$"));
    return pattern.match(name).hasMatch();
}

QCoro::Task<bool> PlatformWebViewHandler::ALWAYS_FALSE_FUNC(QString)
{
    co_return false;
}

QCoro::Task<bool> PlatformWebViewHandler::shouldOverrideUrlLoading(QString url)
{
    // The copy lives in the coroutine, so the callable outlasts the wait even if urlInterceptor is
    // replaced meanwhile.
    const UrlInterceptor interceptor = urlInterceptor;
    if (!interceptor)
        co_return co_await ALWAYS_FALSE_FUNC(std::move(url));
    co_return co_await interceptor(std::move(url));
}

void PlatformWebViewHandler::reload()
{
    if (webViewController)
        webViewController->reload();
}

void PlatformWebViewHandler::clearHistory() {}

void PlatformWebViewHandler::onProgressChange(int percent)
{
    // Whole percents come in and a fraction goes out: 45 becomes 0.45.
    if (progressChangeCallback)
        progressChangeCallback(percent / 100.0);
}

void PlatformWebViewHandler::onLoadError(const QString& url, int code, const QString& message)
{
    if (loadErrorCallback)
        loadErrorCallback(url, code, message);
}

void PlatformWebViewHandler::onLoadStop(const QString& url, const QString& title)
{
    if (loadStopCallback)
        loadStopCallback(url, title);
}

void PlatformWebViewHandler::onLoadStart(const QString& url, const QString& title)
{
    if (loadStartCallback)
        loadStartCallback(url, title);
}

const PlatformWebViewHandler::JavascriptHandler*
PlatformWebViewHandler::javascriptHandler(const QString& name) const
{
    // Taken by reference because the entry's address is returned; that pointer holds only until
    // the list changes. Of duplicate names the first wins.
    for (const auto& entry : javascriptHandlers)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

PlatformWebViewModel::PlatformWebViewModel(QObject* parent) : QObject(parent) {}

void PlatformWebViewModel::classBegin()
{
    const WidgetServices* services = WidgetServices::forObject(this);
    if (!services)
        return;
    m_launcher = services->webLauncher;
    m_userAgent = services->webUserAgent;
    // Read once here, so a preference changed later does not reach this view; embedded is a
    // CONSTANT property and has no change signal.
    m_embedded = services->webEmbeddedPages && services->webEmbeddedPages();
}

void PlatformWebViewModel::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void PlatformWebViewModel::setController(PlatformWebViewController* controller)
{
    m_controller = controller;
    emit changed();
}

void PlatformWebViewModel::setHandler(PlatformWebViewHandler* handler)
{
    m_handler = handler;
    emit changed();
}

void PlatformWebViewModel::start()
{
    if (m_started || m_embedded)
        return;
    // Set before the launch, so an empty URL also uses up the one automatic opening; launch can
    // still be called after that.
    m_started = true;
    launch();
}

void PlatformWebViewModel::launch()
{
    if (m_url.isEmpty())
        return;
    const QString userAgent = m_userAgent ? m_userAgent() : QString();
    // The answer of the system is not shown.
    if (m_launcher)
        m_launcher(QUrl(m_url), userAgent);
}
