/*
 * Fetches the document behind a web address, hands the local file to the system's opener and
 * closes the page. start() queues _loadPdfFile once; the outcome decides between a toast and the
 * opener, and loading ends in close() as long as the page exists. A context or cache given to the
 * constructor replaces the default one.
 */
#include "widget/pdf_viewer/pdf_view_widget.h"

#include <exception>

#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QTimer>

#include "utils/log_print.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/pdf_viewer/download_cache.h"
#include "widget/widget_services.h"

namespace {

DownloadCache& appDownloadCache()
{
    // Built on the first call in each thread, so threads do not share the object.
    thread_local DownloadCache cache;
    return cache;
}

} // namespace

void PdfViewContext::showToast(OverlayNotice notice, int durationMs)
{
    const QString text = AppFilePickContext::noticeText(notice);
    // The QPointer turns null when the overlays are destroyed, which can happen while a download
    // runs.
    if (!m_overlay) {
        logPrint(QStringLiteral("pdf page toast without overlays : ") + text);
        return;
    }
    OverlayService::ToastOptions options;
    options.durationMs = durationMs;
    m_overlay->showToast(text, options);
}

void PdfViewContext::startProgram(const QString& program, const QStringList& arguments)
{
    QProcess::startDetached(program, arguments);
}

PdfViewWidget::PdfViewWidget(QObject* parent) : QObject(parent) {}

PdfViewWidget::PdfViewWidget(QUrl uri, QString title, PdfViewContext* context, DownloadCache* cache,
                             QObject* parent)
    : QObject(parent), m_uri(std::move(uri)), m_title(std::move(title)), m_context(context), m_cache(cache)
{
}

void PdfViewWidget::setUri(const QUrl& uri)
{
    // The address is fixed once started, as the queued load reads m_uri only later.
    if (m_started || uri == m_uri)
        return;
    m_uri = uri;
    emit changed();
}

QString PdfViewWidget::title() const
{
    return m_title.isEmpty() ? AppLocalization::tr(QStringLiteral("no_name")) : m_title;
}

void PdfViewWidget::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void PdfViewWidget::start()
{
    if (m_started)
        return;
    m_started = true;
    // Once the page is up and its opener listens; loading then runs on by itself
    // and checks that the page still exists after each wait.
    QTimer::singleShot(0, this, [this] { _loadPdfFile(); });
}

void PdfViewWidget::close()
{
    if (m_closed)
        return;
    // Set before the signal, so closed already reads true in its handlers, and the close() at the
    // end of loading does nothing after the close button.
    m_closed = true;
    emit closeRequested();
}

QCoro::Task<> PdfViewWidget::_loadPdfFile()
{
    QPointer<PdfViewWidget> self(this);
    // Lives in the coroutine frame, so it survives the download. What is needed from the members
    // is taken before the wait, because the page may be gone after it.
    PdfViewContext windowContext(WidgetServices::objectOf(this, &WidgetServices::overlay));
    PdfViewContext& context = m_context ? *m_context : windowContext;
    DownloadCache& cache = m_cache ? *m_cache : appDownloadCache();
    const QString scheme = m_uri.scheme().toLower();

    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // This desktop shows no local document in the page.
        context.showToast({QStringLiteral("not_supported"), {}}, kToastMs);
        close();
        co_return;
    }

    QString path;
    try {
        path = co_await cache.getSingleFile(m_uri.toString(QUrl::FullyEncoded));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("pdf download failed : ") + QString::fromUtf8(error.what()));
    }
    // Still empty means the download threw, since getSingleFile returns no empty path.
    if (path.isEmpty()) {
        context.showToast({QStringLiteral("unknown_error"), {}}, kToastMs);
    } else {
        logPrint(QStringLiteral("pdf opened with the system viewer : ") + path);
        context.startProgram(QStringLiteral("xdg-open"), {path});
    }
    if (self)
        close();
}
