#include "app/composition_root.h"

#include "app/app_background_support.h"
#include "app/wiring_developer.h"
#include "app/wiring_notices.h"
#include "app/wiring_onboarding.h"
#include "app/wiring_settings.h"
#include "app/wiring_wallet_detail.h"
#include "screen/screen_services.h"

namespace composition_root {

void attach(QQmlEngine& engine)
{
    ScreenServices& services = ScreenServices::of(engine);
    if (!services.settings)
        services.settings = settingsServices;
    if (!services.notices)
        services.notices = noticeServices;
    if (!services.developer)
        services.developer = developerServices;
    if (!services.intro)
        services.intro = introServices;
    if (!services.join)
        services.join = joinServices;
    if (!services.walletDetail)
        services.walletDetail = walletDetailServices;
    if (!services.databases)
        services.databases = developerDatabase;
    if (!services.touchTestDeliverWatch)
        services.touchTestDeliverWatch = [] { BackgroundSupport::startDeliverWatch(); };
}

} // namespace composition_root
