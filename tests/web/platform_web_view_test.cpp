// The platform web view on this desktop: the system browser opens once when the
// view is first shown and again per press of the panel's button; the controller
// and the handler answer their defaults while no page is attached.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/composition_root.h"
#include "common/event_wait.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "widget/web/platform_web_view.h"
#include "widget/widget_services.h"

namespace {

// One recorded call of the fake launcher. It is built by position from {url, userAgent}, so the
// order of the fields matters.
struct Launch {
    QUrl url;
    QString userAgent;
};

class DesktopPanelTest : public ::testing::Test {
protected:
    // The services belong to one engine, so the fakes must be in place before a test creates a
    // component on that engine: the view asks for a launch as soon as it is shown.
    DesktopPanelTest()
    {
        composition_root::attachWindowObjects(engine);
        WidgetServices& services = WidgetServices::of(engine);
        // Without embedded pages the view shows its panel and hands the address to webLauncher,
        // which is the path this fixture counts.
        services.webEmbeddedPages = [] { return false; };
        services.webUserAgent = [] { return QStringLiteral("Pexlo/test"); };
        // Records the launch and reports success, so no real browser starts during the test.
        services.webLauncher = [this](const QUrl& url, const QString& userAgent) {
            launches.append({url, userAgent});
            return true;
        };
    }

    QQmlEngine engine;
    QList<Launch> launches;
};

// Searches depth first through the visual children, which can differ from the QObject children,
// and tests the root itself first. The first match wins; null means no match, so callers assert
// before using the result.
QQuickItem* findByName(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findByName(child, name))
            return found;
    return nullptr;
}

TEST_F(DesktopPanelTest, OpensTheBrowserOnceWhenShownAndAgainPerPress)
{
    QQmlComponent component(&engine);
    // The address is made too long for 320 pixels on purpose, so that the width check below has
    // something to limit.
    component.setData(
        "import QtQuick\nimport \"qrc:/qml/widget/web\"\n"
        "Item { width: 400; height: 600\n"
        "  PlatformWebView { objectName: \"view\"; anchors.fill: parent; "
        "url: \"https://service.example/a-rather-long-page-address/that/does/not/fit/in/320/pixels\" } }",
        QUrl(QStringLiteral("qrc:/test/PanelHost.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(400, 600);
    auto* root = qobject_cast<QQuickItem*>(object.get());
    // Sets the visual parent only. The unique_ptr still owns the item, and the window, declared
    // later, is destroyed before it.
    root->setParentItem(window.contentItem());
    window.show();

    // No wait is needed here: the first launch has happened by the time show() returns. The
    // assertion stops the test before launches[0] is read from an empty list.
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].url,
              QUrl("https://service.example/a-rather-long-page-address/that/does/not/fit/in/320/pixels"));
    EXPECT_EQ(launches[0].userAgent, QStringLiteral("Pexlo/test"));

    QQuickItem* address = findByName(root, QStringLiteral("pageAddress"));
    ASSERT_TRUE(address);
    EXPECT_LE(address->width(), 320);
    // Plain text keeps markup in an address from being rendered.
    EXPECT_EQ(address->property("textFormat").toInt(), int(Qt::PlainText));

    // Laid out again (resized): not opened again.
    window.resize(500, 700);
    // The root is not anchored to the window, so its width is set by hand; the view inside follows
    // through anchors.fill.
    root->setWidth(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(launches.size(), 1);

    QQuickItem* button = findByName(root, QStringLiteral("launchButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // mouseClick takes window coordinates, so the button's local centre is mapped to the scene
    // first. For a 100 by 40 button that is the local point (50, 20).
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
    // Waiting for the second launch before the next click ties each press to one launch.
    EXPECT_TRUE(waitUntil([&] { return launches.size() == 2; }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(waitUntil([&] { return launches.size() == 3; }));
    EXPECT_EQ(launches.last().url, launches.first().url);
}

TEST(PlatformWebViewDefaults, WithoutAPageEveryOperationAnswersItsDefault)
{
    PlatformWebViewController controller;
    EXPECT_FALSE(runTask(controller.canGoBack()));
    EXPECT_FALSE(runTask(controller.canGoForward()));
    // An invalid QVariant stands for "no result", which differs from a script that returned a
    // value.
    EXPECT_FALSE(runTask(controller.evaluateJs(QStringLiteral("1 + 1"))).isValid());
    // These have no result to compare; the check is that each task finishes without a page and
    // without throwing.
    runTask(controller.goBack());
    runTask(controller.goForward());
    runTask(controller.loadUrl(QStringLiteral("https://service.example/")));

    PlatformWebViewHandler handler;
    // No interceptor: every URL may load.
    for (const QString& url :
         {QStringLiteral("ruvelant://transaction"), QStringLiteral("https://x.example/")})
        EXPECT_FALSE(runTask(handler.shouldOverrideUrlLoading(url))) << url.toStdString();
    handler.reload();
    handler.clearHistory();

    QList<double> progress;
    handler.progressChangeCallback = [&progress](double p) { progress << p; };
    // The handler receives percent and passes on a fraction: 100 becomes 1.0 and 55 becomes 0.55.
    handler.onProgressChange(100);
    handler.onProgressChange(0);
    handler.onProgressChange(55);
    EXPECT_EQ(progress, (QList<double>{1.0, 0.0, 0.55}));

    QStringList events;
    handler.loadStopCallback = [&events](QString url, QString title) {
        events << url + QLatin1Char(' ') + title;
    };
    handler.onLoadStop(QStringLiteral("https://x.example/"), QStringLiteral("X"));
    // The start event must neither need a callback nor reach the stop callback, so events still
    // holds a single entry.
    handler.onLoadStart(QStringLiteral("https://x.example/"), QStringLiteral("X")); // no callback set
    EXPECT_EQ(events, QStringList{QStringLiteral("https://x.example/ X")});
}

// A page that records what the controller asks of it.
class RecordingPage : public WebPage {
public:
    QStringList calls;
    QCoro::Task<QVariant> evaluateJs(QString script) override
    {
        calls << QStringLiteral("js ") + script;
        // A fixed answer; the script is recorded but not run.
        co_return QVariant(2);
    }
    // Differs from the controller's default of false, so a test can tell whether the page or the
    // default answered.
    bool canGoBack() const override { return true; }
    bool canGoForward() const override { return false; }
    void goBack() override { calls << QStringLiteral("back"); }
    void goForward() override { calls << QStringLiteral("forward"); }
    void loadUrl(const QUrl& url) override { calls << QStringLiteral("load ") + url.toString(); }
    void reload() override { calls << QStringLiteral("reload"); }
    bool callPageFunction(const QString& name, const QVariantList&) override
    {
        calls << QStringLiteral("call ") + name;
        return true;
    }
};

TEST(PlatformWebViewDefaults, LoadUrlTakesWebPagesOnlyAndDetachedPagesAreNotReached)
{
    PlatformWebViewController controller;
    PlatformWebViewHandler handler;
    RecordingPage page;
    // Controller and handler each keep their own link to the page, so both are attached here and
    // both detached below.
    controller.attach(&page);
    handler.attach(&page);
    EXPECT_EQ(runTask(controller.evaluateJs(QStringLiteral("1 + 1"))), QVariant(2));
    EXPECT_TRUE(runTask(controller.canGoBack()));
    runTask(controller.loadUrl(QStringLiteral("https://service.example/next")));
    runTask(controller.loadUrl(QStringLiteral("http://127.0.0.1:8080/")));
    for (const QString& refused : {QStringLiteral("javascript:alert(1)"),
                                   QStringLiteral("file:///etc/passwd"), QStringLiteral("data:text/html,hi"),
                                   QStringLiteral("ruvelant://transaction"), QStringLiteral("not a url")}) {
        // Only http and https addresses pass. The rest, including the app's own ruvelant scheme
        // and text with no scheme, make the task throw, and runTask passes the exception on.
        EXPECT_THROW(runTask(controller.loadUrl(refused)), std::invalid_argument) << refused.toStdString();
    }
    handler.reload();
    // The exact list also proves that no refused address reached the page. canGoBack is missing
    // from it because RecordingPage does not record that call.
    EXPECT_EQ(page.calls,
              (QStringList{QStringLiteral("js 1 + 1"), QStringLiteral("load https://service.example/next"),
                           QStringLiteral("load http://127.0.0.1:8080/"), QStringLiteral("reload")}));

    controller.detach(&page);
    handler.detach(&page);
    // Emptied so that the last check sees only calls made after the detach.
    page.calls.clear();
    // The page itself would answer true, so false shows that it was not asked.
    EXPECT_FALSE(runTask(controller.canGoBack()));
    runTask(controller.goBack());
    handler.reload();
    EXPECT_TRUE(page.calls.isEmpty());
}

} // namespace
