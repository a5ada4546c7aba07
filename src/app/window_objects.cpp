#include "app/window_objects.h"

#include "flows/app_lock/app_lock_controller.h"
#include "utils/log_print.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace window_objects {

// Made on first use and kept for the thread's life: the engine's objects refer
// to them until the very end.
OverlayService& overlay()
{
    thread_local auto* t_overlay = new OverlayService();
    return *t_overlay;
}

AppNavigator& navigator()
{
    thread_local auto* t_navigator = new AppNavigator();
    return *t_navigator;
}

AppNavigator& rootNavigator()
{
    logPrint(QStringLiteral("Global navigator state : [LabeledGlobalKey<NavigatorState>#main_app_key]"));
    return navigator();
}

AppLockController& appLock()
{
    thread_local AppLockController t_lock;
    return t_lock;
}

} // namespace window_objects
