/*
 * Checks the state behind the wallet home: coin rows built from coins, keystores, balances and
 * rates, the filter, the selection, the tabs, the back press and the notes after a failed refresh.
 * Tests write to the databases, settle so that the watches deliver, and read the models through
 * the roles that QML uses. What is written before open() shows in the first figures; what is
 * written later shows after another settle. Refresh results, the clock and the node check are
 * replaced where a test must control them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "app/window_objects.h"
#include "common/damaged_database.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "data/number_ext.h"
#include "database/database_errors.h"
#include "network/data/balance_update.h"
#include "screen/wallet/wallet_main_state.h"
#include "wallet_home/wallet_home_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/refresh_note.h"

namespace {

using namespace wallet_home;

class WalletMainStateTest : public WalletHomeFixture {
protected:
    // Gives the tests two keystores and the rows RUV, ETH and BTC, in that order, with no balances
    // or rates. BTC has no market id, so no rate can be tied to it.
    void SetUp() override
    {
        WalletHomeFixture::SetUp();
        addKeystore(QStringLiteral("aa"), QStringLiteral("Alice"), 1);
        addKeystore(QStringLiteral("bb"), QStringLiteral("Bob"), 2);
        addCoins({coinRow(QStringLiteral("000000000001"), QStringLiteral("RUV"), QStringLiteral("RUV"), 0, {},
                          QStringLiteral("ruvelant")),
                  coinRow(QStringLiteral("010000000002"), QStringLiteral("ETH"), QStringLiteral("ETH"), 1, {},
                          QStringLiteral("ethereum")),
                  coinRow(QStringLiteral("020000000003"), QStringLiteral("BTC"), QStringLiteral("BTC"), 2)});
    }

    // The settle is needed: until the first deliveries arrive, the list is empty and loaded() is
    // false.
    std::unique_ptr<WalletMainState> open()
    {
        auto state = std::make_unique<WalletMainState>(services());
        settle();
        return state;
    }

    static QString text(WalletMainState& state, int row, WalletCoinListModel::Role role)
    {
        return state.coinList()->data(state.coinList()->index(row), role).toString();
    }
    // A keystore line of a row, through the row's lines model as QML reads it.
    static QVariantMap line(WalletMainState& state, int row, int keystore)
    {
        // The role carries a pointer to a nested model. If there is none, the cast gives null and
        // the map stays empty, so the caller's comparison fails instead of crashing.
        auto* lines = qobject_cast<QAbstractItemModel*>(
            state.coinList()
                ->data(state.coinList()->index(row), WalletCoinListModel::KeystoresRole)
                .value<QObject*>());
        QVariantMap values;
        if (!lines)
            return values;
        const QHash<int, QByteArray> roles = lines->roleNames();
        // Keys the values by role name, the names a QML delegate binds to. A name the model lacks
        // reads as an empty value.
        for (auto it = roles.begin(); it != roles.end(); ++it)
            values.insert(QString::fromUtf8(it.value()), lines->data(lines->index(keystore, 0), it.key()));
        return values;
    }
};

TEST_F(WalletMainStateTest, RowsSumEveryKeystoresBalanceAndPriceItInFiat)
{
    // RUV adds up to 1.5 + 2.25 = 3.75, and at a rate of 2 that is 7.5. The lines are priced one
    // by one: 1.5 x 2 = 3 and 2.25 x 2 = 4.5.
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1.5);
    setBalance(QStringLiteral("bb"), QStringLiteral("000000000001"), 2.25);
    setRatio(QStringLiteral("ruvelant"), 2);
    auto state = open();
    const QString code = supportCurrency();

    ASSERT_TRUE(state->loaded());
    ASSERT_EQ(state->coinList()->count(), 3);
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("3.75"));
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::TotalFiatTextRole), QStringLiteral("7.5 ") + code);
    EXPECT_EQ(line(*state, 0, 0).value(QStringLiteral("balanceText")), QStringLiteral("1.5 RUV"));
    EXPECT_EQ(line(*state, 0, 1).value(QStringLiteral("balanceText")), QStringLiteral("2.25 RUV"));
    EXPECT_EQ(line(*state, 0, 0).value(QStringLiteral("fiatText")), QStringLiteral("3 ") + code);
    EXPECT_EQ(line(*state, 0, 1).value(QStringLiteral("fiatText")), QStringLiteral("4.5 ") + code);
    EXPECT_EQ(line(*state, 0, 0).value(QStringLiteral("name")), QStringLiteral("Alice"));
    // The address depends on the row's coin as well as the keystore: this one is for RUV, while
    // the BTC row below expects a Bitcoin address.
    EXPECT_EQ(line(*state, 0, 0).value(QStringLiteral("address")), QStringLiteral("0x00000000000012ab0001"));
    // Without a rate or a balance row: zero.
    EXPECT_EQ(text(*state, 2, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("0"));
    EXPECT_EQ(text(*state, 2, WalletCoinListModel::TotalFiatTextRole), QStringLiteral("0 ") + code);
    EXPECT_EQ(line(*state, 2, 1).value(QStringLiteral("address")),
              QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"));
}

TEST_F(WalletMainStateTest, APriceOfMinusOneShowsADashWhereThePriceIsTested)
{
    // Total 1 × price -1 = -1: the collapsed header's dash too.
    setBalance(QStringLiteral("aa"), QStringLiteral("010000000002"), 1);
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 2);
    setRatio(QStringLiteral("ethereum"), -1);
    setRatio(QStringLiteral("ruvelant"), -1);
    auto state = open();
    EXPECT_EQ(text(*state, 1, WalletCoinListModel::TotalFiatTextRole), QStringLiteral("-"));
    // The expanded header and the lines test the price itself, so they show the dash whatever the
    // balance; the RUV row below shows this with a total of 2.
    EXPECT_EQ(text(*state, 1, WalletCoinListModel::ExpandedFiatTextRole), QStringLiteral("-"));
    EXPECT_EQ(line(*state, 1, 0).value(QStringLiteral("fiatText")), QStringLiteral("-"));
    // Total 2 × -1 = -2: the collapsed header shows the product, the others a dash.
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::TotalFiatTextRole),
              QStringLiteral("-2 ") + supportCurrency());
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::ExpandedFiatTextRole), QStringLiteral("-"));
}

TEST_F(WalletMainStateTest, StartsTheRefreshAndTheDeliverWatch)
{
    auto state = open();
    EXPECT_EQ(calls->refresh, 1);
    // A lower bound, because the number of rebuilds at start depends on how the first deliveries
    // fall.
    EXPECT_GE(calls->deliverWatch, 1);
    const int watches = calls->deliverWatch;
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1);
    settle();
    EXPECT_GT(calls->deliverWatch, watches) << "every rebuild turns the deliver watch on";
    state->resume();
    settle();
    // Two in all: one from opening and one from resume(). The balance change in between rebuilt
    // the rows without starting a refresh.
    EXPECT_EQ(calls->refresh, 2);
}

TEST_F(WalletMainStateTest, TheFilterShowsWhenTheCoinWatchNextDelivers)
{
    auto state = open();
    ASSERT_EQ(state->coinList()->count(), 3);

    // The pick is held back until the coin table delivers. The fake refresh writes nothing, so the
    // old rows and the old filter symbol stay for now.
    state->changeFilter(QStringLiteral("ETH"));
    settle();
    EXPECT_EQ(calls->refresh, 2) << "a filter pick starts a refresh";
    // Offline: no coin delivery, nothing changes.
    EXPECT_EQ(state->coinList()->count(), 3);
    EXPECT_EQ(state->filterSymbol(), QString());

    // The refresh's coin-list step rewrites the coins.
    addCoins({coinRow(QStringLiteral("010000000002"), QStringLiteral("ETH"), QStringLiteral("ETH"), 1)});
    settle();
    ASSERT_EQ(state->coinList()->count(), 1);
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::CurrencyIdRole), QStringLiteral("010000000002"));
    EXPECT_EQ(state->filterSymbol(), QStringLiteral("ETH"));

    // Clearing the filter takes the same path: it waits for the write on the next line, and then
    // all three rows return.
    state->changeFilter(QString());
    addCoins({coinRow(QStringLiteral("010000000002"), QStringLiteral("ETH"), QStringLiteral("ETH"), 1)});
    settle();
    EXPECT_EQ(state->coinList()->count(), 3);
    EXPECT_EQ(state->filterSymbol(), QString());
}

TEST_F(WalletMainStateTest, RowsAndTheirLinesUpdateInPlace)
{
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1);
    auto state = open();
    WalletCoinListModel* list = state->coinList();
    ASSERT_EQ(list->count(), 3);
    // Kept to compare by pointer later, so the test can tell an updated lines model from a new
    // one.
    auto* ruvLines = qobject_cast<WalletKeystoreLinesModel*>(
        list->data(list->index(0), WalletCoinListModel::KeystoresRole).value<QObject*>());
    ASSERT_TRUE(ruvLines);
    // The spies are set up after open(), so the first fill of the list is not counted.
    QSignalSpy reset(list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(list, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy lineChanged(ruvLines, &QAbstractItemModel::dataChanged);

    // One balance: its coin's texts and its keystore's line change, nothing else.
    setBalance(QStringLiteral("bb"), QStringLiteral("000000000001"), 2);
    settle();
    ASSERT_EQ(changed.size(), 1);
    // The first and last index of the changed range are both row 0, so the ETH and BTC rows were
    // not announced.
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.first().at(1).value<QModelIndex>().row(), 0);
    // The third argument lists the changed roles. KeystoresRole must be absent, because the lines
    // model is still the same object and announcing it would make QML bind it anew.
    const auto roles = changed.first().at(2).value<QList<int>>();
    EXPECT_TRUE(roles.contains(WalletCoinListModel::TotalBalanceTextRole));
    EXPECT_FALSE(roles.contains(WalletCoinListModel::KeystoresRole));
    ASSERT_EQ(lineChanged.size(), 1);
    EXPECT_EQ(lineChanged.first().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(ruvLines->lineAt(1)->balanceText, QStringLiteral("2 RUV"));

    // A new order moves rows; the platform coin keeps its lines model.
    addCoins({coinRow(QStringLiteral("020000000003"), QStringLiteral("BTC"), QStringLiteral("BTC"), 0),
              coinRow(QStringLiteral("000000000001"), QStringLiteral("RUV"), QStringLiteral("RUV"), 1, {},
                      QStringLiteral("ruvelant"))});
    settle();
    EXPECT_GE(moved.size(), 1);
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::CurrencyIdRole), QStringLiteral("020000000003"));
    EXPECT_EQ(text(*state, 1, WalletCoinListModel::CurrencyIdRole), QStringLiteral("000000000001"));
    // The same pointer as before the move, so an open row keeps its lines and their delegates.
    EXPECT_EQ(list->data(list->index(1), WalletCoinListModel::KeystoresRole).value<QObject*>(), ruvLines);

    // A filter that leaves one coin removes the others' rows.
    state->changeFilter(QStringLiteral("RUV"));
    addCoins({coinRow(QStringLiteral("000000000001"), QStringLiteral("RUV"), QStringLiteral("RUV"), 1, {},
                      QStringLiteral("ruvelant"))});
    settle();
    ASSERT_EQ(list->count(), 1);
    EXPECT_GE(removed.size(), 1);
    // Holds for every step above. A reset would make a view rebuild its delegates, while moves,
    // removals and data changes touch just the rows concerned.
    EXPECT_TRUE(reset.isEmpty());
}

TEST_F(WalletMainStateTest, BalancesThatLeaveTheTableStayUntilTheScreenCloses)
{
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 5);
    auto state = open();
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("5"));
    // These two fields name the balance to delete: Alice's RUV.
    BalanceData row;
    row.pubHash = QStringLiteral("aa");
    row.currencyId = QStringLiteral("000000000001");
    runTask(personalizeDb->deleteRow(personalizeDb->balance(), row));
    settle();
    // An open state keeps the last figure it saw for a balance that vanishes. The state opened
    // below starts from the table alone and so shows 0.
    EXPECT_EQ(text(*state, 0, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("5"));
    auto reopened = open();
    EXPECT_EQ(text(*reopened, 0, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("0"));
}

TEST_F(WalletMainStateTest, LandscapeSelectionTogglesAndPortraitOpensTheDetail)
{
    auto state = open();
    QSignalSpy detail(state.get(), &WalletMainState::detailRequested);

    state->setLandscape(true);
    // The arguments are the row and then the keystore: RUV for Alice.
    state->select(0, 0);
    EXPECT_TRUE(state->hasSelection());
    EXPECT_EQ(state->selectedPubHash(), QStringLiteral("aa"));
    EXPECT_EQ(state->selectedCurrencyId(), QStringLiteral("000000000001"));
    state->select(0, 1); // another keystore replaces it
    EXPECT_EQ(state->selectedPubHash(), QStringLiteral("bb"));
    // Toggles because both the keystore and the coin equal the current selection.
    state->select(0, 1); // the same twice: back to the guide
    EXPECT_FALSE(state->hasSelection());
    state->select(1, 0);
    EXPECT_EQ(state->selectedCurrencyId(), QStringLiteral("010000000002"));

    // The selection survives a turn to portrait and back.
    state->setLandscape(false);
    state->setLandscape(true);
    EXPECT_TRUE(state->hasSelection());

    state->setLandscape(false);
    state->select(2, 1);
    EXPECT_FALSE(state->hasSelection()) << "opening a detail page in portrait clears it";
    // One signal in all, so the four picks made in landscape requested no page.
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail.first().at(0).toString(), QStringLiteral("bb"));
    EXPECT_EQ(detail.first().at(1).toString(), QStringLiteral("020000000003"));
    EXPECT_EQ(state->coinList()->count(), 3);
}

TEST_F(WalletMainStateTest, WebTabsOpenTheirPageInTheBrowserAndWalletStays)
{
    const struct {
        int tab;
        Network network;
        const char* url; // "" when nothing opens
    } cases[] = {
        {WalletMainState::NOTICE, Network::MAIN_NET, "https://wallet.example/mypage/noticeslist.php"},
        {WalletMainState::NOTICE, Network::TEST_NET, "https://wallet-test.example/mypage/noticeslist.php"},
        {WalletMainState::NOTICE, Network::DEV_NET, "https://wallet-test.example/mypage/noticeslist.php"},
        {WalletMainState::SHOPPING, Network::MAIN_NET, "https://shop.example/ruvelant/index"},
        {WalletMainState::EXCHANGE, Network::MAIN_NET, "https://exchange.example/"},
        {WalletMainState::WALLET, Network::MAIN_NET, ""},
    };
    for (const auto& c : cases) {
        networkValue = c.network;
        // Keeps one case's address from counting in the next, above all in the last case, which
        // expects none.
        calls->openedUrls.clear();
        // Opened after the network is set, with a new state for each case.
        auto state = open();
        state->setTab(c.tab);
        // A page to open is opened through the event loop; none is decided at once.
        if (*c.url)
            waitUntil([&] { return !calls->openedUrls.isEmpty(); });
        // The web tabs act as links: they open an address, and the current tab remains the wallet.
        EXPECT_EQ(state->currentTab(), int(WalletMainState::WALLET));
        EXPECT_EQ(calls->openedUrls, *c.url ? QStringList{QString::fromUtf8(c.url)} : QStringList()) << c.tab;
    }
}

TEST_F(WalletMainStateTest, DebugTabsFollowTheDebugPreference)
{
    auto state = open();
    EXPECT_FALSE(state->debugTabsShown());
    // The state was opened before this change, so the preference is read on each call and not kept
    // from the start.
    debugMode = true;
    EXPECT_TRUE(state->debugTabsShown());
}

TEST_F(WalletMainStateTest, ASecondBackPressWithinTwoSecondsCloses)
{
    auto state = open();
    qint64 now = 0;
    // A clock the test sets, so the two-second limit is checked without waiting. The function
    // refers to now, which must live as long as the state may ask for the time.
    state->setClock([&now] { return now; });
    // Each press at a time, and whether it closes.
    const struct {
        qint64 at;
        bool closes;
    } presses[] = {{10000, false}, {12001, false}, {14001, true}, {14500, false},
                   {16500, true},  {30000, false}, {32000, true}};
    // The press at 12001 comes 2001 ms after the first, too late to close, but it counts as a new
    // first press. So 14001, exactly 2000 ms later, closes: the limit is included. Closing starts
    // over, which is why 14500 does not close although it follows by just 499 ms, and 16500 does.
    for (const auto& press : presses) {
        now = press.at;
        // The toast is tapped away at once; what it said is kept.
        QString toast;
        // runTask does not return before onWillPop has ended, so the tap is scheduled beforehand
        // and runs from the event loop.
        QTimer::singleShot(5, [&toast] {
            toast = window_objects::overlay().text();
            window_objects::overlay().tapOverlay();
        });
        EXPECT_EQ(runTask(state->onWillPop()), press.closes) << press.at;
        // The timer refers to toast. These 10 ms let it fire before toast goes out of scope, also
        // when a closing press returns before the 5 ms are over.
        settle(10);
        if (!press.closes)
            EXPECT_EQ(toast, QStringLiteral("Press back again to exit.")) << press.at;
    }
}

TEST_F(WalletMainStateTest, BeforeTheFirstDeliveriesTheListIsEmpty)
{
    // Built without open(), whose settle would let the first deliveries in.
    WalletMainState state(services());
    EXPECT_FALSE(state.loaded());
    EXPECT_EQ(state.coinList()->count(), 0);
}

} // namespace

namespace {

// Balances that cannot be read (a damaged file) are dashes, never 0.
TEST_F(WalletMainStateTest, UnreadableBalancesAreDashesNeverZero)
{
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1.5);
    setRatio(QStringLiteral("ruvelant"), 2);
    // Declared before the services and the state, so the folder is removed after both are gone.
    QTemporaryDir damaged;
    WalletHomeServices s = services();
    // Just this copy of the services gets the damaged database. The 1.5 stored above stays in the
    // fixture's own, so the row would have a figure if the balances could be read.
    s.personalizeDb = personalizeDbOverGarbage(damaged.path());
    WalletMainState state(s);
    settle();
    // A failed read still completes the loading; the screen does not wait for balances that cannot
    // come.
    ASSERT_TRUE(state.loaded());
    // Covers ETH and BTC too, which have no stored balance: with the table unreadable, that cannot
    // be told from a lost one, so 0 would be a claim.
    for (int row = 0; row < state.coinList()->count(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(state, row, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("-"));
        EXPECT_EQ(text(state, row, WalletCoinListModel::TotalFiatTextRole), QStringLiteral("-"));
        EXPECT_EQ(line(state, row, 0).value(QStringLiteral("balanceText")), QStringLiteral("-"));
        EXPECT_EQ(line(state, row, 0).value(QStringLiteral("fiatText")), QStringLiteral("-"));
    }
}

// Without an Ethereum node, the Ethereum rows say how to set one instead of
// showing stored or zero figures; the other chains' rows are as they were.
TEST_F(WalletMainStateTest, WithoutAnEthereumNodeTheEthereumRowsSaySo)
{
    // Set explicitly, because the texts are compared with the English wording.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1.5);
    // A stored figure for ETH, which must give way to the message.
    setBalance(QStringLiteral("aa"), QStringLiteral("010000000002"), 2.5);
    WalletHomeServices s = services();
    s.ethereumNodeMissing = [] { return true; };
    WalletMainState state(s);
    settle();
    ASSERT_TRUE(state.loaded());
    const QString unset = AppLocalization::tr(QStringLiteral("wallet_ethereum_node_not_set"));
    // Pins the wording first, so a missing translation cannot slip into the comparisons below
    // unnoticed.
    ASSERT_EQ(unset, QStringLiteral("Set an Ethereum node in Settings"));
    for (int row = 0; row < state.coinList()->count(); ++row) {
        const QString currency = text(state, row, WalletCoinListModel::CurrencyIdRole);
        SCOPED_TRACE(currency.toStdString());
        const bool ethereum = currency == QLatin1String("010000000002");
        // Compares two truth values, so one line checks both directions: the ETH row must have the
        // message and the other rows must not.
        EXPECT_EQ(text(state, row, WalletCoinListModel::TotalBalanceTextRole) == unset, ethereum);
        for (int keystore = 0; keystore < 2; ++keystore)
            EXPECT_EQ(line(state, row, keystore).value(QStringLiteral("balanceText")).toString() == unset,
                      ethereum);
    }
}

// A refresh that fails leaves the stored figures, marked with their time; the
// next one that works takes the mark away.
TEST_F(WalletMainStateTest, AFailedRefreshMarksTheStoredFiguresWithTheirTime)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    setBalance(QStringLiteral("aa"), QStringLiteral("000000000001"), 1.5);
    // Uses today's date so that the note shows the time alone; for an earlier day the date is
    // added.
    const QDateTime updated(QDate::currentDate(), QTime(10, 42));
    // Shared between the test and the refresh function, so the test can change the outcome after
    // the state has taken its services. An empty exception pointer means the refresh succeeds.
    auto failure = std::make_shared<std::exception_ptr>();
    WalletHomeServices s = services();
    s.refresh = [failure]() -> QCoro::Task<> {
        if (*failure)
            std::rethrow_exception(*failure);
        co_return;
    };
    s.balancesUpdatedAt = [updated] { return std::optional<QDateTime>(updated); };
    WalletMainState state(s);
    settle();
    EXPECT_EQ(state.refreshNote(), QString());

    *failure = std::make_exception_ptr(std::runtime_error("Connection refused"));
    runTask(state.update());
    EXPECT_EQ(state.refreshNote(), QStringLiteral("Updated 10:42 — couldn't refresh"));
    EXPECT_EQ(text(state, 0, WalletCoinListModel::TotalBalanceTextRole), QStringLiteral("1.5"));

    *failure = std::make_exception_ptr(SqliteException(13, QStringLiteral("database or disk is full")));
    runTask(state.update());
    EXPECT_EQ(state.refreshNote(),
              QStringLiteral("Updated 10:42 — couldn't refresh (Not enough disk space)"));

    *failure = nullptr;
    runTask(state.update());
    EXPECT_EQ(state.refreshNote(), QString());
}

// A refresh that could not read one chain marks that chain's rows with the
// time of its last good refresh; the others stay unmarked, and so does the list.
TEST_F(WalletMainStateTest, ACoinTheRefreshCouldNotReadIsMarkedOnItsRow)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    const QDateTime lastGood(QDate::currentDate(), QTime(9, 15));
    // Names the coin that could not be read together with the time of its last good refresh. It is
    // set before the state exists, so the refresh made on opening fails as well.
    auto failure = std::make_shared<std::exception_ptr>(std::make_exception_ptr(
        BalancesNotRefreshed({{QStringLiteral("010000000002"), std::optional<QDateTime>(lastGood)}})));
    WalletHomeServices s = services();
    s.refresh = [failure]() -> QCoro::Task<> {
        if (*failure)
            std::rethrow_exception(*failure);
        co_return;
    };
    WalletMainState state(s);
    settle();
    runTask(state.update());
    // A failure limited to one coin goes to that coin's row and leaves the note for the whole list
    // empty.
    EXPECT_EQ(state.refreshNote(), QString());
    QStringList marked;
    // Joins each row's currency id and note with a space, so an unmarked row ends in that space,
    // and one comparison covers all three rows.
    for (int row = 0; row < state.coinList()->count(); ++row)
        marked.append(text(state, row, WalletCoinListModel::CurrencyIdRole) + " " +
                      text(state, row, WalletCoinListModel::RefreshNoteRole));
    EXPECT_EQ(marked, (QStringList{"000000000001 ", "010000000002 Updated 09:15 — couldn't refresh",
                                   "020000000003 "}));

    *failure = nullptr;
    runTask(state.update());
    EXPECT_EQ(text(state, 1, WalletCoinListModel::RefreshNoteRole), QString());
}

TEST(RefreshNote, SaysTheTimeOfTheFiguresAndWhy)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    // Passed in as the present time, so the result does not depend on the day the test runs.
    const QDateTime now(QDate(2025, 3, 9), QTime(15, 0));
    const QDateTime today(QDate(2025, 3, 9), QTime(10, 42));
    const QDateTime earlier(QDate(2025, 3, 1), QTime(8, 5));
    EXPECT_EQ(refreshFailedNote(today, false, now), QStringLiteral("Updated 10:42 — couldn't refresh"));
    // With no known time the sentence drops its first half; the disk reason can still follow, as
    // in the next check.
    EXPECT_EQ(refreshFailedNote(std::nullopt, false, now), QStringLiteral("Couldn't refresh"));
    EXPECT_EQ(refreshFailedNote(std::nullopt, true, now),
              QStringLiteral("Couldn't refresh (Not enough disk space)"));
    // Eight days before now. The date's form can vary, so the checks look at parts of the text
    // instead of the whole.
    const QString older = refreshFailedNote(earlier, false, now);
    EXPECT_TRUE(older.startsWith(QStringLiteral("Updated "))) << older.toStdString();
    EXPECT_NE(older, QStringLiteral("Updated 08:05 — couldn't refresh")) << "an older day says its date";
    // Without the leading zero, this matches both 08:05 and 8:05.
    EXPECT_TRUE(older.contains(QStringLiteral("8:05"))) << older.toStdString();
}

} // namespace
