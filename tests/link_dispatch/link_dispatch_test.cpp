// The URL interceptor on a table of links: what it does (send sheet, flows,
// toasts, overlays) and what it answers.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "database/services_db.h"
#include "flows/link/link_dispatcher.h"
#include "flows/link/link_queue.h"
#include "flows/send/share_data.h"

using link_flow::LinkDispatcher;
using link_flow::LinkServices;
using link_flow::SendSheetRequest;

namespace {

// Feeds links to a LinkDispatcher whose services are lambdas that write to a log, then compares
// that log and the interceptor's answer with what the link should cause. The fixture fills a
// temporary ServicesDb with coins and keystores, builds the dispatcher on first use and drives it
// through run(), which also waits until no link is pending. The lambdas read the members db,
// failFlows and flowResult at call time, so a test steers an existing dispatcher by changing them.
// The last two tests build their own LinkServices, because they need a flow or a gate that
// suspends.
const QString kWalletHost = QStringLiteral("wallet.example");
const QString kLinkHost = QStringLiteral("link.example");
// Exactly 20 hex digits without "0x", so a share link has nothing to pad and the expected
// recipient is just "0x" plus this text. The ETH recipient below has 40 digits.
const QString kRecipient20 = QStringLiteral("00000000000a1b2c3d4e");
const QString kEthRecipient = QStringLiteral("52908400098527886e0f7030069857d2e4169ee7");

// Encodes a whole text as one query value. Without it, the "&" and "=" of a nested link or payload
// would be read as parts of the outer link's query.
QString enc(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

class LinkDispatchTest : public ::testing::Test {
protected:
    // The database is created inside dir, so dir must already exist when this initializer runs.
    LinkDispatchTest() : db(std::make_shared<ServicesDb>(Network::TEST_NET, dir.path()))
    {
        storeCoin(QStringLiteral("000000000001"), QStringLiteral("RUV"));
        storeCoin(QStringLiteral("010000000002"), QStringLiteral("ETH"));
        storeCoin(QStringLiteral("020000000003"), QStringLiteral("BTC"));
        // The send sheet is expected to name RUV as this token's network coin, while the coin
        // itself stays 00000000a001.
        storeCoin(QStringLiteral("00000000a001"), QStringLiteral("QTK"));
        // Belongs to none of the chains above: its links open with no network symbol (logged as
        // "-"), a recipient without "0x", and an amount divided by 10.
        storeCoin(QStringLiteral("990000000001"), QStringLiteral("ODD"));
        storeKeystore(*db, QStringLiteral("aa11"), QStringLiteral("first"), 1);
        storeKeystore(*db, QStringLiteral("bb22"), QStringLiteral("second"), 2);
    }

    void storeCoin(const QString& currencyId, const QString& symbol) { storeCoin(*db, currencyId, symbol); }
    // Static and given its database, so that a test can also fill a second ServicesDb that is not
    // the fixture's db.
    static void storeCoin(ServicesDb& into, const QString& currencyId, const QString& symbol)
    {
        CoinInfoData row;
        row.currencyId = currencyId;
        row.symbol = symbol;
        row.networkSymbol = symbol;
        row.body = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("currencyId"), currencyId},
                                                               {QStringLiteral("dapp_symbol"), symbol}})
                                         .toJson(QJsonDocument::Compact));
        runTask(into.insertOnConflictUpdate(into.coinInfo(), row));
    }
    static void storeKeystore(ServicesDb& into, const QString& pubHash, const QString& name, int priority)
    {
        KeystoreData row;
        row.pubHash = pubHash;
        row.priority = priority;
        // The two-argument arg() fills both markers in one pass. Nothing is escaped here, so a
        // name with a quote or backslash would break the JSON.
        row.body = QStringLiteral("{\"pubHash\":\"%1\",\"name\":\"%2\"}").arg(pubHash, name);
        runTask(into.insertOnConflictUpdate(into.keystore(), row));
    }

    // Builds the dispatcher at the first call and returns the same one afterwards, so all links of
    // one test pass through one queue. awaitSheetTurn stays unset here; the tests about waiting
    // and refusal supply their own.
    LinkDispatcher& dispatcher()
    {
        if (!m_dispatcher) {
            LinkServices s;
            // Reads the member at each call instead of capturing the pointer. Capturing db by
            // value would keep the old database alive after a network switch and fail the
            // expired() check.
            s.servicesDb = [this] { return db; };
            s.walletHost = [] { return kWalletHost; };
            s.deepLinkHost = [] { return kLinkHost; };
            // A coroutine lambda reaches its captures through the closure, not through its own
            // frame, so the closure must outlive the call. These lambdas also finish without
            // suspending, which keeps the log in call order.
            s.actions.raiseWindow = [this]() -> QCoro::Task<> {
                events << QStringLiteral("raise");
                co_return;
            };
            s.actions.openSendSheet = [this](SendSheetRequest r) -> QCoro::Task<> {
                // The full request is kept beside the one-line event, so tests can check the
                // keystore and coin fields that the event text leaves out.
                sheets.append(r);
                events << QStringLiteral("send %1 %2 %3 %4")
                              .arg(r.coin.currencyId, r.networkCoin.dappSymbol.value_or(QStringLiteral("-")),
                                   r.recipient, r.amount);
                co_return;
            };
            s.actions.showToast = [this](QString text, int ms) -> QCoro::Task<> {
                events << QStringLiteral("toast %1 %2").arg(text).arg(ms);
                co_return;
            };
            s.actions.showSuccess = [this](QString text, int ms) {
                events << QStringLiteral("success %1 %2").arg(text).arg(ms);
            };
            s.actions.showError = [this](QString text, int ms) {
                events << QStringLiteral("error %1 %2").arg(text).arg(ms);
            };
            // Returns the key itself, so expected events hold translation keys and do not depend
            // on a language.
            s.actions.translate = [](const QString& key) { return key; };
            // Makes one logging flow per name. Capturing the bare char pointer works because the
            // callers pass string literals, which live as long as the program.
            auto flow = [this](const char* name) {
                return [this, name](extinterface::TypeData data) -> QCoro::Task<extinterface::FlowResult> {
                    // Logged before the possible throw, so a failing flow still leaves a trace
                    // that it was called.
                    events << QStringLiteral("flow %1 %2")
                                  .arg(QString::fromLatin1(name), data.scope.value_or(QStringLiteral("-")));
                    // A throw in a coroutine is stored in its task and comes out where the task is
                    // awaited, so the dispatcher meets it just as it would a real flow's failure.
                    if (failFlows)
                        throw std::runtime_error("failed");
                    // Copied when the flow runs, so changing flowResult between two links affects
                    // the next one without rebuilding the dispatcher.
                    extinterface::FlowResult result = flowResult;
                    co_return result;
                };
            };
            // Written out separately because this flow yields a bool, not a FlowResult; flowResult
            // therefore has no effect on it, while failFlows does.
            s.flows.mutualAuthentication = [this](extinterface::TypeData data) -> QCoro::Task<bool> {
                events << QStringLiteral("flow auth %1").arg(data.scope.value_or(QStringLiteral("-")));
                if (failFlows)
                    throw std::runtime_error("failed");
                co_return true;
            };
            s.flows.txDelegate = flow("txDelegate");
            s.flows.vumoTxDelegate = flow("vumo");
            s.flows.massVumoTxDelegate = flow("massvumo");
            s.flows.blockchainPaymentGateway = flow("bpg");
            // The services are moved in here, so each callback has to be set above this line;
            // later changes can only go through the members the lambdas read.
            m_dispatcher = std::make_unique<LinkDispatcher>(std::move(s));
        }
        return *m_dispatcher;
    }

    // The answer, or "throws: <text>".
    QString run(const std::optional<QString>& text)
    {
        QString answer;
        try {
            // Drives the event loop until the interceptor has answered. An exception from the task
            // is rethrown here and turned into the third possible answer below.
            answer =
                runTask(dispatcher().urlInterceptor(text)) ? QStringLiteral("true") : QStringLiteral("false");
        } catch (const std::exception& error) {
            // The message is dropped, so expectations compare with the bare word "throws". What
            // the user would see of a failure is checked through the events instead.
            answer = QStringLiteral("throws");
        }
        // Re-fed targets wait their turn behind the link that named them.
        QDeadlineTimer deadline(5000);
        while (dispatcher().pendingLinks() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more pass delivers what the last link has already posted, so its events are in the
        // log before the caller looks at it.
        QCoreApplication::processEvents();
        return answer;
    }

    // Must stay declared before db: members are built in this order and destroyed in reverse, so
    // the folder exists before the database opens and is removed after the fixture has let go of
    // it.
    QTemporaryDir dir;
    std::shared_ptr<ServicesDb> db; // the network's database of now; a test may switch it
    QStringList events;
    QList<SendSheetRequest> sheets;
    // When set, the fixture's flows throw std::runtime_error("failed") after logging their call.
    bool failFlows = false;
    extinterface::FlowResult flowResult;

private:
    // Declared last and so destroyed first, while the log and the database that its lambdas reach
    // through this are still there.
    std::unique_ptr<LinkDispatcher> m_dispatcher;
};

// One row of the table. A null text is passed on as no text at all, and answer is one of the words
// run() returns: "true", "false" or "throws".
struct LinkCase {
    const char* name;
    QString text;
    QString answer;
    QStringList events; // after "raise"
};

// The toast text is the untranslated key, since the fixture's translate returns what it gets,
// followed by the duration in milliseconds.
const QString kNotSupported = QStringLiteral("toast not_supported 1000");

QList<LinkCase> linkCases()
{
    // Link amounts are hexadecimal, here without "0x". A coin with 18 decimals shows this value as
    // "1".
    const QString oneRuv = QStringLiteral("de0b6b3a7640000"); // 10^18
    // Uses the same constant that the fixture hands over as walletHost. The rows with similar or
    // foreign hosts spell theirs out, because they must fail an exact host comparison.
    const QString share = QStringLiteral("https://") + kWalletHost;
    // The bare form of a request: a kind after "type=", then a semicolon and a JSON object. The
    // wrapped row sends this same text percent-encoded and expects the same events.
    const QString payload = QStringLiteral("type=cc;{\"scope\":\"https://svc.example/ma\"}");
    // Amounts follow the coin's decimals: 5f5e100 is 100000000, which with BTC's 8 decimals gives
    // 1, and 64 is 100, which on the unknown chain gives 10. In the user-info row the text before
    // "@" is not the host; the host is evil.test. An empty event list means that the link caused
    // nothing beyond raising the window, so a "throws" row also proves that no sheet opened before
    // the failure.
    return {
        {"empty text", QString(), QStringLiteral("false"), {}},
        // Share links of each chain.
        {"share RUV",
         share + QStringLiteral("/share?wid=000000000001&t=") + kRecipient20 + QStringLiteral("&v=") + oneRuv,
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 + QStringLiteral(" 1")}},
        {"share pads its values",
         share + QStringLiteral("/share?wid=1&t=0xab&v=de0b6b3a7640000"),
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x000000000000000000ab 1")}},
        {"share ETH",
         share + QStringLiteral("/share?wid=010000000002&t=") + kEthRecipient + QStringLiteral("&v=") +
             oneRuv,
         QStringLiteral("true"),
         {QStringLiteral("send 010000000002 ETH 0x") + kEthRecipient + QStringLiteral(" 1")}},
        {"share BTC",
         share + QStringLiteral("/share?wid=020000000003&t=tb1qexample&v=5f5e100"),
         QStringLiteral("true"),
         {QStringLiteral("send 020000000003 BTC tb1qexample 1")}},
        {"share token",
         share + QStringLiteral("/share?wid=00000000a001&t=") + kRecipient20 + QStringLiteral("&v=") + oneRuv,
         QStringLiteral("true"),
         {QStringLiteral("send 00000000a001 RUV 0x") + kRecipient20 + QStringLiteral(" 1")}},
        {"share bad value reads 0",
         share + QStringLiteral("/share?wid=000000000001&t=") + kRecipient20 + QStringLiteral("&v=zz"),
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 + QStringLiteral(" 0")}},
        {"share without t",
         share + QStringLiteral("/share?wid=000000000001&v=1"),
         QStringLiteral("throws"),
         {}},
        {"share of an unknown coin",
         share + QStringLiteral("/share?wid=000000000777&t=ab"),
         QStringLiteral("throws"),
         {}},
        {"wallet site other path",
         share + QStringLiteral("/about?wid=000000000001&t=ab"),
         QStringLiteral("false"),
         {}},
        {"look-alike host",
         QStringLiteral("https://wallet.example.evil.test/share?wid=000000000001&t=ab"),
         QStringLiteral("false"),
         {}},
        {"user-info host trick",
         QStringLiteral("https://wallet.example@evil.test/share?wid=000000000001&t=ab"),
         QStringLiteral("false"),
         {}},
        {"foreign host",
         QStringLiteral("https://evil.test/share?wid=000000000001&t=ab"),
         QStringLiteral("false"),
         {}},
        {"scheme case-insensitive",
         QStringLiteral("HTTPS://wallet.example/share?wid=000000000001&t=") + kRecipient20,
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 + QStringLiteral(" 0")}},
        // Transaction and contract links.
        {"transaction short keys",
         QStringLiteral("ruvelant://transaction?wid=000000000001&t=0x") + kRecipient20 +
             QStringLiteral("&v=") + oneRuv,
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 + QStringLiteral(" 1")}},
        {"transaction long keys",
         QStringLiteral("ruvelant://transaction?walletId=000000000001&to=") + kRecipient20 +
             QStringLiteral("&value=") + oneRuv,
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 + QStringLiteral(" 1")}},
        {"short key wins",
         QStringLiteral("ruvelant://contract?walletId=010000000002&wid=000000000001&to=x&t=") + kRecipient20 +
             QStringLiteral("&value=1&v=") + oneRuv,
         QStringLiteral("true"),
         {QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 + QStringLiteral(" 1")}},
        {"unknown chain divides by 10",
         QStringLiteral("ruvelant://transaction?wid=990000000001&t=ab&v=64"),
         QStringLiteral("true"),
         {QStringLiteral("send 990000000001 - ab 10")}},
        {"transaction without query", QStringLiteral("ruvelant://transaction"), QStringLiteral("throws"), {}},
        // External-interface kinds.
        {"bare payload",
         payload,
         QStringLiteral("true"),
         {QStringLiteral("flow auth https://svc.example/ma"),
          QStringLiteral("success external_interface_generic_service_success 2000")}},
        {"wrapped payload",
         QStringLiteral("ruvelant://extinterface?payload=") + enc(payload),
         QStringLiteral("true"),
         {QStringLiteral("flow auth https://svc.example/ma"),
          QStringLiteral("success external_interface_generic_service_success 2000")}},
        {"ma alias",
         QStringLiteral("type=ma"),
         QStringLiteral("true"),
         {QStringLiteral("flow auth -"),
          QStringLiteral("success external_interface_generic_service_success 2000")}},
        {"cc with lone semicolon",
         QStringLiteral("type=cc;"),
         QStringLiteral("true"),
         {QStringLiteral("flow auth -"),
          QStringLiteral("success external_interface_generic_service_success 2000")}},
        {"cc with empty object",
         QStringLiteral("type=cc;{}"),
         QStringLiteral("true"),
         {QStringLiteral("flow auth -"),
          QStringLiteral("success external_interface_generic_service_success 2000")}},
        {"cc with non-object text", QStringLiteral("type=cc;hello"), QStringLiteral("true"), {kNotSupported}},
        {"cc with broken JSON", QStringLiteral("type=cc;{\"scope\":}"), QStringLiteral("throws"), {}},
        {"cc with unclosed JSON",
         QStringLiteral("type=cc;{\"scope\":"),
         QStringLiteral("true"),
         {kNotSupported}},
        {"upper-case kind", QStringLiteral("type=CC"), QStringLiteral("true"), {kNotSupported}},
        {"upper-case bpg", QStringLiteral("type=BPG"), QStringLiteral("true"), {kNotSupported}},
        {"txDelegate",
         QStringLiteral("type=txDelegate"),
         QStringLiteral("true"),
         {QStringLiteral("flow txDelegate -"), QStringLiteral("success 0xhash 2000")}},
        {"txdelegate alias",
         QStringLiteral("type=txdelegate"),
         QStringLiteral("true"),
         {QStringLiteral("flow txDelegate -"), QStringLiteral("success 0xhash 2000")}},
        {"vumo",
         QStringLiteral("type=vumo"),
         QStringLiteral("true"),
         {QStringLiteral("flow vumo -"),
          QStringLiteral("success external_interface_generic_service_success\n0xhash 2000")}},
        {"massvumo",
         QStringLiteral("type=massvumo"),
         QStringLiteral("true"),
         {QStringLiteral("flow massvumo -"),
          QStringLiteral("success external_interface_send_mass_transaction_success 2000")}},
        {"bpg", QStringLiteral("type=bpg"), QStringLiteral("true"), {QStringLiteral("flow bpg -")}},
        {"massTxDelegate", QStringLiteral("type=massTxDelegate"), QStringLiteral("true"), {kNotSupported}},
        {"masstxdelegate", QStringLiteral("type=masstxdelegate"), QStringLiteral("true"), {kNotSupported}},
        {"PUSH_TRANSACTION_DELEGATE",
         QStringLiteral("type=PUSH_TRANSACTION_DELEGATE"),
         QStringLiteral("true"),
         {kNotSupported}},
        {"PIPE_OPERATION", QStringLiteral("type=PIPE_OPERATION"), QStringLiteral("true"), {kNotSupported}},
        {"storecouponqr", QStringLiteral("type=storecouponqr"), QStringLiteral("true"), {kNotSupported}},
        {"unknown kind", QStringLiteral("type=other;{}"), QStringLiteral("true"), {kNotSupported}},
        {"payload without kind",
         QStringLiteral("ruvelant://extinterface?payload=nothing"),
         QStringLiteral("true"),
         {kNotSupported}},
        {"extinterface without payload",
         QStringLiteral("ruvelant://extinterface"),
         QStringLiteral("false"),
         {kNotSupported}},
        {"other ruvelant host",
         QStringLiteral("ruvelant://elsewhere?x=1"),
         QStringLiteral("false"),
         {kNotSupported}},
        // Other schemes.
        {"mailto", QStringLiteral("mailto:someone@example.com"), QStringLiteral("false"), {}},
        {"file URL", QStringLiteral("file:///etc/passwd"), QStringLiteral("false"), {}},
        {"javascript URL", QStringLiteral("javascript:alert(1)"), QStringLiteral("false"), {}},
        {"not a URI", QStringLiteral("http://[::1"), QStringLiteral("throws"), {}},
    };
}

} // namespace

TEST_F(LinkDispatchTest, EachLinkKindTakesItsActionAndAnswer)
{
    // Gives the flows a hash, so the success rows can show where it goes: alone for txDelegate, on
    // a second line for vumo, and nowhere for massvumo or bpg.
    flowResult.txHash = QStringLiteral("0xhash");
    // All rows share one dispatcher and one database. That works because run() waits for pending
    // links, so a late event of one row does not land in the next.
    for (const LinkCase& c : linkCases()) {
        SCOPED_TRACE(c.name);
        events.clear();
        // isNull() is true for QString() but not for an empty literal, so only the first row
        // becomes std::nullopt.
        const QString answer = run(c.text.isNull() ? std::nullopt : std::optional<QString>(c.text));
        EXPECT_EQ(answer, c.answer);
        // Stops the test here if the log is empty, because first() on an empty list is not
        // allowed.
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.first(), QStringLiteral("raise")); // before any test of the text
        EXPECT_EQ(events.mid(1), c.events);
    }
}

TEST_F(LinkDispatchTest, FailedFlowsShowTheirErrorAndNoSuccess)
{
    // Also covers the authentication flow, so "type=cc" fails in the same way as the delegate
    // flows.
    failFlows = true;
    const struct {
        QString text;
        QString answer;
    } cases[] = {
        {QStringLiteral("type=txDelegate"), QStringLiteral("true")},
        {QStringLiteral("type=cc"), QStringLiteral("true")},
        {QStringLiteral("type=vumo"), QStringLiteral("true")},
        {QStringLiteral("type=massvumo"), QStringLiteral("true")},
        // The payment gateway's failure fails the interceptor itself.
        {QStringLiteral("type=bpg"), QStringLiteral("throws")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        events.clear();
        EXPECT_EQ(run(c.text), c.answer);
        // Searches the whole log, not just the last entry, so a success shown before the error
        // would be caught too. Both the "success" prefix and the keys that contain the word would
        // match.
        EXPECT_FALSE(events.join(QLatin1Char('|')).contains(QStringLiteral("success")));
        // The gateway row is left out because its exception leaves the interceptor, so no error
        // overlay can be expected from it.
        if (c.answer == QStringLiteral("true"))
            EXPECT_EQ(events.last(), QStringLiteral("error Exception: failed 2000"));
    }
}

TEST_F(LinkDispatchTest, FlowsWithoutHashOrResultStillShowTheirSuccess)
{
    // A reply without "txHash" (vumo) or "result" (massvumo) is still a success.
    flowResult = {};
    // Only the three flows that show a success built from a FlowResult are listed: authentication
    // yields a bool, and bpg shows no success of its own.
    for (const QString& kind :
         {QStringLiteral("txDelegate"), QStringLiteral("vumo"), QStringLiteral("massvumo")}) {
        events.clear();
        EXPECT_EQ(run(QStringLiteral("type=") + kind), QStringLiteral("true"));
        // Checks only that some success appears, because the exact text differs per kind and this
        // test is about not failing on the missing fields.
        EXPECT_TRUE(events.join(QLatin1Char('|')).contains(QStringLiteral("success"))) << kind.toStdString();
    }
    // A pushed transaction whose service was not told shows the engine's notice.
    flowResult.txHash = QStringLiteral("0xhash");
    // The hash is set as well, so this outcome must take precedence: the notice appears as an
    // error although a transaction was sent, and the link still counts as handled.
    flowResult.outcome = extinterface::FlowOutcome::SentNotificationFailed;
    flowResult.notice = QStringLiteral("do not send again");
    events.clear();
    EXPECT_EQ(run(QStringLiteral("type=txDelegate")), QStringLiteral("true"));
    EXPECT_EQ(events.last(), QStringLiteral("error do not send again 2000"));
    // The payment gateway's caller shows it: the interceptor fails with the notice.
    events.clear();
    EXPECT_EQ(run(QStringLiteral("type=bpg")), QStringLiteral("throws"));
    EXPECT_FALSE(events.join(QLatin1Char('|')).contains(QStringLiteral("success")));
}

TEST_F(LinkDispatchTest, DeepLinkSiteReFeedsItsTargetOnce)
{
    // Carries no "v", so the sheet it opens must show the amount 0.
    const QString target = QStringLiteral("ruvelant://transaction?wid=000000000001&t=") + kRecipient20;
    // Answers true at once; the target then opens the send sheet through a second call.
    EXPECT_EQ(run(QStringLiteral("https://link.example/open?scheme=") + enc(target)), QStringLiteral("true"));
    // The window is raised twice, once for the site's link and once for its target, which passes
    // through the interceptor as a link of its own. run() returns the first answer but waits for
    // both.
    EXPECT_EQ(events, (QStringList{QStringLiteral("raise"), QStringLiteral("raise"),
                                   QStringLiteral("send 000000000001 RUV 0x") + kRecipient20 +
                                       QStringLiteral(" 0")}));

    // Without "scheme": true and nothing else.
    events.clear();
    EXPECT_EQ(run(QStringLiteral("https://link.example/open")), QStringLiteral("true"));
    EXPECT_EQ(events, QStringList{QStringLiteral("raise")});

    // A failing target shows its error.
    events.clear();
    // The target has no query and throws when opened directly, yet the answer stays true, since it
    // belongs to the outer link alone.
    EXPECT_EQ(
        run(QStringLiteral("https://link.example/?scheme=") + enc(QStringLiteral("ruvelant://transaction"))),
        QStringLiteral("true"));
    // Two raises and the error. The check must stop the test on failure, because last() needs a
    // filled list.
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events.last().startsWith(QStringLiteral("error "))) << events.last().toStdString();

    // A deep-link-site link inside a deep-link-site link is not followed again.
    events.clear();
    // The target ends up encoded twice, once in inner and once more below. Each link's decoding
    // removes one layer, so the second call sees a complete deep-link-site link.
    const QString inner = QStringLiteral("https://link.example/?scheme=") + enc(target);
    EXPECT_EQ(run(QStringLiteral("https://link.example/?scheme=") + enc(inner)), QStringLiteral("true"));
    // The second raise shows that the inner link did arrive. It then ends in the toast, and the
    // payment link within it opens no sheet.
    EXPECT_EQ(events, (QStringList{QStringLiteral("raise"), QStringLiteral("raise"), kNotSupported}));
}

TEST_F(LinkDispatchTest, SendSheetGetsTheFirstKeystoreAndTheAmountInCoins)
{
    // The digits are hexadecimal: 0x9502f90 is 156250000, and with 8 decimals that is 1.5625.
    EXPECT_EQ(run(QStringLiteral("ruvelant://transaction?wid=020000000003&t=tb1qx&v=") +
                  QStringLiteral("9502f90")), // 156250000 satoshi
              QStringLiteral("true"));
    ASSERT_EQ(sheets.size(), 1);
    // The constructor stored aa11 with priority 1 and bb22 with priority 2.
    EXPECT_EQ(sheets[0].keystore.pubHash(), QStringLiteral("aa11"));
    EXPECT_EQ(sheets[0].keystore.name(), QStringLiteral("first"));
    EXPECT_EQ(sheets[0].amount, QStringLiteral("1.5625"));
    EXPECT_EQ(sheets[0].coin.dappSymbol.value_or(QString()), QStringLiteral("BTC"));

    // No keystore stored: the interceptor fails.
    for (const QString& pub : {QStringLiteral("aa11"), QStringLiteral("bb22")}) {
        KeystoreData row;
        row.pubHash = pub;
        // Both rows have to go, since a single remaining keystore would be enough to open the
        // sheet.
        runTask(db->deleteRow(db->keystore(), row));
    }
    // The coin is still stored and a link of this form opens a sheet elsewhere in these tests, so
    // the missing keystore is what makes it fail.
    EXPECT_EQ(run(QStringLiteral("ruvelant://transaction?wid=000000000001&t=ab")), QStringLiteral("throws"));
}

// Every digit of the link's amount reaches the sheet, beyond what a
// floating-point value holds.
TEST_F(LinkDispatchTest, TheAmountReachesTheSheetDigitForDigit)
{
    // A double has 53 bits, roughly 16 decimal digits, so the first row's 19 digits would not
    // survive one. The satoshi row is 9223372036854775807 with the point 8 places from the right.
    // The row of 64 digits is 2^256 - 1 with the point 18 places from the right; one digit more
    // and the value counts as no number.
    const struct {
        const char* name;
        QString wid;
        QString v;
        QString amount;
    } cases[] = {
        {"18 decimals, 19 digits", "010000000002", "f9751ff4d94f34e", "1.123456789012345678"},
        {"one wei", "010000000002", "1", "0.000000000000000001"},
        {"large whole part", "000000000001", "c9f2c9cd04674edea40000001", "1000000000000.000000000000000001"},
        {"token of the platform", "00000000a001", "de0b6b3a7640001", "1.000000000000000001"},
        {"satoshi", "020000000003", "7fffffffffffffff", "92233720368.54775807"},
        {"unknown chain divides by 10", "990000000001", "f", "1.5"},
        {"no number reads 0", "000000000001", "zz", "0"},
        {"no value", "000000000001", "", "0"},
        // 64 digits at most, as the share links; longer is no number.
        {"64 digits", "000000000001", QString(64, 'f'),
         "115792089237316195423570985008687907853269984665640564039457.584007913129639935"},
        {"65 digits", "000000000001", QString(65, '1'), "0"},
        {"half a megabyte of digits", "000000000001", QString(512 * 1024, '9'), "0"},
        {"a line end after the digits", "000000000001", "f%0A", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheets.clear();
        // Both markers are filled in a single pass, so a percent sign inside a value, as in
        // "f%0A", reaches the link unchanged and is decoded there.
        EXPECT_EQ(run(QStringLiteral("ruvelant://transaction?wid=%1&t=ab&v=%2").arg(c.wid, c.v)),
                  QStringLiteral("true"));
        // Holds for the unreadable values too: they open the sheet with 0 instead of failing the
        // link.
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(sheets[0].amount, c.amount);
    }
}

// A link pasted into the send sheet reads as the same link opened: recipient and
// amount alike, or no link of the coin at all.
TEST_F(LinkDispatchTest, APastedLinkReadsAsTheOpenedLink)
{
    // The two link forms differ on purpose. In a payment link "+1" becomes a blank and a 1, which
    // is no number and gives 0; in a share link it reads as 1, the smallest unit. Only share links
    // pad: wid=1 finds the coin there and t=ab grows to 20 digits, while a payment link takes both
    // as written.
    const struct {
        const char* name;
        QString link;
        std::optional<QString> recipient; // none: no RUV sheet opens
        QString amount;
    } cases[] = {
        {"payment link", "ruvelant://transaction?wid=000000000001&t=" + kRecipient20 + "&v=de0b6b3a7640000",
         "0x" + kRecipient20, "1"},
        {"plus in a payment link is a blank",
         "ruvelant://transaction?wid=000000000001&t=" + kRecipient20 + "&v=+1", "0x" + kRecipient20, "0"},
        {"short t stays short", "ruvelant://transaction?wid=000000000001&t=ab&v=1", "0xab",
         "0.000000000000000001"},
        {"short wid names no coin", "ruvelant://transaction?wid=1&t=" + kRecipient20 + "&v=1", std::nullopt,
         ""},
        {"share link", "https://wallet.example/share?wid=000000000001&t=" + kRecipient20 + "&v=+1",
         "0x" + kRecipient20, "0.000000000000000001"},
        {"share link pads wid and t", "https://wallet.example/share?wid=1&t=ab&v=0x10",
         "0x" + QString(18, '0') + "ab", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheets.clear();
        // The answer is ignored here, because what counts is whether a sheet opened and what it
        // holds.
        run(c.link);
        // The coin is compared as well, since the pasted text is read on behalf of exactly this
        // coin.
        const bool opened = sheets.size() == 1 && sheets[0].coin.currencyId == QStringLiteral("000000000001");
        ASSERT_EQ(opened, c.recipient.has_value());
        // Reads the link as the send sheet does for RUV with 18 decimals, without the dispatcher.
        // It must yield a value exactly when opening the link gave a sheet.
        const auto pasted = send_flow::readShareLink(c.link, kWalletHost, QStringLiteral("000000000001"), 18);
        ASSERT_EQ(pasted.has_value(), c.recipient.has_value());
        if (!opened)
            continue;
        EXPECT_EQ(sheets[0].recipient, *c.recipient);
        EXPECT_EQ(sheets[0].amount, c.amount);
        EXPECT_EQ(pasted->recipient, *c.recipient);
        EXPECT_EQ(pasted->amountText, c.amount);
    }
}

// A payload written in form encoding (as QR codes are): "+" is a space, "%2B" a plus.
TEST_F(LinkDispatchTest, PlusInAPayloadIsASpace)
{
    // Decodes to type=txDelegate;{"scope": "a b"}. The first plus stands between the colon and the
    // value, where a space is harmless but a plus would break the JSON.
    EXPECT_EQ(run(QStringLiteral(
                  "ruvelant://extinterface?payload=type%3DtxDelegate%3B%7B%22scope%22%3A+%22a+b%22%7D")),
              QStringLiteral("true"));
    EXPECT_TRUE(events.contains(QStringLiteral("flow txDelegate a b"))) << events.join("|").toStdString();
    events.clear();
    // Here the plus is escaped as %2B, so decoding must give it back as a plus and not turn it
    // into a space in a second step.
    EXPECT_EQ(run(QStringLiteral(
                  "ruvelant://extinterface?payload=type%3DtxDelegate%3B%7B%22scope%22%3A%22a%2Bb%22%7D")),
              QStringLiteral("true"));
    EXPECT_TRUE(events.contains(QStringLiteral("flow txDelegate a+b"))) << events.join("|").toStdString();
    // A bare payload (the wallet encodes it itself) keeps its plus signs.
    events.clear();
    // No decoding applies to this form, so the plus and the raw space both arrive as written.
    EXPECT_EQ(run(QStringLiteral("type=txDelegate;{\"scope\":\"a+b c\"}")), QStringLiteral("true"));
    EXPECT_TRUE(events.contains(QStringLiteral("flow txDelegate a+b c"))) << events.join("|").toStdString();
}

// A network switch inside one run: the next link reads the new network's
// database, and the dispatcher keeps nothing of the old one.
TEST_F(LinkDispatchTest, EachLinkReadsTheDatabaseOfTheNetworkSelectedNow)
{
    const QString link = QStringLiteral("ruvelant://transaction?wid=000000000001&t=ab&v=1");
    EXPECT_EQ(run(link), QStringLiteral("true"));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].keystore.pubHash(), QStringLiteral("aa11"));
    EXPECT_EQ(sheets[0].coin.dappSymbol.value_or(QString()), QStringLiteral("RUV"));

    QTemporaryDir otherDir;
    auto other = std::make_shared<ServicesDb>(Network::DEV_NET, otherDir.path());
    // Uses the same currency id as the first database but another symbol, so the sheet's symbol
    // tells which database was read.
    storeCoin(*other, QStringLiteral("000000000001"), QStringLiteral("DEVRUV"));
    storeKeystore(*other, QStringLiteral("cc33"), QStringLiteral("dev"), 0);
    // Watches the first database without keeping it alive.
    const std::weak_ptr<ServicesDb> before = db;
    db = other;
    // Leaves db as the test's only owner of the new database, so that resetting db later really
    // makes it go away.
    other.reset();
    // The fixture has just dropped its reference, so this holds only if the dispatcher kept none
    // after the previous link.
    EXPECT_TRUE(before.expired());

    EXPECT_EQ(run(link), QStringLiteral("true"));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].keystore.pubHash(), QStringLiteral("cc33"));
    EXPECT_EQ(sheets[1].coin.dappSymbol.value_or(QString()), QStringLiteral("DEVRUV"));
    // The network coin is a separate field of the request, so it is checked too; a remembered one
    // would still say RUV.
    EXPECT_EQ(sheets[1].networkCoin.dappSymbol.value_or(QString()), QStringLiteral("DEVRUV"));

    // No database at all: the link fails instead of reading a stale one.
    db.reset();
    EXPECT_EQ(run(link), QStringLiteral("throws"));
}

TEST_F(LinkDispatchTest, LinksRunOneAtATimeAndSheetsNeverStack)
{
    // Flows that wait for the user, a send sheet that stays open, and a gate
    // that knows whether a send is on screen.
    int running = 0;
    // The highest number of flows that were in progress at the same moment.
    int most = 0;
    bool sendOpen = false;
    LinkServices s;
    s.servicesDb = [this] { return db; };
    s.actions.showToast = [this](QString text, int ms) -> QCoro::Task<> {
        events << QStringLiteral("toast %1 %2").arg(text).arg(ms);
        co_return;
    };
    // Returns at once but leaves sendOpen set, like a sheet that stays on screen after the call
    // that opened it has ended. The test closes it by clearing the flag.
    s.actions.openSendSheet = [this, &sendOpen](SendSheetRequest request) -> QCoro::Task<> {
        sendOpen = true;
        events << QStringLiteral("send ") + request.recipient;
        co_return;
    };
    // Answers whether a link may go on. False makes the dispatcher refuse the link instead of
    // keeping it waiting.
    s.actions.awaitSheetTurn = [&sendOpen]() -> QCoro::Task<bool> { co_return !sendOpen; };
    s.flows.txDelegate = [&](extinterface::TypeData) -> QCoro::Task<extinterface::FlowResult> {
        most = std::max(most, ++running);
        // Suspending in the middle gives the other links a chance to overlap. Without it each flow
        // would end before the next began, and the peak would be 1 whatever the queue did.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        --running;
        co_return extinterface::FlowResult{};
    };
    // Declared after the variables its lambdas refer to, so it is destroyed before them.
    LinkDispatcher d(std::move(s));
    // Three requests at once (a page, the session bus, a notice): one after another.
    auto first = d.urlInterceptor(QStringLiteral("type=txDelegate"));
    auto second = d.urlInterceptor(QStringLiteral("type=txDelegate"));
    auto third = d.urlInterceptor(QStringLiteral("type=txDelegate"));
    // QCoro tasks start when they are called, so all three are already registered, and the running
    // one counts as well.
    EXPECT_EQ(d.pendingLinks(), 3);
    // Awaiting the last one first shows that the order comes from the queue and not from who waits
    // for the answer.
    EXPECT_TRUE(runTask(std::move(third)));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(d.pendingLinks(), 0);

    // A payment link opens the send sheet; a second one while it is open is
    // refused with a toast and never stacks a second sheet.
    const QString payment = QStringLiteral("ruvelant://transaction?wid=000000000001&t=") + kRecipient20;
    EXPECT_TRUE(runTask(d.urlInterceptor(payment)));
    // A refused link still answers true.
    EXPECT_TRUE(runTask(d.urlInterceptor(payment)));
    // The "^" matters: the refusal toast contains "send " as well and would be counted without it.
    EXPECT_EQ(events.filter(QRegularExpression(QStringLiteral("^send "))).size(), 1);
    EXPECT_EQ(events.last(), QStringLiteral("toast link_refused_during_send 2000"));
    // Once it has closed, the next link opens its sheet.
    sendOpen = false;
    EXPECT_TRUE(runTask(d.urlInterceptor(payment)));
    EXPECT_EQ(events.filter(QRegularExpression(QStringLiteral("^send "))).size(), 2);
    // A service's flow during the send is refused the same way.
    EXPECT_TRUE(runTask(d.urlInterceptor(QStringLiteral("type=txDelegate"))));
    EXPECT_EQ(events.last(), QStringLiteral("toast link_refused_during_send 2000"));
}

// A page that sends hundreds of wallet links while one runs: the first ones wait
// and run in order, the rest are refused with a toast.
TEST_F(LinkDispatchTest, AFloodOfPageLinksKeepsTheFirstAndRefusesTheRest)
{
    QObject gate; // a flow waits until its name is set
    QStringList ran;
    LinkServices s;
    s.servicesDb = [this] { return db; };
    // The name is tested before waiting because a signal sent earlier does not come again. Once
    // the gate is open, later links pass without suspending.
    s.actions.awaitSheetTurn = [&gate]() -> QCoro::Task<bool> {
        if (gate.objectName().isEmpty())
            co_await qCoro(&gate, &QObject::objectNameChanged);
        co_return true;
    };
    s.actions.showToast = [this](QString text, int) -> QCoro::Task<> {
        events << QStringLiteral("toast ") + text;
        co_return;
    };
    s.actions.translate = [](const QString& key) { return key; };
    // Records the scope, which holds the link's number, so both the choice of links and their
    // order can be checked.
    s.flows.txDelegate = [&ran](extinterface::TypeData data) -> QCoro::Task<extinterface::FlowResult> {
        ran << data.scope.value_or(QString());
        co_return extinterface::FlowResult{};
    };
    LinkDispatcher d(std::move(s));

    // Has to be larger than LinkQueue::maxLinks, otherwise nothing would be refused.
    constexpr int clicks = 300;
    std::vector<QCoro::Task<bool>> answers;
    for (int i = 0; i < clicks; ++i)
        answers.push_back(d.urlInterceptor(QStringLiteral("type=txDelegate;{\"scope\":\"%1\"}").arg(i)));
    // The closed gate keeps every accepted link pending, so the count stops at the limit and the
    // refused ones are not in it.
    EXPECT_EQ(d.pendingLinks(), link_flow::LinkQueue::maxLinks);
    // Changing the name emits objectNameChanged, which resumes the waiting link; the others follow
    // from the queue.
    gate.setObjectName(QStringLiteral("open"));
    for (QCoro::Task<bool>& answer : answers)
        EXPECT_TRUE(runTask(std::move(answer))); // refused ones are not loaded either
    // The expected run: the numbers from 0 up to the limit, without gaps and in the order of the
    // clicks.
    QStringList first;
    for (int i = 0; i < link_flow::LinkQueue::maxLinks; ++i)
        first << QString::number(i);
    EXPECT_EQ(ran, first);
    // Needed for the next check, which would also hold for an empty log.
    EXPECT_FALSE(events.isEmpty());
    // Filtering keeps the whole list only if each entry is this toast, so no other message was
    // shown.
    EXPECT_EQ(events.filter(QStringLiteral("toast links_refused_too_many")), events);
}
