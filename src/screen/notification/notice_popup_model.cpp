/*
 * Runs what happens when a user taps a notice, a link in its document, or the button that hides
 * notices for today. The invokable methods start coroutines and return at once; the coroutines do
 * their work through the functions in m_services, testing that each is set before calling it. A
 * URL reaches webPageLaunch only after isOpenableWebPage has accepted it, and notice contents
 * reach showDocument only through noticeSafeHtml. classBegin has to run before the first tap for a
 * model made by QML, since its constructor leaves the services empty.
 */
#include "screen/notification/notice_popup_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>

#include "screen/notification/notice_html.h"
#include "screen/screen_services.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"

namespace {

// A missing key and a null value both give an empty string, so a popup without a "linkType" is
// treated as a document.
QString text(const QVariantMap& popup, const char* key)
{
    const QVariant value = popup.value(QLatin1String(key));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

NoticePopupModel::NoticePopupModel(QObject* parent) : NoticePopupModel(NoticeServices(), parent) {}

NoticePopupModel::NoticePopupModel(NoticeServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

void NoticePopupModel::classBegin()
{
    // When the engine offers no notice services, those given to the constructor stay.
    if (auto services = ScreenServices::make(this, &ScreenServices::notices))
        m_services = std::move(*services);
}

QString NoticePopupModel::excerpt(const QString& contents)
{
    static const QRegularExpression lineBreaks(QStringLiteral("(<br>)|(<br\\s?\\/>)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Removes whatever stands between a "<" and the next ">", so "a < b > c" loses its middle as
    // well. Entities are left as they are spelled.
    static const QRegularExpression tags(QStringLiteral("(<[^>]*>)|(<\\/[^>]>)"));
    QString result = contents;
    result.remove(lineBreaks);
    result.remove(tags);
    return result.trimmed();
}

// "web" in lower case or an empty type gives Document.
NoticePopupModel::LinkAction NoticePopupModel::linkActionOf(const QString& linkType)
{
    if (linkType == QLatin1String("WEB"))
        return LinkAction::Web;
    if (linkType == QLatin1String("IN"))
        return LinkAction::In;
    return LinkAction::Document;
}

// The title is escaped but the contents go in raw, so the result has to pass through
// noticeSafeHtml before it is shown, as follow does.
QString NoticePopupModel::noticeDocument(const QString& title, const QString& contents)
{
    return QStringLiteral("<!doctype html>\n"
                          "<head>\n"
                          "    <meta charset='utf-8'>\n"
                          "    <title>") +
           title.toHtmlEscaped() +
           QStringLiteral("</title>\n"
                          "    <meta name='viewport' content='width=device-width, initial-scale=1.0'>\n"
                          "</head>\n"
                          "<html>\n"
                          "<body>\n") +
           contents + QStringLiteral("</body>\n</html>\n");
}

bool NoticePopupModel::isOpenableWebPage(const QString& url)
{
    // QUrl lower-cases the scheme while parsing, so "HTTPS" in capitals is accepted by the exact
    // comparison below.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty() &&
           parsed.userInfo().isEmpty();
}

QString NoticePopupModel::pictureUrl(const QString& url)
{
    return isOpenableWebPage(url) ? url.trimmed() : QString();
}

void NoticePopupModel::openLink(const QVariantMap& popup)
{
    follow(popup);
}

void NoticePopupModel::openDocumentLink(const QString& url)
{
    followDocumentLink(url);
}

void NoticePopupModel::doNotShowMeToday()
{
    storeDoNotShowToday();
}

// Takes the popup by value: the coroutine's frame then holds its own copy, while the reference
// given to openLink may end at the first suspension.
QCoro::Task<> NoticePopupModel::follow(QVariantMap popup)
{
    const QString linkPath = text(popup, "linkPath");
    switch (linkActionOf(text(popup, "linkType"))) {
    case LinkAction::Web:
        if (!isOpenableWebPage(linkPath)) {
            // Cut to 200 characters so that a long link cannot flood the log.
            logPrint(QStringLiteral("notice link refused : ") + linkPath.left(200));
            co_return;
        }
        if (m_services.webPageLaunch)
            co_await m_services.webPageLaunch(linkPath);
        co_return;
    case LinkAction::In:
        co_await intercept(linkPath);
        co_return;
    case LinkAction::Document: {
        const QString title = text(popup, "title");
        if (m_services.showDocument)
            co_await m_services.showDocument(
                title, noticeSafeHtml(noticeDocument(title, text(popup, "contents")),
                                      AppLocalization::tr(QStringLiteral("notice_too_large"))));
        co_return;
    }
    }
}

QCoro::Task<> NoticePopupModel::intercept(QString url)
{
    if (!m_services.intercept)
        co_return;
    // Copied first: the popup may close while the interceptor runs.
    const auto showError = m_services.showError;
    // A failure becomes a toast and ends here, since nobody waits for the task started by
    // openLink.
    try {
        co_await m_services.intercept(url);
    } catch (const std::exception& error) {
        if (showError)
            showError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> NoticePopupModel::followDocumentLink(QString url)
{
    // The wallet's own links (and anything the interceptor knows) first.
    if (!m_services.intercept) {
        co_return;
    }
    // Copied before the await because the popup may be gone when it resumes; the code after it
    // uses just these locals and a static function.
    const auto launch = m_services.webPageLaunch;
    const auto showError = m_services.showError;
    bool handled = false;
    try {
        handled = co_await m_services.intercept(url);
    } catch (const std::exception& error) {
        if (showError)
            showError(QString::fromUtf8(error.what()));
        // An interceptor error ends the tap. The link is not tried in the browser afterwards.
        co_return;
    }
    // True from the interceptor means that it dealt with the link. Otherwise an acceptable web
    // page is opened, and other URLs are dropped without a message.
    if (!handled && isOpenableWebPage(url) && launch)
        co_await launch(url);
}

QCoro::Task<bool> NoticePopupModel::storeDoNotShowToday()
{
    // The write may outlast the popup, so the model is looked up again before it emits.
    QPointer<NoticePopupModel> self(this);
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    try {
        if (m_services.writeDoNotShowToday)
            co_await m_services.writeDoNotShowToday(today.toString(QStringLiteral("yyyyMMdd")));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("do_not_show_me_today not stored : ") + QString::fromUtf8(error.what()));
        // Returning here skips closeRequested.
        co_return false;
    }
    if (self)
        emit self->closeRequested();
    co_return true;
}
