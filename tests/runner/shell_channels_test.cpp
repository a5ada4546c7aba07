/*
 * Runs a real shell on this thread with a headless engine on a second one, and checks the replies
 * that cross the two method channels and the links that stay pending. The shell answers on this
 * thread, so a test hands work to the engine's thread and then spins `waitUntil` until a shared
 * promise is filled. Links enter through `acceptUrl` or `openUrls`, wait in `pendingUrls` and
 * leave once the engine's handler answers "deliverScheme" with true. Tests swap that handler to
 * choose the reply; it must be in place before the delivery it should answer. A "barrier" call
 * then flushes earlier replies before the pending list is read.
 */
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
#include "runner/platform_services.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs `work` on the headless engine's thread, through its event loop.
void runOnEngine(HeadlessEngine* engine, std::function<void()> work)
{
    // It has no parent because Qt refuses to move an object that has one. Once it belongs to the
    // engine's thread, `invokeMethod` queues the lambda there instead of running it here.
    auto* context = new QObject;
    context->moveToThread(engine);
    // Work posted by successive calls runs in the order it was posted, which callers use to
    // install a handler before sending what it should answer.
    QMetaObject::invokeMethod(context, [context, work = std::move(work)] {
        work();
        // The lambda still runs with this object as its context, so deletion waits until control
        // is back in the engine's event loop.
        context->deleteLater();
    });
}

// Calls the shell from the headless engine and waits (spinning this thread, where
// the shell answers) for the reply.
MethodResponse callFromEngine(HeadlessEngine* engine, const QString& method, const QCborValue& argument)
{
    // A promise can't be copied but a `std::function` must be, so the lambdas share it through a
    // pointer.
    auto reply = std::make_shared<std::promise<MethodResponse>>();
    auto future = reply->get_future();
    runOnEngine(engine, [reply, method, argument] {
        MethodChannel(AppSettings::backgroundChannelName())
            .invokeMethod(method, argument, [reply](const MethodResponse& r) { reply->set_value(r); });
    });
    // Polls with a zero timeout so this thread keeps handling events between checks. Blocking on
    // the future here would stop the shell from answering, and the reply would never come.
    EXPECT_TRUE(
        waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return future.get();
}

// Gives each test a fresh shell and the window engine's end of the foreground channel. The
// headless engine isn't started here, so tests can look at the shell before it exists.
class ShellTest : public ::testing::Test {
protected:
    // A headless engine stopped amid its start-up exchange with the shell would
    // leave that sequence waiting for a reply that never comes.
    void TearDown() override
    {
        // Null in tests that never start the headless engine; they have nothing to wait for.
        if (HeadlessEngine* engine = shell.backgroundEngine())
            EXPECT_TRUE(waitUntil([engine] { return engine->startupEnded(); }));
    }

    // Must stay declared before `foreground`, which takes its messenger from this shell's main
    // engine while the members are being built.
    PexloShell shell;
    MethodChannel foreground{AppSettings::foregroundChannelName(), shell.mainEngine().messenger(),
                             ChannelSide::Engine};

    // Tells whether a link was waiting when the call was made. It doesn't take the link: with no
    // engine to deliver to, the list is the same afterwards.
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
    // Taken before the handler is posted, so this thread keeps the reading end while the engine's
    // thread fills the promise.
    auto echoedFuture = echoed->get_future();
    runOnEngine(engine, [echoed] {
        MethodChannel(AppSettings::backgroundChannelName())
            .setMethodCallHandler([echoed](const MethodCall& call, MethodResult result) {
                // Without the tag check the entry point's own echo could fill the promise first,
                // and a second `set_value` would throw.
                if (call.method == "echo" && call.arguments.toArray().at(1) != AppSettings::tag())
                    echoed->set_value(call.arguments);
                // Answers every call, echo or not, so nothing the shell sends to this handler is
                // left waiting for a reply.
                result.success();
            });
    });
    // The handler was posted earlier to the same thread, so it is installed before this call
    // leaves the engine.
    const MethodResponse echo = callFromEngine(engine, "echo", "tag-text");
    EXPECT_TRUE(echo.isSuccess());
    EXPECT_TRUE(echo.value.isNull());
    // The echoed call is separate from the empty reply checked above, so it needs a wait of its
    // own.
    ASSERT_TRUE(waitUntil(
        [&] { return echoedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(echoedFuture.get().toDiagnosticNotation().toStdString(), R"(["echo", "tag-text"])");

    // The raw response shows "not implemented" here; through `runTask` on the foreground channel
    // the same answer surfaces as a `MissingPluginException`.
    EXPECT_TRUE(callFromEngine(engine, "storeFile", QCborValue(nullptr)).isNotImplemented());
}

TEST_F(ShellTest, ForegroundChannelAnswersOnlyWhatTheDesktopHas)
{
    EXPECT_FALSE(pendingDeliverScheme());
    for (const char* method : {"getStatusBarHeight", "storeFile", "unknown"})
        EXPECT_THROW(runTask(foreground.invokeMethod(method)), MissingPluginException) << method;
}

TEST_F(ShellTest, TakesOnlyTheWalletsUrls)
{
    // The case with the wallet's host followed by ".evil.example" starts with the right text but
    // names another host, so a mere prefix comparison would fail this table.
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
    // The static check decides from the URL alone; the lines after it show that `acceptUrl`
    // applies the same refusal and queues nothing.
    for (const auto& c : cases)
        EXPECT_EQ(PexloShell::isAcceptedUrl(QUrl(c.url)), c.accepted) << c.url.toStdString();
    EXPECT_FALSE(shell.acceptUrl(QUrl("https://evil.example/")));
    EXPECT_TRUE(shell.pendingUrls().isEmpty());
}

TEST_F(ShellTest, KeepsTheLinksUntilTheEngineTakesThem)
{
    // No headless engine yet: the links wait in the shell, in order.
    ASSERT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?old=1")));
    ASSERT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?to=0x1")));
    const QStringList both{"ruvelant://transaction?old=1", "ruvelant://transaction?to=0x1"};
    EXPECT_EQ(shell.pendingUrls(), both);
    // True although nobody can receive the links yet; the unchanged list below shows that asking
    // doesn't drain it.
    EXPECT_TRUE(pendingDeliverScheme());
    EXPECT_EQ(shell.pendingUrls(), both);

    // The engine's handler refuses: the link stays.
    shell.startBackgroundEngine();
    HeadlessEngine* engine = shell.backgroundEngine();
    auto installed = std::make_shared<std::promise<void>>();
    auto installedFuture = installed->get_future();
    runOnEngine(engine, [installed] {
        MethodChannel(AppSettings::backgroundChannelName())
            .setMethodCallHandler(
                [](const MethodCall&, MethodResult result) { result.error("store_failed", "disk full"); });
        // Set only after the handler is in place, so the deliveries below meet the refusing
        // handler and not the entry point's own.
        installed->set_value();
    });
    ASSERT_TRUE(waitUntil(
        [&] { return installedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(pendingDeliverScheme());
    // True means the link was taken into the queue, not that it was delivered: the handler refuses
    // everything at this point.
    EXPECT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?to=0x2")));
    // A round trip behind the delivery: its reply has been handled.
    const MethodChannel toEngine(AppSettings::backgroundChannelName(), engine->context().messenger(),
                                 ChannelSide::Platform);
    // The refusing handler answers any method with an error, so the barrier itself must throw.
    // That exception is the proof that the round trip took place.
    EXPECT_THROW(runTask(toEngine.invokeMethod("barrier")), PlatformException);
    EXPECT_EQ(shell.pendingUrls(), both + QStringList{"ruvelant://transaction?to=0x2"});

    // The application's own handler stores it and answers true: the link is gone.
    runOnEngine(engine, [] {
        MethodChannel(AppSettings::backgroundChannelName())
            .setAsyncMethodCallHandler(&BackgroundSupport::handleBackgroundCall);
    });
    // Still true, because the links are pending when the shell answers; the engine's replies come
    // later, while `waitUntil` spins.
    EXPECT_TRUE(pendingDeliverScheme());
    // One request empties all three: each true reply removes the link at the front and lets the
    // next one go.
    EXPECT_TRUE(waitUntil([&] { return shell.pendingUrls().isEmpty(); }));
    EXPECT_FALSE(pendingDeliverScheme());
}

// The engine answers "deliverScheme" as the link's "reply=" value says: true,
// false, error, none (no handler for it), or hold (answered true only later).
class ScriptedEngine {
public:
    // Returns only once the scripted handler has replaced the entry point's. The shell passed in
    // must outlive this object.
    explicit ScriptedEngine(PexloShell& shell) : m_shell(shell)
    {
        m_shell.startBackgroundEngine();
        // The handler captures its own share of the list instead of `this`, since it stays
        // installed on the engine after this object is gone.
        auto held = m_held;
        auto installed = std::make_shared<std::promise<void>>();
        auto installedFuture = installed->get_future();
        runOnEngine(m_shell.backgroundEngine(), [installed, held] {
            MethodChannel(AppSettings::backgroundChannelName())
                .setMethodCallHandler([held](const MethodCall& call, MethodResult result) {
                    const QString text = call.arguments.toString();
                    // Calls other than "deliverScheme" succeed, which keeps "barrier" usable
                    // whatever the links ask for.
                    if (call.method != "deliverScheme" || text.contains("reply=true"))
                        result.success(true);
                    else if (text.contains("reply=false"))
                        result.success(false);
                    else if (text.contains("reply=error"))
                        result.error("store_failed", "disk full");
                    else if (text.contains("reply=hold"))
                        held->push_back(result);
                    else
                        result.notImplemented();
                });
            installed->set_value();
        });
        EXPECT_TRUE(waitUntil(
            [&] { return installedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    }
    // Answers the held deliveries with true, on the engine's thread.
    void release()
    {
        // The list's contents are touched only on the engine's thread, here and in the handler, so
        // it needs no lock.
        auto held = m_held;
        runOnEngine(m_shell.backgroundEngine(), [held] {
            for (const MethodResult& result : *held)
                result.success(true);
            // Emptied so that a further release can't answer the same call twice.
            held->clear();
        });
    }
    // A round trip behind everything sent so far: earlier replies have been handled.
    void settle()
    {
        // This is the shell's end of the channel, so the barrier travels the same way as the
        // deliveries and queues behind them. A held delivery doesn't block it.
        const MethodChannel toEngine(AppSettings::backgroundChannelName(),
                                     m_shell.backgroundEngine()->context().messenger(),
                                     ChannelSide::Platform);
        runTask(toEngine.invokeMethod("barrier"));
    }

private:
    PexloShell& m_shell;
    std::shared_ptr<std::vector<MethodResult>> m_held = std::make_shared<std::vector<MethodResult>>();
};

TEST_F(ShellTest, APendingLinkGoesOnlyWithATrueReplyForItsOwnTextAndTheNextFollows)
{
    // One action on the shell or the engine: Accept offers a link, Pending asks through the
    // foreground channel, Release answers what was held.
    struct Step {
        enum Kind { Accept, Pending, Release } kind;
        QString link; // Accept only
    };
    // `left` is the pending list after the last step. In "late true for the older link", a is held
    // while b waits behind it; the release answers true for a, which drops it and sends b, and b's
    // false reply leaves just b.
    const struct {
        const char* name;
        std::vector<Step> steps;
        QStringList left;
    } cases[] = {
        {"true clears", {{Step::Accept, "ruvelant://a?reply=true"}}, {}},
        {"false keeps", {{Step::Accept, "ruvelant://a?reply=false"}}, {"ruvelant://a?reply=false"}},
        {"error keeps", {{Step::Accept, "ruvelant://a?reply=error"}}, {"ruvelant://a?reply=error"}},
        {"not implemented keeps", {{Step::Accept, "ruvelant://a?reply=none"}}, {"ruvelant://a?reply=none"}},
        {"false to a re-delivery keeps",
         {{Step::Accept, "ruvelant://a?reply=false"}, {Step::Pending, {}}},
         {"ruvelant://a?reply=false"}},
        {"late true for the older link sends the newer",
         {{Step::Accept, "ruvelant://a?reply=hold"},
          {Step::Accept, "ruvelant://b?reply=false"},
          {Step::Release, {}}},
         {"ruvelant://b?reply=false"}},
        {"a kept link holds the newer behind it",
         {{Step::Accept, "ruvelant://a?reply=false"}, {Step::Accept, "ruvelant://b?reply=true"}},
         {"ruvelant://a?reply=false", "ruvelant://b?reply=true"}},
        {"true for the older link sends the newer",
         {{Step::Accept, "ruvelant://a?reply=true"}, {Step::Accept, "ruvelant://b?reply=true"}},
         {}},
        {"late true for the same link clears",
         {{Step::Accept, "ruvelant://a?reply=hold"}, {Step::Pending, {}}, {Step::Release, {}}},
         {}},
    };
    for (const auto& c : cases) {
        // Hides the fixture's shell on purpose: every case starts with an empty queue and a newly
        // scripted engine.
        PexloShell shell;
        MethodChannel foreground{AppSettings::foregroundChannelName(), shell.mainEngine().messenger(),
                                 ChannelSide::Engine};
        ScriptedEngine engine(shell);
        for (const Step& step : c.steps) {
            if (step.kind == Step::Accept)
                EXPECT_TRUE(shell.acceptUrl(QUrl(step.link))) << c.name;
            else if (step.kind == Step::Pending)
                EXPECT_TRUE(runTask(foreground.invokeMethod("pendingDeliverScheme")).toBool()) << c.name;
            else
                engine.release();
            engine.settle();
        }
        // A second round trip is needed when a reply sets off another delivery. After a release,
        // the shell may send b behind the first barrier; this one queues behind b, so b's reply is
        // handled too.
        engine.settle();
        EXPECT_EQ(shell.pendingUrls(), c.left) << c.name;
    }
}

TEST_F(ShellTest, OpenUrlsStartsTheEngineAndTakesOnlyWhatTheCommandLineWould)
{
    EXPECT_EQ(shell.backgroundEngine(), nullptr);
    // The foreign host and the text that is no URL are skipped without stopping the rest, so the
    // count is 2 of 4.
    const int taken = shell.openUrls({"https://evil.example/x", "ruvelant://transaction?to=0x1", "not a url",
                                      "ruvelant://transaction?to=0x2"});
    EXPECT_EQ(taken, 2);
    ASSERT_NE(shell.backgroundEngine(), nullptr);
    // The first link is still listed because replies are handled on this thread, which hasn't
    // returned to its event loop. `value(0)` gives an empty string, not an assertion, if the list
    // is empty.
    EXPECT_EQ(shell.pendingUrls().value(0), "ruvelant://transaction?to=0x1");
}

TEST_F(ShellTest, SandBoxCallsAnswerWithTheFilesOwnUrl)
{
    QTemporaryDir dir;
    const QString readable = dir.filePath("key file.ruvkey");
    QFile file(readable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file name holds a space, so the expected text comes from the same `QUrl` conversion and
    // not from a hand-written URL.
    const QString url = QUrl::fromLocalFile(readable).toString();

    // `start` is null for the readable file and `stop` is null where the answer depends on the
    // temporary folder; both are worked out in the loop. Null, 42 and "" share one result: an
    // argument that isn't text counts as an empty path.
    const struct {
        QCborValue argument;
        const char* start;
        const char* stop;
    } cases[] = {
        {readable, nullptr, nullptr}, // checked below with the temporary path
        {dir.filePath("missing.ruvkey"), "[false, \"\"]", nullptr},
        {"relative/path", "[false, \"\"]", "[\"file:relative/path\"]"},
        {QCborValue(nullptr), "[false, \"\"]", "[\"\"]"},
        {42, "[false, \"\"]", "[\"\"]"},
        {"", "[false, \"\"]", "[\"\"]"},
    };
    for (const auto& c : cases) {
        const QCborValue started = runTask(foreground.invokeMethod("startSandBox", c.argument));
        // Asked even when the start answered false: stopping only turns the path into its URL,
        // whether or not the file exists.
        const QCborValue stopped = runTask(foreground.invokeMethod("stopSandBox", c.argument));
        if (!c.start) {
            EXPECT_EQ(started.toArray(), (QCborArray{true, url}));
            EXPECT_EQ(stopped.toArray(), (QCborArray{url}));
            continue;
        }
        EXPECT_EQ(started.toDiagnosticNotation().toStdString(), c.start)
            << c.argument.toDiagnosticNotation().toStdString();
        if (c.stop)
            EXPECT_EQ(stopped.toDiagnosticNotation().toStdString(), c.stop)
                << c.argument.toDiagnosticNotation().toStdString();
        else
            EXPECT_EQ(stopped.toArray(), (QCborArray{QUrl::fromLocalFile(c.argument.toString()).toString()}));
    }
}

TEST_F(ShellTest, BothEnginesGetTheSameServicesInTheSameOrder)
{
    shell.startBackgroundEngine();
    const QStringList main = registeredPlugins(shell.mainEngine());
    // Stops the test before `first()` and `last()` if the counts differ; a service left out or
    // registered twice shows up here.
    ASSERT_EQ(main.size(), platformServices().size());
    EXPECT_EQ(main.first(), "window_control");
    EXPECT_EQ(main.last(), "window_manager");
    EXPECT_EQ(registeredPlugins(shell.backgroundEngine()->context()), main);
    // A second start (after a failed run) sets them up again without doubling.
    shell.startBackgroundEngine();
    EXPECT_EQ(registeredPlugins(shell.backgroundEngine()->context()), main);
}

} // namespace
