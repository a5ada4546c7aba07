/*
 * Checks that the always-on-top state stays consistent between the window's flag, WindowManager
 * and the stored preference, and that display sizes are derived from the shorter side of a window.
 * DisplayMetricUtils sits between the preference and WindowManager: restoring reads the preference
 * and sets the window, toggling starts from the preference and writes both, and getting adopts the
 * window's state into the preference. These calls need an open configuration, and those that
 * change the window also need WindowManager::ensureInitialized() first.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QWindow>

#include "app/app_config.h"
#include "app/display_metric_utils.h"
#include "app/engine_context.h"
#include "app/window_manager.h"
#include "common/task_helpers.h"

namespace {

class AlwaysOnTopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineContext::releaseThreadState();
        QSettings().clear();
        runTask(initConfig());
        WindowManager::ensureInitialized();
    }
    void TearDown() override { EngineContext::releaseThreadState(); }

    // Returns the raw QVariant so that a key never written (invalid) can be told from a stored
    // false.
    static QVariant stored() { return getSharedPreferences().value("desktop_always_on_top"); }
};

TEST_F(AlwaysOnTopTest, RestoreWithoutPreferenceLeavesTheWindowNormal)
{
    QWindow window;
    WindowManager::attachWindow(&window);
    // Puts the window on top first, so that the restore has something to undo; an absent
    // preference counts as false.
    WindowManager::setAlwaysOnTop(true);
    ASSERT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(runTask(DisplayMetricUtils::restoreAlwaysOnTop()));
    EXPECT_FALSE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(stored().isValid()); // restoring writes nothing
}

TEST_F(AlwaysOnTopTest, ToggleStartsFromTheStoredState)
{
    EXPECT_TRUE(runTask(DisplayMetricUtils::toggleAlwaysOnTop()));
    EXPECT_TRUE(WindowManager::isAlwaysOnTop());
    EXPECT_TRUE(stored().toBool());
    // The window changed behind the preference's back: the toggle still follows
    // the stored value.
    WindowManager::setAlwaysOnTop(false);
    // The stored value is true and the window is not on top. Following the store gives false;
    // following the window would have given true.
    EXPECT_FALSE(runTask(DisplayMetricUtils::toggleAlwaysOnTop()));
    EXPECT_FALSE(WindowManager::isAlwaysOnTop());
    EXPECT_FALSE(stored().toBool());
}

TEST_F(AlwaysOnTopTest, WindowStateIsAdoptedAndRestored)
{
    {
        QWindow window;
        WindowManager::attachWindow(&window);
        window.setFlag(Qt::WindowStaysOnTopHint, true); // changed outside the application
        EXPECT_TRUE(runTask(DisplayMetricUtils::getAlwaysOnTop()));
        EXPECT_TRUE(stored().toBool());
    }

    // The first window is already gone when its block ends, so the only thing carried into the new
    // state is the preference.
    EngineContext::releaseThreadState(); // a new run: same preferences
    runTask(initConfig());
    WindowManager::ensureInitialized();
    // A fresh manager starts at false even though true is stored: nothing applies the preference
    // until the restore below.
    EXPECT_FALSE(WindowManager::isAlwaysOnTop());
    // Restored before the window exists, applied once the UI made it.
    EXPECT_TRUE(runTask(DisplayMetricUtils::restoreAlwaysOnTop()));
    QWindow window;
    WindowManager::attachWindow(&window);
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(AlwaysOnTopTest, WindowFailureWritesNoPreference)
{
    // The state is released again and only the configuration reopened, leaving WindowManager
    // uninitialized. The window step then throws, and no preference may be left claiming a state
    // the window never had.
    EngineContext::releaseThreadState();
    runTask(initConfig());
    EXPECT_THROW(runTask(DisplayMetricUtils::setAlwaysOnTop(true)), std::runtime_error);
    EXPECT_THROW(runTask(DisplayMetricUtils::toggleAlwaysOnTop()), std::runtime_error);
    EXPECT_FALSE(stored().isValid());
}

TEST(DisplayMetricUtils, SizesFollowTheShorterSide)
{
    runTask(DisplayMetricUtils::initDeviceStatusBarHeight());
    EXPECT_EQ(DisplayMetricUtils::statusBarHeight(), 0.0);
    const QSizeF window(800, 600);
    EXPECT_EQ(DisplayMetricUtils::deviceContentSize(window), window);
    // The shorter side of 800 x 600 is 600. Without a base the factor multiplies it directly, 600
    // * 10 = 6000; with a base of 375 it is scaled, 600 * 10 / 375 = 16.
    EXPECT_DOUBLE_EQ(DisplayMetricUtils::getScaledSize(window, 10), 6000);
    EXPECT_DOUBLE_EQ(DisplayMetricUtils::getScaledSize(window, 10, 375), 16);
    EXPECT_DOUBLE_EQ(DisplayMetricUtils::getShorterDisplayMetric(QSizeF(300, 900)), 300);
}

} // namespace
