#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// The web views of the wallet. A PlatformWebView shows one page: on this
// desktop it opens the page in the system browser and shows a panel to open it
// again, or, with the preference "open service pages inside Pexlo" on, it embeds
// the page (MobileWebView.qml). Its owner drives the page through a
// PlatformWebViewController and hears from it through a PlatformWebViewHandler;
// both work, with their defaults, while no page is attached.

// The page an embedded view attaches to the controller and the handler.
class WebPage {
public:
    virtual ~WebPage() = default;
    virtual QCoro::Task<QVariant> evaluateJs(QString script) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void loadUrl(const QUrl& url) = 0;
    virtual void reload() = 0;
    // Calls the page's function `name` with `arguments`, through the page's
    // bridge (never by pasting text into a script). Refused unless the name is a
    // plain (dotted) identifier and the page still has the bridge's origin.
    virtual bool callPageFunction(const QString& name, const QVariantList& arguments) = 0;
};

// Whether `name` may name a page function: ^[A-Za-z_$][\w$.]*$.
bool isPageFunctionName(const QString& name);

class PlatformWebViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen's owner")
public:
    explicit PlatformWebViewController(QObject* parent = nullptr) : QObject(parent) {}

    // Attached by the embedded view when its page exists; null again when it goes.
    void attach(WebPage* page) { m_page = page; }
    void detach(WebPage* page)
    {
        if (m_page == page)
            m_page = nullptr;
    }
    WebPage* webViewController() const { return m_page; }

    // Without a page: nothing, false, nothing.
    QCoro::Task<QVariant> evaluateJs(QString script);
    QCoro::Task<bool> canGoBack();
    QCoro::Task<> goBack();
    QCoro::Task<bool> canGoForward();
    QCoro::Task<> goForward();
    // http(s) only; another scheme or a text that is no URL throws
    // std::invalid_argument. Does not wait for the page.
    QCoro::Task<> loadUrl(QString url);
    // The page's function `name` with `arguments` (see WebPage); false without a page.
    bool callPageFunction(const QString& name, const QVariantList& arguments = {});

private:
    WebPage* m_page = nullptr;
};

class PlatformWebViewHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen's owner")
public:
    using UrlInterceptor = std::function<QCoro::Task<bool>(QString url)>;
    using PageCallback = std::function<void(QString url, QString title)>;
    using ErrorCallback = std::function<void(QString url, int code, QString message)>;
    using ProgressCallback = std::function<void(double progress)>;
    using JavascriptHandler = std::function<void(QVariantList arguments)>;
    // Name and handler, in the order the page may call them.
    using JavascriptHandlers = QList<QPair<QString, JavascriptHandler>>;

    explicit PlatformWebViewHandler(QObject* parent = nullptr) : QObject(parent) {}

    WebPage* webViewController = nullptr;
    UrlInterceptor urlInterceptor;
    PageCallback loadStartCallback;
    PageCallback loadStopCallback;
    ErrorCallback loadErrorCallback;
    ProgressCallback progressChangeCallback;
    JavascriptHandlers javascriptHandlers;

    // Answers false to every URL; stands in where no interceptor is set.
    static QCoro::Task<bool> ALWAYS_FALSE_FUNC(QString url);

    void attach(WebPage* page) { webViewController = page; }
    void detach(WebPage* page)
    {
        if (webViewController == page)
            webViewController = nullptr;
    }

    // True: the navigation must not happen.
    QCoro::Task<bool> shouldOverrideUrlLoading(QString url);
    void reload();
    // Nothing on this desktop.
    void clearHistory();
    void onProgressChange(int percent);
    void onLoadError(const QString& url, int code, const QString& message);
    void onLoadStop(const QString& url, const QString& title);
    void onLoadStart(const QString& url, const QString& title);
    // The handler of that name, if any.
    const JavascriptHandler* javascriptHandler(const QString& name) const;
};

// The view model of PlatformWebView.qml.
class PlatformWebViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(PlatformWebViewController* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(PlatformWebViewHandler* handler READ handler WRITE setHandler NOTIFY changed)
    Q_PROPERTY(bool embedded READ embedded CONSTANT)

public:
    // Opens a URL in the system browser with the application's User-Agent;
    // true when a browser took it.
    using Launcher = std::function<bool(const QUrl& url, const QString& userAgent)>;

    explicit PlatformWebViewModel(QObject* parent = nullptr);

    // The opener, the User-Agent and the preference "open service pages inside
    // Pexlo" come from the engine's WidgetServices (widget/widget_services.h):
    // without a launcher no page opens, without the preference pages open
    // outside.
    void classBegin() override;
    void componentComplete() override {}

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    PlatformWebViewController* controller() const { return m_controller; }
    void setController(PlatformWebViewController* controller);
    PlatformWebViewHandler* handler() const { return m_handler; }
    void setHandler(PlatformWebViewHandler* handler);
    bool embedded() const { return m_embedded; }

    // The view was first shown: the desktop panel opens the page at once (once
    // per view, not when it is only laid out again).
    Q_INVOKABLE void start();
    // The panel's button: opens the page again.
    Q_INVOKABLE void launch();

signals:
    void urlChanged();
    void changed();

private:
    QString m_url;
    QPointer<PlatformWebViewController> m_controller;
    QPointer<PlatformWebViewHandler> m_handler;
    Launcher m_launcher;
    std::function<QString()> m_userAgent;
    bool m_embedded = false;
    bool m_started = false;
};
