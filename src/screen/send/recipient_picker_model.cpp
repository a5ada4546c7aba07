/*
 * Supplies the recipient picker with three lists: the user's own addresses, read once from the
 * keystores, and the favourites and recent entries, watched in the address book. start launches
 * the reads for the type set by then, and listsChanged tells the view when a list has arrived. The
 * view names an entry by section and index, which entryAt resolves against the current lists.
 * Toggling, renaming and scanning run as coroutines that take what they need from the model before
 * they wait, because the picker may close meanwhile.
 */
#include "screen/send/recipient_picker_model.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

#include "database/services_db.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/qr/qr_camera.h"
#include "widget/widget_services.h"

namespace {

// Ids given to the user's own addresses. Their first two digits choose the chain, in the way
// addressBookTypeOf and displayedAddress read them.
const QString kRuvCoin = QStringLiteral("000000000001");
const QString kEthCoin = QStringLiteral("010000000002");
const QString kBtcCoin = QStringLiteral("020000000003");

// Removes the first "0x" wherever it stands, so "0xab12" becomes "ab12". Own entries are kept in
// this form because displayedAddress puts the prefix back.
QString withoutFirstHexPrefix(QString text)
{
    const qsizetype at = text.indexOf(QStringLiteral("0x"));
    if (at >= 0)
        text.remove(at, 2);
    return text;
}

// The locale's numeric date with a four-digit year (skeleton "yMd").
QString numericDate(const QDateTime& time, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". The test is needed because replacing "yy" in a format that
    // already has four letters would double them to eight.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(time.date(), format);
}

void showToast(OverlayService& overlay, const QString& key)
{
    // Runs on by itself; nothing waits for it.
    overlay.showToast(AppLocalization::tr(key));
}
} // namespace

// Reads the first two digits: "010000000002" gives ETH. An id with another prefix gives ALL.
AddressBookType addressBookTypeOf(const QString& currencyId)
{
    if (currencyId.startsWith(QStringLiteral("00")))
        return AddressBookType::RUV;
    if (currencyId.startsWith(QStringLiteral("01")))
        return AddressBookType::ETH;
    if (currencyId.startsWith(QStringLiteral("02")))
        return AddressBookType::BTC;
    return AddressBookType::ALL;
}

QString displayedAddress(const AddressBookData& entry)
{
    // Ids that begin with 00 or 01 belong to chains whose addresses are held without "0x": "ab12"
    // under "010000000002" is shown as "0xab12". Other recipients, such as Bitcoin ones, are shown
    // unchanged.
    static const QRegularExpression hexChains(QStringLiteral("^0(0|1)"));
    return hexChains.match(entry.netCcyId).hasMatch() ? QStringLiteral("0x") + entry.recipient
                                                      : entry.recipient;
}

RecipientPickerModel::RecipientPickerModel(QObject* parent)
    : RecipientPickerModel(WalletSheetServices{}, parent)
{
}

RecipientPickerModel::RecipientPickerModel(WalletSheetServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

void RecipientPickerModel::classBegin()
{
    // Replaces the constructor's services just when the engine has some to give.
    if (auto services = WidgetServices::make(this, &WidgetServices::walletSheets))
        m_services = std::move(*services);
    m_localization = WidgetServices::objectOf(this, &WidgetServices::localization);
}

void RecipientPickerModel::setTypeValue(int type)
{
    // Ignores values outside the enum and an unchanged value, without a signal. The range test
    // relies on ALL being the lowest enumerator and BTC the highest. A change after start does not
    // reload the lists, since the type is read there once.
    if (type < int(AddressBookType::ALL) || type > int(AddressBookType::BTC) || type == int(m_type))
        return;
    m_type = AddressBookType(type);
    emit typeChanged();
}

bool RecipientPickerModel::cameraAvailable() const
{
    return m_services.cameraAvailable && m_services.cameraAvailable();
}

// Turns entries into the maps that the view shows, in the same order, so that a row's index can be
// handed back to entryAt. A stored name may be a localization key and is translated; a name from
// the user's own keystore is shown as it is.
QVariantList RecipientPickerModel::rowsOf(const QList<AddressBookData>& entries, bool stored) const
{
    const QLocale locale = currentLocaleOf(m_localization);
    QVariantList rows;
    for (const AddressBookData& entry : entries) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), stored ? AppLocalization::tr(entry.name) : entry.name},
            {QStringLiteral("address"), displayedAddress(entry)},
            {QStringLiteral("date"), numericDate(entry.updateDt, locale)},
            {QStringLiteral("favorite"), entry.favorite.value_or(0) == 1},
        });
    }
    return rows;
}

QVariantList RecipientPickerModel::myAddresses() const
{
    return rowsOf(m_my, false);
}
QVariantList RecipientPickerModel::favorites() const
{
    // Before the first result arrives the optional is empty, and the view gets an empty list.
    return rowsOf(m_favorites.value_or(QList<AddressBookData>()), true);
}
QVariantList RecipientPickerModel::recent() const
{
    return rowsOf(m_recent.value_or(QList<AddressBookData>()), true);
}

// Works once. Without the address book database it returns before m_started is set, so a later
// call can still succeed.
void RecipientPickerModel::start()
{
    if (m_started || !m_services.personalizeDb)
        return;
    m_started = true;
    // Runs up to its first wait and then continues by itself; the streams below do not depend on
    // it.
    buildOwnAddresses(QPointer<RecipientPickerModel>(this));

    PersonalizeDb& db = *m_services.personalizeDb;
    std::optional<Query<AddressBookData>> favoritesQuery;
    std::optional<Query<AddressBookData>> recentQuery;
    switch (m_type) {
    case AddressBookType::ALL:
        favoritesQuery = db.findAddresses();
        recentQuery = db.allAddresses();
        break;
    case AddressBookType::RUV:
        favoritesQuery = db.findRUVAddresses();
        recentQuery = db.allRUVAddresses();
        break;
    case AddressBookType::ETH:
        favoritesQuery = db.findETHAddresses();
        recentQuery = db.allETHAddresses();
        break;
    case AddressBookType::BTC:
        favoritesQuery = db.findBTCAddresses();
        recentQuery = db.allBTCAddresses();
        break;
    }
    // Captures nothing of the model. After an error the list keeps its last value and the failure
    // is just logged.
    const auto logError = [](const QString& text) {
        logPrint(QStringLiteral("[RecipientPicker] address book unreadable : ") + text);
    };
    // The callbacks write through this, so the stream must not outlive the model; it is held as a
    // member and cancelled by stop. Each result replaces the whole list.
    m_favoriteStream = favoritesQuery->watch(
        [this](const QList<AddressBookData>& rows) {
            m_favorites = rows;
            emit listsChanged();
        },
        [logError](std::exception_ptr error) { logError(watchErrorText(error)); });
    m_recentStream = recentQuery->watch(
        [this](const QList<AddressBookData>& rows) {
            m_recent = rows;
            emit listsChanged();
        },
        [logError](std::exception_ptr error) { logError(watchErrorText(error)); });
}

void RecipientPickerModel::stop()
{
    m_favoriteStream.cancel();
    m_recentStream.cancel();
}

// Reads the model before the first wait and again after the null check at the end. The shared
// pointer keeps the database object alive while the keystores are read, even if the picker closes.
QCoro::Task<> buildOwnAddresses(QPointer<RecipientPickerModel> self)
{
    const std::shared_ptr<ServicesDb> db = self->m_services.servicesDb;
    const AddressBookType type = self->m_type;
    const bool mainnet = self->m_services.mainnet;
    if (!db)
        co_return;
    // Filled apart from the model and moved in at the end, so a failure halfway leaves m_my as it
    // was.
    QList<AddressBookData> own;
    try {
        const QList<ruv_keystore::Keystore> keystores = co_await readKeystoreList(*db);
        const QDateTime now = QDateTime::currentDateTime();
        for (const ruv_keystore::Keystore& keystore : keystores) {
            const QString body = keystore.toJson().toJsonText();
            const auto entry = [&](const QString& netCcyId, const QString& recipient) {
                return AddressBookData{.netCcyId = netCcyId,
                                       .recipient = recipient,
                                       .name = keystore.name(),
                                       .useCount = std::nullopt,
                                       .updateDt = now,
                                       .favorite = std::nullopt,
                                       .body = body};
            };
            // With type ALL a keystore gives three entries, in the order RUV, ETH, BTC, so two
            // wallets make six rows. With another type it gives one.
            if (type == AddressBookType::ALL || type == AddressBookType::RUV)
                own.append(entry(kRuvCoin, withoutFirstHexPrefix(keystore.getRuvId())));
            if (type == AddressBookType::ALL || type == AddressBookType::ETH)
                own.append(entry(kEthCoin, withoutFirstHexPrefix(keystore.getEthereum())));
            // The Bitcoin address depends on the network and has no hex prefix to remove.
            if (type == AddressBookType::ALL || type == AddressBookType::BTC)
                own.append(entry(kBtcCoin, keystore.getBitcoin(mainnet)));
        }
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[RecipientPicker] own addresses unreadable : ") +
                 QString::fromUtf8(e.what()));
        co_return;
    }
    // The picker may have been destroyed during the read.
    if (!self)
        co_return;
    self->m_my = std::move(own);
    emit self->listsChanged();
}

// Gives null for an unknown section, a list that has not arrived, or an index out of range. The
// pointer leads into a member list and holds until that list is next replaced, so callers that go
// on to wait pass a copy.
const AddressBookData* RecipientPickerModel::entryAt(int section, int index) const
{
    const QList<AddressBookData>* list = nullptr;
    switch (section) {
    case MySection:
        list = &m_my;
        break;
    case FavoriteSection:
        list = m_favorites ? &*m_favorites : nullptr;
        break;
    case RecentSection:
        list = m_recent ? &*m_recent : nullptr;
        break;
    default:
        break;
    }
    if (!list || index < 0 || index >= list->size())
        return nullptr;
    return &list->at(index);
}

// The text is the displayed form, with "0x" where the chain uses it; empty when there is no such
// entry.
QString RecipientPickerModel::resultAt(int section, int index) const
{
    const AddressBookData* entry = entryAt(section, index);
    return entry ? displayedAddress(*entry) : QString();
}

// Lets one caller close the picker: the first call ends the streams and gets true, later calls get
// false.
bool RecipientPickerModel::claimClose()
{
    if (m_closed)
        return false;
    m_closed = true;
    stop();
    return true;
}

// The row is found by currency id and recipient together. The recipient must be the stored form,
// without the "0x" that displayedAddress adds, or no row matches. False means that no row was
// changed, for example because the entry has gone.
QCoro::Task<bool> setAddressBookFavorite(PersonalizeDb& db, const AddressBookData& entry, bool favorite,
                                         const QDateTime& updateDt)
{
    const qint64 changed = co_await db.customUpdate(
        QStringLiteral(
            "UPDATE address_book SET favorite = ?, update_dt = ? WHERE net_ccy_id = ? AND recipient = ?"),
        {favorite ? 1 : 0, updateDt.toSecsSinceEpoch(), entry.netCcyId, entry.recipient},
        {QStringLiteral("address_book")});
    co_return changed > 0;
}

// Finds its row as setAddressBookFavorite does, and renews the update date along with the name.
QCoro::Task<bool> storeAddressBookName(PersonalizeDb& db, const AddressBookData& entry, const QString& name,
                                       const QDateTime& updateDt)
{
    const qint64 changed = co_await db.customUpdate(
        QStringLiteral(
            "UPDATE address_book SET name = ?, update_dt = ? WHERE net_ccy_id = ? AND recipient = ?"),
        {name, updateDt.toSecsSinceEpoch(), entry.netCcyId, entry.recipient},
        {QStringLiteral("address_book")});
    co_return changed > 0;
}

void RecipientPickerModel::toggleFavorite(int section, int index)
{
    // Own addresses come from the keystores and have no row here to mark.
    if (section == MySection)
        return;
    // The entry is copied into the coroutine, since a new result may replace the list while the
    // write runs.
    if (const AddressBookData* entry = entryAt(section, index))
        runToggle(QPointer<RecipientPickerModel>(this), *entry);
}

QCoro::Task<> runToggle(QPointer<RecipientPickerModel> self, AddressBookData entry)
{
    // The new state is the opposite of the one in the copied entry: 1 becomes 0, and 0 or no value
    // becomes 1.
    const bool favorite = entry.favorite.value_or(0) != 1;
    const std::shared_ptr<PersonalizeDb> db = self->m_services.personalizeDb;
    // Taken before the wait, because the model may be gone when the toast is due.
    OverlayService* overlay = self->m_services.overlay;
    if (!db)
        co_return;
    bool written = false;
    try {
        written = co_await setAddressBookFavorite(*db, entry, favorite, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        // After a failure written stays false, so no toast claims a change.
        logPrint(QStringLiteral("[RecipientPicker] favourite not stored : ") + QString::fromUtf8(e.what()));
    }
    if (written)
        showToast(*overlay, favorite ? QStringLiteral("wallet_send_address_book_favorite_added")
                                     : QStringLiteral("wallet_send_address_book_favorite_removed"));
}

// Shows the translated name for editing, as the stored one may be a key. An empty name is not
// looked up.
QString RecipientPickerModel::renameText(const QString& storedName)
{
    return storedName.isEmpty() ? QString() : AppLocalization::tr(storedName);
}

// Asks for a new name through the given sheet function and stores it. It takes its arguments by
// value and uses no model, so it can finish after the picker has closed. The result is true just
// when a row was changed; no database, no name and a failure give false.
QCoro::Task<bool> RecipientPickerModel::modifyName(std::shared_ptr<PersonalizeDb> db, AddressBookData entry,
                                                   std::function<QCoro::Task<QVariant>(QString)> sheet)
{
    if (!db)
        co_return false;
    QVariant result;
    try {
        result = co_await sheet(renameText(entry.name));
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[RecipientPicker] rename sheet failed : ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    // A result of another type than a string is treated like an empty name, which leaves the entry
    // unchanged.
    const QString name = result.typeId() == QMetaType::QString ? result.toString() : QString();
    if (name.isEmpty())
        co_return false;
    try {
        // Awaited inside the try, so that an error from the write is caught here and does not
        // reach the caller.
        co_return co_await storeAddressBookName(*db, entry, name, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[RecipientPicker] name not stored : ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

// Takes an index into the favourites; the other sections cannot be renamed through this method.
void RecipientPickerModel::rename(int index)
{
    if (const AddressBookData* entry = entryAt(FavoriteSection, index))
        runRename(QPointer<RecipientPickerModel>(this), *entry);
}

QCoro::Task<> runRename(QPointer<RecipientPickerModel> self, AddressBookData entry)
{
    OverlayService& overlay = *self->m_services.overlay;
    // The function passed here is itself a coroutine that reads its captured overlay through the
    // lambda object. modifyName holds that object in its own frame while it awaits the sheet,
    // which keeps the capture valid.
    const bool stored = co_await RecipientPickerModel::modifyName(
        self->m_services.personalizeDb, entry, [&overlay](QString text) -> QCoro::Task<QVariant> {
            co_return co_await overlay.showBottomSheet(QUrl(RecipientPickerModel::kRenameSheet),
                                                       {{QStringLiteral("text"), text}});
        });
    if (stored)
        showToast(overlay, QStringLiteral("wallet_send_address_book_edit_modify_done"));
}

// Unwraps a code that carries its text in the payload parameter; other codes are returned
// unchanged.
QString RecipientPickerModel::scannedText(const QString& scannerResult)
{
    static const QString wrapped = QStringLiteral("ruvelant://extinterface?payload=");
    if (!scannerResult.startsWith(wrapped))
        return scannerResult;
    QString payload = scannerResult.mid(wrapped.size());
    // Must come before the percent-decoding: payload "a%2Bb+c" becomes "a+b c", while the other
    // order would also turn the encoded plus into a space.
    payload.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(payload.toUtf8());
}

void RecipientPickerModel::scanWithCamera()
{
    if (cameraAvailable())
        runScan(QPointer<RecipientPickerModel>(this));
}

QCoro::Task<> runScan(QPointer<RecipientPickerModel> self)
{
    const QUrl view = QrCamera::view();
    // An empty URL means there is no camera view to open.
    if (view.isEmpty())
        co_return;
    const QVariant result = co_await self->m_services.overlay->showBottomSheet(view);
    // The picker may have gone while the sheet was open. A result that is empty or not a string
    // emits nothing.
    if (!self || result.typeId() != QMetaType::QString || result.toString().isEmpty())
        co_return;
    emit self->scanned(RecipientPickerModel::scannedText(result.toString()));
}

// Shows the picker as a full-screen dialog and waits for its result. The type is passed as its
// enum number, the form that setTypeValue takes.
QCoro::Task<std::optional<QString>> RecipientPickerModel::open(OverlayService& overlay, AddressBookType type)
{
    const QVariant result =
        co_await overlay.showDialog(QUrl(kPage), {{QStringLiteral("type"), int(type)}},
                                    {{QStringLiteral("inset"), 0}, {QStringLiteral("fullScreen"), true}});
    // No string means that no recipient was chosen, which the caller can tell apart from a string.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString();
}
