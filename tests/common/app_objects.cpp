/*
 * Fills the empty slots of an engine's WidgetServices with plain pointers to the process's shared
 * objects.
 */
#include "common/app_objects.h"

#include "app/window_objects.h"
#include "flows/app_lock/app_lock_controller.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

namespace {
template <typename T> void fill(T*& slot, T& object)
{
    // A filled slot is left alone, so a second call on the same engine changes nothing.
    if (!slot)
        slot = &object;
}
} // namespace

void attachAppObjects(QQmlEngine& engine)
{
    WidgetServices& services = WidgetServices::of(engine);
    fill(services.navigator, window_objects::navigator());
    fill(services.overlay, window_objects::overlay());
    fill(services.localization, AppLocalization::instance());
    fill(services.appLock, window_objects::appLock());
}
