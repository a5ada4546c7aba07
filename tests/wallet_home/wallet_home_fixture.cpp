/*
 * Supplies the wallet home tests with databases, sample rows and stub services. SetUp opens the
 * databases, the add and set helpers fill them, and services() bundles them with lambdas that
 * record calls in a shared record and answer from the fixture's fields. A test can change those
 * fields between calls to steer the next answer. TearDown clears the overlay and lets pending
 * events run out.
 */
#include "wallet_home/wallet_home_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "widget/overlay/overlay_service.h"

namespace wallet_home {

// Only the hash and the name vary; all keystores share the same account and addresses.
QString keystoreBody(const QString& pubHash, const QString& name)
{
    const QJsonObject body{
        {QStringLiteral("pubHash"), pubHash},
        {QStringLiteral("name"), name},
        {QStringLiteral("ruvId"),
         QJsonObject{{QStringLiteral("citizenId"), QStringLiteral("00000000000012ab")},
                     {QStringLiteral("accountNum"), 1}}},
        {QStringLiteral("ethereum"),
         QJsonObject{
             {QStringLiteral("address"), QStringLiteral("7e5f4552091a69125d5dfcb7b8c2659029395bdf")}}},
        {QStringLiteral("bitcoin"),
         QJsonObject{{QStringLiteral("address"), QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH")}}},
    };
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

CoinInfoData coinRow(const QString& currencyId, const QString& symbol, const QString& networkSymbol,
                     qint64 priority, const QString& contract, const QString& marketCapId,
                     const QString& name)
{
    // The main values are stored twice, in the row's own fields and in the JSON body, because
    // readers may use either. Without a name, "RUV" becomes "RUV coin".
    QJsonObject body{{QStringLiteral("currencyId"), currencyId},
                     {QStringLiteral("dapp_symbol"), symbol},
                     {QStringLiteral("dapp_type"), networkSymbol},
                     {QStringLiteral("name"), name.isEmpty() ? symbol + QStringLiteral(" coin") : name}};
    // An empty contract or market ID is left out of the body entirely, so that readers meet a
    // missing key and not an empty string.
    if (!contract.isEmpty())
        body.insert(QStringLiteral("contract"), contract);
    if (!marketCapId.isEmpty())
        body.insert(QStringLiteral("marketcap"), marketCapId);
    CoinInfoData row;
    row.currencyId = currencyId;
    row.symbol = symbol;
    row.networkSymbol = networkSymbol;
    if (!contract.isEmpty())
        row.contract = contract;
    row.priority = priority;
    row.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return row;
}

ExchangeRatioData ratioRow(const QString& marketCapId, double price)
{
    ExchangeRatioData row;
    row.marketCapId = marketCapId;
    row.currencyCode = QStringLiteral("usd");
    row.fromCurrencySymbol = marketCapId;
    row.toCurrencySymbol = QStringLiteral("usd");
    // The price exists only in the body, under current_price, which is where
    // WalletFigures::priceOf looks for it.
    row.body = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), marketCapId},
                                                           {QStringLiteral("current_price"), price}})
                                     .toJson(QJsonDocument::Compact));
    return row;
}

void WalletHomeFixture::SetUp()
{
    // If this fails, SetUp returns at once and the test body is not run, so no test works with
    // unopened databases.
    ASSERT_TRUE(dir.isValid());
    servicesDb = std::make_shared<ServicesDb>(Network::MAIN_NET, dir.path());
    personalizeDb = std::make_shared<PersonalizeDb>(Network::MAIN_NET, dir.path());
    memoryDb = std::make_shared<MemoryDb>();
}

void WalletHomeFixture::TearDown()
{
    // The overlay belongs to the window objects and outlives the fixture; without this a toast
    // would still be showing in the next test.
    runTask(window_objects::overlay().dismiss());
    settle(10);
}

WalletHomeServices WalletHomeFixture::services()
{
    WalletHomeServices s;
    s.servicesDb = servicesDb;
    s.personalizeDb = personalizeDb;
    s.memoryDb = memoryDb;
    s.overlay = &window_objects::overlay();
    // Lambdas that capture this read the fields when called, so later changes take effect. The
    // returned services must not be used after the fixture is gone.
    s.network = [this] { return networkValue; };
    s.debugMode = [this] { return debugMode; };
    const std::shared_ptr<Calls> record = calls;
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine. That works
    // here because the stubs await nothing and are done with their captures before the call
    // returns.
    s.refresh = [record]() -> QCoro::Task<> {
        ++record->refresh;
        co_return;
    };
    s.startDeliverWatch = [record]() -> QCoro::Task<> {
        ++record->deliverWatch;
        co_return;
    };
    s.fetchNotices = [this, record]() -> QCoro::Task<std::optional<QJsonArray>> {
        // Counted before the failure check, so a refused fetch counts as an attempt too.
        ++record->fetchNotices;
        if (noticesFail)
            throw std::runtime_error("Connection refused");
        // A copy: co_return would move from the member.
        const std::optional<QJsonArray> reply = noticeReply;
        co_return reply;
    };
    s.showNoticePopups = [record](QJsonArray popups) -> QCoro::Task<> {
        record->shownPopups.append(popups);
        co_return;
    };
    s.openUrl = [record](QString url) -> QCoro::Task<bool> {
        record->openedUrls.append(url);
        co_return true;
    };
    // The site is chosen on each call, so changing networkValue also moves the notices page to the
    // other host.
    s.webPages = [this] {
        const QString site = networkValue == Network::MAIN_NET
                                 ? QStringLiteral("https://wallet.example")
                                 : QStringLiteral("https://wallet-test.example");
        return WalletWebPages{QStringLiteral("https://exchange.example/"),
                              QStringLiteral("https://shop.example/ruvelant/index"),
                              site + QStringLiteral("/mypage/noticeslist.php")};
    };
    s.openRoute = [this, record](QString route) -> QCoro::Task<QVariant> {
        record->openedRoutes.append(route);
        const QVariant result = routeResult;
        co_return result;
    };
    s.pickImageFile = [this](QString, QStringList) -> QCoro::Task<std::optional<QString>> {
        // Copied first for the same reason as the notice reply: the chosen file must still be
        // there for the next call.
        const std::optional<QString> file = pickedFile;
        co_return file;
    };
    // Looks only at the first text and accepts it by prefix: the test link passes, while an https
    // address or an empty list gives nothing.
    s.findScheme = [](QStringList texts) -> std::optional<QString> {
        if (texts.isEmpty() || !texts.first().startsWith(QStringLiteral("ruvelant")))
            return std::nullopt;
        return texts.first();
    };
    s.storePendingLink = [this, record](QString link) -> QCoro::Task<qint64> {
        // Thrown before the link is recorded, so a failed store leaves storedLinks unchanged.
        if (storeFails)
            throw std::runtime_error("disk full");
        record->storedLinks.append(link);
        co_return 1;
    };
    return s;
}

void WalletHomeFixture::addKeystore(const QString& pubHash, const QString& name, qint64 priority)
{
    KeystoreData row;
    row.pubHash = pubHash;
    row.priority = priority;
    row.body = keystoreBody(pubHash, name);
    runTask(servicesDb->insertOnConflictUpdate(servicesDb->keystore(), row));
}

void WalletHomeFixture::addCoins(const QList<CoinInfoData>& rows)
{
    // All rows go into one batch. The lambda may capture by reference because runTask finishes the
    // batch before this function returns.
    runTask(servicesDb->batch(
        [&](Batch& batch) { batch.insertAllOnConflictUpdate(servicesDb->coinInfo(), rows); }));
}

void WalletHomeFixture::setBalance(const QString& pubHash, const QString& currencyId, double balance)
{
    BalanceData row;
    row.pubHash = pubHash;
    row.currencyId = currencyId;
    // The amount is kept in its own field, so an empty JSON object is enough for the body.
    row.balance = balance;
    row.body = QStringLiteral("{}");
    runTask(personalizeDb->insertOnConflictUpdate(personalizeDb->balance(), row));
}

void WalletHomeFixture::setRatio(const QString& marketCapId, double price)
{
    // A conflicting row is updated instead of causing an error, which lets a test change a price
    // halfway through.
    runTask(servicesDb->insertOnConflictUpdate(servicesDb->exchangeRatio(), ratioRow(marketCapId, price)));
}

void WalletHomeFixture::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Keeps handling events for at least ms milliseconds, in slices of up to 5, so that timers and
    // queued calls get their turn. With 0 the loop is skipped and only the watches are settled.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settleWatches();
}

} // namespace wallet_home
