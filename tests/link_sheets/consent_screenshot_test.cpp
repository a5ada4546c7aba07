// Writes the consent sheet's screenshots of docs/ when PEXLO_SCREENSHOT_DIR names
// a folder (run under a display, for example xvfb-run); otherwise it does nothing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QTest>

#include "app/window_objects.h"
#include "common/consent_samples.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/task_helpers.h"
#include "sheets/sheet_window_fixture.h"
#include "widget/ext_consent/consent_sheet_model.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

using extinterface::ConsentRequest;

namespace {

// Data the wallet cannot read: confirm does nothing until the box is ticked, and
// then agrees with the second step's answer.
TEST(ConsentSheet, UnreadableDataIsSignedOnlyAfterTheSecondStep)
{
    // The locale belongs to a shared instance, so each test sets it for itself instead of relying
    // on what an earlier one left.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    sheets_test::SheetWindow window;
    // Opens the sheet and keeps its answer as a task. The clicks below happen while it is pending,
    // and it is awaited at the end.
    auto answer = ConsentSheetModel::open(window_objects::overlay(),
                                          consent_samples::signRequest(consent_samples::unreadable()));
    QQuickItem* confirm = window.find(QStringLiteral("consentConfirm"));
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->isEnabled());
    window.click(confirm);
    QTest::qWait(200); // nothing happens meanwhile
    // The sheet being still there shows that the click on the disabled button neither agreed nor
    // closed it.
    ASSERT_TRUE(window.find(QStringLiteral("consentSheet"), 100)) << "confirm alone does not agree";
    window.click(window.find(QStringLiteral("consentAcknowledge")));
    // Waits for the button, since the click's effect may reach it only after more events.
    ASSERT_TRUE(waitUntil([&] { return confirm->isEnabled(); }));
    window.click(confirm);
    EXPECT_TRUE(runTask(std::move(answer)));
    window.waitClosed();
}

// Forty transfers with an unlimited approval last: the approval is named above
// the list by its position, and confirm waits until the list has been seen to
// its end or the named transaction has been acknowledged.
TEST(ConsentSheet, ABatchCannotHideAMarkedCall)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    // Forty ordinary calls, with the marked one appended after them, give it position 41 counted
    // from 1.
    QList<QByteArray> payloads(40, consent_samples::transfer());
    payloads << consent_samples::unlimitedApprove();
    const ConsentRequest request = consent_samples::batchRequest(payloads);
    // Either way of unlocking is tried on a fresh window, so one cannot profit from the other.
    for (const bool scroll : {true, false}) {
        SCOPED_TRACE(scroll ? "seen to its end" : "acknowledged");
        sheets_test::SheetWindow window;
        auto answer = ConsentSheetModel::open(window_objects::overlay(), request);
        QQuickItem* confirm = window.find(QStringLiteral("consentConfirm"));
        QQuickItem* attention = window.find(QStringLiteral("consentAttention"));
        QQuickItem* list = window.find(QStringLiteral("consentList"));
        ASSERT_TRUE(confirm && attention && list);
        EXPECT_EQ(attention->property("text").toString(),
                  QString::fromUtf8("\u26a0 Needs your attention: no. 41 (unlimited approval)"));
        EXPECT_FALSE(confirm->isEnabled());
        // The furthest scroll position: with content 1000 high in a view of 400, contentY ends at
        // 600.
        const qreal end = list->property("contentHeight").toReal() - list->height();
        // A list that fits would be at its end from the start, and the waiting could not be
        // tested.
        ASSERT_GT(end, 0) << "the list does not fit";
        list->setProperty("contentY", end / 2);
        EXPECT_FALSE(confirm->isEnabled()) << "half the list is not the whole";
        if (scroll)
            list->setProperty("contentY", end);
        else
            window.click(window.find(QStringLiteral("consentAttentionAcknowledge")));
        ASSERT_TRUE(waitUntil([&] { return confirm->isEnabled(); }));
        window.click(confirm);
        EXPECT_TRUE(runTask(std::move(answer)));
        window.waitClosed();
    }
}

// Takes eight pictures, four requests in two themes, and leaves each sheet without agreeing.
TEST(ConsentScreenshots, LoginAndSigningInBothThemes)
{
    // True for an unset and for an empty variable, so both skip the test.
    if (qEnvironmentVariableIsEmpty("PEXLO_SCREENSHOT_DIR"))
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    AppLocalization::instance().setLocaleName(
        qEnvironmentVariable("PEXLO_SCREENSHOT_LOCALE", QStringLiteral("en")));
    ConsentRequest login;
    login.kind = ConsentRequest::Kind::Login;
    login.serviceRuvId = "0x00000000000005e10001";
    login.serviceOrigin = "https://shop.example";
    login.account = "0x00000000000a1b2c0001";
    using namespace consent_samples;
    const ConsentRequest approve = signRequest(unlimitedApprove());
    const ConsentRequest minting = signRequest(mint());
    const ConsentRequest undecodable = signRequest(unreadable());

    sheets_test::SheetWindow window;
    OverlayService& overlay = window_objects::overlay();
    for (bool dark : {false, true}) {
        QGuiApplication::setPalette(QPalette(dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white)));
        // Delivers the palette change now, so the wait below sees the window already reacting to
        // the new theme.
        QCoreApplication::sendPostedEvents();
        // A picture taken during a colour transition would differ between runs.
        ASSERT_TRUE(quick_find::waitAtRest(window.window()));
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        for (const auto& [request, name] :
             {std::pair{login, QStringLiteral("sheet_consent_login")},
              std::pair{approve, QStringLiteral("sheet_consent_approve_unlimited")},
              std::pair{minting, QStringLiteral("sheet_consent_mint")},
              std::pair{undecodable, QStringLiteral("sheet_consent_undecodable")}}) {
            auto answer = ConsentSheetModel::open(window_objects::overlay(), request);
            // Ensures that the sheet's content exists before the picture is taken.
            ASSERT_TRUE(window.find(QStringLiteral("consentConfirm")));
            window.shoot(name + theme);
            // Closes through the overlay service instead of a button, which is why the answer
            // below must be false.
            for (int id : overlay.openRequests())
                overlay.close(id);
            EXPECT_FALSE(runTask(std::move(answer)));
            // The same window serves all pictures, so the old sheet must be gone before the next
            // one opens.
            window.waitClosed();
        }
    }
}

} // namespace
