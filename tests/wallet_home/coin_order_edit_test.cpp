/*
 * Drives the coin order editor on stored coin rows and checks its two grids, the priorities it
 * saves and its behaviour when the database fails. SetUp stores the rows, open builds an editor
 * and lets its load finish, and the tests then move coins through tap and drag calls. The grids
 * are read back as strings with one letter per coin, so an expected order is a short text such as
 * RABCDE. Moves stay inside the editor until saveCoinList writes them. The failure tests drop the
 * coin table, either after the load or before it, depending on which step has to fail.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "screen/wallet/wallet_coin_order_edit_state.h"
#include "wallet_home/wallet_home_fixture.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace wallet_home;
using Editor = WalletCoinOrderEditState;

// Coins RUV (fixed), A..E shown; F, G, H hidden; and the platform coin's
// ERC-20 form (fixed) hidden.
class CoinOrderEditTest : public WalletHomeFixture {
protected:
    // The base class goes first, since the rows are added to what it sets up. Priorities decide
    // the grid and the order: 0 to 5 are shown, while 1000 to 1002 and 1010 are hidden.
    void SetUp() override
    {
        WalletHomeFixture::SetUp();
        QList<CoinInfoData> rows{
            coinRow(QStringLiteral("000000000001"), QStringLiteral("RUV"), QStringLiteral("RUV"), 0)};
        const QString shown = QStringLiteral("ABCDE");
        // The index becomes the last digit of the id, so B, with index 1, is 010000000011. The
        // refresh test below relies on that id.
        for (int i = 0; i < shown.size(); ++i)
            rows.append(coinRow(QStringLiteral("01000000001%1").arg(i), shown.mid(i, 1),
                                QStringLiteral("ETH"), i + 1, QStringLiteral("c0%1").arg(i)));
        const QString hidden = QStringLiteral("FGH");
        for (int i = 0; i < hidden.size(); ++i)
            rows.append(coinRow(QStringLiteral("00000000002%1").arg(i), hidden.mid(i, 1),
                                QStringLiteral("RUV"), 1000 + i, QStringLiteral("d0%1").arg(i)));
        // Has the same symbol as the platform coin but another id and chain. Its priority of 1010
        // places it after H at 1002, so it ends the hidden list.
        rows.append(coinRow(QStringLiteral("010000000003"), QStringLiteral("RUV"), QStringLiteral("ETH"),
                            1010, QStringLiteral("e0")));
        addCoins(rows);
    }

    // The editor loads asynchronously after construction, so the grids may only be read once
    // settle has let the load finish.
    std::unique_ptr<Editor> open()
    {
        auto editor = std::make_unique<Editor>(services());
        settle();
        EXPECT_TRUE(editor->loaded());
        return editor;
    }

    // Turns a list into one letter per coin. The ERC-20 form is recognised by its id and written
    // as a small r, because its symbol would give a second R. A coin without a symbol adds
    // nothing, which would show as a shorter text.
    static QString symbols(const QList<CoinServiceInfo>& coins)
    {
        QString text;
        for (const CoinServiceInfo& coin : coins)
            text += coin.currencyId == QStringLiteral("010000000003")
                        ? QStringLiteral("r")
                        : coin.dappSymbol.value_or(QString()).left(1);
        return text;
    }
    static QString shown(const Editor& editor) { return symbols(editor.selectedList()); }
    static QString hidden(const Editor& editor) { return symbols(editor.unselectedList()); }

    // Reads the priorities from the database and not from the editor, under the same letters. A
    // row without a priority appears as -1. Two coins with the same letter would overwrite each
    // other in the map, so the test coins need distinct ones.
    QMap<QString, qint64> storedPriorities()
    {
        QMap<QString, qint64> priorities;
        for (const CoinInfoData& row : runTask(servicesDb->allCoinInfoList().get()))
            priorities.insert(row.currencyId == QStringLiteral("010000000003") ? QStringLiteral("r")
                                                                               : row.symbol.left(1),
                              row.priority.value_or(-1));
        return priorities;
    }
};

TEST_F(CoinOrderEditTest, LoadsShownAndHiddenCoinsInTheirOrder)
{
    auto editor = open();
    EXPECT_EQ(shown(*editor), QStringLiteral("RABCDE"));
    EXPECT_EQ(hidden(*editor), QStringLiteral("FGHr"));
    const QVariantMap first = editor->selectedTiles().first().toMap();
    EXPECT_TRUE(first.value(QStringLiteral("fixed")).toBool());
    // The label names the token standard by the chain: A lives on ETH and F on RUV.
    EXPECT_EQ(editor->selectedTiles().at(1).toMap().value(QStringLiteral("label")),
              QStringLiteral("A (ERC)"));
    EXPECT_EQ(editor->unselectedTiles().first().toMap().value(QStringLiteral("label")),
              QStringLiteral("F (QTK20/21)"));
}

TEST_F(CoinOrderEditTest, TapsDragsAndDropsMoveCoins)
{
    // Each step on a fresh editor; positions are indices in the grids.
    const struct {
        const char* name;
        // The steps receive a loaded editor and call it as the grids would, with a list and a
        // position.
        std::function<void(Editor&)> steps;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"tap a shown coin", [](Editor& e) { e.onTap(Editor::SELECTED_LIST, 2); }, "RACDE", "FGHrB"},
        {"tap a hidden coin", [](Editor& e) { e.onTap(Editor::UNSELECTED_LIST, 0); }, "RABCDEF", "GHr"},
        {"tap a fixed coin", [](Editor& e) { e.onTap(Editor::SELECTED_LIST, 0); }, "RABCDE", "FGHr"},
        {"drag B onto E",
         [](Editor& e) {
             // The target position counts after the coin has been taken out: without B the list is
             // RACDE, and inserting at 5 gives RACDEB.
             e.onDragStart(Editor::SELECTED_LIST, 2);
             e.onDragEnd(Editor::SELECTED_LIST, 5);
         },
         "RACDEB", "FGHr"},
        {"drag E onto B",
         [](Editor& e) {
             // In the other direction the coin takes the target's place: without E the list is
             // RABCD, and inserting at 2 gives RAEBCD.
             e.onDragStart(Editor::SELECTED_LIST, 5);
             e.onDragEnd(Editor::SELECTED_LIST, 2);
         },
         "RAEBCD", "FGHr"},
        {"drop B on itself",
         [](Editor& e) {
             e.onDragStart(Editor::SELECTED_LIST, 2);
             e.onDragEnd(Editor::SELECTED_LIST, 2);
         },
         "RABCDE", "FGHr"},
        {"drag C onto the third hidden tile",
         [](Editor& e) {
             // Across lists nothing shifts in the target, so C takes position 2 of FGHr and pushes
             // H and r back.
             e.onDragStart(Editor::SELECTED_LIST, 3);
             e.onDragEnd(Editor::UNSELECTED_LIST, 2);
         },
         "RABDE", "FGCHr"},
        {"drop on a fixed tile lands last",
         [](Editor& e) {
             // Position 0 belongs to the fixed R, which keeps its place, so F goes to the end
             // instead.
             e.onDragStart(Editor::UNSELECTED_LIST, 0);
             e.onDragEnd(Editor::SELECTED_LIST, 0);
         },
         "RABCDEF", "GHr"},
        {"drop on the hidden area",
         [](Editor& e) {
             // The area itself has no position, so the coin is appended, here even behind the
             // fixed r.
             e.onDragStart(Editor::SELECTED_LIST, 1);
             e.onDropOnArea(Editor::UNSELECTED_LIST);
         },
         "RBCDE", "FGHrA"},
        {"reorder within the shown area",
         [](Editor& e) {
             e.onDragStart(Editor::SELECTED_LIST, 1);
             e.onDropOnArea(Editor::SELECTED_LIST);
         },
         "RBCDEA", "FGHr"},
        {"cancel",
         [](Editor& e) {
             // The tap after the cancel shows that the drag is really over: A is hidden, which a
             // running drag would have prevented.
             e.onDragStart(Editor::SELECTED_LIST, 1);
             e.onDragCancel();
             e.onTap(Editor::SELECTED_LIST, 1);
         },
         "RBCDE", "FGHrA"},
        {"no tap or second drag while dragging",
         [](Editor& e) {
             // Both calls in the middle are ignored and A stays the dragged coin. Had the second
             // drag taken over, C would have moved and the result would be RABDEC.
             e.onDragStart(Editor::SELECTED_LIST, 1);
             e.onTap(Editor::SELECTED_LIST, 2);
             e.onDragStart(Editor::SELECTED_LIST, 3);
             e.onDragEnd(Editor::SELECTED_LIST, 5);
         },
         "RBCDEA", "FGHr"},
        {"fixed tiles cannot be dragged",
         [](Editor& e) {
             // Position 3 is the fixed r. The start is refused, so the following end finds no drag
             // and changes nothing.
             e.onDragStart(Editor::UNSELECTED_LIST, 3);
             e.onDragEnd(Editor::SELECTED_LIST, 1);
         },
         "RABCDE", "FGHr"},
    };
    // No case saves, so each new editor loads the same stored order and the cases cannot affect
    // one another.
    for (const auto& c : cases) {
        auto editor = open();
        c.steps(*editor);
        EXPECT_EQ(shown(*editor), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(hidden(*editor), QString::fromUtf8(c.hidden)) << c.name;
        EXPECT_FALSE(editor->isDragging()) << c.name;
    }
}

TEST_F(CoinOrderEditTest, SaveWritesEveryPriorityAndClosesWithOne)
{
    auto editor = open();
    // The spy has to exist before the save, as it records only signals emitted after its creation.
    QSignalSpy finished(editor.get(), &Editor::finished);
    // The shown list goes from RABCDE to RAEBCD, then RAEBCDG with G, then REBCDG without A. The
    // hidden list ends as FHrA.
    editor->onDragStart(Editor::SELECTED_LIST, 5);
    editor->onDragEnd(Editor::SELECTED_LIST, 2); // R A E B C D
    editor->onTap(Editor::UNSELECTED_LIST, 1);   // G shown last
    editor->onTap(Editor::SELECTED_LIST, 1);     // A hidden last
    ASSERT_TRUE(runTask(editor->saveCoinList()));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().at(0).toInt(), 1);

    // Saving numbers both lists afresh: shown coins from 0 and hidden ones from 1000. The fixed r
    // therefore moves from 1010 to 1002.
    const QMap<QString, qint64> expected{{"R", 0}, {"E", 1},    {"B", 2},    {"C", 3},    {"D", 4},
                                         {"G", 5}, {"F", 1000}, {"H", 1001}, {"r", 1002}, {"A", 1003}};
    EXPECT_EQ(storedPriorities(), expected);
}

TEST_F(CoinOrderEditTest, HidingEveryMovableCoinLeavesTheFixedOnesShown)
{
    auto editor = open();
    // Position 1 is tapped each time, because the next coin moves up into it once the previous one
    // has left. Position 0 is the fixed R.
    for (int i = 0; i < 5; ++i)
        editor->onTap(Editor::SELECTED_LIST, 1);
    EXPECT_EQ(shown(*editor), QStringLiteral("R"));
    ASSERT_TRUE(runTask(editor->saveCoinList()));
    const QList<CoinInfoData> shownRows = runTask(servicesDb->selectedCoinInfoList().get());
    ASSERT_EQ(shownRows.size(), 1);
    EXPECT_EQ(shownRows.first().currencyId, QStringLiteral("000000000001"));
}

TEST_F(CoinOrderEditTest, SavingKeepsACoinListRefreshThatRanMeanwhile)
{
    auto editor = open();
    editor->onTap(Editor::SELECTED_LIST, 1);
    // The coin list job rewrites a coin's body and symbol while the editor is open.
    CoinInfoData renamed =
        coinRow(QStringLiteral("010000000011"), QStringLiteral("Bee"), QStringLiteral("ETH"), 2,
                QStringLiteral("c01"), QStringLiteral("bee"), QStringLiteral("Bee token"));
    // Writes over B's row while the editor still holds the data it loaded earlier. A save that
    // wrote back whole rows would undo the new symbol and body.
    addCoins({renamed});
    ASSERT_TRUE(runTask(editor->saveCoinList()));
    const CoinInfoData stored = runTask(servicesDb->findCoinInfo(QStringLiteral("010000000011")).getSingle());
    EXPECT_EQ(stored.symbol, QStringLiteral("Bee"));
    EXPECT_EQ(stored.body, renamed.body);
    // Hiding A moves B from position 2 to 1, so its priority becomes 1 while the other columns
    // keep the refreshed values.
    EXPECT_EQ(stored.priority, 1) << "only the priority follows the editor";
}

TEST_F(CoinOrderEditTest, AFailedSaveDismissesTheOverlayAndStays)
{
    auto editor = open();
    QSignalSpy finished(editor.get(), &Editor::finished);
    // The table is dropped after the load, so the editor is filled and only the save can fail.
    runTask(
        servicesDb->customUpdate(QStringLiteral("DROP TABLE coin_info"), {}, {QStringLiteral("coin_info")}));
    EXPECT_FALSE(runTask(editor->saveCoinList()));
    // No finished signal means the editor is not told to close, so the user's order is still there
    // after the error.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
    EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Error);
    EXPECT_TRUE(
        window_objects::overlay().text().startsWith(QStringLiteral("The coin order could not be saved.")));
}

TEST_F(CoinOrderEditTest, AFailedLoadDismissesTheOverlayWithAnError)
{
    runTask(
        servicesDb->customUpdate(QStringLiteral("DROP TABLE coin_info"), {}, {QStringLiteral("coin_info")}));
    // Built directly and not through open, which expects the load to succeed.
    Editor editor(services());
    settle(400); // the loading overlay fades out before the toast
    EXPECT_FALSE(editor.loaded());
    EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
    EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Error);
    EXPECT_TRUE(
        window_objects::overlay().text().startsWith(QStringLiteral("The coin list could not be read.")));
}

} // namespace
