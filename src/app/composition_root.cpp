#include "app/composition_root.h"

#include "app/app_background_support.h"
#include "app/startup_steps.h"
#include "app/wiring_developer.h"
#include "app/wiring_notices.h"
#include "app/wiring_onboarding.h"
#include "app/wiring_settings.h"
#include "app/wiring_wallet_detail.h"
#include "app/wiring_web.h"
#include "screen/screen_services.h"
#include "widget/widget_services.h"

namespace composition_root {
namespace {

// What a test has set stays.
template <typename Slot, typename Value> void fill(Slot& slot, Value value)
{
    if (!slot)
        slot = std::move(value);
}

} // namespace

void attach(QQmlEngine& engine)
{
    ScreenServices& services = ScreenServices::of(engine);
    fill(services.settings, settingsServices);
    fill(services.notices, noticeServices);
    fill(services.developer, developerServices);
    fill(services.intro, introServices);
    fill(services.join, joinServices);
    fill(services.walletDetail, walletDetailServices);
    fill(services.splashSteps, makeStartupSteps);
    fill(services.webBrowserHandler, webBrowserHandler);

    WidgetServices& widgets = WidgetServices::of(engine);
    fill(widgets.webLauncher, openInSystemBrowser);
    fill(widgets.webUserAgent, webUserAgent);
    fill(widgets.webEmbeddedPages, embeddedServicePages);
    fill(widgets.webBridgeOrigins, webBridgeOrigins);
    fill(widgets.webErrorToast, showWebError);
    fill(widgets.webBrowserOpener, openInAppBrowser);
    fill(services.databases, developerDatabase);
    fill(services.touchTestDeliverWatch, [] { BackgroundSupport::startDeliverWatch(); });
}

} // namespace composition_root
