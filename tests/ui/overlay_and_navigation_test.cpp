/*
 * Drives the overlay, the navigator and the deep link receiver of the running window and checks
 * what their tasks yield. A call that waits for the user returns a task. Most tests keep that
 * task, cause the event that ends it (a tap, a close, a pop, a restart or a replacement) and only
 * then hand it to runTask to read the result. The overlay and the navigator come from
 * window_objects instead of being built here, so a test that depends on their state sets or clears
 * it itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/scheme_handleable_widget.h"
#include "widget/widget_services.h"

namespace {

TEST(OverlayService, ToastEndsWhenItsTimeIsUpOrWhenReplaced)
{
    OverlayService& overlay = window_objects::overlay();
    OverlayService::ToastOptions quick;
    // 20 ms is short enough to sit out, so this toast ends by its own timer. runTask returns once
    // the wait is over, which is why visible() can be checked straight after.
    quick.durationMs = 20;
    runTask(overlay.showToast(QStringLiteral("copied_to_clipboard"), quick));
    EXPECT_FALSE(overlay.visible());

    OverlayService::ToastOptions longOne;
    // A minute is far longer than the test should take: an end seen here has to come from the
    // replacement or the tap, not from the timer.
    longOne.durationMs = 60000;
    // The task is kept, not run. The toast must already be up when the call returns, since kind
    // and text are read with no event loop in between.
    auto first = overlay.showError(QStringLiteral("API not responding."), longOne);
    EXPECT_EQ(overlay.kind(), OverlayService::Error);
    EXPECT_EQ(overlay.text(), QStringLiteral("API not responding."));
    overlay.showLoading(QStringLiteral("now_loading"));
    // The error toast was replaced: its wait is over at once.
    runTask(std::move(first));
    EXPECT_TRUE(overlay.isLoadingShowing());
    overlay.tapOverlay(); // a loading overlay ignores taps
    EXPECT_TRUE(overlay.isLoadingShowing());
    runTask(overlay.dismiss());
    EXPECT_FALSE(overlay.visible());

    auto tapped = overlay.showInfo(QStringLiteral("file_picker_no_information"), longOne);
    overlay.tapOverlay();
    runTask(std::move(tapped));
    EXPECT_FALSE(overlay.visible());
}

TEST(OverlayService, AToastsEndReachesItsWaiterWhenTheWindowFlushesDeletions)
{
    // A rendering window deletes deferred objects as it draws a frame, between
    // the end of a toast and the resumption of whoever waits for it.
    OverlayService& overlay = window_objects::overlay();
    OverlayService::ToastOptions longOne;
    longOne.durationMs = 60000;
    bool ended = false;
    // The coroutine reads its captures after it resumes: the lambda must outlive it.
    auto wait = [&]() -> QCoro::Task<> {
        co_await overlay.showSuccess(QStringLiteral("0x12ab"), longOne);
        ended = true;
    };
    // A QCoro task starts running when it is called, up to its first suspension, so the toast is
    // already up when the tap follows.
    auto waiter = wait();
    overlay.tapOverlay();
    // With nullptr as receiver this deletes the deferred objects of every owner, as the frame
    // would. If the waiter's wake-up hung on one of them, ended would stay false and the wait
    // below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    runTask(std::move(waiter));
}

TEST(OverlayService, SheetYieldsTheValueItClosesWith)
{
    OverlayService& overlay = window_objects::overlay();
    QSignalSpy requested(&overlay, &OverlayService::sheetRequested);
    // Both requests are open together and are closed in the reverse order, so each value has to
    // find its task by id and not by position.
    auto picked = overlay.showBottomSheet(QUrl(QStringLiteral("qrc:/sheet.qml")), {{QStringLiteral("a"), 1}});
    auto dismissed = overlay.showDialog(QUrl(QStringLiteral("qrc:/dialog.qml")));
    ASSERT_EQ(requested.count(), 2);
    // The signal carries the id first and the kind second. The id is the handle that close()
    // needs.
    const int sheetId = requested.at(0).at(0).toInt();
    const int dialogId = requested.at(1).at(0).toInt();
    EXPECT_EQ(requested.at(0).at(1).toString(), QStringLiteral("sheet"));
    EXPECT_EQ(requested.at(1).at(1).toString(), QStringLiteral("dialog"));

    overlay.close(dialogId); // dismissed by the user: no value
    overlay.close(sheetId, QStringLiteral("secret-free answer"));
    overlay.close(sheetId, QStringLiteral("too late")); // closing twice changes nothing
    EXPECT_EQ(runTask(std::move(picked)), QVariant(QStringLiteral("secret-free answer")));
    EXPECT_FALSE(runTask(std::move(dismissed)).isValid());
    EXPECT_TRUE(overlay.openRequests().isEmpty());
}

TEST(AppNavigator, RouteTable)
{
    const QStringList names = [] {
        QStringList list;
        for (const auto& route : AppNavigator::routes())
            list << route.name;
        return list;
    }();
    EXPECT_EQ(names, (QStringList{"/", "/intro", "/join", "/wallet_main", "/coin_list_edit", "/settings",
                                  "/easteregg", "/easteregg/tps", "/wallet_detail", "/web_browser"}));
    AppNavigator& navigator = window_objects::navigator();
    // The two routes share one screen and are told apart by their properties, such as the
    // measuring period checked next.
    EXPECT_EQ(navigator.screenOf(QStringLiteral("/easteregg")),
              navigator.screenOf(QStringLiteral("/easteregg/tps")));
    EXPECT_EQ(
        navigator.propertiesOf(QStringLiteral("/easteregg/tps")).value(QStringLiteral("measuringPeriod")),
        10000);
}

TEST(AppNavigator, StackOperations)
{
    AppNavigator& navigator = window_objects::navigator();
    navigator.restart();
    EXPECT_EQ(navigator.stack(), QStringList{QStringLiteral("/")});
    EXPECT_FALSE(navigator.pushReplacementNamed(QStringLiteral("/nowhere")));
    EXPECT_FALSE(navigator.pop()); // the first route stays
    navigator.pushReplacementNamed(QStringLiteral("/wallet_main"));
    auto settings = navigator.pushNamed(QStringLiteral("/settings"));
    EXPECT_EQ(navigator.stack(), (QStringList{"/wallet_main", "/settings"}));
    // The value given to pop() becomes the result of the pushNamed() task that opened the route on
    // top, here "/settings".
    navigator.pop(QStringLiteral("done"));
    EXPECT_EQ(runTask(std::move(settings)), QVariant(QStringLiteral("done")));

    // Restarting closes everything; an awaited route then yields nothing.
    auto edit = navigator.pushNamed(QStringLiteral("/coin_list_edit"));
    navigator.restart(QStringLiteral("/"));
    EXPECT_FALSE(runTask(std::move(edit)).isValid());
    EXPECT_EQ(navigator.stack(), QStringList{QStringLiteral("/")});
}

TEST(SchemeHandleableWidget, LinksWaitForTheInterceptorAndFailuresAreShown)
{
    // Sent before this test has made a receiver, so the link must be held somewhere until one can
    // take it. It is the first of the two counted below.
    SchemeHandleableWidget::deliver(QStringLiteral("ruvelant://transaction?early"));
    {
        // A receiver without an interceptor keeps the links.
        SchemeHandleableWidget waiting{DeepLinkServices{}};
        SchemeHandleableWidget::deliver(QStringLiteral("ruvelant://extinterface?type=bad"));
        // Gives a queued delivery its chance to run, so that a count of 2 means the links are kept
        // and not just unhandled so far. They also outlive this receiver: the next one gets both.
        QCoreApplication::processEvents();
        EXPECT_EQ(waiting.pendingLinks().size(), 2);
    }

    QStringList seen;
    DeepLinkServices services;
    // The link is taken by value so that the coroutine's frame holds its own copy, whatever
    // becomes of the caller's string.
    services.interceptor = [&seen](QString link) -> QCoro::Task<bool> {
        seen << link;
        // An exception thrown in a coroutine is stored in its task and appears where that task is
        // awaited. The receiver turns it into linkFailed and an error toast.
        if (link.contains(QStringLiteral("bad")))
            throw std::runtime_error("not support function.");
        co_return true;
    };
    services.overlay = &window_objects::overlay();
    SchemeHandleableWidget receiver(services);
    QSignalSpy failed(&receiver, &SchemeHandleableWidget::linkFailed);
    // The failing link is the second one delivered, so once its failure has arrived both links
    // must have been seen, in order.
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(seen, (QStringList{"ruvelant://transaction?early", "ruvelant://extinterface?type=bad"}));
    EXPECT_EQ(failed.first().at(1).toString(), QStringLiteral("not support function."));
    EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Error);
    EXPECT_EQ(window_objects::overlay().text(), QStringLiteral("not support function."));
    EXPECT_TRUE(receiver.pendingLinks().isEmpty());
    runTask(window_objects::overlay().dismiss());
}

// The receiver that QML makes takes its engine's services: the interceptor, and
// the watch it tells when it is set up and removed.
TEST(SchemeHandleableWidget, TakesItsEnginesServices)
{
    // Declared before the engine and the receiver, and so destroyed after them: the callbacks
    // below write to these variables by reference.
    QStringList seen;
    int setUp = 0;
    int removed = 0;
    QQmlEngine engine;
    // Set before the component is created, because the receiver calls onSetUp while it is being
    // made. The inner lambdas refer to the test's own variables, not to locals of this factory,
    // and stay valid after it returns.
    WidgetServices::of(engine).deepLinks = [&] {
        DeepLinkServices services;
        services.interceptor = [&seen](QString link) -> QCoro::Task<bool> {
            seen << link;
            co_return true;
        };
        services.onSetUp = [&setUp](std::function<void(QString)>) { ++setUp; };
        services.onRemoved = [&removed] { ++removed; };
        return services;
    };
    QQmlComponent component(&engine);
    component.setData("import Pexlo 1.0\nDeepLinkReceiver {}",
                      QUrl(QStringLiteral("qrc:/test/Receiver.qml")));
    std::unique_ptr<QObject> receiver(component.create());
    ASSERT_TRUE(receiver) << component.errorString().toStdString();
    EXPECT_EQ(setUp, 1);
    SchemeHandleableWidget::deliver(QStringLiteral("ruvelant://transaction?qml"));
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QStringList{QStringLiteral("ruvelant://transaction?qml")});
    receiver.reset();
    EXPECT_EQ(removed, 1);
}

} // namespace
