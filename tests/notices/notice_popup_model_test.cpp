/*
 * Runs the notice popup's text rules, link dispatch, sanitizer and hide-for-today switch against
 * tables of input. The model's static functions are called directly. Its coroutines are driven by
 * runTask with services from a Recorder, whose lambdas log what the model asked for, and the test
 * then compares those lists. Sanitized HTML is loaded into a QTextDocument that logs resource
 * requests, so both the output text and its behaviour when rendered are checked. The
 * hide-for-today table goes through real QSettings, so that test removes its key before and after
 * use.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

#include <stdexcept>

#include <QSettings>
#include <QSignalSpy>

#include "common/task_helpers.h"
#include "screen/notification/notice_html.h"
#include "screen/notification/notice_popup_model.h"
#include "screen/notification/notice_preferences.h"
#include "widget/localization/app_localization.h"

namespace {

TEST(NoticeExcerpt, TagsAndLineBreaks)
{
    // A tag ends at the first ">" even inside a quoted attribute: in the link row the "?a>" closes
    // the tag, so "b'>" stays as text before "link". Outer whitespace is trimmed but inner
    // whitespace is kept: cutting "< 2 and 3 >" leaves the space on both sides of it, hence the
    // two spaces in "1  2".
    const std::pair<QString, QString> cases[] = {
        // Line-break tags are removed, not replaced: the words run together.
        {"first<br>second", "firstsecond"},
        {"first<BR/>second", "firstsecond"},
        {"first<br />second", "firstsecond"},
        {"a<Br>b<bR >c", "abc"},
        {"<p>word</p>   ", "word"},
        {"  <b>bold</b> and <i>italic</i>\n", "bold and italic"},
        {"<a href='https://x.example/?a>b'>link</a>", "b'>link"},
        // The tag rule knows no escaping: text between a "<" and a ">" goes too.
        {"1 < 2 and 3 > 2", "1  2"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto& [contents, excerpt] : cases)
        EXPECT_EQ(NoticePopupModel::excerpt(contents), excerpt) << contents.toStdString();
}

TEST(NoticeLinks, KindIsComparedExactly)
{
    using A = NoticePopupModel::LinkAction;
    // Document is the fallback for a type that is not exactly "WEB" or "IN". Case and trailing
    // blanks count, so "web" and "WEB " both open the notice's own text instead of a link.
    const std::pair<QString, A> cases[] = {
        {"WEB", A::Web},   {"IN", A::In},         {"web", A::Document},  {"In", A::Document},
        {"", A::Document}, {"WEB ", A::Document}, {"NONE", A::Document},
    };
    for (const auto& [type, action] : cases)
        EXPECT_EQ(NoticePopupModel::linkActionOf(type), action) << type.toStdString();
}

TEST(NoticeLinks, NoticeDocumentLines)
{
    // The whole text is compared, so a change in indentation or line ends fails here. The contents
    // go in as they are, with no line break between them and the closing body tag.
    EXPECT_EQ(NoticePopupModel::noticeDocument("T", "<p>c</p>"),
              "<!doctype html>\n<head>\n    <meta charset='utf-8'>\n    <title>T</title>\n"
              "    <meta name='viewport' content='width=device-width, initial-scale=1.0'>\n"
              "</head>\n<html>\n<body>\n<p>c</p></body>\n</html>\n");
    // Null strings still produce the title element, just an empty one.
    EXPECT_TRUE(NoticePopupModel::noticeDocument({}, {}).contains("<title></title>"));
}

// What the popup asked of the services.
struct Recorder {
    QStringList launched;
    QStringList intercepted;
    QStringList errors;
    QStringList documents;
    QStringList written;
    // The defaults describe the case where everything succeeds and the link is handled; a test
    // flips just the flag it is about.
    bool interceptHandles = true;
    bool interceptFails = false;
    bool writeFails = false;

    // The lambdas capture this Recorder by address, so it has to outlive the model that holds them
    // and must not be copied or moved in between. The tests declare it before the model for that
    // reason.
    NoticeServices services()
    {
        NoticeServices s;
        s.webPageLaunch = [this](QString url) -> QCoro::Task<bool> {
            launched << url;
            co_return true;
        };
        s.intercept = [this](QString url) -> QCoro::Task<bool> {
            intercepted << url;
            // The URL is logged before this throw, so a failing interception still shows up as
            // attempted. Because the lambda is a coroutine, the exception travels in the task and
            // reaches the model where it awaits the result.
            if (interceptFails)
                throw std::runtime_error("not a link the wallet knows");
            co_return interceptHandles;
        };
        s.showError = [this](QString text) { errors << text; };
        s.showDocument = [this](QString title, QString html) -> QCoro::Task<> {
            // Title and HTML are appended as a pair: index 0 is the title of the first document
            // and index 1 its HTML.
            documents << title << html;
            co_return;
        };
        s.writeDoNotShowToday = [this](QString date) -> QCoro::Task<> {
            // Unlike the interception above, this fails before logging, so the written list holds
            // dates that really went through.
            if (writeFails)
                throw std::runtime_error("read-only");
            written << date;
            co_return;
        };
        // A fixed day keeps the expected date string independent of the machine's clock.
        s.today = [] { return QDate(2026, 12, 17); };
        return s;
    }
};

QVariantMap notice(const QString& type, const QString& path)
{
    return {{"title", "Hello"}, {"contents", "<p>Body</p>"}, {"linkType", type}, {"linkPath", path}};
}

TEST(NoticeLinks, DispatchPerKind)
{
    struct Case {
        QString type;
        bool failing;
        QStringList launched, intercepted, errors;
        bool document;
    };
    const QString path = "https://wallet.example/event";
    const Case cases[] = {
        {"WEB", false, {path}, {}, {}, false},
        {"IN", false, {}, {path}, {}, false},
        {"IN", true, {}, {path}, {"not a link the wallet knows"}, false},
        {"Web", false, {}, {}, {}, true},
        {"", false, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        // A new Recorder and model for each row, so the lists hold the calls of that row alone.
        Recorder r;
        r.interceptFails = c.failing;
        NoticePopupModel model(r.services());
        runTask(model.follow(notice(c.type, path)));
        EXPECT_EQ(r.launched, c.launched) << c.type.toStdString();
        EXPECT_EQ(r.intercepted, c.intercepted) << c.type.toStdString();
        EXPECT_EQ(r.errors, c.errors) << c.type.toStdString();
        EXPECT_EQ(!r.documents.isEmpty(), c.document) << c.type.toStdString();
        if (c.document) {
            // value() returns an empty string for a missing index, so a document that was never
            // shown fails the comparison instead of stopping the program.
            EXPECT_EQ(r.documents.value(0), "Hello");
            EXPECT_TRUE(r.documents.value(1).contains("Body"));
        }
    }
    // "WEB" links of any other scheme never reach the system's opener.
    for (const QString& other : {QString("file:///etc/passwd"), QString("smb://host/share"),
                                 QString("http://maker.example/"), QString("javascript:alert(1)")}) {
        Recorder r;
        NoticePopupModel model(r.services());
        runTask(model.follow(notice("WEB", other)));
        EXPECT_TRUE(r.launched.isEmpty()) << other.toStdString();
    }
    // An https picture address comes back unchanged and the others come back empty. QString
    // compares null and empty as equal, so this does not tell the two apart.
    EXPECT_EQ(NoticePopupModel::pictureUrl("https://maker.example/p.png"), "https://maker.example/p.png");
    for (const QString& other : {QString("http://maker.example/p.png"), QString("file:///etc/hostname"),
                                 QString("data:image/png;base64,AA=="), QString("")})
        EXPECT_EQ(NoticePopupModel::pictureUrl(other), QString()) << other.toStdString();

    Recorder absent;
    NoticePopupModel model(absent.services());
    runTask(model.follow({{"linkType", "WEB"}}));
    EXPECT_TRUE(absent.launched.isEmpty()) << "an absent path is no https page";
}

TEST(NoticeLinks, LinksInsideTheDocument)
{
    struct Case {
        QString url;
        bool handled;
        bool failing;
        QStringList launched;
        int errors;
    };
    // The interceptor is asked first for each address. If it handles the link, nothing else
    // happens; if it declines, an https address goes to the launcher and the other schemes are
    // dropped without a message. If it throws, one error is shown and nothing is launched, as in
    // the "type=broken" row.
    const Case cases[] = {
        {"ruvelant://send?x=1", true, false, {}, 0},
        {"https://maker.example/page", false, false, {"https://maker.example/page"}, 0},
        {"http://maker.example/page", false, false, {}, 0},
        {"smb://share/x", false, false, {}, 0},
        {"file:///etc/passwd", false, false, {}, 0},
        {"javascript:alert(1)", false, false, {}, 0},
        {"type=broken", false, true, {}, 1},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.interceptHandles = c.handled;
        r.interceptFails = c.failing;
        NoticePopupModel model(r.services());
        runTask(model.followDocumentLink(c.url));
        EXPECT_EQ(r.intercepted, QStringList{c.url}) << c.url.toStdString();
        EXPECT_EQ(r.launched, c.launched) << c.url.toStdString();
        EXPECT_EQ(r.errors.size(), c.errors) << c.url.toStdString();
    }
}

// A document that records every resource its rich text asks for.
class RecordingDocument : public QTextDocument {
public:
    QList<QUrl> requests;

protected:
    QVariant loadResource(int type, const QUrl& url) override
    {
        // The type is passed on but not logged, because a request of any kind counts as a failure.
        // Calling the base class afterwards keeps the document's usual handling.
        requests << url;
        return QTextDocument::loadResource(type, url);
    }
};

TEST(NoticeDocument, NothingInItLoads)
{
    const QString hostile[] = {
        "<p>a</p><img src='https://tracker.example/p.png'>",
        "<img src=\"file:///etc/hostname\">b",
        "<script src='https://tracker.example/s.js'></script><p>c</p>",
        "<iframe src='https://tracker.example/f'></iframe>",
        "<table background='https://tracker.example/bg.png'><tr><td>d</td></tr></table>",
        "<table><tr><td background='https://tracker.example/cell.png'>e</td></tr></table>",
        "<p style=\"background-image: url('https://tracker.example/bg2.png')\">f</p>",
        "<body background='https://tracker.example/body.png'>g</body>",
        "<link rel='stylesheet' href='https://tracker.example/s.css'><p>h</p>",
        "<object data='https://tracker.example/o'></object><embed src='https://tracker.example/e'>",
        // CSS in every place it can hide.
        "<style>@import url(https://tracker.example/i.css); p { background: url(https://tracker.example/u) "
        "}</style>",
        "<div style='list-style-image:url(https://tracker.example/l.png)'>i</div>",
        "<img srcset='https://tracker.example/1x.png 1x, https://tracker.example/2x.png 2x'>",
        "<picture><source srcset='https://tracker.example/s.png'><img></picture>",
        "<svg><image href='https://tracker.example/svg.png'/><use "
        "xlink:href='https://tracker.example/u.svg#a'/></svg>",
        "<math><mglyph src='https://tracker.example/m.png'/></math>",
        // Schemes that are no https link.
        "<a href='javascript:alert(1)'>j</a><a href='file:///etc/hostname'>k</a><a "
        "href='data:text/html,x'>l</a>",
        "<a href='http://tracker.example/plain'>m</a><a href='https://user@tracker.example/'>n</a>",
        "<img src='data:image/png;base64,iVBORw0KGgo='>",
        // Entities and broken markup that try to reopen a tag.
        "&lt;img src=&quot;https://tracker.example/e.png&quot;&gt;",
        "<p title='&quot;><img src=https://tracker.example/q.png>'>o</p>",
        "<<img src=https://tracker.example/lt.png>>",
        "x<table background><>F",
        "<noscript><img src='https://tracker.example/n.png'></noscript><template><img "
        "src='https://tracker.example/t.png'></template>",
        "<base href='https://tracker.example/'><img src='p.png'>",
        "<meta http-equiv='refresh' content='0;url=https://tracker.example/r'>",
    };
    for (const QString& body : hostile) {
        SCOPED_TRACE(body.toStdString());
        // The body is wrapped the way the popup wraps it, so the sanitizer sees the head and title
        // around it as well as the fragment.
        const QString safe = noticeSafeHtml(NoticePopupModel::noticeDocument("t", body), "too large");
        RecordingDocument shown;
        shown.setHtml(safe);
        // Qt's rich text supports a subset of HTML and makes no request for attributes it does not
        // know, such as srcset. An empty request list is therefore not enough, and the output text
        // is searched as well.
        EXPECT_TRUE(shown.requests.isEmpty()) << safe.toStdString();
        EXPECT_FALSE(safe.contains("<img", Qt::CaseInsensitive)) << safe.toStdString();
        // No tag keeps an attribute that names something to load or style.
        static const QRegularExpression loading(
            QStringLiteral("<[a-z0-9]+[^>]*\\b(src|srcset|background|style|data)="),
            QRegularExpression::CaseInsensitiveOption);
        // The pattern needs a literal "<" and cannot cross a ">", so it matches only inside one
        // tag. Escaped markup such as "&lt;img src=" may remain as visible text without failing
        // here.
        EXPECT_FALSE(safe.contains(loading)) << safe.toStdString();
        EXPECT_FALSE(safe.contains("<style", Qt::CaseInsensitive)) << safe.toStdString();
        EXPECT_FALSE(safe.contains("etc/hostname")) << safe.toStdString();
        // The colon matters: "href="http:" does not match an https link, where an "s" follows
        // "http".
        EXPECT_FALSE(safe.contains("href=\"http:", Qt::CaseInsensitive)) << safe.toStdString();
        EXPECT_FALSE(safe.contains("javascript:", Qt::CaseInsensitive) && safe.contains("href=\"javascript"));
    }

    // The title is text: markup in it stays text, and loads nothing.
    const QString title = "</title></head><img src=\"http://tracker.example/c.png\">";
    // The same title arrives once raw through noticeDocument and once already escaped in the
    // source. Both have to end up as the same text.
    for (const QString& document : {NoticePopupModel::noticeDocument(title, "<p>x</p>"),
                                    QString("<title>&lt;/title&gt;&lt;/head&gt;&lt;img "
                                            "src=\"http://tracker.example/c.png\"&gt;</title><p>x</p>")}) {
        const QString safe = noticeSafeHtml(document, "too large");
        RecordingDocument shown;
        shown.setHtml(safe);
        EXPECT_TRUE(shown.requests.isEmpty()) << safe.toStdString();
        EXPECT_FALSE(safe.contains("<img")) << safe.toStdString();
        // The document decodes entities when it reads the title, so equality with the raw string
        // shows that the title was escaped exactly once: escaped twice, it would read back with
        // "&lt;" in it.
        EXPECT_EQ(shown.metaInformation(QTextDocument::DocumentTitle), title);
    }

    const QString kept =
        noticeSafeHtml("<p>see <a href='https://maker.example/x'>this</a> <b>now</b></p>", "too large");
    // The source uses single quotes around the address and the sanitizer writes double ones, so
    // the expected text differs from the input there.
    EXPECT_TRUE(kept.contains("<a href=\"https://maker.example/x\">this</a>"))
        << "links stay for the dispatch";
    EXPECT_TRUE(kept.contains("<b>now</b>"));
}

TEST(NoticeDocument, LargeAndDeepNoticesAreRefusedAndTheRestIsReadInOnePass)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    const QString tooLarge = AppLocalization::tr("notice_too_large");
    // Over the size cap, and nested deeper than the depth cap.
    EXPECT_TRUE(noticeSafeHtml(QString(kMaxNoticeBytes + 1, 'x'), tooLarge).contains(tooLarge));
    // The divs are never closed, so each one adds a level. Ten levels over the cap must give the
    // refusal text and ten under must not; the exact boundary is left open, since the wrapper may
    // add levels of its own.
    EXPECT_TRUE(
        noticeSafeHtml(QString("<div>").repeated(kMaxNoticeDepth + 10) + "x", tooLarge).contains(tooLarge));
    EXPECT_FALSE(
        noticeSafeHtml(QString("<div>").repeated(kMaxNoticeDepth - 10) + "x", tooLarge).contains(tooLarge));
    // Just under the cap, the shapes that used to be slow or crash are read (their
    // time per byte is measured in bench/notice_bench.cpp).
    const qsizetype room = kMaxNoticeBytes - 64;
    // Each divisor is the length of the repeated pattern, for example 38 for the link and 22 for
    // the last one. Integer division rounds down, so a shape never exceeds room, which itself lies
    // 64 under the cap.
    const QString shapes[] = {
        QString("<a href='https://maker.example/'>x</a>").repeated(room / 38),
        QString("<b><i><u>").repeated(room / 9),
        QString("<table><tr><td>").repeated(room / 15),
        QString("<p><a>").repeated(room / 6),
        QString("x<table background><>F").repeated(room / 22),
    };
    for (const QString& shape : shapes) {
        const QString safe = noticeSafeHtml(shape, "too large");
        EXPECT_TRUE(safe.startsWith("<!doctype html>")) << shape.left(40).toStdString();
        EXPECT_FALSE(safe.contains("background")) << shape.left(40).toStdString();
    }
}

TEST(NoticeHideForToday, WritesTheDateThenCloses)
{
    Recorder r;
    NoticePopupModel model(r.services());
    // The spy has to exist before the task runs, or a close signal sent during it would be missed.
    QSignalSpy closed(&model, &NoticePopupModel::closeRequested);
    EXPECT_TRUE(runTask(model.storeDoNotShowToday()));
    EXPECT_EQ(r.written, QStringList{"20261217"});
    EXPECT_EQ(closed.size(), 1);

    Recorder failing;
    failing.writeFails = true;
    NoticePopupModel stays(failing.services());
    QSignalSpy notClosed(&stays, &NoticePopupModel::closeRequested);
    // The writer's exception does not leave the task: it becomes a false result, and no close is
    // requested.
    EXPECT_FALSE(runTask(stays.storeDoNotShowToday()));
    EXPECT_EQ(notClosed.size(), 0) << "a failed write leaves the popup open";
}

TEST(NoticeHideForToday, TheSplashSkipsThePopupsUntilTheDateChanges)
{
    QSettings().remove(NoticePreferences::kKey);
    const QDate today(2026, 12, 17);
    struct Case {
        QVariant stored;
        bool dismissed;
    };
    // The stored day is compared by order, not equality: the 16th no longer hides the popups on
    // the 17th, while the 18th still does. Text that is no date hides nothing, a number reads like
    // its digits, and the invalid QVariant stands for a missing key.
    const Case cases[] = {
        {QVariant(), false},   {"20261217", true}, {"20261216", false}, {"20261218", true},
        {"not a date", false}, {"", false},        {20261217, true},
    };
    for (const Case& c : cases) {
        if (c.stored.isValid())
            QSettings().setValue(NoticePreferences::kKey, c.stored);
        else
            QSettings().remove(NoticePreferences::kKey);
        // QSettings objects in one process share their pending changes, so the value set through
        // the temporary above is already visible to this read.
        EXPECT_EQ(NoticePreferences::dismissedOn(today), c.dismissed) << c.stored.toString().toStdString();
        // Limited to the row with today's date, because the row holding the 18th rightly still
        // counts on the 18th.
        EXPECT_FALSE(NoticePreferences::dismissedOn(today.addDays(1)) && c.stored == "20261217")
            << "the next day shows them again";
    }
    QSettings().remove(NoticePreferences::kKey);
}

} // namespace
