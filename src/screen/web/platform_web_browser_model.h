#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "widget/web/platform_web_view.h"
#include "widget/web/ruv_wallet_web_view_handler.h"

// The in-app browser ("/web_browser", argument "url"): a top bar with the close
// button and the page's title, the page, and back, refresh and forward buttons.
// Its page has the wallet's interceptor and bridge. Title and buttons change
// at the end of each load.
class PlatformWebBrowserModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY stateChanged)
    Q_PROPERTY(PlatformWebViewController* controller READ controller CONSTANT)
    Q_PROPERTY(PlatformWebViewHandler* handler READ handler CONSTANT)

public:
    // A browser made in C++ has a page handler without interceptor or bridge.
    explicit PlatformWebBrowserModel(QObject* parent = nullptr);
    ~PlatformWebBrowserModel() override;

    // One that QML makes takes its page handler from its engine's ScreenServices
    // (screen/screen_services.h), when the engine has one.
    void classBegin() override;
    void componentComplete() override {}

    // The page's title; "" until one is known (the screen shows "Homepage").
    QString title() const { return m_title; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    PlatformWebViewController* controller() { return &m_controller; }
    PlatformWebViewHandler* handler() { return m_handler ? m_handler->platformWebViewHandler() : nullptr; }

    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    // Reloads through the page's own script.
    Q_INVOKABLE void refresh();
    // The system's back: a page back while there is one; false when the screen
    // should close instead.
    Q_INVOKABLE bool systemBack();

    // A page load ended (the handler's load stop).
    void onLoadStop(const QString& url, const QString& title);

signals:
    void stateChanged();

private:
    QCoro::Task<> updateNavigation(QString title);
    RuvWalletWebViewHandler::LoadStop loadStop();

    PlatformWebViewController m_controller;
    std::unique_ptr<RuvWalletWebViewHandler> m_handler;
    QString m_title;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
};
