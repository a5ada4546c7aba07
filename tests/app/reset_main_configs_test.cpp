#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/engine_context.h"
#include "app/entry_points.h"
#include "app/window_manager.h"
#include "common/task_helpers.h"
#include "network/api_list.h"

namespace {

// The window's engine on this thread, with a shell that holds no pending link.
class ResetMainConfigsTest : public ::testing::Test {
protected:
    EngineContext engine{QStringLiteral("main")};
    MethodChannel shell{AppSettings::foregroundChannelName(), engine.messenger(), ChannelSide::Platform};

    void SetUp() override
    {
        EngineContext::releaseThreadState();
        EngineContext::setCurrent(&engine);
        shell.setMethodCallHandler([](const MethodCall&, MethodResult result) { result.success(false); });
        QSettings prefs;
        prefs.clear();
        prefs.setValue("network", "Network.TEST_NET");
        prefs.setValue("desktop_always_on_top", true);
        prefs.sync();
        setNetwork(Network::MAIN_NET);
        runTask(BackgroundSupport::initializeLocalStoreDb());
        // A screen had switched the deep-link watch on.
        runTask(BackgroundSupport::watchDeliverScheme([](const QString&) {}));
        runTask(BackgroundSupport::startDeliverWatch());
        ASSERT_TRUE(BackgroundSupport::isDeliverWatch());
    }
    void TearDown() override
    {
        EngineContext::releaseThreadState();
        EngineContext::setCurrent(nullptr);
    }
};

TEST_F(ResetMainConfigsTest, RunsEveryStep)
{
    WindowManager::ensureInitialized();
    runTask(pexlo::resetMainConfigs());
    EXPECT_EQ(network(), Network::TEST_NET);
    EXPECT_FALSE(ruvelantApi().service.service.isEmpty()); // the endpoint list is loaded
    EXPECT_FALSE(BackgroundSupport::isDeliverWatch());
    EXPECT_FALSE(BackgroundSupport::isWatching());
    EXPECT_TRUE(WindowManager::isAlwaysOnTop());
}

TEST_F(ResetMainConfigsTest, AFailingStepEndsTheReset)
{
    // The last step fails (no window): the error reaches the caller and what the
    // earlier steps set stays set.
    EXPECT_THROW(runTask(pexlo::resetMainConfigs()), std::runtime_error);
    EXPECT_EQ(network(), Network::TEST_NET);
    EXPECT_FALSE(BackgroundSupport::isDeliverWatch());

    // The first step fails (unreadable preferences): nothing after it runs.
    runTask(BackgroundSupport::startDeliverWatch());
    WindowManager::ensureInitialized();
    const QString file = QSettings().fileName();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_THROW(runTask(pexlo::resetMainConfigs()), std::runtime_error);
    EXPECT_TRUE(BackgroundSupport::isDeliverWatch());
    EXPECT_FALSE(WindowManager::isAlwaysOnTop());
    QDir(file).removeRecursively();
}

} // namespace
