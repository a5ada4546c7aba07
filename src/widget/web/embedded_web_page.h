#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "widget/web/platform_web_view.h"

class EmbeddedWebPage;

// The one object of the web channel (under the name "pexlo"): calls by name in,
// replies out. The channel lives in the view's own script world, which the pages'
// scripts cannot reach; the bridge script there tells the origin of its document,
// read by the browser itself, with every message. Nothing else of the wallet is
// reachable from a page.
class WebBridgeObject : public QObject {
    Q_OBJECT
public:
    explicit WebBridgeObject(EmbeddedWebPage* page);

    // A document of `origin` holds the channel: sent once when it is created, and
    // again when the view asks after a load that ended without a new document.
    Q_INVOKABLE void attach(const QString& origin);
    // A call of the document of `origin`: a handler's name and its arguments.
    Q_INVOKABLE void call(const QString& origin, const QString& name, const QVariantList& arguments);

signals:
    // Asks the page to run its function `name` with `arguments`.
    void reply(const QString& name, const QVariantList& arguments);

private:
    EmbeddedWebPage* m_page;
};

// The embedded page as the controller and handler see it; MobileWebView.qml
// makes one per web view and carries out what it asks of the view.
class EmbeddedWebPage : public QObject, public WebPage, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(PlatformWebViewController* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(PlatformWebViewHandler* handler READ handler WRITE setHandler NOTIFY changed)
    Q_PROPERTY(bool pageCanGoBack MEMBER m_canGoBack)
    Q_PROPERTY(bool pageCanGoForward MEMBER m_canGoForward)
    // Whether the document shown has the bridge.
    Q_PROPERTY(bool bridgeAllowed READ bridgeAllowed NOTIFY bridgeAllowedChanged)
    Q_PROPERTY(QObject* bridge READ bridge CONSTANT)
    // The bridge script, for the view's own script world (where the channel is).
    Q_PROPERTY(QString bridgeScript READ bridgeScript CONSTANT)
    // The page's side of the bridge (`window.pexlo`), for the page's main world.
    Q_PROPERTY(QString pageScript READ pageScript CONSTANT)
    Q_PROPERTY(QString defaultUrl READ defaultUrl CONSTANT)

public:
    explicit EmbeddedWebPage(QObject* parent = nullptr);
    ~EmbeddedWebPage() override;

    // The origins whose pages get the bridge (https only, except for loopback
    // hosts: 127.0.0.1, localhost), how an interceptor's failure is shown and the
    // in-app browser's opener come from the engine's WidgetServices
    // (widget/widget_services.h).
    void classBegin() override;
    void componentComplete() override {}
    // Whether a page at `url` may have the bridge.
    bool bridgeAllowedFor(const QUrl& url) const;

    PlatformWebViewController* controller() const { return m_controller; }
    void setController(PlatformWebViewController* controller);
    PlatformWebViewHandler* handler() const { return m_handler; }
    void setHandler(PlatformWebViewHandler* handler);
    // The bridge answers only the document shown: a document of a bridge origin
    // that attached after the last main-frame navigation went ahead. A
    // navigation drops it until the new document has attached.
    bool bridgeAllowed() const;
    QObject* bridge() { return &m_bridge; }
    QString bridgeScript() const;
    QString pageScript() const;
    QString defaultUrl() const;

    // A navigation of the view: true lets it go on. Any other URL is held, and
    // offered to the interceptor; when it does not take it, the view is asked
    // to load it (loadRequested) and then lets it go on. A form submitted to a web
    // page that is none of the wallet's sites goes on at once, its POST body kept.
    Q_INVOKABLE bool acceptNavigation(const QUrl& url, bool mainFrame, bool formSubmission = false);
    // A new window asked for by the page: web pages only, in the in-app browser.
    Q_INVOKABLE void newWindowRequested(const QUrl& url);
    Q_INVOKABLE void javaScriptResult(int id, const QVariant& result);
    // A main-frame navigation goes ahead: the bridge is dropped until the
    // document it brings attaches.
    Q_INVOKABLE void navigationStarted();
    Q_INVOKABLE void loadStarted(const QString& url, const QString& title);
    Q_INVOKABLE void loadStopped(const QString& url, const QString& title);
    Q_INVOKABLE void loadFailed(const QString& url, int code, const QString& message);
    Q_INVOKABLE void progressChanged(int percent);
    Q_INVOKABLE void consoleMessage(const QString& message);

    // WebPage
    QCoro::Task<QVariant> evaluateJs(QString script) override;
    bool canGoBack() const override { return m_canGoBack; }
    bool canGoForward() const override { return m_canGoForward; }
    void goBack() override { emit goBackRequested(); }
    void goForward() override { emit goForwardRequested(); }
    void loadUrl(const QUrl& url) override;
    void reload() override { emit reloadRequested(); }
    bool callPageFunction(const QString& name, const QVariantList& arguments) override;

    // From the bridge object.
    void attachDocument(const QString& origin);
    void callFromPage(const QString& origin, const QString& name, const QVariantList& arguments);

signals:
    void changed();
    void bridgeAllowedChanged();
    void runJavaScript(int id, const QString& script);
    void goBackRequested();
    void goForwardRequested();
    void reloadRequested();
    void loadRequested(const QUrl& url);
    void scriptFinished(int id, const QVariant& result);

private:
    QCoro::Task<> intercept(QUrl url);
    QString allowedOriginsJson() const;
    void setDocumentOrigin(const QString& origin);

    QPointer<PlatformWebViewController> m_controller;
    QPointer<PlatformWebViewHandler> m_handler;
    // The origin of the document shown, as it attached; empty while a navigation
    // runs and for documents of other origins.
    QString m_documentOrigin;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    QSet<QUrl> m_approved;
    int m_nextScript = 1;
    WebBridgeObject m_bridge;
    std::function<QStringList()> m_bridgeOrigins;
    std::function<void(QString text)> m_errorToast;
    std::function<void(QString url)> m_browserOpener;
};
