// The in-app browser: title and buttons follow the page at each load's end;
// refresh goes through the page's script; the system's back goes back in the
// page while it can.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/composition_root.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "screen/web/platform_web_browser_model.h"
#include "widget/widget_services.h"

namespace {

class HistoryPage : public WebPage {
public:
    QStringList calls;
    bool back = false;
    bool forward = false;
    QCoro::Task<QVariant> evaluateJs(QString script) override
    {
        calls << QStringLiteral("js ") + script;
        co_return QVariant();
    }
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return forward; }
    void goBack() override { calls << QStringLiteral("back"); }
    void goForward() override { calls << QStringLiteral("forward"); }
    void loadUrl(const QUrl& url) override { calls << QStringLiteral("load ") + url.toString(); }
    void reload() override { calls << QStringLiteral("reload"); }
    bool callPageFunction(const QString&, const QVariantList&) override { return false; }
};

TEST(WebBrowser, TitleAndButtonsFollowEachLoadEnd)
{
    PlatformWebBrowserModel browser;
    HistoryPage page;
    browser.controller()->attach(&page);
    ASSERT_TRUE(browser.handler());

    // First page: no history, the page's title.
    browser.handler()->onLoadStop(QStringLiteral("https://svc.example/"), QStringLiteral("First"));
    QCoreApplication::processEvents();
    EXPECT_EQ(browser.title(), QStringLiteral("First"));
    EXPECT_FALSE(browser.canGoBack());
    EXPECT_FALSE(browser.canGoForward());
    EXPECT_FALSE(browser.systemBack()); // the screen closes
    browser.goBack();                   // disabled: nothing
    EXPECT_TRUE(page.calls.isEmpty());

    // A link followed: back becomes possible at the end of the load only.
    page.back = true;
    EXPECT_FALSE(browser.canGoBack());
    browser.handler()->onLoadStop(QStringLiteral("https://svc.example/2"), QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser.canGoBack());
    EXPECT_EQ(browser.title(), QString()); // the screen shows "Homepage"
    EXPECT_TRUE(browser.systemBack());
    browser.refresh();
    EXPECT_EQ(page.calls, (QStringList{QStringLiteral("back"), QStringLiteral("js location.reload();")}));

    browser.controller()->detach(&page);
}

TEST(WebBrowser, TheScreenLoadsWithTheDesktopPanel)
{
    QStringList launched;
    QQmlEngine engine;
    composition_root::attachWindowObjects(engine);
    WidgetServices& services = WidgetServices::of(engine);
    services.webEmbeddedPages = [] { return false; };
    services.webLauncher = [&launched](const QUrl& url, const QString&) {
        launched << url.toString();
        return true;
    };
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/screen/web/PlatformWebBrowser.qml")));
    std::unique_ptr<QObject> screen(component.createWithInitialProperties(
        {{QStringLiteral("url"), QStringLiteral("https://svc.example/")}}));
    ASSERT_TRUE(screen) << component.errorString().toStdString();
    EXPECT_EQ(launched, QStringList{QStringLiteral("https://svc.example/")});
}

} // namespace
