#pragma once

#include <memory>

#include <QString>
#include <QUrl>

#include "widget/web/ruv_wallet_web_view_handler.h"

// The web view's services on this engine's configuration: the preference "open
// service pages inside Pexlo" ("true"; off by default), the application's
// User-Agent, and the system's browser as the opener.
bool embeddedServicePages();
QString webUserAgent();
bool openInSystemBrowser(const QUrl& url, const QString& userAgent);

// The in-app browser's page handler on this engine's configuration: links go
// through the wallet's interceptor, service pages get the bridge.
std::unique_ptr<RuvWalletWebViewHandler> webBrowserHandler(PlatformWebViewController* controller,
                                                           RuvWalletWebViewHandler::LoadStop loadStop);
