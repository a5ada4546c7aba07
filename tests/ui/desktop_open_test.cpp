// Pages, folders and mails handed to the desktop's programs: when none takes
// them, the user is told and offered the link or path to copy.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/overlay/overlay_service.h"

TEST(DesktopOpen, NoProgramTakingALinkLeavesItToCopy)
{
    struct Case {
        const char* name;
        QString program;
        bool took;
    };
    const Case cases[] = {
        {"program took it", QStringLiteral("/bin/true"), true},
        {"program failed (no browser behind it)", QStringLiteral("/bin/false"), false},
        {"no such program", QStringLiteral("/nonexistent/xdg-open"), false},
    };
    OverlayService& overlay = window_objects::overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy requested(&overlay, &OverlayService::sheetRequested);
        const QString link = QStringLiteral("http://127.0.0.1:4242/notices");
        EXPECT_EQ(runTask(desktop_open::run(window_objects::overlay(), c.program, {link}, link,
                                            QStringLiteral("desktop_open_no_browser"))),
                  c.took);
        ASSERT_EQ(requested.size(), c.took ? 0 : 1);
        if (!c.took) {
            EXPECT_EQ(requested.first().at(2).toUrl(), desktop_open::kFallbackDialog);
            const QVariantMap properties = requested.first().at(3).toMap();
            EXPECT_EQ(properties.value(QStringLiteral("offered")).toString(), link);
            EXPECT_EQ(properties.value(QStringLiteral("messageKey")).toString(),
                      QStringLiteral("desktop_open_no_browser"));
            overlay.close(requested.first().at(0).toInt());
        }
    }
}
