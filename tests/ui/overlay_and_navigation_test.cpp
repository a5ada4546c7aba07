#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "common/task_helpers.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"
#include "widget/scheme_handleable_widget.h"

namespace {

TEST(OverlayService, ToastEndsWhenItsTimeIsUpOrWhenReplaced)
{
    OverlayService& overlay = OverlayService::instance();
    OverlayService::ToastOptions quick;
    quick.durationMs = 20;
    runTask(overlay.showToast(QStringLiteral("copied_to_clipboard"), quick));
    EXPECT_FALSE(overlay.visible());

    OverlayService::ToastOptions longOne;
    longOne.durationMs = 60000;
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
    OverlayService& overlay = OverlayService::instance();
    OverlayService::ToastOptions longOne;
    longOne.durationMs = 60000;
    bool ended = false;
    // The coroutine reads its captures after it resumes: the lambda must outlive it.
    auto wait = [&]() -> QCoro::Task<> {
        co_await overlay.showSuccess(QStringLiteral("0x12ab"), longOne);
        ended = true;
    };
    auto waiter = wait();
    overlay.tapOverlay();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 2000));
    runTask(std::move(waiter));
}

TEST(OverlayService, SheetYieldsTheValueItClosesWith)
{
    OverlayService& overlay = OverlayService::instance();
    QSignalSpy requested(&overlay, &OverlayService::sheetRequested);
    auto picked = overlay.showBottomSheet(QUrl(QStringLiteral("qrc:/sheet.qml")), {{QStringLiteral("a"), 1}});
    auto dismissed = overlay.showDialog(QUrl(QStringLiteral("qrc:/dialog.qml")));
    ASSERT_EQ(requested.count(), 2);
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
    AppNavigator& navigator = AppNavigator::instance();
    EXPECT_EQ(navigator.screenOf(QStringLiteral("/easteregg")),
              navigator.screenOf(QStringLiteral("/easteregg/tps")));
    EXPECT_EQ(
        navigator.propertiesOf(QStringLiteral("/easteregg/tps")).value(QStringLiteral("measuringPeriod")),
        10000);
}

TEST(AppNavigator, StackOperations)
{
    AppNavigator& navigator = AppNavigator::instance();
    navigator.restart();
    EXPECT_EQ(navigator.stack(), QStringList{QStringLiteral("/")});
    EXPECT_FALSE(navigator.pushReplacementNamed(QStringLiteral("/nowhere")));
    EXPECT_FALSE(navigator.pop()); // the first route stays
    navigator.pushReplacementNamed(QStringLiteral("/wallet_main"));
    auto settings = navigator.pushNamed(QStringLiteral("/settings"));
    EXPECT_EQ(navigator.stack(), (QStringList{"/wallet_main", "/settings"}));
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
    SchemeHandleableWidget::setUrlInterceptor({}, nullptr);
    SchemeHandleableWidget::deliver(QStringLiteral("ruvelant://transaction?early"));
    SchemeHandleableWidget receiver;
    SchemeHandleableWidget::deliver(QStringLiteral("ruvelant://extinterface?type=bad"));
    EXPECT_EQ(receiver.pendingLinks().size(), 2);

    QSignalSpy failed(&receiver, &SchemeHandleableWidget::linkFailed);
    QStringList seen;
    SchemeHandleableWidget::setUrlInterceptor(
        [&seen](QString link) -> QCoro::Task<bool> {
            seen << link;
            if (link.contains(QStringLiteral("bad")))
                throw std::runtime_error("not support function.");
            co_return true;
        },
        &OverlayService::instance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(seen, (QStringList{"ruvelant://transaction?early", "ruvelant://extinterface?type=bad"}));
    EXPECT_EQ(failed.first().at(1).toString(), QStringLiteral("not support function."));
    EXPECT_EQ(OverlayService::instance().kind(), OverlayService::Error);
    EXPECT_EQ(OverlayService::instance().text(), QStringLiteral("not support function."));
    EXPECT_TRUE(receiver.pendingLinks().isEmpty());
    SchemeHandleableWidget::setUrlInterceptor({}, nullptr);
    runTask(OverlayService::instance().dismiss());
}

} // namespace
