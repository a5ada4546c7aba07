/*
 * Drives the wallet detail model on real databases in a temporary folder, with the network,
 * browser and mail program replaced by recording fakes. A test stores rows, opens a model through
 * the fixture, lets the database watches deliver, and compares what the model shows or which jobs
 * it started. The databases are made anew for each test, but overlay, clipboard, navigator and
 * language belong to the process, so their state carries over from test to test. Coroutines are
 * run with runTask() and later effects awaited with waitUntil(), because a check made right after
 * the call could come too early.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include "app/window_objects.h"
#include "common/damaged_database.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "data/number_ext.h"
#include "network/web_page_launch.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "screen/send/send_sheet_model.h"
#include "screen/wallet_detail/wallet_detail_model.h"
#include "utils/log_print.h"
#include "wallet_detail_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace wallet_detail_test;

// The fakes capture this fixture, so a test steers them by setting mainNet or parties and reads
// jobs, contractsAsked, opened and mails to see what was asked of them. A model must therefore not
// outlive the fixture; the tests keep theirs in locals.
class WalletDetailModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useEnglish();
        ASSERT_TRUE(folder.isValid());
        runTask(services->insertOnConflictUpdate(
            services->keystore(),
            KeystoreData{.pubHash = kPubHash, .priority = 0, .body = json(keystoreJson())}));
        for (const CoinServiceInfo& coin : {ruvCoin(), tokenCoin(), etherCoin(), ercCoin(), bitcoinCoin()})
            storeCoin(coin.toJson().toJsonText().toUtf8());
        // Belongs to none of the three chains. Tests use it for the branches where the detail has
        // no address and no network coin can be found.
        storeCoin(json(coinJson("990000000001", "XX", "XX")).toUtf8());
    }

    void storeCoin(const QByteArray& body)
    {
        const CoinServiceInfo coin = CoinServiceInfo::fromJson(QJsonDocument::fromJson(body).object());
        // The upsert replaces a row with the same id, which lets a test store a changed version of
        // a coin that SetUp() already wrote.
        runTask(services->insertOnConflictUpdate(services->coinInfo(),
                                                 CoinInfoData::fromCoinServiceInfo(coin, 0)));
    }

    WalletDetailServices fakeServices()
    {
        WalletDetailServices s;
        s.servicesDb = services;
        s.personalizeDb = personal;
        s.overlay = &window_objects::overlay();
        s.isMainNet = [this] { return mainNet; };
        s.walletHost = [] { return QStringLiteral("wallet.example"); };
        s.updateBalance = [this](QList<KeystoreData> keystores, QList<CoinInfoData> coins) -> QCoro::Task<> {
            // The entry names the first keystore and coin and appends the ids of further coins, so
            // a token refreshed with its fee coin gives "balance ph1 000000000010 QTT
            // +000000000001". On an empty list value(0) returns an empty item instead of failing.
            QString job = QStringLiteral("balance ") + keystores.value(0).pubHash + QLatin1Char(' ') +
                          coins.value(0).currencyId + QLatin1Char(' ') + coins.value(0).symbol;
            for (const CoinInfoData& also : coins.mid(1))
                job += QStringLiteral(" +") + also.currencyId;
            jobs << job;
            co_return;
        };
        s.updateHistories = [this](QList<KeystoreData> keystores,
                                   QList<CoinInfoData> coins) -> QCoro::Task<> {
            jobs << QStringLiteral("history ") + keystores.value(0).pubHash + QLatin1Char(' ') +
                        coins.value(0).currencyId + QLatin1Char(' ') + coins.value(0).symbol;
            co_return;
        };
        s.readContract = [this](QString contract) -> QCoro::Task<std::optional<ContractParties>> {
            // Recorded before the throw, so that a test can see that the contract was asked for
            // even when there is no node. Empty parties stand for that state.
            contractsAsked << contract;
            if (!parties)
                throw std::runtime_error("not initialized.");
            co_return parties;
        };
        s.openUrl = [this](QString url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        };
        s.hasMailProgram = [] { return true; };
        s.composeEmail = [this](QString subject, QString body) {
            mails << subject + QStringLiteral(" | ") + body;
            return true;
        };
        return s;
    }

    std::unique_ptr<WalletDetailModel> model(const QString& currencyId)
    {
        return model(currencyId, fakeServices());
    }
    std::unique_ptr<WalletDetailModel> model(const QString& currencyId, WalletDetailServices services)
    {
        // Wallet and coin are set before start(), whose task is run to its end. settle() then
        // delivers what the database watches have queued, so the returned model already shows the
        // stored rows. Rows written later need another settle().
        auto detail = std::make_unique<WalletDetailModel>(std::move(services));
        detail->setPubHash(kPubHash);
        detail->setCurrencyId(currencyId);
        runTask(detail->start());
        settle();
        return detail;
    }

    // Lets queued watch deliveries arrive.
    static void settle()
    {
        // Handling one event can post another, which a single round may leave behind, hence three
        // rounds before settleWatches().
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        settleWatches();
    }

    void storeBalance(const QString& currencyId, double balance, double unconfirmed = 0, double charge = 0,
                      double lock = 0)
    {
        // The parameters have charge before lock, the row has them the other way round. Designated
        // initialisers have to keep the declaration order of BalanceData, so the two lines cannot
        // simply be swapped to match the parameters.
        runTask(personal->insertOnConflictUpdate(personal->balance(),
                                                 BalanceData{.pubHash = kPubHash,
                                                             .currencyId = currencyId,
                                                             .balance = balance,
                                                             .unconfirmedBalance = unconfirmed,
                                                             .lockBalance = lock,
                                                             .chargeBalance = charge,
                                                             .body = QStringLiteral("{}")}));
        settle();
    }

    // Members are built in this order and destroyed in reverse: the folder has to exist before the
    // databases take its path, and it is removed only after the fixture has let go of them.
    QTemporaryDir folder{ramFolderTemplate()};
    std::shared_ptr<ServicesDb> services = std::make_shared<ServicesDb>(Network::MAIN_NET, folder.path());
    std::shared_ptr<PersonalizeDb> personal =
        std::make_shared<PersonalizeDb>(Network::MAIN_NET, folder.path());
    bool mainNet = true;
    std::optional<ContractParties> parties;
    QStringList jobs;
    QStringList contractsAsked;
    QStringList opened;
    QStringList mails;
};

TEST_F(WalletDetailModelTest, BalanceInfoLinesFiatAndPrice)
{
    // Opened before a balance is stored: a missing row reads as 0, while fiat, price and time stay
    // empty because there is no exchange ratio yet.
    const auto detail = model(QStringLiteral("000000000001"));
    ASSERT_TRUE(detail->ready());
    EXPECT_EQ(detail->coinName(), QStringLiteral("Ruvelant"));
    EXPECT_EQ(detail->alias(), QStringLiteral("Main wallet"));
    EXPECT_EQ(detail->balanceText(), QStringLiteral("0"));
    EXPECT_TRUE(detail->infoLines().isEmpty());
    EXPECT_EQ(detail->fiatText(), QString());
    EXPECT_EQ(detail->priceText(), QString());
    EXPECT_EQ(detail->updateTime(), QString());

    struct Step {
        double balance, unconfirmed, charge, lock;
        const char* text;
        QStringList lines;
    };
    // One model serves all steps, so every new figure has to reach it through the database watch.
    // Parts that are zero get no line. An unconfirmed amount is shown even when negative, whereas
    // a deposit of -1 is left out. Three decimals remain, so 0.0004 becomes 0.
    const Step steps[] = {
        {1234.5678, 0, 0, 0, "1,234.567", {}}, // cut, never rounded up
        {1, -0.5, 0, 0, "1", {"Unconfirmed : -0.5"}},
        {1, 0, 2, 3.25, "1", {"Deposited : 2", "Locked : 3.25"}},
        {0.0004, 0, -1, 0, "0", {}},
    };
    for (const Step& step : steps) {
        storeBalance(QStringLiteral("000000000001"), step.balance, step.unconfirmed, step.charge, step.lock);
        EXPECT_EQ(detail->balanceText(), QString::fromLatin1(step.text));
        EXPECT_EQ(detail->infoLines(), step.lines);
    }

    // The ratio is matched by marketCapId ruv, the coin's own marketcap, and the price comes from
    // current_price in its body: 1234.5 times 2.5 is 3086.25, shown with a thousands separator.
    storeBalance(QStringLiteral("000000000001"), 1234.5);
    runTask(services->insertOnConflictUpdate(services->exchangeRatio(),
                                             ExchangeRatioData{.marketCapId = "ruv",
                                                               .currencyCode = "usd",
                                                               .fromCurrencySymbol = "RUV",
                                                               .toCurrencySymbol = "USD",
                                                               .body = R"({"current_price": 2.5})"}));
    settle();
    EXPECT_EQ(detail->fiatText(), QStringLiteral("3,086.25 ") + supportCurrency());
    EXPECT_EQ(detail->priceText(), QStringLiteral("1 RUV \u2252 2.5 ") + supportCurrency());
}

// The keystore (its encrypted key, salt, KDF parameters and MAC included) never
// reaches a log line: only its public hash does.
TEST_F(WalletDetailModelTest, TheKeystoreIsNeverLogged)
{
    setLogPrintEnabled(true);
    testing::internal::CaptureStdout();
    const auto detail = model(QStringLiteral("000000000001"));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    setLogPrintEnabled(false);
    ASSERT_TRUE(detail->ready());
    // Proves that log output was captured at all; otherwise the two absences below would also hold
    // for an empty capture.
    EXPECT_TRUE(out.contains(kPubHash)) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Main wallet"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("citizenId"))) << out.toStdString();
}

TEST_F(WalletDetailModelTest, BitcoinBalanceIsPlainAndHeaderTimeIsLocal)
{
    runTask(services->insertOnConflictUpdate(
        services->exchangeRatio(),
        ExchangeRatioData{.marketCapId = "btc",
                          .currencyCode = "usd",
                          .fromCurrencySymbol = "BTC",
                          .toCurrencySymbol = "USD",
                          .body = R"({"last_updated": "2021-03-04T13:05:09.250Z"})"}));
    const auto detail = model(QStringLiteral("020000000003"));
    EXPECT_EQ(detail->balanceText(), QStringLiteral("0.0"));
    // Bitcoin keeps a decimal, 0.0 and 1.0, where the other coins show 0 and 1. An unconfirmed
    // 0.00000005, five satoshi, is not cut to three decimals either but appears in exponent form.
    storeBalance(QStringLiteral("020000000003"), 1.0, 0.00000005);
    EXPECT_EQ(detail->balanceText(), QStringLiteral("1.0"));
    EXPECT_EQ(detail->infoLines(), QStringList{QStringLiteral("Unconfirmed : 5e-8")});
    // The expected text is converted with the machine's own time zone, so the test holds in
    // whatever zone it runs. The 250 milliseconds have to survive the parsing.
    EXPECT_EQ(detail->updateTime(), QDateTime(QDate(2021, 3, 4), QTime(13, 5, 9, 250), Qt::UTC)
                                        .toLocalTime()
                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));

    // A market item without "last_updated" shows the epoch.
    const auto ether = [&] {
        runTask(services->insertOnConflictUpdate(services->exchangeRatio(),
                                                 ExchangeRatioData{.marketCapId = "eth",
                                                                   .currencyCode = "usd",
                                                                   .fromCurrencySymbol = "ETH",
                                                                   .toCurrencySymbol = "USD",
                                                                   .body = "{}"}));
        return model(QStringLiteral("010000000002"));
    }();
    EXPECT_EQ(ether->updateTime(),
              QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz"));
}

TEST_F(WalletDetailModelTest, AddressShareLinkAndQrOfEveryChain)
{
    // address is what the detail shows and receive what the receive sheet offers. They differ for
    // the coin of no known chain, where the detail has no address and the sheet falls back to
    // kRuvId. A null t means that the expected value is receive without its 0x heading.
    struct Case {
        const char* currencyId;
        bool mainNet;
        QString address;
        QString receive;
        const char* t;
    };
    const QString testNetBtc = keystore().getBitcoin(false);
    const Case cases[] = {
        {"000000000001", true, kRuvId, kRuvId, "00000000000000120001"},
        {"000000000010", true, kRuvId, kRuvId, "00000000000000120001"},
        {"010000000002", true, kEth, kEth, "00000000000000000000000000000000000000aa"},
        {"010000000003", true, kEth, kEth, "00000000000000000000000000000000000000aa"},
        {"020000000003", true, kBtcMain, kBtcMain, nullptr},
        {"020000000003", false, testNetBtc, testNetBtc, nullptr},
        {"990000000001", true, QString(), kRuvId, nullptr},
    };
    for (const Case& c : cases) {
        // The isMainNet fake reads this member, so it has to be set before the model is opened.
        // The same Bitcoin coin then gives the stored address on the main net and that of
        // getBitcoin(false) on the test net.
        mainNet = c.mainNet;
        const auto detail = model(QString::fromLatin1(c.currencyId));
        EXPECT_EQ(detail->address(), c.address) << c.currencyId;
        const QVariantMap content = detail->receiveContent();
        EXPECT_EQ(content.value("address").toString(), c.receive) << c.currencyId;

        // The QR code holds the address alone.
        const QString qr = content.value("qrSource").toString();
        ASSERT_TRUE(qr.startsWith(QStringLiteral("image://qrcode/")));
        EXPECT_EQ(QUrl::fromPercentEncoding(qr.mid(15).toUtf8()), c.receive);

        const QUrl link(content.value("link").toString());
        EXPECT_EQ(link.scheme(), QStringLiteral("https"));
        EXPECT_EQ(link.host(), QStringLiteral("wallet.example"));
        EXPECT_EQ(link.path(), QStringLiteral("/share"));
        const QUrlQuery query(link);
        EXPECT_EQ(query.queryItemValue("wid"), QString::fromLatin1(c.currencyId));
        // A Bitcoin address is carried as it is, never padded with "0" (no Base58
        // character).
        const QString t = c.t ? QString::fromLatin1(c.t) : StringToBigInt::removeHexHeading(c.receive);
        EXPECT_EQ(query.queryItemValue("t"), t);
        EXPECT_EQ(query.queryItemValue("v"), QStringLiteral("0"));
        EXPECT_EQ(content.value("shareText").toString(),
                  link.toString() + QStringLiteral("\nOpen this link to pay me with Pexlo."));
    }
}

TEST_F(WalletDetailModelTest, CopyShareAndEmail)
{
    const auto detail = model(QStringLiteral("010000000002"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    detail->copyAddress();
    EXPECT_EQ(clipboard->text(), kEth);
    EXPECT_EQ(window_objects::overlay().text(), QStringLiteral("Copied to the clipboard"));

    // Cleared before the next action, or the text left by the previous one could satisfy the check
    // that follows.
    clipboard->clear();
    detail->copyShareText();
    EXPECT_EQ(clipboard->text(), detail->shareText());
    clipboard->clear();
    detail->share();
    EXPECT_EQ(clipboard->text(), detail->shareText());
    EXPECT_TRUE(detail->shareText().endsWith(QStringLiteral("\nOpen this link to pay me with Pexlo.")));

    EXPECT_TRUE(detail->emailAvailable());
    EXPECT_TRUE(detail->emailShare());
    EXPECT_EQ(mails, QStringList{QStringLiteral("Share payment link | ") + detail->shareText()});
}

TEST_F(WalletDetailModelTest, HistoryShowsTheNewestHundred)
{
    // Row i has the amount i and lies i minutes after the start, so a title tells the age of its
    // row: of 0 to 149 the newest hundred are 149 down to 50. Addresses are stored without 0x, and
    // the wallet's own address as recipient makes the row read as received.
    const QDateTime start = utc(QStringLiteral("2021-01-01T00:00:00Z"));
    QList<HistoryData> rows;
    for (int i = 0; i < 150; ++i)
        rows << historyRow("000000000001", QStringLiteral("tx%1").arg(i), kOtherRuvId.mid(2), kRuvId.mid(2),
                           i, 0, 1, QString(), "{}", start.addSecs(i * 60));
    runTask(
        personal->batch([&](auto& batch) { batch.insertAllOnConflictUpdate(personal->history(), rows); }));

    const auto detail = model(QStringLiteral("000000000001"));
    const WalletHistoryModel* history = detail->history();
    ASSERT_EQ(history->count(), WalletDetailModel::kHistoryLimit);
    EXPECT_EQ(history->rowAt(0)->view.title, QStringLiteral("149 RUV received"));
    EXPECT_EQ(history->rowAt(99)->view.title, QStringLiteral("50 RUV received"));

    // Newer transactions come in on top and push the oldest out, in place: the
    // rows that stay keep their delegates (and the list its scroll position).
    QSignalSpy inserted(history, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(history, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(history, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(history, &QAbstractItemModel::modelReset);
    QList<HistoryData> newer;
    for (int i = 150; i < 153; ++i)
        newer << historyRow("000000000001", QStringLiteral("tx%1").arg(i), kOtherRuvId.mid(2), kRuvId.mid(2),
                            i, 0, 1, QString(), "{}", start.addSecs(i * 60));
    runTask(
        personal->batch([&](auto& batch) { batch.insertAllOnConflictUpdate(personal->history(), newer); }));
    settle();
    ASSERT_EQ(history->count(), WalletDetailModel::kHistoryLimit);
    EXPECT_EQ(history->rowAt(0)->view.title, QStringLiteral("152 RUV received"));
    EXPECT_EQ(history->rowAt(99)->view.title, QStringLiteral("53 RUV received"));
    // The three new rows are announced one at a time, which makes the list 103 long for a moment;
    // a single removal of rows 100 to 102 then trims it. Arguments 1 and 2 of these Qt signals are
    // the first and last row. Neither dataChanged nor modelReset may occur, as both would disturb
    // rows that have merely moved.
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().at(1).toInt(), WalletDetailModel::kHistoryLimit);
    EXPECT_EQ(removed.first().at(2).toInt(), WalletDetailModel::kHistoryLimit + 2);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(reset.isEmpty());

    const auto empty = model(QStringLiteral("010000000002"));
    EXPECT_EQ(empty->history()->count(), 0);
}

// The history's texts follow a change of language of the catalogs handed in.
TEST_F(WalletDetailModelTest, HistoryFollowsTheLanguageOfItsCatalogs)
{
    runTask(personal->insertOnConflictUpdate(personal->history(),
                                             historyRow("000000000001", QStringLiteral("tx1"),
                                                        kOtherRuvId.mid(2), kRuvId.mid(2), 1, 0, 1, QString(),
                                                        "{}", utc(QStringLiteral("2021-01-01T00:00:00Z")))));
    WalletDetailServices services = fakeServices();
    // Handing over the catalog is what lets the model follow a change of language; fakeServices()
    // does not set it.
    services.localization = &AppLocalization::instance();
    const auto detail = model(QStringLiteral("000000000001"), std::move(services));
    ASSERT_EQ(detail->history()->count(), 1);
    EXPECT_EQ(detail->history()->rowAt(0)->view.title, QStringLiteral("1 RUV received"));

    QSignalSpy changed(detail.get(), &WalletDetailModel::changed);
    AppLocalization::instance().setLocaleName(QStringLiteral("ko-KR"));
    // Copied out before the language goes back to English, since the row's title is rewritten
    // along with the language.
    const QString korean = detail->history()->rowAt(0)->view.title;
    useEnglish();
    EXPECT_EQ(korean, QStringLiteral("1 RUV 받음"));
    EXPECT_FALSE(changed.isEmpty());
}

TEST_F(WalletDetailModelTest, JobsStartOnOpenRefreshAndClosingTheReceiveSheet)
{
    const auto detail = model(QStringLiteral("000000000010"));
    EXPECT_EQ(jobs, (QStringList{"balance ph1 000000000010 QTT", "history ph1 000000000010 QTT"}));
    jobs.clear();
    detail->refresh();
    EXPECT_EQ(jobs, (QStringList{"balance ph1 000000000010 QTT", "history ph1 000000000010 QTT"}));

    jobs.clear();
    OverlayService& overlay = window_objects::overlay();
    // Opening the sheet must not start a job, closing it has to. The jobs are awaited, as close()
    // may return before they begin. The overlay is shared, so a count of one also requires that
    // earlier tests left no request open.
    detail->openReceive();
    ASSERT_EQ(overlay.openRequests().size(), 1);
    EXPECT_TRUE(jobs.isEmpty());
    overlay.close(overlay.openRequests().first(), QStringLiteral("onClose"));
    ASSERT_TRUE(waitUntil([&] { return jobs.size() == 2; }));
    EXPECT_EQ(jobs.first(), QStringLiteral("balance ph1 000000000010 QTT"));
}

TEST_F(WalletDetailModelTest, GrantCheckAndLinks)
{
    // A network coin never asks; a link-less coin shows no refresh control.
    const auto ruv = model(QStringLiteral("000000000001"));
    EXPECT_TRUE(contractsAsked.isEmpty());
    EXPECT_TRUE(ruv->links().isEmpty());
    EXPECT_FALSE(ruv->showRefresh());

    // No node: nothing changes.
    const auto noNode = model(QStringLiteral("000000000010"));
    // The contract is asked for with 0x put before its stored form. The fake then throws, and the
    // failure leaves the grant at false instead of reaching the caller.
    EXPECT_EQ(contractsAsked, QStringList{QStringLiteral("0x") + kTokenContract});
    EXPECT_FALSE(noNode->ownerOrCreator());

    const auto linkIds = [](const WalletDetailModel& detail) {
        QStringList ids;
        for (const QVariant& link : detail.links())
            ids << link.toMap().value("id").toString();
        return ids;
    };
    EXPECT_EQ(linkIds(*noNode), QStringList{QStringLiteral("scan")});
    EXPECT_TRUE(noNode->showRefresh());

    // The tuples hold owner, creator and expected result, whereas ContractParties takes the
    // creator first. The wallet is the creator in the first, the owner in the second and neither
    // in the third; either role is enough for the grant and its panel link.
    for (const auto& [owner, creator, expected] :
         {std::tuple{QStringLiteral("0x"), kRuvId, true}, std::tuple{kRuvId, QStringLiteral("0x01"), true},
          std::tuple{kOtherRuvId, QStringLiteral("0x"), false}}) {
        const bool grant = expected;
        parties = ContractParties{creator, owner};
        const auto token = model(QStringLiteral("000000000010"));
        ASSERT_TRUE(waitUntil([&] { return token->ownerOrCreator() == grant; }));
        EXPECT_EQ(linkIds(*token).contains(QStringLiteral("qtk_panel")), grant);
    }

    // Explorer link of a token.
    opened.clear();
    noNode->openLink(QStringLiteral("scan"));
    waitUntil([&] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList{ruvScanQtkLink(QStringLiteral("0x") + kTokenContract)});
}

TEST_F(WalletDetailModelTest, HomepageOpensOnlyOverHttps)
{
    struct Case {
        const char* homepage;
        bool opens;
    };
    const Case cases[] = {
        {"https://ruvelant.example/about", true}, {"http://ruvelant.example", false},
        {"javascript:alert(1)", false},           {"file:///etc/passwd", false},
        {"ruvelant://transaction?x", false},      {"https://", false},
    };
    for (const Case& c : cases) {
        QJsonObject coin = coinJson("000000000001", "RUV", "RUV", {}, "Ruvelant");
        coin["homepage_url"] = QString::fromLatin1(c.homepage);
        coin["shop_url"] = "https://shop.example";
        storeCoin(json(coin).toUtf8());
        const auto detail = model(QStringLiteral("000000000001"));
        opened.clear();
        detail->openLink(QStringLiteral("homepage"));
        detail->openLink(QStringLiteral("dapp")); // logs only
        // Whether a page opens is decided at once; the opening itself is awaited.
        if (c.opens)
            waitUntil([&] { return !opened.isEmpty(); });
        EXPECT_EQ(opened, c.opens ? QStringList{QString::fromLatin1(c.homepage)} : QStringList())
            << c.homepage;
    }
}

TEST_F(WalletDetailModelTest, HistoryDetailContent)
{
    // The transfer is of 10^18 base units, which at 18 decimals is the 1 QTT expected in the
    // listing below.
    ruv_web3::Qtk20Struct payload(std::make_unique<ruv_web3::Qtk20Transfer>(
        kOtherRuvId, ruv_web3::BigInt(QStringLiteral("1000000000000000000").toStdString())));
    const QString input = ruv_web3::hexEncode(payload.encodeParameters());
    // The transaction goes to the token contract with value 0 and is stored under the network
    // coin; who receives how many tokens stands in input alone. The contract equals that of
    // tokenCoin(), which is how the listing can give a name and symbol from the coin table.
    const QJsonObject record{
        {"blockNumber", "7"}, {"hash", "0xh"},         {"from", kRuvId}, {"to", "0x" + kTokenContract},
        {"value", "0"},       {"input", "0x" + input}, {"type", "QTK"},  {"nonce", "1"},
        {"gas", "1"},         {"gasPrice", "1"},       {"gasUsed", "1"}};
    runTask(personal->insertOnConflictUpdate(
        personal->history(),
        historyRow("000000000001", "0xh", kRuvId.mid(2), kTokenContract, 0, 0, 1, input, json(record))));
    const auto detail = model(QStringLiteral("000000000001"));
    ASSERT_EQ(detail->history()->count(), 1);
    EXPECT_EQ(detail->history()->rowAt(0)->view.title, QStringLiteral("QTK20 TRANSFER"));

    const QVariantMap content = runTask(detail->historyDetailContent(0));
    EXPECT_EQ(content.value("type").toString(), QStringLiteral("RUV"));
    const QVariantList lines = content.value("lines").toList();
    ASSERT_EQ(lines.size(), 15);
    // The listing names the token the transaction called, as styled text.
    const QString listing = lines.last().toMap().value("value").toString();
    EXPECT_TRUE(listing.contains(QStringLiteral("<b>Name</b> : Test Token"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("1 QTT")));

    // Buttons: explorer pages and copies.
    opened.clear();
    const QVariantMap hash = lines[1].toMap();
    detail->detailButton(hash.value("button").toInt(), hash.value("explorer").toInt(),
                         hash.value("buttonValue").toString());
    waitUntil([&] { return !opened.isEmpty(); });
    EXPECT_EQ(opened, QStringList{ruvScanTxHashLink(QStringLiteral("0xh"))});
    const QVariantMap from = lines[5].toMap();
    detail->detailButton(from.value("button").toInt(), from.value("explorer").toInt(),
                         from.value("buttonValue").toString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kRuvId);

    EXPECT_TRUE(runTask(detail->historyDetailContent(5)).isEmpty());

    // Without the chain's base coin stored, no sheet opens.
    runTask(services->deleteRow(services->coinInfo(), CoinInfoData::fromCoinServiceInfo(ruvCoin(), 0)));
    // The same call gave a full sheet above; removing the coin's row while the model is open is
    // enough to empty it.
    EXPECT_TRUE(runTask(detail->historyDetailContent(0)).isEmpty());
}

// The send button opens the send sheet with the network coin of the coin's chain,
// read from the coin table; a coin of another chain, or a network coin that is
// not stored or not readable, ends the press without a sheet.
TEST_F(WalletDetailModelTest, SendOpensWithTheChainsNetworkCoinOrNothing)
{
    struct Case {
        const char* name;
        QString currencyId;
        std::function<void()> arrange;
        QString networkCoin; // "" when no sheet opens
    };
    const auto unreadable = [this](const QString& currencyId) {
        // The row exists under the right id and symbol, but its body is not valid JSON, so the
        // coin is found and then fails to parse.
        runTask(services->insertOnConflictUpdate(
            services->coinInfo(),
            CoinInfoData{.currencyId = currencyId, .symbol = "ETH", .networkSymbol = "ETH", .body = "{not"}));
    };
    // The last two cases change the coin table, and the change stays for the cases after them.
    // They therefore stand at the end and use different chains: the RUV coin deleted by the first
    // does not matter to the ERC-20 token of the second.
    const QList<Case> cases = {
        {"platform token", "000000000010", {}, "000000000001"},
        {"network coin itself", "000000000001", {}, "000000000001"},
        {"ERC-20 token", "010000000003", {}, "010000000002"},
        {"Bitcoin", "020000000003", {}, "020000000003"},
        {"another chain", "990000000001", {}, ""},
        {"network coin not stored", "000000000010",
         [this] {
             runTask(
                 services->deleteRow(services->coinInfo(), CoinInfoData::fromCoinServiceInfo(ruvCoin(), 0)));
         },
         ""},
        {"network coin unreadable", "010000000003", [&] { unreadable("010000000002"); }, ""},
    };
    OverlayService& overlay = window_objects::overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange)
            c.arrange();
        const auto detail = model(c.currencyId);
        // Hides the fixture's list of the same name within the loop. The spy has to exist before
        // openSend(), or a sheet requested at once would be missed.
        QSignalSpy opened(&overlay, &OverlayService::sheetRequested);
        detail->openSend();
        if (c.networkCoin.isEmpty()) {
            // Something that must not happen cannot be waited for, so events are processed for 200
            // ms and the count still has to be 0.
            QTest::qWait(200);
            EXPECT_EQ(opened.count(), 0);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        const auto* arguments = qobject_cast<SendSheetArguments*>(
            opened.first().at(3).toMap().value("arguments").value<QObject*>());
        ASSERT_TRUE(arguments);
        EXPECT_EQ(arguments->opening().networkCoin.currencyId, c.networkCoin);
        EXPECT_EQ(arguments->opening().coin.currencyId, c.currencyId);
        // Opening the detail has already logged a balance job; the list is cleared so that only
        // one caused by closing the sheet can match below.
        jobs.clear();
        overlay.close(opened.first().at(0).toInt(), QStringLiteral("onClose"));
        ASSERT_TRUE(waitUntil([&] { return overlay.openRequests().isEmpty(); }));
        // The balances refresh: a token's with its fee coin's, whose balance the
        // fee took from.
        const QString feeCoin = c.networkCoin == c.currencyId ? QString() : " +" + c.networkCoin;
        // For QTT this looks for a job that begins with "balance ph1 000000000010 " and ends with
        // " +000000000001". A network coin pays its own fee, so its job must have no " +" part.
        // The order of the jobs does not matter.
        EXPECT_TRUE(waitUntil([&] {
            return std::any_of(jobs.begin(), jobs.end(), [&](const QString& job) {
                return job.startsWith("balance " + kPubHash + " " + c.currencyId + " ") &&
                       (feeCoin.isEmpty() ? !job.contains(" +") : job.endsWith(feeCoin));
            });
        })) << jobs.join(" | ").toStdString();
    }
}

TEST(WalletDetailRoute, TakesItsArguments)
{
    AppNavigator& navigator = window_objects::navigator();
    navigator.restart();
    navigator.push(QStringLiteral("/wallet_detail"), {{"pubHash", kPubHash}, {"currencyId", "000000000001"}});
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/wallet_detail"));
    EXPECT_EQ(navigator.screenOf("/wallet_detail"), QUrl("qrc:/qml/screen/wallet_detail/WalletDetail.qml"));
    const QVariantMap properties = navigator.propertiesOf(QStringLiteral("/wallet_detail"));
    EXPECT_EQ(properties.value("pubHash").toString(), kPubHash);
    EXPECT_EQ(properties.value("currencyId").toString(), QStringLiteral("000000000001"));
    navigator.pop();
    // Once popped, the route has no arguments left, so a later visit cannot pick up this wallet
    // and coin.
    EXPECT_TRUE(navigator.propertiesOf(QStringLiteral("/wallet_detail")).isEmpty());
}

} // namespace

namespace {

using namespace wallet_detail_test;

TEST_F(WalletDetailModelTest, AnotherCoinStartsAfresh)
{
    // Both coins have a balance but only the first has history, so anything left over from it
    // would show as a 5 or as a row in the second coin's list.
    storeBalance(QStringLiteral("000000000001"), 5);
    storeBalance(QStringLiteral("020000000003"), 0.5);
    runTask(personal->insertOnConflictUpdate(
        personal->history(), historyRow("000000000001", "t1", kOtherRuvId.mid(2), kRuvId.mid(2), 5, 0)));
    const auto detail = model(QStringLiteral("000000000001"));
    EXPECT_EQ(detail->balanceText(), QStringLiteral("5"));
    EXPECT_EQ(detail->history()->count(), 1);

    jobs.clear();
    // The model has already been started: setting the id alone loads the new coin and starts both
    // of its jobs, without another start().
    detail->setCurrencyId(QStringLiteral("020000000003"));
    settle();
    EXPECT_EQ(detail->coinName(), QStringLiteral("Bitcoin"));
    EXPECT_EQ(detail->balanceText(), QStringLiteral("0.5"));
    EXPECT_EQ(detail->history()->count(), 0);
    EXPECT_EQ(detail->address(), kBtcMain);
    EXPECT_EQ(jobs, (QStringList{"balance ph1 020000000003 BTC", "history ph1 020000000003 BTC"}));

    // A keystore that is not stored leaves the detail empty.
    detail->setPubHash(QStringLiteral("unknown"));
    settle();
    EXPECT_FALSE(detail->ready());
    EXPECT_EQ(detail->address(), QString());
}

} // namespace

// A balance that cannot be read is a dash, never 0; a balance job that fails
// marks the stored figures with their time.
TEST_F(WalletDetailModelTest, UnreadableBalanceIsADashAndAFailedRefreshIsMarked)
{
    // This test stands outside the unnamed namespace and still finds the fixture and its helpers,
    // because the names of an unnamed namespace, and the using-directives inside it, are visible
    // in the rest of the file.
    storeBalance(QStringLiteral("000000000001"), 86.9);
    {
        WalletDetailServices s = fakeServices();
        s.balancesUpdatedAt = [] {
            return std::optional<QDateTime>(QDateTime(QDate::currentDate(), QTime(10, 42)));
        };
        s.updateBalance = [](QList<KeystoreData>, QList<CoinInfoData>) -> QCoro::Task<> {
            throw std::runtime_error("Operation canceled");
            // Never reached, but it makes the lambda a coroutine: the exception is then kept in
            // the task and appears where the task is awaited. Without it the lambda would throw
            // from the call itself.
            co_return;
        };
        const auto detail = model(QStringLiteral("000000000001"), s);
        EXPECT_EQ(detail->balanceText(), QStringLiteral("86.9"));
        EXPECT_EQ(detail->refreshNote(), QStringLiteral("Updated 10:42 — couldn't refresh"));
    }
    EXPECT_EQ(model(QStringLiteral("000000000001"))->refreshNote(), QString())
        << "a refresh that worked marks nothing";
    // The balances' file damaged: a dash.
    QTemporaryDir damaged;
    // Declared after damaged, as is the model below, so both are destroyed before the folder that
    // holds their database file is removed.
    WalletDetailServices s = fakeServices();
    s.personalizeDb = personalizeDbOverGarbage(damaged.path());
    const auto broken = model(QStringLiteral("000000000001"), s);
    // An unreadable file is told apart from a missing row, which shows 0 and an empty fiat text.
    EXPECT_EQ(broken->balanceText(), QStringLiteral("-"));
    EXPECT_EQ(broken->fiatText(), QStringLiteral("-"));
}
