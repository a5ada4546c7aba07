// The send sheet through its QML, with the send engine behind it and a fake
// platform node that receives the pushed transaction.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/quick_find.h"
#include "common/task_helpers.h"
#include "database/memory_db.h"
#include "keystore_files/keystore_files_fixture.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "screen/send/send_sheet_model.h"
#include "sheet_window_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/password_sheet_model.h"

using namespace sheets_test;
using ruv_web3::BigInt;

namespace {

// The same id goes into the stored balance row and into the coin handed to the sheet, so the
// sheet's balance lookup and the row meet on it.
const QString kRuv = QStringLiteral("000000000001");
const QString kPassword = QStringLiteral("send-pass");
// 66 characters, "0x" and 64 digits. The fake node answers a push with it, and the sheet's result
// is compared with it, so a match shows that the node's answer came back through the whole flow.
const QString kHash = "0x" + QString(64, 'b');
const QString kNodeRuvId = QStringLiteral("0x00000000000000990001");

CoinServiceInfo ruvCoin()
{
    CoinServiceInfo coin;
    coin.currencyId = kRuv;
    coin.dappSymbol = QStringLiteral("RUV");
    coin.dappType = QStringLiteral("RUV");
    return coin;
}

// A RUV sheet over a keystore holding 10 RUV, a fake node and the window's sheets.
struct SendWorld {
    // Fills the databases and the node before a sheet is opened. The keystore is written first and
    // then read back, so that its pubHash is the one the database holds; the balance row is filed
    // under that pubHash and the currency id.
    SendWorld()
    {
        AppLocalization::instance().setLocaleName(QStringLiteral("en"));
        databases.addKeystore(41, kPassword, QStringLiteral("Daily"), 0);
        // first() needs a non-empty list, which the addKeystore call above guarantees. The
        // keystore built by the member initializer is replaced here.
        keystore = runTask(readKeystoreList(*databases.servicesDb)).first();
        BalanceData balance;
        balance.pubHash = keystore.pubHash();
        balance.currencyId = kRuv;
        balance.balance = 10;
        balance.body = QStringLiteral("{}");
        runTask(databases.personalizeDb->insertOnConflictUpdate(databases.personalizeDb->balance(), balance));

        // Canned answers by method name: what the engine asks for before signing, then the hash
        // for the push. A test may call setResult again later to change an answer in mid-run.
        node.setResult("bgw_getMaterials",
                       QJsonObject{{"chainId", 2}, {"forkId", 7}, {"nodeId", kNodeRuvId}, {"nonce", "5"}});
        node.setResult("ruv_sendRawTransaction", kHash);
    }

    // The send, password and wallet sheets of `window` work with this world.
    void attach(SheetWindow& window)
    {
        // The factories capture this, so the world has to outlive the window. The tests declare
        // the world first, which makes the window go first at the end of the scope, and they
        // attach before opening a sheet because opening calls these factories.
        window.widgets().walletSheets = [this] { return databases.services(); };
        window.services().sendSheet = [this] { return sendServices(); };
        window.widgets().passwordSheet = [this] {
            return PasswordSheetServices{.store = store, .overlay = &window_objects::overlay()};
        };
    }
    // Also used without a window, by a test that drives the model directly. The chain services
    // carry raw pointers to this world's databases, so a model made from the result must be gone
    // before the world is.
    SendSheetServices sendServices()
    {
        SendSheetServices services;
        services.overlay = &window_objects::overlay();
        services.servicesDb = databases.servicesDb;
        services.personalizeDb = databases.personalizeDb;
        services.network = Network::TEST_NET;
        services.walletSite = QStringLiteral("wallet.example");
        // Reads the static flag when it is called, not when the services are built, so a change of
        // the flag reaches a model that already exists.
        services.debugMode = [] { return debug; };
        services.chainServices = [this] {
            send_flow::SendChainServices chain;
            chain.anyRuvService = [this] {
                // A new service for each request, pointed at the fake node's address, so no
                // traffic leaves the machine.
                return std::make_shared<ruv_web3::Web3Service>(node.baseUrl(), kNodeRuvId);
            };
            chain.personalizeDb = databases.personalizeDb.get();
            chain.memoryDb = &memoryDb;
            chain.network = Network::TEST_NET;
            return chain;
        };
        return services;
    }

    // The pushed transactions in the order in which the node received them. An empty list is the
    // proof, used by several tests, that nothing was sent.
    QList<QJsonObject> pushes() const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& call : node.calls())
            if (call.value("method").toString() == "ruv_sendRawTransaction")
                found.append(call);
        return found;
    }

    // Shared by all worlds, not reset by the constructor: a test that turns it on has to turn it
    // off again.
    static inline bool debug = false;
    // Members are initialized in this order, and later ones use earlier ones: preferences needs
    // the path of prefs, and store needs storage, preferences and databases. Moving one of them up
    // would hand out an object that does not exist yet.
    SheetDatabases databases;
    MemoryDb memoryDb;
    QTemporaryDir prefs;
    QSettings preferences{prefs.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
    MemorySecureStorage storage;
    std::shared_ptr<DeviceUnlockStore> store =
        std::make_shared<DeviceUnlockStore>(storage, preferences, *databases.servicesDb);
    // Only a starting value, with a password no test types; the constructor puts the stored
    // keystore in its place.
    ruv_keystore::Keystore keystore =
        keystore_files_test::makeKeystore(keystore_files_test::privateKey(41), kPassword, "x");
    fakes::FakeJsonRpcNode node;
};

// The RUV sheet opened for a recipient and an amount, its load done and its
// toasts gone, send ready to be pressed.
struct ReadySheet {
    // Opens with a recipient already filled in, so that the amount is the one thing a test still
    // has to vary.
    ReadySheet(SendWorld& world, SheetWindow& window, const QString& amount)
        : task(SendSheetModel::open(window_objects::overlay(), ruvCoin(), ruvCoin(), world.keystore,
                                    "0x00000000000012ab0099", amount)),
          sendButton(window.find(QStringLiteral("sendButton")))
    {
    }
    // Waits first for send to become pressable, then for the overlay to empty. Without the second
    // wait, a toast of the load could be mistaken for one caused by the test's own action. A
    // button that was not found gives false at once instead of a null access.
    bool ready() const
    {
        return sendButton && waitUntil([this] { return sendButton->property("enabledTap").toBool(); }) &&
               waitUntil([] { return !window_objects::overlay().visible(); });
    }
    // Declared before sendButton on purpose: members are initialized in declaration order, so the
    // sheet is opened before the button is looked for. A test moves the task out to wait for the
    // sheet's result.
    QCoro::Task<QVariant> task;
    QQuickItem* sendButton;
};

// The whole way by mouse and keyboard: recipient, amount, fee, summary, password, then the bytes
// the node received are decoded and compared field by field with what was typed.
TEST(SendSheetQml, TypedSendReachesTheNodeAndClosesWithTheHash)
{
    SendWorld world;
    SheetWindow window;
    world.attach(window);
    // The task starts running here and stays pending while the test clicks through the sheets; its
    // result is collected at the end. The recipient is empty and the amount "0", so both have to
    // be typed.
    auto sheet = SendSheetModel::open(window_objects::overlay(), ruvCoin(), ruvCoin(), world.keystore,
                                      QString(), QStringLiteral("0"));

    QQuickItem* balance = window.find(QStringLiteral("balanceText"));
    ASSERT_TRUE(balance);
    // The 10 comes from the stored row. The wait is needed because the sheet reads the database
    // asynchronously.
    ASSERT_TRUE(waitUntil([&] { return balance->property("text").toString() == "10 RUV"; }));
    QQuickItem* sendButton = window.find(QStringLiteral("sendButton"));
    ASSERT_TRUE(sendButton);
    EXPECT_FALSE(sendButton->property("enabledTap").toBool());
    // The load's toasts end before anything is typed.
    ASSERT_TRUE(waitUntil([] { return !window_objects::overlay().visible(); }));

    // Typed without "0x" because the field supplies the prefix itself; the summary further down is
    // expected to show it.
    window.type(window.find(QStringLiteral("input_address")), QStringLiteral("00000000000012ab0099"));
    QQuickItem* amount = window.find(QStringLiteral("input_amount"));
    // Selects the initial "0" so that typing replaces it. Otherwise the digits would be added to
    // the zero already there.
    QMetaObject::invokeMethod(amount, "selectAll");
    window.type(amount, QStringLiteral("1.5"));
    EXPECT_EQ(amount->property("text").toString(), "1.5");

    // The fee: open the drop-down and take the normal option.
    window.click(window.find(QStringLiteral("feeBox")));
    QQuickItem* option = window.find(QStringLiteral("feeOption0"));
    ASSERT_TRUE(option);
    window.click(option);
    // Clicking before send is enabled would do nothing, and the search for the summary would then
    // fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return sendButton->property("enabledTap").toBool(); }));
    window.click(sendButton);

    // The summary shows what is signed; "ok" goes on.
    QQuickItem* summaryAmount = window.find(QStringLiteral("summaryAmount"));
    ASSERT_TRUE(summaryAmount);
    EXPECT_EQ(summaryAmount->property("text").toString(), "1.5 RUV");
    EXPECT_EQ(window.find(QStringLiteral("summaryTo"))->property("text").toString(),
              QStringLiteral("0x00000000000012ab0099"));
    window.click(window.find(QStringLiteral("summaryOk")));
    // The summary has to be gone before the password sheet is used, or the next clicks could meet
    // a sheet that is still closing.
    window.waitClosed();

    QQuickItem* password = window.find(QStringLiteral("passwordField"));
    ASSERT_TRUE(password);
    window.type(password, kPassword);
    window.click(window.find(QStringLiteral("enterButton")));

    // Runs the event loop until signing and pushing are done. The task is moved because a QCoro
    // task cannot be copied.
    EXPECT_EQ(runTask(std::move(sheet)), QVariant(kHash));
    const QList<QJsonObject> pushed = world.pushes();
    // Exactly one push: none would mean nothing was sent, two that the amount went out twice. It
    // is an ASSERT because first() below needs an element.
    ASSERT_EQ(pushed.size(), 1);
    // The first parameter is the signed transaction as "0x" and hex digits; mid(2) takes off the
    // prefix, which is not part of the hex data.
    const QByteArray raw =
        ruv_web3::hexDecode(pushed.first().value("params").toArray().at(0).toString().mid(2));
    const ruv_web3::RlpItem item = ruv_web3::decodeRlp(raw);
    // The fields are read by position, so the count is settled first. Position 0 is compared with
    // the keystore's own id, 4 with the recipient and 5 with the amount, the ids without their
    // "0x".
    ASSERT_EQ(item.list().size(), 13u);
    EXPECT_EQ(ruv_web3::hexEncode(item.list().at(0).bytes()), world.keystore.getRuvId().mid(2));
    EXPECT_EQ(ruv_web3::hexEncode(item.list().at(4).bytes()), QStringLiteral("00000000000012ab0099"));
    // 1.5 RUV in the smallest unit, with 18 decimals: 1.5 * 10^18 = 1500000000000000000.
    EXPECT_EQ(ruv_web3::bytesToBigInt(item.list().at(5).bytes()), BigInt("1500000000000000000"));
    // The product is 100000000000, too large for a 32-bit int, so the multiplication starts from a
    // BigInt.
    EXPECT_EQ(ruv_web3::bytesToBigInt(item.list().at(2).bytes()), BigInt(100) * 1000000000);
    // The recipient is in the address book.
    EXPECT_TRUE(
        runTask(world.databases.personalizeDb->findAddress(kRuv, "00000000000012ab0099").getSingleOrNull())
            .has_value());
}

// The balance does not cover the amount: said beside the amount as soon as it is
// known, until the amount changes; send cannot be pressed; nothing is signed.
TEST(SendSheetQml, AnAmountAboveTheBalanceIsRefusedBesideItsField)
{
    SendWorld world;
    SheetWindow window;
    world.attach(window);
    // Send is enabled with this recipient and the amount "0", so when it is disabled later, the
    // typed amount is the cause.
    ReadySheet sheet(world, window, QStringLiteral("0"));
    ASSERT_TRUE(sheet.ready());
    QQuickItem* sendButton = sheet.sendButton;
    QQuickItem* amount = window.find(QStringLiteral("input_amount"));
    // With the "0" selected, the field ends up holding exactly "11", one more than the 10 RUV in
    // the database.
    QMetaObject::invokeMethod(amount, "selectAll");
    window.type(amount, QStringLiteral("11")); // more than the balance
    QQuickItem* error = window.find(QStringLiteral("amountError"));
    ASSERT_TRUE(error);
    ASSERT_TRUE(waitUntil([&] {
        return error->property("text").toString() == AppLocalization::tr("wallet_send_insufficient_balance");
    }));
    EXPECT_FALSE(sendButton->property("enabledTap").toBool());
    // Pressed although it is disabled, to show that the click itself has no effect. The search
    // below is given a short wait, since it is expected to find nothing.
    window.click(sendButton);
    EXPECT_FALSE(window.find(QStringLiteral("summarySheet"), 300));
    EXPECT_FALSE(window_objects::overlay().visible()) << "no toast: the reason stays beside the field";
    // Still there a while later; gone once the amount changes.
    QTest::qWait(1500); // nothing happens meanwhile
    EXPECT_TRUE(error->isVisible());
    // The key goes to the item with active focus, and the click on send may have moved it.
    // Backspace turns "11" into "1", which 10 RUV covers, so the message goes and send comes back.
    amount->forceActiveFocus();
    QTest::keyClick(window.window(), Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return error->property("text").toString().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return sendButton->property("enabledTap").toBool(); }));
    EXPECT_TRUE(world.pushes().isEmpty());
    window.click(window.find(QStringLiteral("sheetClose")));
    // Closing by the button ends the task with the text "onClose"; a finished send ends it with
    // the hash instead.
    EXPECT_EQ(runTask(std::move(sheet.task)), QVariant(QStringLiteral("onClose")));
}

// Pasted or dropped into the recipient field, a text is never rewritten into
// another address: the blanks around a pasted line go; a text holding one link of
// this wallet (the wallet's own share text, a link in a sentence) fills recipient
// and amount; anything else stays as it was given, is refused beside the field,
// and never reaches the summary. What does reach it is exactly what the field
// shows.
TEST(SendSheetQml, PastedRecipientsAreReadOrRefusedNeverRewritten)
{
    SendWorld world;
    SheetWindow window;
    world.attach(window);
    // No recipient at the start, so what the field shows later comes from the edits in the loop.
    auto sheet = SendSheetModel::open(window_objects::overlay(), ruvCoin(), ruvCoin(), world.keystore,
                                      QString(), QStringLiteral("0"));
    QQuickItem* sendButton = window.find(QStringLiteral("sendButton"));
    QQuickItem* field = window.find(QStringLiteral("input_address"));
    QQuickItem* amount = window.find(QStringLiteral("input_amount"));
    ASSERT_TRUE(sendButton && field && amount);
    ASSERT_TRUE(waitUntil([] { return !window_objects::overlay().visible(); }));
    QMetaObject::invokeMethod(amount, "selectAll");
    // A valid amount from the start, so that a disabled send in the refused cases is due to the
    // recipient. The cases with a link then overwrite it.
    window.type(amount, QStringLiteral("1"));

    // The expected message is built from the translation with its placeholders filled in: the
    // coin's symbol and the name of the test network, the network the world's services use.
    const QString refused = AppLocalization::tr("wallet_send_not_an_address")
                                .replace("{coin}", "RUV")
                                .replace("{network}", AppLocalization::tr("network_name_test"));
    const QString ruv = QStringLiteral("00000000000012ab0099");
    // One edit and what must follow from it: the text the field shows, the amount field's content,
    // and whether the recipient is taken without a message.
    struct Case {
        const char* name;
        QString pasted;
        QString shown;
        QString amount; // "" : unchanged
        bool accepted;
    };
    // The host is the walletSite of the services and wid is the sheet's own coin. v is the amount
    // in hex in the smallest unit: 1bc16d674ec80000 is 2 * 10^18, so 2 RUV, and 29a2241af62c0000
    // in the next link is 3 * 10^18, so 3 RUV.
    const QString twoRuv = "https://wallet.example/share?wid=000000000001&t=" + ruv + "&v=1bc16d674ec80000";
    const QString threeRuv = "https://wallet.example/share?wid=000000000001&t=" + ruv + "&v=29a2241af62c0000";
    // The order matters at the end: the last case must be an accepted one, since the field and the
    // amount it leaves behind go on to the summary, which is expected to show 2 RUV.
    const Case cases[] = {
        {"address of another chain", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
         "1BoatSLRHtKNngkdXEeobR76b53LETtpyT", "", false},
        {"address with a typo", "0x0000000000001zab0099", "0x0000000000001zab0099", "", false},
        {"one digit too many", "0x" + ruv + "7", "0x" + ruv + "7", "", false},
        {"blank inside", "0x0000000000 0012ab0099", "0x0000000000 0012ab0099", "", false},
        {"trailing space", "0x" + ruv + " ", "0x" + ruv, "", true},
        {"trailing line break", "0x" + ruv + "\n", "0x" + ruv, "", true},
        {"tabs around", "\t0x" + ruv + "\t", "0x" + ruv, "", true},
        {"two links", twoRuv + " or " + threeRuv, twoRuv + " or " + threeRuv, "", false},
        {"link inside a sentence", "Please pay me here: " + threeRuv + ". Thanks!", "0x" + ruv, "3", true},
        {"the wallet's own share text",
         twoRuv + "\n" + AppLocalization::tr(QStringLiteral("wallet_share_url_share_message")), "0x" + ruv,
         "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMetaObject::invokeMethod(field, "selectAll");
        // Each case starts from an emptied field, so nothing of the previous text can take part in
        // the next reading.
        QMetaObject::invokeMethod(field, "remove", Q_ARG(int, 0),
                                  Q_ARG(int, field->property("text").toString().size()));
        // One edit that brings the whole text at the caret, as a paste or a drop does
        // (behind the "0x" the emptied field shows).
        QMetaObject::invokeMethod(field, "insert", Q_ARG(int, field->property("cursorPosition").toInt()),
                                  Q_ARG(QString, c.pasted));
        // Compared without waiting: the field has to show its final text as soon as the edit
        // returns.
        EXPECT_EQ(field->property("text").toString(), c.shown);
        if (!c.amount.isEmpty())
            EXPECT_EQ(amount->property("text").toString(), c.amount);
        if (c.accepted)
            EXPECT_TRUE(waitUntil([&] {
                // Looked up anew on each poll and without waiting, because the item may be missing
                // altogether while there is no message. Missing and hidden both count as no
                // message.
                QQuickItem* error = window.find(QStringLiteral("recipientError"), 0);
                return !error || !error->isVisible();
            }));
        if (!c.accepted) {
            // Shown only while there is something to say.
            QQuickItem* error = window.find(QStringLiteral("recipientError"));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->property("text").toString(), refused);
            // While the layout is still moving, the click could land beside the button, and the
            // missing summary would then prove nothing.
            ASSERT_TRUE(quick_find::waitAtRest(window.window()));
            EXPECT_FALSE(sendButton->property("enabledTap").toBool());
            window.click(sendButton);
            EXPECT_FALSE(window.find(QStringLiteral("summarySheet"), 300));
        }
    }
    // The link's recipient and amount reach the summary unchanged.
    EXPECT_FALSE(window.find(QStringLiteral("recipientError"), 200));
    window.click(window.find(QStringLiteral("feeBox")));
    window.click(window.find(QStringLiteral("feeOption0")));
    ASSERT_TRUE(waitUntil([&] { return sendButton->property("enabledTap").toBool(); }));
    window.click(sendButton);
    QQuickItem* summaryTo = window.find(QStringLiteral("summaryTo"));
    ASSERT_TRUE(summaryTo);
    EXPECT_EQ(summaryTo->property("text").toString(), "0x" + ruv);
    EXPECT_EQ(window.find(QStringLiteral("summaryAmount"))->property("text").toString(), "2 RUV");
    window.click(window.find(QStringLiteral("sheetClose")));
    window.waitClosed();
    // The password sheet comes next; closing it stops the send.
    if (QQuickItem* passwordClose = window.find(QStringLiteral("sheetClose"), 3000))
        window.click(passwordClose);
    // The right password was never typed, so nothing could be signed and the node must not have
    // seen a push.
    EXPECT_TRUE(world.pushes().isEmpty());
}

// A wrong password keeps the password sheet open, empties its field and says
// whose password it is not, under the field; the right one goes on to the push.
TEST(SendSheetQml, WrongPasswordKeepsThePasswordSheetWithItsMessage)
{
    SendWorld world;
    SheetWindow window;
    world.attach(window);
    ReadySheet sheet(world, window, QStringLiteral("1"));
    ASSERT_TRUE(sheet.ready());
    // Enter in the amount field sends.
    QQuickItem* amount = window.find(QStringLiteral("input_amount"));
    // The key event goes to whatever has active focus, so the amount field must have it before
    // Return is pressed.
    amount->forceActiveFocus();
    QTest::keyClick(window.window(), Qt::Key_Return);
    window.click(window.find(QStringLiteral("summaryOk")));
    window.waitClosed();

    QQuickItem* password = window.find(QStringLiteral("passwordField"));
    ASSERT_TRUE(password);
    window.type(password, QStringLiteral("wrong-pass"));
    window.click(window.find(QStringLiteral("enterButton")));
    QQuickItem* wrong = window.find(QStringLiteral("wrongPasswordText"));
    ASSERT_TRUE(wrong);
    // The keystore's name takes the place of {detail}, here "Daily", so the message says which
    // password was expected.
    const QString expected = AppLocalization::tr("wallet_send_input_password_check_error_for")
                                 .replace("{detail}", world.keystore.name());
    // The check of the password runs asynchronously, so the text may arrive some time after the
    // click. On failure the text actually shown is printed.
    ASSERT_TRUE(waitUntil([&] { return wrong->property("text").toString() == expected; }))
        << wrong->property("text").toString().toStdString();
    EXPECT_TRUE(window.find(QStringLiteral("passwordSheet"), 100));
    // The same item as before is read, so this also shows that the sheet was not replaced by a new
    // one.
    EXPECT_EQ(password->property("text").toString(), QString());
    EXPECT_TRUE(world.pushes().isEmpty());
    window.shoot(QStringLiteral("sheet_password_wrong"));

    // Typed without selecting anything first, which works because the field was emptied; leftovers
    // of "wrong-pass" would make this password wrong too.
    window.type(password, kPassword);
    EXPECT_FALSE(wrong->isVisible()) << "typing again clears the message";
    window.click(window.find(QStringLiteral("enterButton")));
    EXPECT_EQ(runTask(std::move(sheet.task)), QVariant(kHash));
    // One push for two attempts: the wrong password did not reach the node.
    EXPECT_EQ(world.pushes().size(), 1);
}

// With the keyboard: from the recipient, Tab goes to the amount, the fee and send,
// never stopping on the picker or refresh buttons.
TEST(SendSheetQml, TabGoesFromRecipientToAmountFeeAndSend)
{
    SendWorld world;
    SheetWindow window;
    world.attach(window);
    ReadySheet sheet(world, window, QStringLiteral("1"));
    ASSERT_TRUE(sheet.ready());
    QQuickItem* recipient = window.find(QStringLiteral("input_address"));
    recipient->forceActiveFocus();
    // Each Tab must land on the next name in this list. A stop at another named control in between
    // shifts the sequence and fails the comparison.
    const QStringList order{"input_amount", "feeBox", "sendButton"};
    for (const QString& next : order) {
        QTest::keyClick(window.window(), Qt::Key_Tab);
        // Focus may sit on an unnamed item inside a control, so the loop climbs to the nearest
        // ancestor with an object name. It ends with null if there is none, which the ASSERT
        // catches.
        QQuickItem* focused = window.window()->activeFocusItem();
        // A field's inner editor, or the control itself.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentItem();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName(), next);
    }
    window.click(window.find(QStringLiteral("sheetClose")));
    EXPECT_EQ(runTask(std::move(sheet.task)), QVariant(QStringLiteral("onClose")));
}

// Drives the model without a window: picked texts are applied directly, and sendAll computes the
// amount from the balance the node reports.
TEST(SendSheetModel, PickedTextsAndSendAll)
{
    SendWorld world;
    // Set before the model is made, since the send-all control is expected to show with this flag
    // on.
    SendWorld::debug = true;
    SendSheetModel model(world.sendServices());
    // The same values that open() takes, in the same order. They have to be set before start(),
    // which loads the sheet from them.
    model.setOpening({ruvCoin(), ruvCoin(), world.keystore, QString(), QStringLiteral("0")});
    QSignalSpy recipient(&model, &SendSheetModel::recipientFieldSet);
    // Attached before start() so that no signal is missed. Only the last one is checked, since the
    // load may set the field as well.
    QSignalSpy amount(&model, &SendSheetModel::amountFieldSet);
    model.start();
    // The fee is loaded asynchronously; index 0 being selected means that an option has arrived,
    // which the steps below rely on.
    ASSERT_TRUE(waitUntil([&] { return model.selectedFeeIndex() == 0; }));
    EXPECT_TRUE(model.showSendAll());
    EXPECT_EQ(model.amountText(), "0");

    // 20 hex digits without a prefix are taken, and the model adds the "0x".
    EXPECT_TRUE(model.applyPickedText(QStringLiteral("0123456789abcdef0123")));
    EXPECT_EQ(model.recipientText(), "0x0123456789abcdef0123");
    // A link for another chain is refused and the earlier recipient stays. This differs from a
    // paste into the field, where the refused text itself remains visible.
    EXPECT_FALSE(model.applyPickedText(QStringLiteral("ethereum:0x") + QString(40, 'a')));
    EXPECT_EQ(model.recipientText(), "0x0123456789abcdef0123");
    EXPECT_FALSE(model.recipientError().isEmpty()) << "said beside the field";

    // Hex for 10^18 in the smallest unit. The database still says 10 RUV, so the result shows
    // which source sendAll uses: 0.9951 is 1 minus 0.0049 held back, which could not come from the
    // stored 10.
    world.node.setResult("ruv_getBalance", "0xde0b6b3a7640000"); // 1 RUV
    model.sendAll();
    ASSERT_TRUE(waitUntil([&] { return model.amountText() == "0.995100000"; }));
    EXPECT_EQ(amount.last().at(0).toString(), "0.995100000");
    SendWorld::debug = false;
}

// The sheet's own failure paths: no fee option at all keeps the sheet with
// "wallet_send_service_unavailable"; Bitcoin outputs that cannot be read, while
// the fee loads or when sending, close it with nothing.
TEST(SendSheetModel, FeeAndOutputFailuresAreShownOrCloseTheSheet)
{
    SendWorld world;
    fakes::FakeHttpServer provider;
    // Bitcoin's fee source works in all the cases, so their failures come from the outputs alone.
    provider.on("/api/v1/fees/recommended", [](const fakes::Request&) {
        return fakes::Reply::json(QJsonObject{{"fastestFee", 30}, {"halfHourFee", 25}, {"hourFee", 20}});
    });
    // Points the Bitcoin fee address of the test network at the local server. It must be in place
    // before a model starts loading its fee.
    loadApiListFromJson(
        QJsonDocument(QJsonObject{{"bitcoin", QJsonObject{{"feeApi", provider.baseUrl()}}}}).toJson(),
        Network::TEST_NET);
    const QString myAddress = world.keystore.getBitcoin(false);
    BalanceData balance;
    balance.pubHash = world.keystore.pubHash();
    balance.currencyId = QStringLiteral("020000000003");
    // The same sum as the single output below: 500000 / 10^8 = 0.005 BTC. Sending 0.001 leaves
    // room for the fee.
    balance.balance = 0.005;
    balance.body = QStringLiteral("{}");
    runTask(world.databases.personalizeDb->insertOnConflictUpdate(world.databases.personalizeDb->balance(),
                                                                  balance));
    CoinServiceInfo bitcoin;
    bitcoin.currencyId = QStringLiteral("020000000003");
    bitcoin.dappSymbol = QStringLiteral("BTC");
    // With a contract set, the fee depends on a node, and the node address used below has no
    // listener, so no option can load.
    CoinServiceInfo token = ruvCoin();
    token.currencyId = QStringLiteral("000000000010");
    token.contract = QStringLiteral("00000000000000990001");

    // Which step breaks: the fee of the token, the outputs during the load, or the outputs after a
    // load that went well.
    enum class Failing { FeeSource, OutputsAtLoad, OutputsAtSend };
    struct Case {
        const char* name;
        CoinServiceInfo coin;
        Failing failing;
        QString toastKey;
        bool closes;
    };
    const Case cases[] = {
        {"no fee option loads", token, Failing::FeeSource, "wallet_send_service_unavailable", false},
        {"outputs unreadable while the fee loads", bitcoin, Failing::OutputsAtLoad,
         "wallet_send_api_not_responding", true},
        {"outputs unreadable at the send", bitcoin, Failing::OutputsAtSend, "wallet_send_api_not_responding",
         true},
    };
    OverlayService& overlay = window_objects::overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured by reference below, so changing it later changes what the next reading of the
        // outputs does.
        bool outputsReadable = c.failing != Failing::OutputsAtLoad;
        SendSheetServices services;
        services.overlay = &window_objects::overlay();
        services.servicesDb = world.databases.servicesDb;
        services.personalizeDb = world.databases.personalizeDb;
        services.network = Network::TEST_NET;
        services.chainServices = [&] {
            send_flow::SendChainServices chain;
            // Nothing listens there: the token's contract cannot be read.
            chain.anyRuvService = [] {
                return std::make_shared<ruv_web3::Web3Service>(QStringLiteral("http://127.0.0.1:1"),
                                                               kNodeRuvId);
            };
            chain.readUnspents = [&outputsReadable,
                                  myAddress](QString) -> QCoro::Task<QList<btc::BTCTxUnspent>> {
                // Thrown inside a coroutine, so the exception is kept in the task and appears
                // where the caller awaits it, as a failed request would.
                if (!outputsReadable)
                    throw btc::APINotResponding();
                btc::BTCTxUnspent output;
                output.txHash = QString(64, '7');
                output.txOutputN = 0;
                output.value = 500000;
                // The standard pay-to-public-key-hash script. The 14 in hex announces 20 bytes, so
                // mid(1) drops the version byte in front of the hash.
                output.script = "76a914" +
                                ruv_web3::hexEncode(btc::Base58Check::base58ToBytes(myAddress).mid(1)) +
                                "88ac";
                co_return QList<btc::BTCTxUnspent>{output};
            };
            chain.personalizeDb = world.databases.personalizeDb.get();
            chain.network = Network::TEST_NET;
            return chain;
        };
        SendSheetModel model(services);
        model.setOpening({c.coin, c.coin, world.keystore,
                          QStringLiteral("mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn"), QStringLiteral("0.001")});
        // Attached before start(), because in one case the sheet already asks to be closed during
        // the load.
        QSignalSpy closed(&model, &SendSheetModel::closeRequested);
        model.start();
        if (c.failing == Failing::OutputsAtSend) {
            // The load has to succeed and its toasts have to end first. Only then are the outputs
            // made unreadable, so the error that follows belongs to send().
            ASSERT_TRUE(waitUntil([&] { return model.canSend(); }));
            ASSERT_TRUE(waitUntil([&] { return !overlay.visible(); }));
            outputsReadable = false;
            model.send();
        }
        // Both conditions are needed: the kind alone may describe a toast that has already gone,
        // and visible alone may be a toast of another kind.
        ASSERT_TRUE(waitUntil([&] { return overlay.kind() == OverlayService::Error && overlay.visible(); }));
        EXPECT_EQ(overlay.text(), AppLocalization::tr(c.toastKey));
        if (c.closes) {
            ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
            // Closed with a null value, which tells a failure apart from "onClose" and from a
            // hash.
            EXPECT_TRUE(closed.first().at(0).isNull());
        } else {
            // Gives a mistaken close time to happen before the count is checked.
            QTest::qWait(200); // nothing happens meanwhile
            EXPECT_EQ(closed.count(), 0);
            EXPECT_TRUE(model.feeOptions().isEmpty());
            EXPECT_FALSE(model.canSend());
        }
        // The overlay is shared by the cases. A toast left standing would satisfy the next case's
        // wait at once, before its own failure had occurred.
        runTask(overlay.dismiss());
    }
}

} // namespace
