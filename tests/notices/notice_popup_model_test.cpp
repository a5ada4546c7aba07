#include <gtest/gtest.h>

#include <stdexcept>

#include <QSettings>
#include <QSignalSpy>

#include "common/task_helpers.h"
#include "screen/notification/notice_html.h"
#include "screen/notification/notice_popup_model.h"
#include "screen/notification/notice_preferences.h"

namespace {

TEST(NoticeExcerpt, TagsAndLineBreaks)
{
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
    const std::pair<QString, A> cases[] = {
        {"WEB", A::Web},   {"IN", A::In},         {"web", A::Document},  {"In", A::Document},
        {"", A::Document}, {"WEB ", A::Document}, {"NONE", A::Document},
    };
    for (const auto& [type, action] : cases)
        EXPECT_EQ(NoticePopupModel::linkActionOf(type), action) << type.toStdString();
}

TEST(NoticeLinks, NoticeDocumentLines)
{
    EXPECT_EQ(NoticePopupModel::noticeDocument("T", "<p>c</p>"),
              "<!doctype html>\n<head>\n    <meta charset='utf-8'>\n    <title>T</title>\n"
              "    <meta name='viewport' content='width=device-width, initial-scale=1.0'>\n"
              "</head>\n<html>\n<body>\n<p>c</p></body>\n</html>\n");
    EXPECT_TRUE(NoticePopupModel::noticeDocument({}, {}).contains("<title></title>"));
}

// What the popup asked of the services.
struct Recorder {
    QStringList launched;
    QStringList intercepted;
    QStringList errors;
    QStringList documents;
    QStringList written;
    bool interceptHandles = true;
    bool interceptFails = false;
    bool writeFails = false;

    NoticeServices services()
    {
        NoticeServices s;
        s.webPageLaunch = [this](QString url) -> QCoro::Task<bool> {
            launched << url;
            co_return true;
        };
        s.intercept = [this](QString url) -> QCoro::Task<bool> {
            intercepted << url;
            if (interceptFails)
                throw std::runtime_error("not a link the wallet knows");
            co_return interceptHandles;
        };
        s.showError = [this](QString text) { errors << text; };
        s.showDocument = [this](QString title, QString html) -> QCoro::Task<> {
            documents << title << html;
            co_return;
        };
        s.writeDoNotShowToday = [this](QString date) -> QCoro::Task<> {
            if (writeFails)
                throw std::runtime_error("read-only");
            written << date;
            co_return;
        };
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
        Recorder r;
        r.interceptFails = c.failing;
        NoticePopupModel model(r.services());
        runTask(model.follow(notice(c.type, path)));
        EXPECT_EQ(r.launched, c.launched) << c.type.toStdString();
        EXPECT_EQ(r.intercepted, c.intercepted) << c.type.toStdString();
        EXPECT_EQ(r.errors, c.errors) << c.type.toStdString();
        EXPECT_EQ(!r.documents.isEmpty(), c.document) << c.type.toStdString();
        if (c.document) {
            EXPECT_EQ(r.documents.value(0), "Hello");
            EXPECT_TRUE(r.documents.value(1).contains("Body"));
        }
    }
    Recorder absent;
    NoticePopupModel model(absent.services());
    runTask(model.follow({{"linkType", "WEB"}}));
    EXPECT_EQ(absent.launched, QStringList{QString()}) << "an absent path goes on as the empty text";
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
    const Case cases[] = {
        {"ruvelant://send?x=1", true, false, {}, 0},
        {"https://maker.example/page", false, false, {"https://maker.example/page"}, 0},
        {"http://maker.example/page", false, false, {"http://maker.example/page"}, 0},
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
    };
    for (const QString& body : hostile) {
        const QString safe = noticeSafeHtml(NoticePopupModel::noticeDocument("t", body));
        EXPECT_FALSE(safe.contains("tracker.example")) << body.toStdString() << "\n" << safe.toStdString();
        EXPECT_FALSE(safe.contains("etc/hostname")) << body.toStdString();
        EXPECT_FALSE(safe.contains("<img", Qt::CaseInsensitive)) << body.toStdString();
    }
    const QString kept = noticeSafeHtml("<p>see <a href='https://maker.example/x'>this</a> <b>now</b></p>");
    EXPECT_TRUE(kept.contains("https://maker.example/x")) << "links stay for the dispatch";
    EXPECT_TRUE(kept.contains("this"));
}

TEST(NoticeHideForToday, WritesTheDateThenCloses)
{
    Recorder r;
    NoticePopupModel model(r.services());
    QSignalSpy closed(&model, &NoticePopupModel::closeRequested);
    EXPECT_TRUE(runTask(model.storeDoNotShowToday()));
    EXPECT_EQ(r.written, QStringList{"20261217"});
    EXPECT_EQ(closed.size(), 1);

    Recorder failing;
    failing.writeFails = true;
    NoticePopupModel stays(failing.services());
    QSignalSpy notClosed(&stays, &NoticePopupModel::closeRequested);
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
    const Case cases[] = {
        {QVariant(), false},   {"20261217", true}, {"20261216", false}, {"20261218", true},
        {"not a date", false}, {"", false},        {20261217, true},
    };
    for (const Case& c : cases) {
        if (c.stored.isValid())
            QSettings().setValue(NoticePreferences::kKey, c.stored);
        else
            QSettings().remove(NoticePreferences::kKey);
        EXPECT_EQ(NoticePreferences::dismissedOn(today), c.dismissed) << c.stored.toString().toStdString();
        EXPECT_FALSE(NoticePreferences::dismissedOn(today.addDays(1)) && c.stored == "20261217")
            << "the next day shows them again";
    }
    QSettings().remove(NoticePreferences::kKey);
}

} // namespace
