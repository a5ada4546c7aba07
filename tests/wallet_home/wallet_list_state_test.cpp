/*
 * Checks the state behind the wallet list without any QML: the expanded row, the notice count and
 * its badge, the coin order editor and the filter pick. A test opens a WalletListViewState over
 * the fixture's fakes, runs its coroutines to the end with runTask and settles where a value
 * returns through a database watch. The fakes' answers are fixture fields, so changing one between
 * two calls steers the next call.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "screen/wallet/wallet_list_view_state.h"
#include "wallet_home/wallet_home_fixture.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace wallet_home;

class WalletListStateTest : public WalletHomeFixture {
protected:
    // Settles before returning, so the first watch deliveries and the notices call made at start
    // have arrived when the test looks.
    std::unique_ptr<WalletListViewState> open()
    {
        auto state = std::make_unique<WalletListViewState>(services());
        settle();
        return state;
    }
    static QJsonArray popups(int count)
    {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("Notice %1").arg(i)}});
        return list;
    }
};

TEST(WalletListBadge, BlankThenTheCountThen99Plus)
{
    // The limit lies between 99, still shown as a number, and 100, shown as 99+. Zero gives a
    // single space, not an empty string.
    const struct {
        int count;
        const char* text;
    } cases[] = {{0, " "}, {1, "1"}, {42, "42"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto& c : cases)
        EXPECT_EQ(WalletListViewState::badgeTextFor(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST(WalletListBadge, StoredRowIndexReadsAsDecimalOrNone)
{
    EXPECT_EQ(WalletListViewState::parseSelectedIndex(QStringLiteral("5")), 5);
    EXPECT_EQ(WalletListViewState::parseSelectedIndex(std::nullopt), -1);
    EXPECT_EQ(WalletListViewState::parseSelectedIndex(QStringLiteral("five")), -1);
    // The prefix is not taken as hexadecimal, which would read as 5; -1 stands for no row.
    EXPECT_EQ(WalletListViewState::parseSelectedIndex(QStringLiteral("0x5")), -1);
}

TEST_F(WalletListStateTest, OneRowIsExpandedAndTheChoiceOutlivesTheScreen)
{
    auto list = open();
    EXPECT_EQ(list->selectedIndex(), -1);
    runTask(list->updateListState(2));
    // The index returns through a watch on the memory database, so it shows after the event loop
    // has run.
    settle();
    EXPECT_EQ(list->selectedIndex(), 2);
    runTask(list->updateListState(5));
    settle();
    EXPECT_EQ(list->selectedIndex(), 5);
    // Row 5 is the expanded one, so picking it again clears the choice instead of storing 5 once
    // more.
    runTask(list->updateListState(5));
    settle();
    EXPECT_EQ(list->selectedIndex(), -1) << "a second tap collapses";
    runTask(list->updateListState(3));
    settle();

    // Every open list follows the same value, and a reopened one starts with it.
    auto other = open();
    EXPECT_EQ(other->selectedIndex(), 3);
    // The first list is closed while the other stays open, and the value remains because the
    // database holds it.
    list.reset();
    auto reopened = open();
    EXPECT_EQ(reopened->selectedIndex(), 3);

    // A new memory database (restart or configuration reset) forgets it.
    memoryDb = std::make_shared<MemoryDb>();
    // open() asks for the services anew, so this list works on the database just put in place.
    EXPECT_EQ(open()->selectedIndex(), -1);
}

TEST_F(WalletListStateTest, TheNoticeCountComesFromTheNoticesCall)
{
    // Must be set before open(), because the state asks for the notices while it starts.
    noticeReply = popups(3);
    auto list = open();
    EXPECT_EQ(calls->fetchNotices, 1);
    EXPECT_EQ(list->notificationCount(), 3);
    EXPECT_TRUE(list->badgeShown());
    EXPECT_TRUE(calls->shownPopups.isEmpty()) << "the count alone at start";

    // Another status: the count stays.
    noticeReply.reset();
    runTask(list->updateNotificationCount(false));
    // An empty optional leaves the count alone, unlike an empty array, which is an answer of no
    // notices and sets it to 0, as the next test shows.
    EXPECT_EQ(list->notificationCount(), 3);
}

TEST_F(WalletListStateTest, TheNoticesButtonShowsPopupsOrTheNoticesPage)
{
    noticeReply = popups(2);
    auto list = open();
    // With true the result is shown as well; with false, as above, it is just counted.
    runTask(list->updateNotificationCount(true));
    ASSERT_EQ(calls->shownPopups.size(), 1);
    EXPECT_EQ(calls->shownPopups.first().size(), 2);
    EXPECT_TRUE(calls->openedUrls.isEmpty());
    EXPECT_FALSE(window_objects::overlay().isLoadingShowing());

    noticeReply = QJsonArray();
    // Changed after the list was opened: the page's address follows the network at the time of the
    // call.
    networkValue = Network::TEST_NET;
    runTask(list->updateNotificationCount(true));
    EXPECT_EQ(list->notificationCount(), 0);
    EXPECT_FALSE(list->badgeShown());
    EXPECT_EQ(calls->openedUrls,
              QStringList{QStringLiteral("https://wallet-test.example/mypage/noticeslist.php")});
}

TEST_F(WalletListStateTest, AFailingNoticesCallDismissesTheOverlayWithAnError)
{
    noticeReply = popups(4);
    // The call made on opening succeeds, so there is a count of 4 that the failure must leave
    // alone.
    auto list = open();
    noticesFail = true;
    runTask(list->updateNotificationCount(true));
    EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
    EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Error);
    EXPECT_TRUE(window_objects::overlay().text().contains(QStringLiteral("Connection refused")));
    EXPECT_EQ(list->notificationCount(), 4);
}

TEST_F(WalletListStateTest, TheCoinOrderEditorRefreshesOnlyAfterASave)
{
    auto list = open();
    QSignalSpy refresh(list.get(), &WalletListViewState::refreshRequested);
    // None of these is a save: nothing returned, 0, true and 2. The bool is the tricky one, as
    // QVariant(true).toInt() gives 1, so the value's type has to count too.
    const QVariant results[] = {QVariant(), QVariant(0), QVariant(true), QVariant(2)};
    for (const QVariant& result : results) {
        routeResult = result;
        runTask(list->editCoinOrder());
    }
    EXPECT_EQ(refresh.size(), 0);
    routeResult = 1;
    runTask(list->editCoinOrder());
    EXPECT_EQ(refresh.size(), 1);
    EXPECT_EQ(calls->openedRoutes.last(), QStringLiteral("/coin_list_edit"));
}

TEST_F(WalletListStateTest, PickingTheShownFilterAsksNothing)
{
    auto list = open();
    QSignalSpy changed(list.get(), &WalletListViewState::filterChanged);
    // The arguments are the picked symbol and the shown one. Equal pairs emit nothing, also when
    // both are empty, which stands for no filter.
    list->pickFilter(QString(), QString());
    list->pickFilter(QStringLiteral("ETH"), QStringLiteral("ETH"));
    EXPECT_EQ(changed.size(), 0);
    list->pickFilter(QStringLiteral("BTC"), QString());
    list->pickFilter(QString(), QStringLiteral("BTC"));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("BTC"));
    // Picking the empty symbol while BTC is shown reports the cleared filter as an empty string.
    EXPECT_EQ(changed.at(1).at(0).toString(), QString());
}

} // namespace
