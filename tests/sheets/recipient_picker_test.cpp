/*
 * These tests cover the address book picker: which address type a currency id selects, how scanned
 * text is read, what the three lists hold, and how favourites and renames are written. Most of
 * them start from a fixture with one keystore and one stored recipient per chain, open a picker
 * model on it and wait for its first lists. The model watches the database, so a write made
 * through it or beside it comes back as a changed list. The last test drives the same picker as a
 * QML page that yields an address or nothing.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "screen/send/recipient_picker_model.h"
#include "sheet_window_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

using namespace sheets_test;

namespace {

const QString kRuv = QStringLiteral("000000000001");
const QString kEth = QStringLiteral("010000000002");
const QString kBtc = QStringLiteral("020000000003");
// Hex addresses are stored without "0x" and the picker puts it in front, so expected rows read
// "0x" + kEthAddress. The Bitcoin address is the same in both places.
const QString kEthAddress = QStringLiteral("00112233445566778899aabbccddeeff00112233");
const QString kRuvAddress = QStringLiteral("0123456789abcdef0123");
const QString kBtcAddress = QStringLiteral("1BoatSLRHtKNngkdXEeobR76b53LETtpyT");

QStringList addresses(const QVariantList& rows)
{
    // Rows keep their order, so comparing the result checks the sorting as well as the content.
    QStringList list;
    for (const QVariant& row : rows)
        list << row.toMap().value(QStringLiteral("address")).toString();
    return list;
}

// Seeds one recipient per chain with distinct ages, so that the order of the recent list is fixed.
struct PickerFixture {
    PickerFixture()
    {
        AppLocalization::instance().setLocaleName(QStringLiteral("en"));
        databases.addKeystore(11, QStringLiteral("pw"), QStringLiteral("Mine"), 0);
        // The number after the name is an age: 30 is the oldest and 10 the newest, which puts
        // Bitcoin first and Ethereum last in the recent list. The 1 after it marks this entry as
        // the favourite.
        databases.addAddress(kEth, kEthAddress, QStringLiteral("no_name"), 30, 1, 4);
        databases.addAddress(kRuv, kRuvAddress, QStringLiteral("Shop"), 20);
        // The favourite mark is absent here rather than 0, and must count as not marked.
        databases.addAddress(kBtc, kBtcAddress, QStringLiteral("Friend"), 10, std::nullopt);
    }
    std::unique_ptr<RecipientPickerModel> open(AddressBookType type)
    {
        auto model = std::make_unique<RecipientPickerModel>(databases.services());
        model->setTypeValue(int(type));
        model->start();
        // The two book lists are unset until their first result, while own addresses have to be
        // waited for by content. This suits only a database with a readable keystore. The result
        // of the wait is not checked, so after a timeout the caller gets a model with missing
        // lists.
        waitUntil([&] { return model->favoriteList() && model->recentList() && !model->myList().isEmpty(); });
        return model;
    }
    AddressBookData stored(const QString& netCcyId, const QString& recipient)
    {
        // The row must exist, because the result is dereferenced unchecked. The recipient is given
        // as stored, without "0x".
        return *runTask(databases.personalizeDb->findAddress(netCcyId, recipient).getSingleOrNull());
    }
    SheetDatabases databases;
};

TEST(RecipientPicker, TypeOfTheSheetsNetworkCoin)
{
    // The leading two digits choose the type: "00", "01" and "02" are known, and "99" falls back
    // to ALL.
    EXPECT_EQ(addressBookTypeOf(kRuv), AddressBookType::RUV);
    EXPECT_EQ(addressBookTypeOf(kEth), AddressBookType::ETH);
    EXPECT_EQ(addressBookTypeOf(kBtc), AddressBookType::BTC);
    EXPECT_EQ(addressBookTypeOf(QStringLiteral("990000000001")), AddressBookType::ALL);
    // A "0x" in front is not skipped, so this id gives ALL although the digits behind it are those
    // of kRuv.
    EXPECT_EQ(addressBookTypeOf(QStringLiteral("0x000000000001")), AddressBookType::ALL);
}

TEST(RecipientPicker, CameraTextComesBackAsTheCodeHoldsIt)
{
    const QString address = QStringLiteral("0x00112233445566778899aabbccddeeff00112233");
    EXPECT_EQ(RecipientPickerModel::scannedText(QStringLiteral("ruvelant://extinterface?payload=") + address),
              address);
    // The payload is decoded like a form value: "+" becomes a space, "%2F" a slash and "%3D" an
    // equals sign.
    EXPECT_EQ(RecipientPickerModel::scannedText(QStringLiteral("ruvelant://extinterface?payload=a+b%2Fc%3D")),
              QStringLiteral("a b/c="));
    // A text with another scheme comes back whole, its prefix included.
    EXPECT_EQ(RecipientPickerModel::scannedText(QStringLiteral("bitcoin:1BoatSLRHtKNngkdXEeobR76b53LETtpyT")),
              QStringLiteral("bitcoin:1BoatSLRHtKNngkdXEeobR76b53LETtpyT"));
    // Without a camera the picker offers none.
    SheetDatabases databases;
    EXPECT_FALSE(RecipientPickerModel(databases.services()).cameraAvailable());
}

TEST(RecipientPicker, ListsByTypeNewestFirst)
{
    PickerFixture f;
    struct Case {
        AddressBookType type;
        // One keystore yields an address for each of the three chains, so ALL expects 3 and a
        // single type expects 1.
        int ownCount;
        QStringList favorites;
        QStringList recent;
    };
    const QList<Case> cases = {
        {AddressBookType::ALL,
         3,
         {"0x" + kEthAddress},
         {kBtcAddress, "0x" + kRuvAddress, "0x" + kEthAddress}},
        {AddressBookType::ETH, 1, {"0x" + kEthAddress}, {"0x" + kEthAddress}},
        {AddressBookType::RUV, 1, {}, {"0x" + kRuvAddress}},
        {AddressBookType::BTC, 1, {}, {kBtcAddress}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        auto picker = f.open(c.type);
        EXPECT_EQ(picker->myList().size(), c.ownCount);
        EXPECT_EQ(addresses(picker->favorites()), c.favorites);
        EXPECT_EQ(addresses(picker->recent()), c.recent);
    }
    // Own addresses: RuvID and Ethereum with "0x", Bitcoin as it is, named after
    // the keystore; stored names go through the catalogs.
    auto all = f.open(AddressBookType::ALL);
    const QVariantList mine = all->myAddresses();
    EXPECT_TRUE(mine.at(0).toMap().value("address").toString().startsWith("0x"));
    EXPECT_EQ(mine.at(0).toMap().value("name").toString(), "Mine");
    EXPECT_EQ(all->favorites().at(0).toMap().value("name").toString(), AppLocalization::tr("no_name"));
    // resultAt gives the address in the form its row shows, so the result can be compared with the
    // lists directly.
    EXPECT_EQ(all->resultAt(RecipientPickerModel::RecentSection, 0), kBtcAddress);
    EXPECT_EQ(all->resultAt(RecipientPickerModel::FavoriteSection, 0), "0x" + kEthAddress);
    // Row 9 lies past the three recent rows and gives an empty string.
    EXPECT_EQ(all->resultAt(RecipientPickerModel::RecentSection, 9), QString());
}

TEST(RecipientPicker, EmptyBookAndUnreadableKeystores)
{
    SheetDatabases databases;
    // This row is written directly instead of through addKeystore, because its body "[]" must hold
    // no keystore at all.
    KeystoreData broken;
    broken.pubHash = QStringLiteral("ab");
    broken.priority = 0;
    broken.body = QStringLiteral("[]");
    runTask(databases.servicesDb->insertOnConflictUpdate(databases.servicesDb->keystore(), broken));
    RecipientPickerModel picker(databases.services());
    picker.start();
    // Set but empty is the state waited for: the lists have arrived and hold no rows.
    ASSERT_TRUE(waitUntil([&] { return picker.favoriteList() && picker.recentList(); }));
    // Own addresses have no such sign of arrival, so the unreadable keystore gets a moment to be
    // processed before the list is checked for staying empty.
    QTest::qWait(50);
    EXPECT_TRUE(picker.myAddresses().isEmpty());
    EXPECT_TRUE(picker.favorites().isEmpty());
    EXPECT_TRUE(picker.recent().isEmpty());
}

// Mend: a toggle writes the favourite mark only, and a rename the name and the
// update time only, so a send recorded in between keeps its use count and body.
TEST(RecipientPicker, FavouriteAndRenameWriteOnlyTheirColumns)
{
    PickerFixture f;
    auto picker = f.open(AddressBookType::BTC);
    // A copy from before the send. Both writes below are handed this stale row on purpose: writing
    // it back whole would undo the count and body the send recorded.
    const AddressBookData shown = picker->recentList()->at(0); // favourite absent
    // A send lands while the picker shows the older row.
    ASSERT_TRUE(runTask(f.databases.personalizeDb->recordRecipient(kBtc, kBtcAddress, "raw", "hash")));
    const AddressBookData afterSend = f.stored(kBtc, kBtcAddress);
    // An absent use count is taken as 0, so the first send makes it 1.
    ASSERT_EQ(afterSend.useCount, shown.useCount.value_or(0) + 1);

    // Two fixed and different times, so the update time shows which of the writes was the last.
    const QDateTime markedAt = QDateTime::fromSecsSinceEpoch(1769000000);
    EXPECT_TRUE(runTask(setAddressBookFavorite(*f.databases.personalizeDb, shown, true, markedAt)));
    AddressBookData now = f.stored(kBtc, kBtcAddress);
    EXPECT_EQ(now.favorite, 1);
    EXPECT_EQ(now.updateDt, markedAt);
    EXPECT_EQ(now.useCount, afterSend.useCount);
    EXPECT_EQ(now.body, afterSend.body);
    EXPECT_EQ(now.name, afterSend.name);

    const QDateTime renamedAt = QDateTime::fromSecsSinceEpoch(1770000000);
    EXPECT_TRUE(runTask(storeAddressBookName(*f.databases.personalizeDb, shown, "Renamed", renamedAt)));
    now = f.stored(kBtc, kBtcAddress);
    EXPECT_EQ(now.name, "Renamed");
    EXPECT_EQ(now.updateDt, renamedAt);
    // The stale row still has no favourite mark, so the 1 survives only if the rename leaves that
    // column alone.
    EXPECT_EQ(now.favorite, 1);
    EXPECT_EQ(now.useCount, afterSend.useCount);
    EXPECT_EQ(now.body, afterSend.body);

    // The picker's lists follow the writes: the entry is now a favourite.
    ASSERT_TRUE(waitUntil([&] { return picker->favorites().size() == 1; }));
    EXPECT_EQ(picker->favorites().at(0).toMap().value("name").toString(), "Renamed");
}

TEST(RecipientPicker, RenameStoresOnlyANonEmptyName)
{
    PickerFixture f;
    const AddressBookData entry = f.stored(kEth, kEthAddress);
    QString offered;
    const auto sheet = [&offered](QVariant answer) {
        return [&offered, answer](QString text) -> QCoro::Task<QVariant> {
            offered = text;
            co_return answer;
        };
    };
    EXPECT_FALSE(
        runTask(RecipientPickerModel::modifyName(f.databases.personalizeDb, entry, sheet(QVariant()))));
    EXPECT_EQ(offered, AppLocalization::tr("no_name")); // the text the list shows
    EXPECT_FALSE(
        runTask(RecipientPickerModel::modifyName(f.databases.personalizeDb, entry, sheet(QString()))));
    // Neither the null answer of a closed sheet nor an empty name has touched the stored one.
    EXPECT_EQ(f.stored(kEth, kEthAddress).name, "no_name");
    EXPECT_TRUE(
        runTask(RecipientPickerModel::modifyName(f.databases.personalizeDb, entry, sheet(QString("Ann")))));
    const AddressBookData renamed = f.stored(kEth, kEthAddress);
    EXPECT_EQ(renamed.name, "Ann");
    // The rename stamps the entry with a newer time than the seeded one.
    EXPECT_GT(renamed.updateDt, entry.updateDt);
}

// The rename sheet starts with the entry's name as the list shows it.
TEST(RecipientPicker, RenameSheetStartsWithTheCurrentName)
{
    PickerFixture f;
    const struct {
        QString netCcyId;
        QString recipient;
        QString offered;
    } cases[] = {
        {kEth, kEthAddress, AppLocalization::tr("no_name")}, // stored "no_name": its translated text
        {kRuv, kRuvAddress, QStringLiteral("Shop")},
        {kBtc, kBtcAddress, QStringLiteral("Friend")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipient.toStdString());
        // The starting text differs from every expected one, so a sheet that was never asked
        // cannot pass.
        QString offered = QStringLiteral("(not asked)");
        runTask(RecipientPickerModel::modifyName(f.databases.personalizeDb, f.stored(c.netCcyId, c.recipient),
                                                 [&offered](QString text) -> QCoro::Task<QVariant> {
                                                     offered = text;
                                                     // A null answer stores nothing, so the cases leave
                                                     // the database as they found it.
                                                     co_return QVariant();
                                                 }));
        EXPECT_EQ(offered, c.offered);
    }
    // An empty name stays empty and gets no placeholder.
    EXPECT_EQ(RecipientPickerModel::renameText(QString()), QString());
}

TEST(RecipientPicker, ToggleShowsItsToastAndClosingStopsTheWatches)
{
    PickerFixture f;
    auto picker = f.open(AddressBookType::ALL);
    OverlayService& overlay = window_objects::overlay();
    // The recent list starts as Bitcoin, platform, Ethereum, which makes row 1 the platform entry.
    picker->toggleFavorite(RecipientPickerModel::RecentSection, 1); // platform entry, favourite absent
    ASSERT_TRUE(waitUntil([&] { return overlay.visible(); }));
    EXPECT_EQ(overlay.text(), AppLocalization::tr("wallet_send_address_book_favorite_added"));
    ASSERT_TRUE(waitUntil([&] { return picker->favorites().size() == 2; }));
    // Marked now: the entry is the newest of both lists.
    EXPECT_EQ(addresses(picker->favorites()), (QStringList{"0x" + kRuvAddress, "0x" + kEthAddress}));
    // The favourites arriving does not mean the recent list has followed, so it is awaited by
    // itself. value(0) gives an empty string on an empty list, where at(0) would be out of range.
    ASSERT_TRUE(waitUntil([&] { return addresses(picker->recent()).value(0) == "0x" + kRuvAddress; }));
    EXPECT_EQ(addresses(picker->recent()),
              (QStringList{"0x" + kRuvAddress, kBtcAddress, "0x" + kEthAddress}));
    picker->toggleFavorite(RecipientPickerModel::FavoriteSection, 0);
    // The first toast may still be showing, so waiting for visibility would prove nothing; the
    // text has to change.
    ASSERT_TRUE(waitUntil(
        [&] { return overlay.text() == AppLocalization::tr("wallet_send_address_book_favorite_removed"); }));
    // The overlay is shared by the whole program, so the toast is removed before it can reach
    // another test.
    runTask(overlay.dismiss());

    EXPECT_TRUE(picker->claimClose());
    EXPECT_FALSE(picker->claimClose()); // closes once
    // Connected after the claim, so list updates from the toggles are not counted.
    QSignalSpy lists(picker.get(), &RecipientPickerModel::listsChanged);
    // A new Ethereum recipient, made by replacing the first two digits. With the watches running
    // it would change the recent list.
    ASSERT_TRUE(
        runTask(f.databases.personalizeDb->recordRecipient(kEth, "ff" + kEthAddress.mid(2), "raw", "hash")));
    QTest::qWait(50);
    EXPECT_EQ(lists.count(), 0);
}

TEST(RecipientPickerQml, PickingARowClosesThePageWithItsAddress)
{
    PickerFixture f;
    SheetWindow window(f.databases);
    auto picked = RecipientPickerModel::open(window_objects::overlay(), AddressBookType::ETH);
    QQuickItem* row = window.find(QStringLiteral("addressRow1_0"));
    ASSERT_TRUE(row);
    window.click(row);
    EXPECT_EQ(runTask(std::move(picked)), std::optional<QString>("0x" + kEthAddress));
    // The page has to be gone before the second picker opens, so that the search below finds the
    // new page's button.
    window.waitClosed();

    auto cancelled = RecipientPickerModel::open(window_objects::overlay(), AddressBookType::ALL);
    QQuickItem* cancel = window.find(QStringLiteral("pickerCancel"));
    ASSERT_TRUE(cancel);
    window.click(cancel);
    EXPECT_EQ(runTask(std::move(cancelled)), std::nullopt);
}

} // namespace
