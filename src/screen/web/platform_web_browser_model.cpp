/*
 * Keeps the browser screen's title and its back and forward flags in step with the web view. The
 * handler, replaced in classBegin() when the services supply one, reports a finished load through
 * the loadStop() callback; onLoadStop() then starts updateNavigation(), which asks the controller
 * for its history state and announces the result. goBack(), goForward() and systemBack() act on
 * those stored flags, not on a fresh query.
 */
#include "screen/web/platform_web_browser_model.h"

#include <QPointer>
#include <QQmlEngine>

#include "screen/screen_services.h"

PlatformWebBrowserModel::PlatformWebBrowserModel(QObject* parent)
    : QObject(parent), m_handler(std::make_unique<RuvWalletWebViewHandler>(nullptr, WebBridgeActions{},
                                                                           &m_controller, loadStop()))
{
}

void PlatformWebBrowserModel::classBegin()
{
    const ScreenServices* services = ScreenServices::forObject(this);
    if (services && services->webBrowserHandler)
        m_handler = services->webBrowserHandler(&m_controller, loadStop());
}

RuvWalletWebViewHandler::LoadStop PlatformWebBrowserModel::loadStop()
{
    // The guarded pointer turns a load stop that arrives after the model's destruction into a
    // no-op.
    return [self = QPointer<PlatformWebBrowserModel>(this)](QString url, QString title) {
        if (self)
            self->onLoadStop(url, title);
    };
}

PlatformWebBrowserModel::~PlatformWebBrowserModel() = default;

void PlatformWebBrowserModel::goBack()
{
    if (m_canGoBack)
        m_controller.goBack();
}

void PlatformWebBrowserModel::goForward()
{
    if (m_canGoForward)
        m_controller.goForward();
}

void PlatformWebBrowserModel::refresh()
{
    m_controller.evaluateJs(QStringLiteral("location.reload();"));
}

bool PlatformWebBrowserModel::systemBack()
{
    if (!m_canGoBack)
        return false;
    m_controller.goBack();
    return true;
}

void PlatformWebBrowserModel::onLoadStop(const QString&, const QString& title)
{
    updateNavigation(title);
}

// The title is passed by value, as a reference could dangle once the coroutine is suspended.
QCoro::Task<> PlatformWebBrowserModel::updateNavigation(QString title)
{
    QPointer<PlatformWebBrowserModel> self(this);
    const bool back = co_await m_controller.canGoBack();
    const bool forward = co_await m_controller.canGoForward();
    if (!self)
        co_return;
    // All three members are set before the one shared signal, so bindings never see a new title
    // with old flags.
    m_title = title;
    m_canGoBack = back;
    m_canGoForward = forward;
    emit stateChanged();
}
