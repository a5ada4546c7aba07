/*
 * Drives PdfViewWidget with a real DownloadCache in a temporary folder and checks what the user
 * would notice: a program started, a notice shown, the page closing. Two tests go through open(),
 * which runs one load to its end against a recording context and returns what was recorded. The
 * last builds the QML page in an engine and waits for its close request.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/composition_root.h"
#include "app/window_objects.h"
#include "common/fakes/fake_http_server.h"
#include "common/task_helpers.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/pdf_viewer/download_cache.h"
#include "widget/pdf_viewer/pdf_view_widget.h"

namespace {

const QByteArray kPdf = "%PDF-1.4\n% a tiny document\n%%EOF\n";

// Keeps what the page asks of the desktop instead of doing it, so no real viewer starts during a
// test.
class RecordingPdfContext : public PdfViewContext {
public:
    void showToast(OverlayNotice notice, int durationMs) override { toasts.append({notice, durationMs}); }
    void startProgram(const QString& program, const QStringList& arguments) override
    {
        // The program goes first, so index 0 of an entry is the program and index 1 its first
        // argument, as in {"xdg-open", path}.
        programs.append(QStringList{program} + arguments);
    }

    QList<QPair<OverlayNotice, int>> toasts;
    QList<QStringList> programs;
};

// Holds copies, because the page and its context are gone once open() returns.
struct Opened {
    bool closed;
    QList<QPair<OverlayNotice, int>> toasts;
    QList<QStringList> programs;
};

Opened open(const QUrl& uri, DownloadCache& cache)
{
    // Declared before the page, which keeps a pointer to it, so that it is destroyed after the
    // page.
    RecordingPdfContext context;
    PdfViewWidget page(uri, QStringLiteral("User guide"), &context, &cache);
    // Must be attached before the load: a spy records only signals emitted after its construction.
    QSignalSpy closing(&page, &PdfViewWidget::closeRequested);
    runTask(page._loadPdfFile());
    // Closing twice counts as a failure too: exactly one request is accepted.
    return {closing.size() == 1 && page.isClosed(), context.toasts, context.programs};
}

// Yields an empty array if the file can't be opened, which then fails the comparison with kPdf.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PdfViewWidget, DownloadedDocumentGoesToTheSystemViewerAndIsReusedOffline)
{
    QTemporaryDir folder;
    DownloadCache cache(folder.path());
    QUrl uri;
    {
        // Lives only in this block, so the second open below has no server to ask.
        fakes::FakeHttpServer server;
        server.on(QStringLiteral("/guide/user_guide.pdf"), [](const fakes::Request&) {
            return fakes::Reply{.status = 200, .body = kPdf, .contentType = "application/pdf"};
        });
        uri = QUrl(server.baseUrl() + QStringLiteral("/guide/user_guide.pdf"));

        const Opened first = open(uri, cache);
        EXPECT_TRUE(first.closed);
        EXPECT_TRUE(first.toasts.isEmpty());
        ASSERT_EQ(first.programs.size(), 1);
        EXPECT_EQ(first.programs[0][0], QStringLiteral("xdg-open"));
        // value(1) gives an empty string if the argument is missing, and the checks below then
        // fail without an out-of-range access.
        const QString path = first.programs[0].value(1);
        EXPECT_TRUE(path.startsWith(folder.path()));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf")));
        EXPECT_EQ(readFile(path), kPdf);
        EXPECT_EQ(server.requests().size(), 1);
    }
    // The server is gone: the stored copy serves.
    const Opened again = open(uri, cache);
    EXPECT_TRUE(again.closed);
    EXPECT_TRUE(again.toasts.isEmpty());
    ASSERT_EQ(again.programs.size(), 1);
    EXPECT_EQ(readFile(again.programs[0].value(1)), kPdf);
}

TEST(PdfViewWidget, OtherDocumentsShowANoticeAndClose)
{
    QTemporaryDir folder;
    DownloadCache cache(folder.path());
    fakes::FakeHttpServer server; // answers 404 to everything
    // Addresses that are not fetched over HTTP give "not_supported"; a download that was tried and
    // failed gives "unknown_error".
    const struct {
        const char* name;
        QUrl uri;
        const char* notice;
    } cases[] = {
        {"local file", QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.pdf"))), "not_supported"},
        {"bare path", QUrl(QStringLiteral("/tmp/a.pdf")), "not_supported"},
        {"download refused", QUrl(server.baseUrl() + QStringLiteral("/missing.pdf")), "unknown_error"},
        {"nothing listening", QUrl(QStringLiteral("http://127.0.0.1:1/a.pdf")), "unknown_error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened opened = open(c.uri, cache);
        EXPECT_TRUE(opened.closed);
        EXPECT_TRUE(opened.programs.isEmpty());
        ASSERT_EQ(opened.toasts.size(), 1);
        EXPECT_EQ(opened.toasts[0].first, (OverlayNotice{QString::fromLatin1(c.notice), {}}));
        EXPECT_EQ(opened.toasts[0].second, 1000);
    }
    // All cases share the folder, and the local a.pdf is only named, never created, so any entry
    // here was left by a load.
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing stored for a failed download";
}

TEST(PdfViewWidget, PageShowsItsTitleOrNoNameAndClosesAfterLoading)
{
    EXPECT_EQ(PdfViewWidget(QUrl(), QString()).title(), AppLocalization::tr(QStringLiteral("no_name")));

    QQmlEngine engine;
    composition_root::attachWindowObjects(engine);
    QQmlComponent component(&engine, PdfViewWidget::kPageQml);
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Declared after the engine, so the page is destroyed first.
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("uri"), QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))},
         {QStringLiteral("title"), QStringLiteral("White paper")}}));
    ASSERT_TRUE(page);
    const auto* model = page->findChild<PdfViewWidget*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->title(), QStringLiteral("White paper"));
    EXPECT_EQ(model->pageIndicator(), QStringLiteral(" "));
    // A local document is not shown on this desktop: the page asks to close, and
    // says so on the overlays of its engine.
    QSignalSpy closing(page.get(), SIGNAL(closeRequested()));
    // wait() runs the event loop and counts only signals emitted meanwhile, so the request has to
    // come after creation has returned.
    EXPECT_TRUE(closing.wait(1000));
    EXPECT_EQ(window_objects::overlay().text(), AppLocalization::tr(QStringLiteral("not_supported")));
}
