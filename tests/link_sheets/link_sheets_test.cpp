// Links through the window's sheets: a payment link opens the send sheet with
// what it carries, and a service's request reaches the consent sheet, where only
// a confirmation (and the password) signs anything.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

#include "app/window_objects.h"
#include "app/wiring_ext.h"
#include "app/wiring_links.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "database/services_db.h"
#include "extinterface/ext_flow_fixture.h"
#include "flows/device_unlock/device_unlock_store.h"
#include "flows/link/link_dispatcher.h"
#include "keystore_files/keystore_files_fixture.h"
#include "screen/send/send_sheet_model.h"
#include "sheets/sheet_window_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/password_sheet_model.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"

using namespace sheets_test;
using extinterface::FlowOutcome;

namespace {

// Serves both as the send sheet's wallet site and as the dispatcher's wallet host, and the share
// link below is built from it, so the three agree.
const QString kWalletHost = QStringLiteral("wallet.example");
const QString kPassword = QStringLiteral("correct horse"); // the ext fixture's wallet
const QByteArray kRecipient = QByteArray::fromHex("00000000000000b0b001");
// A made-up value with the shape of a transaction hash, 0x and 64 hex digits. It is easy to
// recognise when the service's reply is shown to the user.
const QString kHash64 = QStringLiteral("0x") + QString(64, QLatin1Char('d'));

// What the dispatcher showed.
struct Shown {
    QStringList errors;
    QStringList successes;
};

// Builds the dispatcher's actions: the send sheet is the window's real one, toasts finish at once
// without a trace, and errors and successes are collected. The lambdas keep a reference to the
// given record, so it must outlive the dispatcher that uses them.
link_flow::LinkActions recordingActions(Shown& shown)
{
    link_flow::LinkActions actions;
    actions.openSendSheet = ext_wiring::openSendSheet;
    actions.showToast = [](QString, int) -> QCoro::Task<> { co_return; };
    actions.showError = [&shown](QString text, int) { shown.errors << text; };
    actions.showSuccess = [&shown](QString text, int) { shown.successes << text; };
    actions.translate = [](const QString& key) { return AppLocalization::tr(key); };
    return actions;
}

// Wraps an object in a shared_ptr whose deleter does nothing, for interfaces that ask for shared
// ownership of something the fixture already owns. The copies do not keep the object alive, so
// none may be used after its owner is gone.
template <typename T> std::shared_ptr<T> notOwned(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// Stores a coin row whose columns and JSON body carry the same id, symbol and contract. A coin
// without a contract, such as RUV here, gets no contract member in the body at all, instead of an
// empty one.
void storeCoin(ServicesDb& db, const QString& currencyId, const QString& symbol, const QString& contract = {})
{
    QJsonObject body{{"currencyId", currencyId}, {"dapp_symbol", symbol}, {"dapp_type", symbol}};
    if (!contract.isEmpty())
        body.insert("contract", contract);
    CoinInfoData row;
    row.currencyId = currencyId;
    row.symbol = symbol;
    row.networkSymbol = QStringLiteral("RUV");
    row.contract = contract;
    row.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    runTask(db.insertOnConflictUpdate(db.coinInfo(), row));
}

// ---- payment links ------------------------------------------------------------------------

TEST(LinkSendSheet, PaymentLinksOpenTheSendSheetWithTheirRecipientCoinAndAmount)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    SheetDatabases databases;
    databases.addKeystore(41, QStringLiteral("pw"), QStringLiteral("Daily"), 0);
    const ruv_keystore::Keystore keystore = runTask(readKeystoreList(*databases.servicesDb)).first();
    storeCoin(*databases.servicesDb, QStringLiteral("000000000001"), QStringLiteral("RUV"));
    storeCoin(*databases.servicesDb, QStringLiteral("00000000a001"), QStringLiteral("QTK"),
              QStringLiteral("00000000000000c0ffee"));
    // One balance for each coin, filed under the keystore's public hash, so that the sheet can
    // show "10 RUV" or "10 QTK" depending on the coin the link names.
    for (const QString& currencyId : {QStringLiteral("000000000001"), QStringLiteral("00000000a001")}) {
        BalanceData balance;
        balance.pubHash = keystore.pubHash();
        balance.currencyId = currencyId;
        balance.balance = 10;
        balance.body = QStringLiteral("{}");
        runTask(databases.personalizeDb->insertOnConflictUpdate(databases.personalizeDb->balance(), balance));
    }
    SheetWindow window(databases);
    window.services().sendSheet = [&databases] {
        SendSheetServices services;
        services.overlay = &window_objects::overlay();
        services.servicesDb = databases.servicesDb;
        services.personalizeDb = databases.personalizeDb;
        services.walletSite = kWalletHost;
        // Default-constructed services are enough, because the test opens and closes the sheet but
        // does not send from it.
        services.chainServices = [] { return send_flow::SendChainServices(); };
        return services;
    };
    Shown shown;
    link_flow::LinkServices services;
    services.servicesDb = [&databases] { return databases.servicesDb; };
    services.walletHost = [] { return kWalletHost; };
    services.deepLinkHost = [] { return QStringLiteral("link.example"); };
    services.actions = recordingActions(shown);
    link_flow::LinkDispatcher dispatcher(std::move(services));

    const QString oneAndHalf = QStringLiteral("14d1120d7b160000"); // 1.5 × 10^18
    // Amounts travel as hexadecimal counts of the smallest unit, 10^-18 of a coin: de0b6b3a7640000
    // is 10^18 units and shows as 1. Values and recipients appear both with and without 0x, and
    // the recipient field shows the prefix in either case.
    const struct {
        const char* name;
        QString link;
        QString currencyId;
        QString recipient;
        QString amount;
        QString balance;
    } cases[] = {
        {"transaction link",
         "ruvelant://transaction?wid=000000000001&t=0x00000000000012ab0099&v=0x" + oneAndHalf, "000000000001",
         "0x00000000000012ab0099", "1.5", "10 RUV"},
        {"contract link with the long names",
         "ruvelant://contract?walletId=00000000a001&to=00000000000012ab0099&value=" + oneAndHalf,
         "00000000a001", "0x00000000000012ab0099", "1.5", "10 QTK"},
        {"share link of the wallet site",
         "https://" + kWalletHost + "/share?wid=000000000001&t=00000000000012ab0099&v=de0b6b3a7640000",
         "000000000001", "0x00000000000012ab0099", "1", "10 RUV"},
        // Every digit reaches the field, beyond what a floating-point value holds.
        {"amount of 19 significant digits",
         "ruvelant://transaction?wid=000000000001&t=0x00000000000012ab0099&v=0xf9751ff4d94f34e",
         "000000000001", "0x00000000000012ab0099", "1.123456789012345678", "10 RUV"},
        {"large amount grouped",
         "ruvelant://transaction?wid=000000000001&t=0x00000000000012ab0099&v=0x" +
             QStringLiteral("3635c9adc5dea00001"), // 1000 RUV + 1 unit
         "000000000001", "0x00000000000012ab0099", "1,000.000000000000000001", "10 RUV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link's task completes once the sheet has been opened and does not wait for it to
        // close, unlike the service requests further down.
        EXPECT_TRUE(runTask(dispatcher.urlInterceptor(c.link)));
        QQuickItem* sheet = window.find(QStringLiteral("sendSheet"));
        ASSERT_TRUE(sheet);
        const auto* arguments =
            qobject_cast<SendSheetArguments*>(sheet->property("arguments").value<QObject*>());
        // Fatal, because a failed cast gives null and the next checks dereference it.
        ASSERT_TRUE(arguments);
        EXPECT_EQ(arguments->opening().coin.currencyId, c.currencyId);
        // The link names no keystore; the sheet opens with the only one stored.
        EXPECT_EQ(arguments->opening().keystore, keystore);
        EXPECT_EQ(window.find(QStringLiteral("input_address"))->property("text").toString(), c.recipient);
        EXPECT_EQ(window.find(QStringLiteral("input_amount"))->property("text").toString(), c.amount);
        QQuickItem* balance = window.find(QStringLiteral("balanceText"));
        // The balance is polled because it may be filled in later than the fields that come
        // straight from the link.
        EXPECT_TRUE(waitUntil([&] { return balance->property("text").toString() == c.balance; }))
            << balance->property("text").toString().toStdString();
        window.click(window.find(QStringLiteral("sheetClose")));
        // The window is shared by all cases. Without this wait, the next case could find the
        // outgoing sheet and read the previous link's values.
        window.waitClosed();
    }
    // Checked once after the loop, as errors from all the cases gather in the same record.
    EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join(" | ").toStdString();
}

// The composition root connects the pages' keystore choice to the selector.
TEST(LinkSendSheet, APagesKeystoreChoiceOpensTheKeystoreSelector)
{
    SheetDatabases databases;
    databases.addKeystore(41, QStringLiteral("pw"), QStringLiteral("Daily"), 0);
    databases.addKeystore(42, QStringLiteral("pw"), QStringLiteral("Savings"), 1);
    const QList<ruv_keystore::Keystore> stored = runTask(readKeystoreList(*databases.servicesDb));
    SheetWindow window(databases);
    const auto links = std::make_shared<link_wiring::LinkRouting>(ext_wiring::windowLinkTargets());
    // The task starts here and stays pending while the row is clicked. Running it to its end first
    // would block the test, since nothing would be left to make the choice.
    auto picked = links->pickKeystore();
    QQuickItem* row = window.find(QStringLiteral("keystoreRow1"));
    ASSERT_TRUE(row);
    window.click(row);
    const std::optional<ruv_keystore::Keystore> chosen = runTask(std::move(picked));
    ASSERT_TRUE(chosen);
    // Rows count from 0, so keystoreRow1 has to give the second stored keystore.
    EXPECT_EQ(chosen->pubHash(), stored.at(1).pubHash());

    // The selector is opened again below under the same object names, so the first one has to be
    // gone before its rows are looked up.
    window.waitClosed();

    // Closed without a choice: nothing.
    picked = links->pickKeystore();
    // Proves that the selector did open again, so that the empty result below comes from closing
    // it and not from a sheet that failed to appear.
    ASSERT_TRUE(window.find(QStringLiteral("keystoreRow1")));
    QQuickItem* close = window.find(QStringLiteral("sheetClose"));
    ASSERT_TRUE(close);
    window.click(close);
    EXPECT_FALSE(runTask(std::move(picked)));
}

// ---- service requests -----------------------------------------------------------------

// The fake service and wallet of the flow tests, with the window's sheets and a
// dispatcher whose flows are the window's.
class LinkConsentTest : public ext_test::ExtFlowTest {
public:
    // Points the window's sheets at the fixture's databases, then builds the real window flows
    // over the fake node and in-memory secrets, and hands them to the dispatcher. The lambdas
    // capture this and fetch what they need when called. Member initialisers have already run at
    // this point, so the window and the unlock store can be used.
    LinkConsentTest()
    {
        AppLocalization::instance().setLocaleName(QStringLiteral("en"));
        window.widgets().walletSheets = [this] {
            WalletSheetServices services;
            services.overlay = &window_objects::overlay();
            services.servicesDb = notOwned(servicesDb.get());
            services.personalizeDb = notOwned(personalizeDb.get());
            return services;
        };
        window.widgets().passwordSheet = [this] {
            return PasswordSheetServices{.store = unlockStore, .overlay = &window_objects::overlay()};
        };

        ext_wiring::EngineParts parts;
        parts.servicesDb = [this] { return notOwned(servicesDb.get()); };
        parts.personalizeDb = [this] { return notOwned(personalizeDb.get()); };
        parts.network = [this] { return network; };
        parts.secrets = &secrets;
        // Copied into a local so that the lambda holds its own string and does not depend on the
        // fixture for it.
        const QString nodeUrl = node.baseUrl();
        parts.anyNode = [nodeUrl] {
            return std::make_shared<ruv_web3::Web3Service>(nodeUrl, QStringLiteral("0x000000000000000000aa"));
        };
        parts.callbackDelayMs = 20;

        link_flow::LinkServices services;
        services.servicesDb = [this] { return notOwned(servicesDb.get()); };
        services.walletHost = [] { return kWalletHost; };
        services.deepLinkHost = [] { return QStringLiteral("link.example"); };
        services.actions = recordingActions(shown);
        services.flows = ext_wiring::windowFlows(std::move(parts));
        dispatcher = std::make_unique<link_flow::LinkDispatcher>(std::move(services));
    }

    // Builds a service request link. The given members are laid over a default session and scope,
    // and one with the same key replaces the default. The login link's payload is "type=ma;"
    // followed by the compact JSON.
    QString link(const QString& kind, const QJsonObject& members) const
    {
        QJsonObject json{{"session", "s-1"}, {"scope", service.url("/scope")}};
        for (auto it = members.begin(); it != members.end(); ++it)
            json.insert(it.key(), it.value());
        const QString payload =
            "type=" + kind + ";" + QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
        // The whole payload is percent-encoded, because its quotes, braces, "=" and any "&" would
        // otherwise be read as part of the link's own query.
        return "ruvelant://extinterface?payload=" + QString::fromLatin1(QUrl::toPercentEncoding(payload));
    }

    // Fills in the password sheet, confirms it and waits until it has closed. A failed ASSERT
    // leaves only this helper and not the calling test, which then goes on and fails at its own
    // checks.
    void typePassword()
    {
        QQuickItem* field = window.find(QStringLiteral("passwordField"));
        ASSERT_TRUE(field);
        field->setProperty("text", kPassword);
        window.click(window.find(QStringLiteral("enterButton")));
        window.waitClosed();
    }

    // The login up to its consent sheet: the keystore chosen, nothing sent yet.
    void loginUpToConsent()
    {
        QQuickItem* row = window.find(QStringLiteral("keystoreRow0"));
        ASSERT_TRUE(row);
        window.click(row);
        // The selector has to be gone before the next sheet is looked for.
        window.waitClosed();
        ASSERT_TRUE(window.find(QStringLiteral("consentSheet"), 10000));
    }

    // Gives "<missing>" for an item that is not in the window, so that a test can tell an absent
    // row from one with empty text.
    QString text(const QString& objectName) const
    {
        QQuickItem* item = window.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    // Looks for the session id that link() puts into its requests by default; the two literals
    // must stay the same.
    bool sessionStored() const
    {
        return !runTask(personalizeDb->findSessions(QStringLiteral("s-1")).get()).isEmpty();
    }

    // A login through the sheets, confirmed.
    void loginThroughSheets()
    {
        // The answer is kept unfinished while the sheets are worked through. It ends only after
        // the password, so waiting for it any earlier would hang.
        auto answer = dispatcher->urlInterceptor(link("ma", {}));
        loginUpToConsent();
        window.click(window.find(QStringLiteral("consentConfirm")));
        window.waitClosed();
        typePassword();
        ASSERT_TRUE(runTask(std::move(answer)));
        ASSERT_TRUE(sessionStored());
    }

    // Secure storage held in a map that answers without delay. A key that was never written reads
    // as no value, which is distinct from a stored empty string.
    struct MemorySecrets : extinterface::SecretStore {
        QMap<QString, QString> entries;
        QCoro::Task<std::optional<QString>> read(QString key) override
        {
            std::optional<QString> value;
            if (entries.contains(key))
                value = entries.value(key);
            co_return value;
        }
        QCoro::Task<> write(QString key, QString value) override
        {
            entries.insert(key, value);
            co_return;
        }
    };

    MemorySecrets secrets;
    MemorySecureStorage unlockStorage;
    QTemporaryDir prefs;
    QSettings preferences{prefs.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
    // Built from the storage, the preferences and the base fixture's database, so the first two
    // must be declared above it, as the preferences must come after the directory that holds their
    // file.
    std::shared_ptr<DeviceUnlockStore> unlockStore =
        std::make_shared<DeviceUnlockStore>(unlockStorage, preferences, *servicesDb);
    Shown shown;
    std::unique_ptr<link_flow::LinkDispatcher> dispatcher;
    // Declared last and therefore destroyed first, while the dispatcher, the stores and the record
    // that its sheets may refer to still exist.
    SheetWindow window;
};

TEST_F(LinkConsentTest, LoginLinkShowsTheServiceAndLogsInOnlyWhenConfirmed)
{
    auto answer = dispatcher->urlInterceptor(link("ma", {}));
    loginUpToConsent();
    EXPECT_EQ(text("consentService"), service.baseUrl());
    // The service's identity is checked on the chain after the user agreed.
    EXPECT_EQ(text("consentServiceId"), "<missing>");
    EXPECT_EQ(text("consentAccount"), walletRuvId);
    EXPECT_EQ(text("consentMessage"), AppLocalization::tr("external_interface_consent_login_message")
                                          .replace("{service}", service.baseUrl()));
    // Nothing that names the user has left yet.
    EXPECT_EQ(service.scopeRequests.size(), 0);
    window.click(window.find(QStringLiteral("consentConfirm")));
    window.waitClosed();
    typePassword();

    EXPECT_TRUE(runTask(std::move(answer)));
    // Both requests to the scope address come after the confirmation, since the count was still 0
    // while the consent sheet was open.
    EXPECT_EQ(service.scopeRequests.size(), 2);
    // The optional has a value only once the fake service has checked a signature, so this tells a
    // valid signature from an invalid one and from none at all.
    EXPECT_EQ(service.walletSignatureValid, std::optional<bool>(true));
    EXPECT_TRUE(sessionStored());
    EXPECT_EQ(shown.successes,
              QStringList{AppLocalization::tr("external_interface_generic_service_success")});
    EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join(" | ").toStdString();
    // The session key was made once and kept in the secure storage.
    EXPECT_EQ(secrets.entries.value(extinterface::kSessionTokenKeyEntry).size(), 64);
}

TEST_F(LinkConsentTest, DeclinedLoginSignsNothing)
{
    auto answer = dispatcher->urlInterceptor(link("ma", {}));
    loginUpToConsent();
    window.click(window.find(QStringLiteral("consentDecline")));

    // The interceptor answers true for a declined request as well. Its result therefore says
    // nothing about consent, which shows only in the recorded errors and in what the service
    // received.
    EXPECT_TRUE(runTask(std::move(answer)));
    EXPECT_EQ(service.scopeRequests.size(), 0);
    EXPECT_FALSE(window.find(QStringLiteral("passwordSheet"), 300));
    // No value means that no wallet signature reached the service, which is stronger than an
    // invalid one.
    EXPECT_FALSE(service.walletSignatureValid.has_value());
    EXPECT_FALSE(sessionStored());
    EXPECT_TRUE(shown.successes.isEmpty());
    EXPECT_EQ(shown.errors,
              QStringList{"Exception: " + AppLocalization::tr("external_interface_consent_declined")});
}

TEST_F(LinkConsentTest, TransactionLinkIsSignedAndPushedOnlyAfterConsentAndPassword)
{
    // The transaction request names the same session, so a login has to store it first.
    loginThroughSheets();
    // Clears the login's success message so that the lists below hold this request's messages
    // alone. Assigning in place keeps the reference held by the actions valid.
    shown = {};
    // The amount is 16 of the smallest units, which the consent sheet shows as
    // 0.000000000000000016 RUV.
    service.setPullPayload(walletRuvId, nativePayload(kRecipient, 16));
    service.endpointReply = QJsonObject{{"result", QJsonObject{{"txHash", kHash64}}}};
    const QString request =
        link("txDelegate", {{"pull", service.url("/pull")}, {"endpoint", service.url("/endpoint")}});

    // Declining comes first, so that the endpoint can be checked to be empty. The same link is
    // then confirmed, which also shows that a refusal does not block a later request.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "declined");
        auto answer = dispatcher->urlInterceptor(request);
        ASSERT_TRUE(window.find(QStringLiteral("consentSheet"), 10000));
        EXPECT_EQ(text("consentTx0_sender"), walletRuvId);
        EXPECT_EQ(text("consentTx0_recipient"), "0x00000000000000b0b001");
        EXPECT_EQ(text("consentTx0_amount"), "0.000000000000000016 RUV");
        EXPECT_EQ(text("consentTx0_fee"), "0.0049 RUV");
        EXPECT_EQ(text("consentService"), service.baseUrl());
        if (!confirm) {
            window.click(window.find(QStringLiteral("consentDecline")));
            EXPECT_TRUE(runTask(std::move(answer)));
            // No password was asked and nothing reached the service's endpoint.
            EXPECT_FALSE(window.find(QStringLiteral("passwordSheet"), 300));
            EXPECT_TRUE(service.endpointRequests.isEmpty());
            EXPECT_EQ(shown.errors, QStringList{"Exception: " +
                                                AppLocalization::tr("external_interface_consent_declined")});
            // Drops the recorded refusal, because the confirmed round expects no errors.
            shown = {};
            continue;
        }
        window.click(window.find(QStringLiteral("consentConfirm")));
        window.waitClosed();
        typePassword();
        EXPECT_TRUE(runTask(std::move(answer)));
        // Exactly one over both rounds, so the declined one added nothing. It is fatal because the
        // next line reads the first entry.
        ASSERT_EQ(service.endpointRequests.size(), 1);
        const QJsonObject pushed = QJsonDocument::fromJson(service.endpointRequests[0].request.body).object();
        const fakes::SignedRuvTransaction tx = expectSignedByWallet(pushed["data"].toString(), 2, 0);
        // The recipient is compared inside the signed transaction itself, so the bytes pushed to
        // the service match what the sheet showed.
        EXPECT_EQ(tx.fields[4], kRecipient);
        // The success text is the hash from the endpoint's reply, so the service's answer made its
        // way back to the user.
        EXPECT_EQ(shown.successes, QStringList{kHash64});
        EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join(" | ").toStdString();
    }
}

} // namespace
