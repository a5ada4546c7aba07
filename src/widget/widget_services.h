#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

class QQmlEngine;
class QUrl;

// What the widget-layer view models that QML creates work with, one set per QML
// engine: the same shape as the screens' ScreenServices (screen/screen_services.h),
// which this layer cannot include. The application's composition root fills it
// before the engine loads the window; a test fills it with fakes first, and the
// root then leaves what the test set.
class WidgetServices : public QObject {
    Q_OBJECT
public:
    // The engine's set, made on first use and owned by the engine.
    static WidgetServices& of(QQmlEngine& engine);
    // The set of the engine that made `object`; null when QML did not make it or
    // its engine has none.
    static const WidgetServices* forObject(const QObject* object);

    // The web view: opens a page in the system browser with the application's
    // User-Agent (true when a browser took it), that User-Agent, and the
    // preference "open service pages inside Pexlo".
    std::function<bool(const QUrl& url, const QString& userAgent)> webLauncher;
    std::function<QString()> webUserAgent;
    std::function<bool()> webEmbeddedPages;
    // The embedded page: the origins ("https://host[:port]") whose pages get the
    // bridge, how an interceptor's failure is shown, and the in-app browser.
    std::function<QStringList()> webBridgeOrigins;
    std::function<void(QString text)> webErrorToast;
    std::function<void(QString url)> webBrowserOpener;

private:
    explicit WidgetServices(QQmlEngine& engine);
};
