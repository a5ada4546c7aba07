#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "app/wiring_links.h"
#include "widget/web/ruv_wallet_web_view_handler.h"

// The web view's services on this engine's configuration: the preference "open
// service pages inside Pexlo" ("true"; off by default), the application's
// User-Agent, and the system's browser as the opener.
bool embeddedServicePages();
QString webUserAgent();
bool openInSystemBrowser(const QUrl& url, const QString& userAgent);
// The embedded page's: the origins whose pages get the bridge, an interceptor's
// failure as an error toast, and the in-app browser (web pages only).
QStringList webBridgeOrigins();
void showWebError(QString text);
void openInAppBrowser(QString url);
// With "open service pages inside Pexlo" on, opens a web page in the in-app
// browser: true when it took the URL (anything but an http(s) page it leaves).
bool openServicePageInside(const QString& url);

// The in-app browser's page handler on this engine's configuration: links go
// through the engine's link routing, service pages get the bridge.
std::unique_ptr<RuvWalletWebViewHandler> webBrowserHandler(std::shared_ptr<link_wiring::LinkRouting> links,
                                                           PlatformWebViewController* controller,
                                                           RuvWalletWebViewHandler::LoadStop loadStop);
