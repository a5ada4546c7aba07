#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include "app/app_background_support.h"
#include "app/app_settings.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "database/local_store_db.h"
#include "runner/pexlo_shell.h"
#include "widget/scheme_handleable_widget.h"

namespace {

// Links the window's engine handed to its receiver (this thread only).
QStringList g_received;
void record(const QString& link)
{
    g_received.append(link);
}

// The shell with both engines: this thread is the window's engine, the headless
// engine runs the application's `background` entry point on its own thread; the
// two reach "local_channel.db" through their own connections.
class HandOverTest : public ::testing::Test {
protected:
    PexloShell shell;

    void SetUp() override
    {
        g_received.clear();
        runTask(BackgroundSupport::initializeLocalStoreDb());
        runTask(store().deleteDeliverScheme());
        runTask(BackgroundSupport::watchDeliverScheme(&record));
    }
    // A headless engine stopped amid its start-up exchange with the shell would
    // leave that sequence waiting for a reply that never comes.
    void TearDown() override
    {
        if (HeadlessEngine* engine = shell.backgroundEngine())
            EXPECT_TRUE(waitUntil([engine] { return engine->startupEnded(); }));
    }
    static LocalStoreDb& store() { return *BackgroundSupport::localStoreDb(); }
    static std::optional<QString> stored() { return runTask(store().getDeliverScheme().getSingleOrNull()); }
    // The headless engine has stored the link and acknowledged it.
    void waitForHandOver()
    {
        ASSERT_TRUE(waitUntil([&] { return shell.pendingUrls().isEmpty(); }));
    }
};

TEST_F(HandOverTest, ALinkFromTheShellReachesTheReceiverOnce)
{
    shell.startBackgroundEngine();
    runTask(BackgroundSupport::startDeliverWatch());

    const QString link = "ruvelant://transaction?to=0x1&memo=%ED%95%9C";
    ASSERT_TRUE(shell.acceptUrl(QUrl(link)));
    waitForHandOver();
    ASSERT_TRUE(waitUntil([] { return !g_received.isEmpty(); }));
    EXPECT_EQ(g_received, QStringList{link});
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(HandOverTest, ALinkThatArrivesWhileTheWatchIsOffWaitsForIt)
{
    shell.startBackgroundEngine();
    runTask(BackgroundSupport::startDeliverWatch());
    runTask(BackgroundSupport::stopDeliverWatch());

    const QString link = "https://" + AppSettings::walletHost() + "/share?wid=7&t=1&v=2";
    ASSERT_TRUE(shell.acceptUrl(QUrl(link)));
    waitForHandOver();
    EXPECT_EQ(stored(), link); // kept in the shared file, not delivered
    EXPECT_TRUE(g_received.isEmpty());

    runTask(BackgroundSupport::startDeliverWatch()); // takes it at once
    EXPECT_EQ(g_received, QStringList{link});
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(HandOverTest, StartingTheWatchAsksTheShellForItsPendingLink)
{
    const QString link = "ruvelant://contract?id=3";
    ASSERT_TRUE(shell.acceptUrl(QUrl(link))); // no headless engine yet: kept
    shell.startBackgroundEngine();
    EXPECT_FALSE(shell.pendingUrls().isEmpty());

    runTask(BackgroundSupport::startDeliverWatch());
    waitForHandOver();
    ASSERT_TRUE(waitUntil([] { return !g_received.isEmpty(); }));
    EXPECT_EQ(g_received, QStringList{link});
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(HandOverTest, RestartingTheWatchKeepsOneSubscription)
{
    runTask(BackgroundSupport::pendingScheme(QStringLiteral("type=cc")));
    // Screens start the watch without waiting, several times in a row.
    for (int i = 0; i < 10; ++i)
        BackgroundSupport::startDeliverWatch();
    shell.startBackgroundEngine();
    ASSERT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?n=2")));
    waitForHandOver();
    ASSERT_TRUE(waitUntil([] { return g_received.size() >= 2; }));
    EXPECT_EQ(g_received, (QStringList{"type=cc", "ruvelant://transaction?n=2"}));
}

// A link stored while the receiver is still busy with the previous one is kept
// and delivered next.
QCoro::Task<bool> interceptStoringANewerLink(QString link)
{
    if (link == "ruvelant://transaction?first")
        co_await BackgroundSupport::pendingScheme(QStringLiteral("ruvelant://transaction?second"));
    co_return true;
}

TEST_F(HandOverTest, ALinkStoredDuringTheInterceptorIsNotLost)
{
    DeepLinkServices services;
    services.interceptor = &interceptStoringANewerLink;
    BackgroundSupport::connectReceiver(services);
    SchemeHandleableWidget receiver(services);
    QSignalSpy delivered(&receiver, &SchemeHandleableWidget::linkHandled);
    shell.startBackgroundEngine();
    runTask(BackgroundSupport::startDeliverWatch());

    ASSERT_TRUE(shell.acceptUrl(QUrl("ruvelant://transaction?first")));
    ASSERT_TRUE(waitUntil([&] { return delivered.size() >= 2; }));
    EXPECT_EQ(delivered.at(0).at(0).toString(), "ruvelant://transaction?first");
    EXPECT_EQ(delivered.at(1).at(0).toString(), "ruvelant://transaction?second");
    EXPECT_EQ(stored(), std::nullopt);
}

// Lets this thread's event loop run for `ms`: links sent that far apart.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The two roads into the hand-over: the shell's intake (the session bus, the
// system) and the store (the command line, a second start, a QR image).
struct Road {
    const char* name;
    std::function<void(PexloShell&, const QString&)> send;
};
const Road kRoads[] = {
    {"shell", [](PexloShell& shell, const QString& link) { shell.acceptUrl(QUrl(link)); }},
    {"store", [](PexloShell&, const QString& link) { BackgroundSupport::pendingScheme(link); }},
};

TEST_F(HandOverTest, LinksFromEachRoadAreAllHandedOnInOrder)
{
    shell.startBackgroundEngine();
    runTask(BackgroundSupport::startDeliverWatch());
    for (const Road& road : kRoads)
        for (int count : {2, 10})
            for (int gapMs : {0, 30, 100}) {
                const std::string what = std::string(road.name) + ", " + std::to_string(count) + " links " +
                                         std::to_string(gapMs) + " ms apart";
                g_received.clear();
                QStringList sent;
                for (int i = 0; i < count; ++i) {
                    sent << QStringLiteral("ruvelant://transaction?road=%1&gap=%2&n=%3")
                                .arg(QString::fromLatin1(road.name))
                                .arg(gapMs)
                                .arg(i);
                    road.send(shell, sent.last());
                    if (gapMs > 0)
                        pause(gapMs);
                }
                ASSERT_TRUE(waitUntil([&] { return g_received.size() >= sent.size(); })) << what;
                EXPECT_EQ(g_received, sent) << what;
            }
}

QCoro::Task<bool> interceptAtOnce(QString)
{
    co_return true;
}

TEST_F(HandOverTest, AFloodKeepsTheFirstLinksAndTellsOfTheRest)
{
    DeepLinkServices services;
    services.interceptor = &interceptAtOnce;
    BackgroundSupport::connectReceiver(services);
    SchemeHandleableWidget receiver(services);
    QStringList handled;
    int refused = 0;
    QObject::connect(&receiver, &SchemeHandleableWidget::linkHandled,
                     [&](const QString& link) { handled << link; });
    QObject::connect(&receiver, &SchemeHandleableWidget::linksRefused, [&](int count) { refused += count; });
    shell.startBackgroundEngine();
    runTask(BackgroundSupport::startDeliverWatch());

    constexpr int flood = 300;
    for (const Road& road : kRoads) {
        handled.clear();
        refused = 0;
        QStringList sent;
        for (int i = 0; i < flood; ++i) {
            sent << QStringLiteral("ruvelant://transaction?flood=%1&n=%2")
                        .arg(QString::fromLatin1(road.name))
                        .arg(i);
            road.send(shell, sent.last());
        }
        ASSERT_TRUE(waitUntil([&] { return handled.size() + refused >= flood; })) << road.name;
        EXPECT_EQ(handled.size() + refused, flood) << road.name;
        EXPECT_GE(handled.size(), LocalStoreDb::maxPendingLinks) << road.name;
        EXPECT_GT(refused, 0) << road.name;
        EXPECT_EQ(handled, sent.mid(0, handled.size())) << road.name; // the first ones, in order
    }
}

TEST(BackgroundChannel, StoresOnlyTextArguments)
{
    runTask(BackgroundSupport::initializeLocalStoreDb());
    LocalStoreDb& db = *BackgroundSupport::localStoreDb();
    runTask(db.deleteDeliverScheme());

    EXPECT_EQ(runTask(BackgroundSupport::handleBackgroundCall({"initialize", "MainApplication initialize."})),
              QCborValue(true));
    EXPECT_EQ(runTask(BackgroundSupport::handleBackgroundCall({"deliverScheme", QCborValue(nullptr)})),
              QCborValue(true));
    EXPECT_EQ(runTask(db.getDeliverScheme().getSingleOrNull()), std::nullopt);
    EXPECT_THROW(runTask(BackgroundSupport::handleBackgroundCall({"deliverScheme", 42})), PlatformException);
    EXPECT_EQ(runTask(BackgroundSupport::handleBackgroundCall({"pushToken", "tok en\n한"})),
              QCborValue(true));
    EXPECT_EQ(runTask(db.getPushToken().getSingleOrNull()), "tok en\n한");
    EXPECT_TRUE(runTask(BackgroundSupport::handleBackgroundCall({"echo", "x"})).isNull());
    EXPECT_EQ(runTask(BackgroundSupport::pendingScheme(std::nullopt)), 0);
}

} // namespace
