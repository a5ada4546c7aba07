// The wallet detail through the real QML: the route opens with stored history, a
// row opens its detail sheet, the receive sheet shows its QR code; and, when
// PEXLO_SCREENSHOT_DIR names a folder, the screenshots of docs/.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTimer>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/screen_window.h"
#include "common/stuck_splash_steps.h"
#include "common/task_helpers.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "screen/screen_services.h"
#include "screen/send/send_sheet_model.h"
#include "screen/splash/splash_controller.h"
#include "screen/splash/splash_steps.h"
#include "screen/wallet_detail/wallet_detail_model.h"
#include "screen/wallet_detail/wallet_detail_services.h"
#include "wallet_detail_fixture.h"
#include "widget/lifecycle_state.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace wallet_detail_test;
using quick_find::findItem;

// Set once a test has ended: the node list then arrives, so that no splash sequence
// is left running when the program ends.
bool g_testEnded = false;

// A splash whose node list does not arrive while the test runs: the tests move on
// by themselves.
class IdleSteps : public StuckSplashSteps {
public:
    // Loops until the shared flag is raised instead of returning at once, so the splash waits on
    // this step for as long as a test body runs.
    QCoro::Task<QJsonArray> pullNodes() override
    {
        // The sleep suspends the coroutine and gives control back to the event loop, so the window
        // keeps working meanwhile. The flag is read again about every 50 ms, so the wait ends
        // shortly after it is raised, provided events are still processed.
        while (!g_testEnded)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return QJsonArray();
    }
};

// Taps the item once a page transition has brought it inside the window.
void tap(QQuickWindow* window, QQuickItem* item)
{
    // A fatal assertion here returns from tap only, not from the test that called it. The caller
    // carries on, so tests assert on the item themselves or on what the tap should have brought
    // up.
    ASSERT_TRUE(item);
    // A lambda rather than a stored point, because the item may still be sliding in. The position
    // is worked out after the wait below, not before it.
    const auto centre = [&] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    ASSERT_TRUE(quick_find::waitInView(window, [&] { return item; }));
    // The click goes to the window, not to the item, so whatever lies on top at that point
    // receives it. An overlay still covering the item would take the click.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre().toPoint());
}

// Runs each test on its own databases, QML engine and window. The model gets its services from the
// factory set in SetUp, so the page reads exactly the rows that populate stored, and the update
// services change nothing.
class WalletDetailScreenTest : public ::testing::Test {
protected:
    // The order matters: the splash steps, the stored rows and the service factory have to be in
    // place before startPhoneWindow brings up the QML that uses them.
    void SetUp() override
    {
        // The flag is global and stays raised after the previous test in the same process. Without
        // this reset pullNodes would return straight away.
        g_testEnded = false;
        ASSERT_TRUE(folder.isValid());
        prepareSplashWindow(engine, [] { return std::make_shared<IdleSteps>(); });
        // The palette belongs to the whole application, so it is set for each test instead of
        // being carried over from the one before.
        QGuiApplication::setPalette(QPalette(Qt::white));
        // Storing the rows before the window exists means the page's first queries already find
        // them.
        populate();
        // The factory captures the fixture, so it may only run while the fixture is alive.
        ScreenServices::of(engine).walletDetail = [this] {
            WalletDetailServices s;
            s.servicesDb = services;
            // These are the same database objects that populate writes to, so no copying or
            // reopening lies between the stored rows and the page.
            s.personalizeDb = personal;
            s.overlay = &window_objects::overlay();
            // Agrees with the MAIN_NET databases created by the fixture.
            s.isMainNet = [] { return true; };
            s.walletHost = [] { return QStringLiteral("wallet.ruvelant.io"); };
            // Both update services finish at once without writing. Balances and histories
            // therefore stay as stored, and the tests can compare exact texts and row positions.
            s.updateBalance = [](QList<KeystoreData>, QList<CoinInfoData>) -> QCoro::Task<> { co_return; };
            s.updateHistories = [](QList<KeystoreData>, QList<CoinInfoData>) -> QCoro::Task<> { co_return; };
            s.hasMailProgram = [] { return true; };
            s.composeEmail = [](QString, QString) { return true; };
            // Counting the calls lets a test see that the page asked for the watch without any
            // real watch running.
            s.startDeliverWatch = [this] { ++deliverWatches; };
            return s;
        };
        window = startPhoneWindow(engine);
        ASSERT_TRUE(window);
    }

    void TearDown() override
    {
        // The screen is closed while the node list is still held back. Raising the flag first
        // could let the splash move on during the closing.
        closeScreenTest();
        g_testEnded = true;
    }

    // Stores one keystore, its coins, a RUV exchange rate, three balances and seven history rows:
    // five for RUV, one for ether and one for bitcoin. Each runTask finishes before the next
    // starts, and the upserts replace a row that has the same key.
    void populate()
    {
        runTask(services->insertOnConflictUpdate(
            services->keystore(),
            KeystoreData{.pubHash = kPubHash, .priority = 0, .body = json(keystoreJson())}));
        for (const CoinServiceInfo& coin : {ruvCoin(), tokenCoin(), etherCoin(), ercCoin(), bitcoinCoin()})
            runTask(services->insertOnConflictUpdate(services->coinInfo(),
                                                     CoinInfoData::fromCoinServiceInfo(coin, 0)));
        // At 0.125 dollars for one RUV, the RUV balance of 1234.5678 stored below is worth about
        // 154.32 dollars.
        runTask(services->insertOnConflictUpdate(
            services->exchangeRatio(),
            ExchangeRatioData{
                .marketCapId = "ruv",
                .currencyCode = "usd",
                .fromCurrencySymbol = "RUV",
                .toCurrencySymbol = "USD",
                .body = R"({"current_price": 0.125, "last_updated": "2026-12-17T06:30:00.000Z"})"}));
        // The keys are the three currency ids that the tests open. The RUV amount has four
        // decimals on purpose for the balance check, which expects only three.
        for (const auto& [currency, amount] :
             {std::pair{"000000000001", 1234.5678}, std::pair{"010000000002", 0.75},
              std::pair{"020000000003", 0.0125}})
            runTask(personal->insertOnConflictUpdate(personal->balance(), BalanceData{.pubHash = kPubHash,
                                                                                      .currencyId = currency,
                                                                                      .balance = amount,
                                                                                      .unconfirmedBalance = 0,
                                                                                      .lockBalance = 0,
                                                                                      .chargeBalance = 20,
                                                                                      .body = "{}"}));

        // The history columns hold ids without their first two characters, while the JSON bodies
        // keep the full form. Both forms are needed below.
        const QString me = kRuvId.mid(2);
        const QString other = kOtherRuvId.mid(2);
        // Builds the transfer input with the real encoder, so the detail sheet has a well-formed
        // call to decode. The amount is passed as decimal text.
        ruv_web3::Qtk20Struct payload(std::make_unique<ruv_web3::Qtk20Transfer>(
            kOtherRuvId, ruv_web3::BigInt(QStringLiteral("2500000000000000000").toStdString())));
        // The hex text is used bare in the history column; the JSON body of the call gets the 0x
        // prefix added.
        const QString input = ruv_web3::hexEncode(payload.encodeParameters());
        // The gas figures agree with the fee column of the plain transfers: 21000 gas at
        // 1000000000 is 21000000000000, which with 18 decimals is 0.000021.
        const QJsonObject sent{{"blockNumber", "1024"}, {"hash", "0x5e1d"},
                               {"from", kRuvId},        {"to", kOtherRuvId},
                               {"value", "12.5"},       {"gas", "21000"},
                               {"gasUsed", "21000"},    {"gasPrice", "1000000000"},
                               {"input", "0x"},         {"nonce", "7"},
                               {"status", 1},           {"workNodes", QJsonArray{"0x00000000000000010001"}}};
        // A copy of the plain transfer turned into a token call: the target becomes the contract
        // and the value 0, since the amount and the recipient travel in the input.
        QJsonObject call = sent;
        call["hash"] = "0xca11";
        call["type"] = "QTK";
        call["to"] = QStringLiteral("0x") + kTokenContract;
        call["value"] = "0";
        call["input"] = QStringLiteral("0x") + input;
        // The rows run from newest to oldest, so position 0 is the token call and position 1 the
        // transfer of 12.5. The tests rely on those positions, so a newer RUV row would shift
        // them. The last three rows reuse the JSON body of the 12.5 transfer; only their columns
        // differ, so a sheet opened on them would mix the two.
        QList<HistoryData> rows{
            historyRow("000000000001", "0xca11", me, kTokenContract, 0, 0.0001, 1, input, json(call),
                       utc("2026-12-16T09:30:00Z")),
            historyRow("000000000001", "0x5e1d", me, other, 12.5, 0.000021, 1, QString(), json(sent),
                       utc("2026-12-15T18:02:11Z")),
            historyRow("000000000001", "0xrew", "00010000000000030002", me, 3, 0, 1, QString(), json(sent),
                       utc("2026-12-14T00:00:00Z")),
            historyRow("000000000001", "0xfa11", me, other, 1, 0.000021, 0, QString(), json(sent),
                       utc("2026-12-13T12:00:00Z")),
            historyRow("000000000001", "0xrec", other, me, 250, 0, 1, QString(), json(sent),
                       utc("2026-12-12T08:15:00Z")),
        };
        // The numbers fit the columns of the row below: 750000000000000000 wei is 0.75 ether, and
        // 21000 gas at 20000000000 wei is 420000000000000 wei, or 0.00042 ether.
        const QJsonObject ether{{"blockNumber", "18000000"},
                                {"hash", "0xe1"},
                                {"nonce", "5"},
                                {"from", kEth},
                                {"to", kOtherEth},
                                {"value", "750000000000000000"},
                                {"gas", "21000"},
                                {"gasPrice", "20000000000"},
                                {"txreceipt_status", "1"},
                                {"input", "0x"},
                                {"gasUsed", "21000"}};
        rows << historyRow("010000000002", "0xe1", kOtherEth.mid(2), kEth.mid(2), 0.75, 0.00042, 1, QString(),
                           json(ether), utc("2026-12-16T10:00:00Z"));
        // Amounts are in satoshi and balance out: the input of 1300000 less the output of 1250000
        // leaves the fee of 50000. In the row's columns these become 0.0125 and 0.0005. The
        // sequence number does not fit a signed 32-bit integer, hence the 64-bit literal.
        const QJsonObject input0{{"prev_hash", "9f2c"},
                                 {"output_index", 1},
                                 {"script_type", "pay-to-pubkey-hash"},
                                 {"script", "76a914"},
                                 {"addresses", QJsonArray{kBtcOther}},
                                 {"output_value", 1300000},
                                 {"sequence", 4294967295LL},
                                 {"age", 820000}};
        const QJsonObject out0{{"value", 1250000},
                               {"script", "76a914"},
                               {"addresses", QJsonArray{kBtcMain}},
                               {"script_type", "pay-to-pubkey-hash"}};
        const QJsonObject bitcoin{{"block_hash", "0000000000000000000213c9"},
                                  {"block_height", 820001},
                                  {"block_index", 12},
                                  {"hash", "b7c4"},
                                  {"total", 1250000},
                                  {"fees", 50000},
                                  {"size", 191},
                                  {"confirmed", "2026-12-16T11:00:00Z"},
                                  {"confirmations", 3},
                                  {"inputs", QJsonArray{input0}},
                                  {"outputs", QJsonArray{out0}}};
        // The bitcoin row passes no value for the input column, where the rows of the other coins
        // pass a string.
        rows << historyRow("020000000003", "b7c4", kBtcOther, kBtcMain, 0.0125, 0.0005, 1, std::nullopt,
                           json(bitcoin), utc("2026-12-16T11:00:00Z"));
        // The lambda holds rows by reference, which works because runTask completes the batch
        // before populate returns.
        runTask(personal->batch(
            [&](auto& batch) { batch.insertAllOnConflictUpdate(personal->history(), rows); }));
    }

    // Searches the whole window again on each poll, because pages and sheets are created some time
    // after the action that opens them. Returns null when the time runs out, so callers have to
    // check the result.
    QQuickItem* waitFor(const QString& name, int timeoutMs = waitDeadlineMs())
    {
        // The outcome of the wait can be dropped: the lambda assigns the item on each try, so a
        // timeout leaves it null.
        QQuickItem* item = nullptr;
        (void)waitUntil([&] { return (item = findItem(window->contentItem(), name)) != nullptr; }, timeoutMs);
        return item;
    }

    // Opens the detail page of one coin and returns its model once history rows have arrived. It
    // returns null when the page does not appear. A page that appears but does not fill is
    // recorded as a failure, with ADD_FAILURE because fatal assertions cannot be used in a
    // function that returns a value.
    WalletDetailModel* openDetail(const QString& currencyId)
    {
        // Starting again from the intro route gives each call the same navigation stack, so
        // Screenshots can open one coin after another.
        window_objects::navigator().restart(QStringLiteral("/intro"));
        window_objects::navigator().push(QStringLiteral("/wallet_detail"),
                                         {{"pubHash", kPubHash}, {"currencyId", currencyId}});
        QQuickItem* view = waitFor(QStringLiteral("walletDetailView"));
        if (!view)
            return nullptr;
        // The cast gives null when the property holds no such model. The wait then fails at its
        // deadline, and the caller receives null as well.
        auto* model = qobject_cast<WalletDetailModel*>(view->property("model").value<QObject*>());
        // Every coin opened here has history rows: they come from a watched query.
        if (!waitUntil([&] { return model && model->ready() && model->history()->count() > 0; }))
            ADD_FAILURE() << "the detail of " << currencyId.toStdString() << " did not fill";
        return model;
    }

    // Members are destroyed in reverse order, so the folder has to come first: the engine goes
    // before it, then the fixture's hold on the databases, and the directory with their files
    // last.
    QTemporaryDir folder{ramFolderTemplate()};
    std::shared_ptr<ServicesDb> services = std::make_shared<ServicesDb>(Network::MAIN_NET, folder.path());
    std::shared_ptr<PersonalizeDb> personal =
        std::make_shared<PersonalizeDb>(Network::MAIN_NET, folder.path());
    QQmlApplicationEngine engine;
    // A plain pointer that the fixture does not delete; it stays null until startPhoneWindow
    // succeeds.
    QQuickWindow* window = nullptr;
    int deliverWatches = 0;
};

TEST_F(WalletDetailScreenTest, HistoryRowOpensItsDetailSheet)
{
    WalletDetailModel* model = openDetail(QStringLiteral("000000000001"));
    ASSERT_TRUE(model);
    QQuickItem* balance = waitFor(QStringLiteral("walletDetailBalance"));
    ASSERT_TRUE(balance);
    // The balance comes from a watched query.
    EXPECT_TRUE(waitUntil([&] {
        // Further decimals are cut, not rounded: 1234.5678 appears as 1,234.567, where rounding
        // would give 1,234.568.
        return balance->property("text").toString() == QStringLiteral("1,234.567");
    })) << balance->property("text").toString().toStdString();
    // The page turns the deep-link deliver watch on when it is built.
    EXPECT_TRUE(waitUntil([&] { return deliverWatches > 0; }));

    // Position 1 is the second newest RUV row, the plain transfer of 12.5.
    QQuickItem* row = waitFor(QStringLiteral("historyRow_1"));
    ASSERT_TRUE(row);
    tap(window, row);
    QQuickItem* sheet = waitFor(QStringLiteral("historyDetailSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->property("type").toString(), QStringLiteral("RUV"));
    // The loop over the lines below uses the same count, so both change together when the sheet
    // gains or loses a line.
    EXPECT_EQ(sheet->property("lines").toList().size(), 15);
    QQuickItem* amount = waitFor(QStringLiteral("historyDetailLine_7"));
    ASSERT_TRUE(amount);
    QQuickItem* value = findItem(amount, QStringLiteral("historyDetailValue"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->property("text").toString(), QStringLiteral("12.5 RUV"));
    // The copy and explorer buttons lie clear of the scroll bar.
    QQuickItem* scrollBar = waitFor(QStringLiteral("historyDetailScrollBar"));
    ASSERT_TRUE(scrollBar);
    // Both edges are compared in scene coordinates, since the bar and the buttons have different
    // parents.
    const qreal barLeft = scrollBar->mapToScene(QPointF(0, 0)).x();
    int buttons = 0;
    for (int i = 0; i < 15; ++i) {
        QQuickItem* line = waitFor(QStringLiteral("historyDetailLine_%1").arg(i));
        // Lines without a button, or with a hidden one, have nothing to measure and are skipped.
        QQuickItem* button = line ? findItem(line, QStringLiteral("historyDetailButton")) : nullptr;
        if (!button || !button->isVisible())
            continue;
        ++buttons;
        EXPECT_LE(button->mapToScene(QPointF(button->width(), 0)).x(), barLeft) << i;
    }
    // Without this check the loop would also pass if no button had been found.
    EXPECT_GT(buttons, 0);

    // The close icon closes the sheet.
    QQuickItem* close = waitFor(QStringLiteral("historyDetailCloseIcon"));
    ASSERT_TRUE(close);
    tap(window, close);
    // Closing is awaited, as the request may remain in the list for a moment after the tap.
    EXPECT_TRUE(waitUntil([] { return window_objects::overlay().openRequests().isEmpty(); }));
}

// Follows both buttons of the page in one test: first the receive sheet with its code, address and
// copy button, then, once that sheet is gone, the send sheet and the arguments it was opened with.
TEST_F(WalletDetailScreenTest, ReceiveSheetShowsTheQrCodeAndCopiesTheLink)
{
    WalletDetailModel* model = openDetail(QStringLiteral("000000000001"));
    ASSERT_TRUE(model);
    QQuickItem* receive = waitFor(QStringLiteral("walletDetailReceive"));
    ASSERT_TRUE(receive);
    tap(window, receive);
    QQuickItem* qr = waitFor(QStringLiteral("receiveQr"));
    ASSERT_TRUE(qr);
    // Image.Ready is 1.
    EXPECT_TRUE(waitUntil([&] { return qr->property("status").toInt() == 1; }));
    EXPECT_EQ(waitFor(QStringLiteral("receiveAddress"))->property("text").toString(), kRuvId);

    // Emptied first, so that text left by something else cannot pass for the copied link.
    QGuiApplication::clipboard()->clear();
    tap(window, waitFor(QStringLiteral("receiveCopy")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), model->shareText());

    // The send button opens the send sheet of this keystore and coin.
    for (int id : window_objects::overlay().openRequests())
        window_objects::overlay().close(id);
    // The receive sheet has to be gone and its animation over, or it could catch the tap meant for
    // the send button under it.
    ASSERT_TRUE(quick_find::waitAtRest(window));
    // The page has been built long before this point, so a single search without waiting is
    // enough.
    QQuickItem* send = findItem(window->contentItem(), QStringLiteral("walletDetailSend"));
    ASSERT_TRUE(send);
    EXPECT_TRUE(send->property("enabledTap").toBool());
    tap(window, send);
    QQuickItem* sendSheet = waitFor(QStringLiteral("sendSheet"));
    ASSERT_TRUE(sendSheet);
    // QML exposes the arguments as a plain QObject; the cast also checks that they have the
    // expected type.
    const auto* arguments =
        qobject_cast<SendSheetArguments*>(sendSheet->property("arguments").value<QObject*>());
    ASSERT_TRUE(arguments);
    EXPECT_FALSE(arguments->opening().keystore.pubHash().isEmpty());
    // The coin has to be the one whose page was opened, which shows that the page passed on its
    // own currency.
    EXPECT_EQ(arguments->opening().coin.currencyId, QStringLiteral("000000000001"));
    for (int id : window_objects::overlay().openRequests())
        window_objects::overlay().close(id);
}

// Writes the screenshots of docs/ when PEXLO_SCREENSHOT_DIR names a folder.
TEST_F(WalletDetailScreenTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    // The skip leaves the test body only; SetUp and TearDown still run.
    if (dir.isEmpty())
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    // Waiting for rest keeps half-finished transitions out of the pictures. A failed wait leaves
    // the lambda without saving, and the test goes on to the next picture.
    const auto shoot = [&](const QString& name) {
        ASSERT_TRUE(quick_find::waitAtRest(window));
        quick_find::saveWindow(window, dir, name);
    };
    // Closes whatever sheets are open and waits, so that the next picture does not show one fading
    // out.
    const auto closeSheets = [&] {
        for (int id : window_objects::overlay().openRequests())
            window_objects::overlay().close(id);
        ASSERT_TRUE(quick_find::waitAtRest(window));
    };
    // Each pass saves six pictures, twelve in all, with the theme at the end of the name, as in
    // wallet_detail_dark.
    for (bool dark : {false, true}) {
        // The theme is switched before the page opens, so the page is built under it.
        quick_find::useTheme(dark);
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        WalletDetailModel* model = openDetail(QStringLiteral("000000000001"));
        ASSERT_TRUE(model);
        shoot(QStringLiteral("wallet_detail") + theme);
        // The sheets are opened through the model, so the pictures do not depend on where a button
        // or row lies.
        model->openReceive();
        shoot(QStringLiteral("receive_sheet") + theme);
        closeSheets();
        // Position 0 is the token call, the RUV row with an encoded input, which gives the sheet
        // something to decode.
        model->openHistory(0);
        shoot(QStringLiteral("history_detail_platform") + theme);
        // The decoded listing at the end of the same sheet.
        if (QQuickItem* body = waitFor(QStringLiteral("historyDetailBody")))
            body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
        // The body is now scrolled to its end: contentY is the content height less the visible
        // height, so 1400 of content in a view of 600 would give 800.
        shoot(QStringLiteral("history_detail_platform_listing") + theme);
        closeSheets();
        model = openDetail(QStringLiteral("010000000002"));
        ASSERT_TRUE(model);
        model->openHistory(0);
        shoot(QStringLiteral("history_detail_ethereum") + theme);
        closeSheets();
        model = openDetail(QStringLiteral("020000000003"));
        ASSERT_TRUE(model);
        model->openHistory(0);
        shoot(QStringLiteral("history_detail_bitcoin") + theme);
        closeSheets();
    }
}

} // namespace
