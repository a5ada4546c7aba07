#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>

#include <QCborArray>

#include "app/app_background_support.h"
#include "app/app_settings.h"
#include "app/engine_context.h"
#include "app/method_channel.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "runner/pexlo_shell.h"

namespace {

// Runs `work` on the headless engine's thread, through its event loop.
void runOnEngine(HeadlessEngine* engine, std::function<void()> work)
{
    auto* context = new QObject;
    context->moveToThread(engine);
    QMetaObject::invokeMethod(context, [context, work = std::move(work)] {
        work();
        context->deleteLater();
    });
}

// Calls the shell from the headless engine and waits (spinning this thread, where
// the shell answers) for the reply.
MethodResponse callFromEngine(HeadlessEngine* engine, const QString& method, const QCborValue& argument)
{
    auto reply = std::make_shared<std::promise<MethodResponse>>();
    auto future = reply->get_future();
    runOnEngine(engine, [reply, method, argument] {
        MethodChannel(AppSettings::backgroundChannelName())
            .invokeMethod(method, argument, [reply](const MethodResponse& r) { reply->set_value(r); });
    });
    EXPECT_TRUE(
        waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return future.get();
}

class ShellTest : public ::testing::Test {
protected:
    PexloShell shell;
    MethodChannel foreground{AppSettings::foregroundChannelName(), shell.mainEngine().messenger(),
                             ChannelSide::Engine};

    bool pendingDeliverScheme() { return runTask(foreground.invokeMethod("pendingDeliverScheme")).toBool(); }
};

TEST_F(ShellTest, AnswersTheHeadlessEnginesCalls)
{
    shell.startBackgroundEngine();
    HeadlessEngine* engine = shell.backgroundEngine();

    const MethodResponse tag = callFromEngine(engine, "getTag", QCborValue(nullptr));
    ASSERT_TRUE(tag.isSuccess());
    EXPECT_EQ(tag.value.toString().toStdString(), AppSettings::tag().toStdString() + "[Linux]");

    // "echo" gets an empty reply, then comes back as ["echo", argument]. (The
    // entry point's own "echo" may come back here too; it carries its tag.)
    auto echoed = std::make_shared<std::promise<QCborValue>>();
    auto echoedFuture = echoed->get_future();
    runOnEngine(engine, [echoed] {
        MethodChannel(AppSettings::backgroundChannelName())
            .setMethodCallHandler([echoed](const MethodCall& call, MethodResult result) {
                if (call.method == "echo" && call.arguments.toArray().at(1) != AppSettings::tag())
                    echoed->set_value(call.arguments);
                result.success();
            });
    });
    const MethodResponse echo = callFromEngine(engine, "echo", "tag-text");
    EXPECT_TRUE(echo.isSuccess());
    EXPECT_TRUE(echo.value.isNull());
    ASSERT_TRUE(waitUntil(
        [&] { return echoedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(echoedFuture.get().toDiagnosticNotation().toStdString(), R"(["echo", "tag-text"])");

    EXPECT_TRUE(callFromEngine(engine, "storeFile", QCborValue(nullptr)).isNotImplemented());
}

TEST_F(ShellTest, ForegroundChannelAnswersOnlyWhatTheDesktopHas)
{
    EXPECT_FALSE(pendingDeliverScheme());
    for (const char* method : {"getStatusBarHeight", "storeFile", "startSandBox", "unknown"})
        EXPECT_THROW(runTask(foreground.invokeMethod(method)), MissingPluginException) << method;
}

TEST_F(ShellTest, TakesOnlyTheWalletsUrls)
{
    const QString wallet = AppSettings::walletHost();
    const struct {
        QString url;
        bool accepted;
    } cases[] = {
        {"ruvelant://transaction?to=0x1", true},
        {"https://" + wallet + "/share?wid=1&t=2&v=3", true},
        {"https://" + AppSettings::deepLinkHost() + "/?scheme=x", true},
        {"https://" + wallet + ".evil.example/share", false},
        {"https://evil.example/", false},
        {"file:///tmp/x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PexloShell::isAcceptedUrl(QUrl(c.url)), c.accepted) << c.url.toStdString();
    EXPECT_FALSE(shell.acceptUrl(QUrl("https://evil.example/")));
    EXPECT_FALSE(shell.pendingUrl().has_value());
}

TEST_F(ShellTest, KeepsTheLinkUntilTheEngineTakesIt)
{
    // No headless engine yet: the link waits in the shell.
    ASSERT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?old=1")));
    ASSERT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?to=0x1")));
    EXPECT_EQ(shell.pendingUrl(), "ruvelant://transaction?to=0x1"); // one link, the newest
    EXPECT_TRUE(pendingDeliverScheme());
    EXPECT_TRUE(shell.pendingUrl().has_value());

    // The engine's handler refuses: the link stays.
    shell.startBackgroundEngine();
    HeadlessEngine* engine = shell.backgroundEngine();
    auto installed = std::make_shared<std::promise<void>>();
    auto installedFuture = installed->get_future();
    runOnEngine(engine, [installed] {
        MethodChannel(AppSettings::backgroundChannelName())
            .setMethodCallHandler(
                [](const MethodCall&, MethodResult result) { result.error("store_failed", "disk full"); });
        installed->set_value();
    });
    ASSERT_TRUE(waitUntil(
        [&] { return installedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(pendingDeliverScheme());
    EXPECT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?to=0x2")));
    // A round trip behind the two deliveries: their replies have been handled.
    const MethodChannel toEngine(AppSettings::backgroundChannelName(), engine->context().messenger(),
                                 ChannelSide::Platform);
    EXPECT_THROW(runTask(toEngine.invokeMethod("barrier")), PlatformException);
    EXPECT_EQ(shell.pendingUrl(), "ruvelant://transaction?to=0x2");

    // The application's own handler stores it and answers true: the link is gone.
    runOnEngine(engine, [] {
        MethodChannel(AppSettings::backgroundChannelName())
            .setAsyncMethodCallHandler(&BackgroundSupport::handleBackgroundCall);
    });
    EXPECT_TRUE(pendingDeliverScheme());
    EXPECT_TRUE(waitUntil([&] { return !shell.pendingUrl().has_value(); }));
    EXPECT_FALSE(pendingDeliverScheme());
}

} // namespace
