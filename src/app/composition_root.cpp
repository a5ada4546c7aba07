/*
 * Fills each engine's service slots with functions and lambdas that the view models call later, so
 * attaching itself builds little more than the link routing. One routing object is made per
 * attach() call and captured by the notice, in-app browser and deep-link lambdas, which keep it
 * alive between them. The filling ends with the window's own objects, which can also be attached
 * alone. Filled slots are left as they are, so fakes must be in place before attach() runs.
 */
#include "app/composition_root.h"

#include "app/app_background_support.h"
#include "app/configured_jobs.h"
#include "app/desktop_pages.h"
#include "app/startup_steps.h"
#include "app/window_objects.h"
#include "app/wiring_developer.h"
#include "app/wiring_ext.h"
#include "app/wiring_links.h"
#include "app/wiring_notices.h"
#include "app/wiring_onboarding.h"
#include "app/wiring_settings.h"
#include "app/wiring_sheets.h"
#include "app/wiring_wallet_detail.h"
#include "app/wiring_wallet_home.h"
#include "app/wiring_web.h"
#include "flows/app_lock/app_lock_controller.h"
#include "screen/screen_services.h"
#include "screen/send/send_sheet_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/password_sheet_model.h"
#include "widget/scheme_handleable_widget.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"
#include "widget/widget_services.h"

namespace composition_root {
namespace {

// What a test has set stays.
template <typename Slot, typename Value> void fill(Slot& slot, Value value)
{
    // A slot counts as empty when it tests false, such as a null pointer or an empty
    // std::function, so attaching the same engine again replaces nothing.
    if (!slot)
        slot = std::move(value);
}

// What every screen starts when it opens and when the application resumes.
QCoro::Task<> reloadCoinList()
{
    co_await updateCoinList();
}

} // namespace

void wireProcess()
{
    static bool wired = false;
    // Without the guard a second call would connect the signal to another lambda, and one click on
    // a toast's link would open the page twice.
    if (wired)
        return;
    wired = true;
    // A toast's link (a sent transaction in the explorer) opens as every page does.
    QObject::connect(&window_objects::overlay(), &OverlayService::linkActivated,
                     [](const QString& url) { desktop_pages::openWebPage(url); });
    wireAppLock();
}

void attach(QQmlEngine& engine)
{
    // The engine's links: delivered ones, a page's, a notice's.
    const auto links = std::make_shared<link_wiring::LinkRouting>(ext_wiring::windowLinkTargets());

    ScreenServices& services = ScreenServices::of(engine);
    fill(services.settings, settingsServices);
    fill(services.notices, [links] { return noticeServices(links); });
    fill(services.developer, developerServices);
    fill(services.intro, introServices);
    fill(services.join, joinServices);
    fill(services.walletDetail, walletDetailServices);
    fill(services.walletHome, walletHomeServices);
    fill(services.sendSheet, sendSheetServices);
    fill(services.splashSteps, makeStartupSteps);
    fill(services.webBrowserHandler,
         [links](PlatformWebViewController* controller, RuvWalletWebViewHandler::LoadStop loadStop) {
             return webBrowserHandler(links, controller, std::move(loadStop));
         });
    fill(services.databases, developerDatabase);
    // The task is dropped, not awaited: a QCoro task starts at once and runs on without its
    // handle, so the caller does not learn when the watch is on.
    fill(services.touchTestDeliverWatch, [] { BackgroundSupport::startDeliverWatch(); });

    WidgetServices& widgets = WidgetServices::of(engine);
    fill(widgets.webLauncher, openInSystemBrowser);
    fill(widgets.webUserAgent, webUserAgent);
    fill(widgets.webEmbeddedPages, embeddedServicePages);
    fill(widgets.webBridgeOrigins, webBridgeOrigins);
    fill(widgets.webErrorToast, showWebError);
    fill(widgets.webBrowserOpener, openInAppBrowser);
    fill(widgets.lifecycle, [] {
        return LifecycleState::Services{&reloadCoinList, &window_objects::overlay()};
    });
    fill(widgets.passwordSheet, passwordSheetServices);
    fill(widgets.walletSheets, walletSheetServices);
    // Every delivered link goes through the link dispatch; the receiver takes its
    // links from the deep-link watch while it exists.
    fill(widgets.deepLinks, [links] {
        DeepLinkServices receiver;
        receiver.interceptor = [links](QString link) { return links->intercept(std::move(link)); };
        receiver.overlay = &window_objects::overlay();
        // Runs while the services are still local: it takes them by reference, so what it sets in
        // them leaves with the return.
        BackgroundSupport::connectReceiver(receiver);
        return receiver;
    });
    attachWindowObjects(engine);
}

void attachWindowObjects(QQmlEngine& engine)
{
    // For the module's singletons and the widgets.
    WidgetServices& widgets = WidgetServices::of(engine);
    // The slots take addresses, not copies, so these objects must outlive the engine's use of
    // them.
    fill(widgets.navigator, &window_objects::rootNavigator());
    fill(widgets.overlay, &window_objects::overlay());
    fill(widgets.localization, &AppLocalization::instance());
    fill(widgets.appLock, &window_objects::appLock());
}

} // namespace composition_root
