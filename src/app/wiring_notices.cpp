// Wires the notice popups to this engine: the browser, the URL interceptor, the
// toasts, the notice dialog and the preferences.
#include "app/wiring_notices.h"

#include <QGuiApplication>
#include <QSettings>
#include <QUrl>

#include <stdexcept>

#include "app/app_config.h"
#include "app/desktop_pages.h"
#include "app/window_objects.h"
#include "app/wiring_links.h"
#include "screen/notification/notice_popup_model.h"
#include "screen/notification/notice_preferences.h"
#include "widget/overlay/overlay_service.h"

namespace {

QCoro::Task<bool> launch(QString url)
{
    co_return co_await desktop_pages::openWebPage(url);
}

void showError(QString text)
{
    OverlayService::ToastOptions options;
    options.durationMs = 2000;
    window_objects::overlay().showError(text, options);
}

// The task completes only when the dialog's own task does, so a caller that awaits it waits for
// showDialog to finish.
QCoro::Task<> showDocument(QString title, QString html)
{
    const QVariantMap properties{{QStringLiteral("title"), title}, {QStringLiteral("html"), html}};
    const QVariantMap options{{QStringLiteral("inset"), 32}};
    co_await window_objects::overlay().showDialog(
        QUrl(QStringLiteral("qrc:/qml/screen/notification/HtmlViewer.qml")), properties, options);
}

// The splash reads the date back through NoticePreferences, from the same store.
QCoro::Task<> writeDoNotShowToday(QString date)
{
    QSettings& preferences = getSharedPreferences();
    // The order matters: setValue changes only what QSettings holds in memory, sync writes it out,
    // and only then can status tell whether the write reached the store. The throw hands a failure
    // to whoever awaits the task.
    preferences.setValue(NoticePreferences::kKey, date);
    preferences.sync();
    if (preferences.status() != QSettings::NoError)
        throw std::runtime_error("the preferences could not be written");
    co_return;
}

} // namespace

NoticeServices noticeServices(std::shared_ptr<link_wiring::LinkRouting> links)
{
    NoticeServices services;
    services.webPageLaunch = launch;
    // The captured shared pointer keeps the routing alive as long as these services are. It must
    // be shared-owned anyway, since intercept calls shared_from_this.
    services.intercept = [links](QString url) { return links->intercept(std::move(url)); };
    services.showError = showError;
    services.showDocument = showDocument;
    services.writeDoNotShowToday = writeDoNotShowToday;
    // A callable, not a stored date, so a window left open past midnight gets the new day.
    services.today = [] { return QDate::currentDate(); };
    return services;
}
