/*
 * Opens pages and composes mails, trying the in-app browser first for a page and the desktop's
 * programs otherwise.
 */
#include "app/desktop_pages.h"

#include "app/window_objects.h"
#include "app/wiring_web.h"
#include "network/web_page_launch.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/overlay/overlay_service.h"

namespace desktop_pages {

QCoro::Task<bool> openWebPage(QString url)
{
    // Must come before the launch below, which moves url away.
    if (openServicePageInside(url))
        co_return true;
    co_return co_await webPageLaunch(nullptr, std::move(url), [](QString page) {
        return desktop_open::openUrl(window_objects::overlay(), page);
    });
}

QCoro::Task<bool> composeEmail(QString subject, QString body)
{
    // The body is passed twice: as an xdg-email argument and as the text to copy.
    co_return co_await desktop_open::run(
        window_objects::overlay(), QStringLiteral("xdg-email"),
        {QStringLiteral("--subject"), subject, QStringLiteral("--body"), body}, body,
        QStringLiteral("desktop_open_no_mail"));
}

} // namespace desktop_pages
