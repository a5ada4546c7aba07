// The embedded view and its bridge on the real Qt WebEngine (offscreen): a page
// of a service origin, served by a local fake, calls the wallet by name and gets
// its replies; its links go through the interceptor; a page of another origin
// gets no bridge.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/composition_root.h"
#include "common/event_wait.h"
#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "flows/link/link_dispatcher.h"
#include "widget/web/embedded_web_page.h"
#include "widget/web/ruv_wallet_web_view_handler.h"
#include "widget/widget_services.h"

namespace {

constexpr int kWaitMs = 20000;

const QByteArray kServicePage = R"(<!doctype html>
<html><head><title>Service</title><script>
var step = 0;
function gotKeystore(text) {
  pexlo.callHandler("toast", "keystore:" + text);
  pexlo.callHandler("sendTransaction", {currency_id: "000000000001", to: "0x00000000000a1b2c3d4e",
                                        value: "de0b6b3a7640000"});
  var payload = "type=txDelegate;" + JSON.stringify({session: "s-1", pull: "https://svc.example/pull"});
  location.href = "ruvelant://extinterface?payload=" + encodeURIComponent(payload);
}
function notAFunction() {}
pexlo.callHandler("toast", "hello");
pexlo.callHandler("nosuchhandler", "x");
pexlo.callHandler("selectKeystore", {callback_func_name: "gotKeystore"});
</script></head><body>service</body></html>)";

const QByteArray kForeignPage = R"(<!doctype html>
<html><head><script>
var seen = typeof window.pexlo + "/" + typeof window.QWebChannel;
if (window.qt && qt.webChannelTransport) {
  // A page that talks to the transport itself is not served either.
  qt.webChannelTransport.send(JSON.stringify({type: 3}));
  qt.webChannelTransport.send(JSON.stringify({type: 6, object: "pexlo", method: 5, args: ["toast", ["evil"]], id: 1}));
}
document.title = "foreign:" + seen;
</script></head><body>foreign</body></html>)";

fakes::Reply html(const QByteArray& body)
{
    fakes::Reply reply;
    reply.body = body;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

QQuickItem* findByName(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findByName(child, name))
            return found;
    return nullptr;
}

class EmbeddedViewTest : public ::testing::Test {
protected:
    EmbeddedViewTest()
    {
        service.on(QStringLiteral("/page.html"), [](const fakes::Request&) { return html(kServicePage); });
        foreign.on(QStringLiteral("/page.html"), [](const fakes::Request&) { return html(kForeignPage); });
        const QString origin = service.baseUrl();
        composition_root::attachWindowObjects(engine);
        WidgetServices::of(engine).webBridgeOrigins = [origin] { return QStringList{origin}; };

        link_flow::LinkServices links;
        links.walletHost = [] { return QStringLiteral("wallet.example"); };
        links.deepLinkHost = [] { return QStringLiteral("link.example"); };
        links.actions.showToast = [this](QString text, int) -> QCoro::Task<> {
            events << QStringLiteral("toast ") + text;
            co_return;
        };
        links.flows.txDelegate =
            [this](extinterface::TypeData data) -> QCoro::Task<extinterface::FlowResult> {
            // Stands in for the engine, whose consent sheet comes before any signing.
            events << QStringLiteral("consent txDelegate ") + data.session.value_or(QString());
            co_return extinterface::FlowResult{};
        };
        dispatcher = std::make_unique<link_flow::LinkDispatcher>(std::move(links));

        WebBridgeActions actions;
        actions.showToast = [this](QString text) { events << QStringLiteral("toast ") + text; };
        actions.selectKeystore = [this]() -> QCoro::Task<std::optional<ruv_keystore::Keystore>> {
            events << QStringLiteral("keystore sheet");
            co_return ruv_keystore::Keystore::fromJson(
                QJsonObject{{QStringLiteral("pubHash"), QStringLiteral("aa11")},
                            {QStringLiteral("name"), QStringLiteral("main")}});
        };
        actions.openSendSheet = [this](QString currencyId, QString to,
                                       ruv_web3::BigInt value) -> QCoro::Task<> {
            events
                << QStringLiteral("send %1 %2 %3").arg(currencyId, to, QString::fromStdString(value.str()));
            co_return;
        };
        actions.isMainNet = [] { return false; };
        handler = std::make_unique<RuvWalletWebViewHandler>(
            [this](QString text) { return dispatcher->urlInterceptor(text); }, std::move(actions),
            &controller);
    }

    bool waitForEvent(const QString& event)
    {
        return waitUntil([&] { return events.contains(event); }, kWaitMs);
    }

    QQmlEngine engine;
    fakes::FakeHttpServer service;
    fakes::FakeHttpServer foreign;
    QStringList events;
    std::unique_ptr<link_flow::LinkDispatcher> dispatcher;
    PlatformWebViewController controller;
    std::unique_ptr<RuvWalletWebViewHandler> handler;
};

TEST_F(EmbeddedViewTest, AServicePageUsesTheBridgeAndAForeignPageGetsNone)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/widget/web/MobileWebView.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("url"), service.baseUrl() + QStringLiteral("/page.html")},
         {QStringLiteral("controller"), QVariant::fromValue(&controller)},
         {QStringLiteral("handler"), QVariant::fromValue(handler->platformWebViewHandler())}}));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(400, 600);
    auto* root = qobject_cast<QQuickItem*>(object.get());
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(400, 600));
    window.show();
    QQuickItem* view = findByName(root, QStringLiteral("webView"));
    ASSERT_TRUE(view);

    // The handlers, in the page's order; the keystore reply in its key order.
    ASSERT_TRUE(waitForEvent(QStringLiteral("toast hello"))) << events.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitForEvent(QStringLiteral("keystore sheet")));
    const QString reply = QStringLiteral(
        "toast keystore:{\"pub_hash\":\"aa11\",\"name\":\"main\",\"ruv_id\":\"0x\",\"address\":\"0x\","
        "\"btc_address\":\"\"}");
    ASSERT_TRUE(waitForEvent(reply)) << events.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitForEvent(QStringLiteral("send 000000000001 0x00000000000a1b2c3d4e 1000000000000000000")));
    // The page's ruvelant link reached the flow and the page stayed where it was.
    ASSERT_TRUE(waitForEvent(QStringLiteral("consent txDelegate s-1")));
    EXPECT_EQ(view->property("url").toUrl(), QUrl(service.baseUrl() + QStringLiteral("/page.html")));
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("Service"));
    EXPECT_TRUE(runTask(controller.evaluateJs(QStringLiteral("1 + 1"))).isValid());

    // A reply never goes to a name that is no plain function name.
    EXPECT_FALSE(controller.callPageFunction(QStringLiteral("alert(1);x")));
    EXPECT_TRUE(controller.callPageFunction(QStringLiteral("notAFunction")));

    // Another origin: the navigation goes through the interceptor (not taken),
    // the page loads, and it has no bridge.
    events.clear();
    const QUrl foreignUrl(foreign.baseUrl() + QStringLiteral("/page.html"));
    runTask(controller.loadUrl(foreignUrl.toString()));
    ASSERT_TRUE(
        waitUntil([&] { return view->property("title").toString().startsWith("foreign:"); }, kWaitMs));
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("foreign:undefined/undefined"));
    QTest::qWait(300);
    EXPECT_FALSE(events.contains(QStringLiteral("toast evil")))
        << events.join(QLatin1Char('|')).toStdString();
    // Replies are not sent to it either.
    EXPECT_FALSE(controller.callPageFunction(QStringLiteral("gotKeystore"), {QStringLiteral("{}")}));

    // A form of that page posts to its own site: the POST goes out with its body.
    QList<fakes::Request> posts;
    foreign.on(QStringLiteral("/post"), [&posts](const fakes::Request& r) {
        posts << r;
        return html("<!doctype html><title>posted</title>");
    });
    runTask(controller.evaluateJs(QStringLiteral(
        "var f = document.createElement('form'); f.method = 'POST'; f.action = '/post';"
        "var i = document.createElement('input'); i.name = 'amount'; i.value = '5'; f.appendChild(i);"
        "document.body.appendChild(f); f.submit(); 1")));
    ASSERT_TRUE(waitUntil([&] { return !posts.isEmpty(); }, kWaitMs));
    EXPECT_EQ(posts[0].method, QStringLiteral("POST"));
    EXPECT_EQ(posts[0].body, "amount=5");

    // Removed: the controller no longer reaches a page.
    object.reset();
    EXPECT_FALSE(runTask(controller.canGoBack()));
    EXPECT_FALSE(runTask(controller.evaluateJs(QStringLiteral("1"))).isValid());
}

} // namespace
