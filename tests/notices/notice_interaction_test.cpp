/*
 * Drives the notice popup in a running app window: it turns the pages, follows a web link, opens
 * and closes a notice document and dismisses the popup in both ways. The fixture puts fake
 * services into the engine before the app starts, and they note the links launched and the date
 * written. The popup is shown by a coroutine that ends when the dialog closes, and the test
 * watches its flag between clicks. The test waits for the window to rest or the page to arrive
 * before it clicks on a moving item.
 */
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "screen/notification/notice_popup_model.h"
#include "screen/screen_services.h"
#include "screen/splash/splash_controller.h"
#include "widget/lifecycle_state.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace quick_find;

// The task stays suspended while the dialog is open and sets the flag once it has closed. The flag
// lives in the caller and must outlive the task; popups is taken by value, so the coroutine has
// its own copy.
QCoro::Task<> showPopups(QVariantList popups, bool dismissButton, bool* closed)
{
    co_await window_objects::overlay().showDialog(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")),
        {{QStringLiteral("popups"), popups}, {QStringLiteral("showDismissButton"), dismissButton}},
        {{QStringLiteral("transparent"), true}, {QStringLiteral("inset"), 16}});
    *closed = true;
}

class NoticeInteraction : public ::testing::Test {
protected:
    QStringList launched;
    QStringList intercepted;
    QStringList written;

    // The engine's notice popups work with the fakes.
    void useFakes(QQmlEngine& engine)
    {
        prepareStuckSplashWindow(engine);
        // The factory captures the fixture, so the engine must not outlive it. The test holds the
        // engine as a local, which is destroyed first.
        ScreenServices::of(engine).notices = [this] {
            NoticeServices s;
            s.webPageLaunch = [this](QString url) -> QCoro::Task<bool> {
                launched << url;
                co_return true;
            };
            s.intercept = [this](QString url) -> QCoro::Task<bool> {
                intercepted << url;
                // An https link gives false, and the test expects such a link to reach
                // webPageLaunch; any other link gives true.
                co_return !url.startsWith("https://");
            };
            s.showDocument = [](QString title, QString html) -> QCoro::Task<> {
                // Opens the viewer's own QML, so the test can read the text it displays. The task
                // ends when that dialog closes.
                co_await window_objects::overlay().showDialog(
                    QUrl(QStringLiteral("qrc:/qml/screen/notification/HtmlViewer.qml")),
                    {{QStringLiteral("title"), title}, {QStringLiteral("html"), html}},
                    {{QStringLiteral("inset"), 32}});
            };
            s.writeDoNotShowToday = [this](QString date) -> QCoro::Task<> {
                written << date;
                co_return;
            };
            // A fixed day keeps the written date the same on every run: 20261217.
            s.today = [] { return QDate(2026, 12, 17); };
            return s;
        };
    }
    // The palette belongs to the application and not to the engine, so a change made during a test
    // would carry over to the next one.
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }
};

QVariantMap notice(const QString& title, const QString& contents, const QString& type, const QString& path)
{
    return {
        {"title", title}, {"contents", contents}, {"linkType", type}, {"linkPath", path}, {"imageUrl", ""}};
}

TEST_F(NoticeInteraction, PagesLinksDocumentAndNotToday)
{
    QQmlApplicationEngine engine;
    useFakes(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(440, 780);
    window_objects::navigator().restart(QStringLiteral("/"));
    ASSERT_TRUE(waitAtRest(window));

    // The two notices act differently on a tap: the first has a web link, while the second has
    // type NONE and no path, so it opens as a document. Its contents include a remote image to
    // check that the viewer drops it.
    const QVariantList popups{
        notice("Winter event", "Join the <b>winter</b> event<br>today", "WEB", "https://maker.example/event"),
        notice("Maintenance",
               "<p>The service pauses on Sunday.</p><p>See <a href='https://maker.example/m'>the "
               "schedule</a>.</p><img src='https://tracker.example/p.png'>",
               "NONE", ""),
    };
    bool closed = false;
    auto shown = showPopups(popups, true, &closed);
    ASSERT_TRUE(waitFor(window, QStringLiteral("noticePage_0")));
    ASSERT_TRUE(waitAtRest(window));
    EXPECT_EQ(find(window, QStringLiteral("noticeDots"))->property("count").toInt(), 2);
    ASSERT_TRUE(find(window, QStringLiteral("noticeExcerpt")));
    shootBothThemes(window, QStringLiteral("notice_popup"));

    // A tap on the first page opens its web link.
    ASSERT_TRUE(click(window, QStringLiteral("noticePage_0")));
    ASSERT_TRUE(waitUntil([&] { return launched == QStringList{"https://maker.example/event"}; }));

    // The arrow moves to the second page, whose tap opens the notice dialog.
    ASSERT_TRUE(click(window, QStringLiteral("noticeNext")));
    auto* pager = find(window, QStringLiteral("noticePager"));
    ASSERT_TRUE(waitUntil([&] { return pager->property("currentIndex").toInt() == 1; }));
    // The page has slid to the middle of the pager.
    ASSERT_TRUE(waitUntil([&] {
        // The page may not exist yet, hence the null check. The centres are compared in scene
        // coordinates, and a gap under half a pixel counts as arrived, so the next click lands on
        // a page that has stopped moving.
        QQuickItem* page = find(window, QStringLiteral("noticePage_1"));
        return page && qAbs(page->mapToScene(QPointF(page->width() / 2, 0)).x() -
                            pager->mapToScene(QPointF(pager->width() / 2, 0)).x()) < 0.5;
    }));
    ASSERT_TRUE(click(window, QStringLiteral("noticePage_1")));
    ASSERT_TRUE(waitFor(window, QStringLiteral("noticeDocumentBody")));
    const QString body = find(window, QStringLiteral("noticeDocumentBody"))->property("text").toString();
    EXPECT_TRUE(body.contains("Sunday"));
    EXPECT_FALSE(body.contains("tracker.example")) << "nothing in the document loads";
    ASSERT_TRUE(waitAtRest(window));
    shootBothThemes(window, QStringLiteral("notice_document"));

    ASSERT_TRUE(click(window, QStringLiteral("noticeDocumentClose")));
    ASSERT_TRUE(waitGone(window, QStringLiteral("noticeDocumentBody")));
    EXPECT_FALSE(closed) << "closing the document leaves the popup open";
    // The pager pointer found earlier is still good here, because the popup stayed open under the
    // document.
    EXPECT_EQ(pager->property("currentIndex").toInt(), 1) << "on the same page";

    ASSERT_TRUE(click(window, QStringLiteral("noticeDoNotShowToday")));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // The whole list is compared, so the date must have been written exactly once.
    EXPECT_EQ(written, QStringList{"20261217"});

    // From the wallet list: one notice, one dot and only "close".
    closed = false;
    auto again = showPopups({popups.first()}, false, &closed);
    ASSERT_TRUE(waitFor(window, QStringLiteral("noticePage_0")));
    ASSERT_TRUE(waitAtRest(window));
    EXPECT_EQ(find(window, QStringLiteral("noticeDots"))->property("count").toInt(), 1);
    EXPECT_FALSE(find(window, QStringLiteral("noticeDoNotShowToday")));
    ASSERT_TRUE(click(window, QStringLiteral("noticeClose")));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

} // namespace
