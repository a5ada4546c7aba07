#include <gtest/gtest.h>

#include "app/window_objects.h"
#include "app/wiring_onboarding.h"
#include "common/task_helpers.h"
#include "flows/app_lock/app_lock_controller.h"

namespace {

// The intro's import opens the wallet without the splash: the application's wiring
// sets the app lock's launch state, as the splash does for a key it finds.
TEST(IntroWiring, AnImportArmsTheAppLock)
{
    AppLockController& lock = window_objects::appLock();
    lock.setLaunchState(false);
    const IntroServices services = introServices();
    ASSERT_TRUE(services.armAppLock);
    ASSERT_TRUE(services.importKeystore);
    runTask(services.armAppLock());
    EXPECT_TRUE(lock.launched());
    lock.setLaunchState(false);
}

} // namespace
