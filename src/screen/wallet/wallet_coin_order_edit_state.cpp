/*
 * Holds the two coin grids in memory, moves coins between and within them, and writes the result
 * back with one SQL update. The load fills both lists from the database; until then taps and drags
 * are ignored. A drag spans several calls: onDragStart remembers the source, index and coin
 * without touching the lists, then onDragEnd, onDropOnArea or onDragCancel finishes it. Edits
 * change only the lists and emit `changed`; the database sees nothing before a save. Load and save
 * are coroutines, so they check that the object still exists before touching its members after an
 * await.
 */
#include "screen/wallet/wallet_coin_order_edit_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "data/number_ext.h"
#include "database/services_db.h"
#include "screen/screen_services.h"
#include "screen/wallet/wallet_coin_list_model.h"
#include "screen/wallet/wallet_state_texts.h"
#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"

namespace {

using wallet_state_texts::catalog;
using wallet_state_texts::failureText;

QList<CoinServiceInfo> coinsOf(const QList<CoinInfoData>& rows)
{
    QList<CoinServiceInfo> coins;
    coins.reserve(rows.size());
    // The row order of the query becomes the tile order. A body that does not parse to a JSON
    // object is handed on as an empty object, so its row is not skipped.
    for (const CoinInfoData& row : rows)
        coins.append(CoinServiceInfo::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object()));
    return coins;
}

QString nameOf(const CoinServiceInfo& coin)
{
    return coin.name.value_or(QString());
}

const char* sideName(int source)
{
    return source == WalletCoinOrderEditState::SELECTED_LIST ? "selected" : "unselected";
}

// The coroutine starts at once and goes on after its Task is dropped, so start() can ignore the
// result. The QPointer is a by-value parameter and lives in the coroutine's frame.
QCoro::Task<> loadUnawaited(QPointer<WalletCoinOrderEditState> self)
{
    if (self)
        co_await self->loadCoinInfoData();
}

QCoro::Task<> saveUnawaited(QPointer<WalletCoinOrderEditState> self)
{
    if (self)
        co_await self->saveCoinList();
}

} // namespace

// Does not start the load: m_services is still unfilled here, and classBegin sets it first.
WalletCoinOrderEditState::WalletCoinOrderEditState(QObject* parent) : QObject(parent) {}

WalletCoinOrderEditState::WalletCoinOrderEditState(WalletHomeServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    start();
}

WalletCoinOrderEditState::~WalletCoinOrderEditState() = default;

void WalletCoinOrderEditState::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::walletHome))
        m_services = std::move(*services);
    start();
}

// Needs m_services filled, since the load takes the overlay and the database from it right away.
void WalletCoinOrderEditState::start()
{
    loadUnawaited(this);
}

QString WalletCoinOrderEditState::symbolLabel(const CoinServiceInfo& coin)
{
    return WalletFigures::symbolLabel(coin);
}

// Keeps a coin from being tapped away, dragged or used as a drop tile. A save still writes its
// priority from its place in the list.
bool WalletCoinOrderEditState::isFixed(const CoinServiceInfo& coin)
{
    return CurrencyIdExt::isMainRUV(coin.currencyId) || CurrencyIdExt::isErcRUV(coin.currencyId);
}

QCoro::Task<> WalletCoinOrderEditState::loadCoinInfoData()
{
    QPointer<WalletCoinOrderEditState> self(this);
    const std::shared_ptr<ServicesDb> db = m_services.servicesDb;
    OverlayService& overlay = *m_services.overlay;
    overlay.showLoading(catalog("now_loading"), OverlayService::NoMask);
    // Both lists are read into locals, so a failure in the second query leaves the members as they
    // were.
    QList<CoinServiceInfo> selected;
    QList<CoinServiceInfo> unselected;
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a null database ends in the same error toast as a failed
        // query.
        if (!db)
            throw std::runtime_error("no database");
        selected = coinsOf(co_await db->selectedCoinInfoList().get());
        unselected = coinsOf(co_await db->unselectedCoinInfoList().get());
    } catch (...) {
        // co_await is not allowed in a catch handler, so the exception is kept and handled below,
        // where dismiss can be awaited.
        failure = std::current_exception();
    }
    if (failure) {
        co_await overlay.dismiss();
        overlay.showError(catalog("wallet_order_editing_load_failed") + QStringLiteral("\n") +
                          failureText(failure));
        co_return;
    }
    // The object may have been destroyed while the queries ran. The error path above needs no such
    // check because it uses only locals.
    if (!self)
        co_return;
    m_selectedList = std::move(selected);
    m_unselectedList = std::move(unselected);
    emit changed();
    logPrint(QStringLiteral("selected : %1 , unselected : %2")
                 .arg(m_selectedList->size())
                 .arg(m_unselectedList->size()));
    co_await overlay.showSuccess(catalog("load_complete"), OverlayService::ToastOptions{500});
}

// Gives the member itself, so callers edit it in place. An unset list is created empty, which
// loaded() would count as loaded; onTap and onDragStart therefore check loaded() first, and the
// drop methods need a running drag, which only onDragStart begins.
QList<CoinServiceInfo>& WalletCoinOrderEditState::listOf(int target)
{
    if (target == SELECTED_LIST) {
        if (!m_selectedList)
            m_selectedList.emplace();
        return *m_selectedList;
    }
    if (!m_unselectedList)
        m_unselectedList.emplace();
    return *m_unselectedList;
}

void WalletCoinOrderEditState::clearDrag()
{
    m_dragIndex.reset();
    m_dragCoin.reset();
    m_dragSource.reset();
    m_isDragging = false;
}

void WalletCoinOrderEditState::onTap(int source, int index)
{
    // A tap during a drag is ignored because removing a coin could shift another tile to the
    // remembered m_dragIndex.
    if (!loaded() || m_isDragging)
        return;
    QList<CoinServiceInfo>& from = listOf(source);
    QList<CoinServiceInfo>& to = listOf(source == SELECTED_LIST ? UNSELECTED_LIST : SELECTED_LIST);
    if (index < 0 || index >= from.size() || isFixed(from.at(index)))
        return;
    // A copy, since removeAt would invalidate a reference into the list.
    const CoinServiceInfo coin = from.at(index);
    logPrint(QStringLiteral("onTap[%1] : ").arg(QLatin1String(sideName(source))) + nameOf(coin));
    // A coin already in the other grid is left alone, so the tap does not put it there twice.
    if (to.contains(coin))
        return;
    from.removeAt(index);
    to.append(coin);
    emit changed();
}

// The coin stays in its list during the drag and is taken out only at the drop, so a cancel has
// nothing to put back.
void WalletCoinOrderEditState::onDragStart(int source, int index)
{
    if (!loaded() || m_isDragging)
        return;
    const QList<CoinServiceInfo>& list = listOf(source);
    if (index < 0 || index >= list.size() || isFixed(list.at(index)))
        return;
    logPrint(QStringLiteral("onDragStart[%1] : ").arg(QLatin1String(sideName(source))) +
             nameOf(list.at(index)));
    m_dragSource = source == SELECTED_LIST ? SELECTED_LIST : UNSELECTED_LIST;
    m_dragIndex = index;
    m_dragCoin = list.at(index);
    m_isDragging = true;
    emit dragChanged();
}

void WalletCoinOrderEditState::onDragEnd(int target, int index)
{
    if (!m_isDragging)
        return;
    QList<CoinServiceInfo>& list = listOf(target);
    if (index < 0 || index >= list.size() || isFixed(list.at(index))) {
        // A fixed tile takes no drop: the grid's area does.
        onDropOnArea(target);
        return;
    }
    const CoinServiceInfo coin = list.at(index);
    // Dropped on its own tile: the lists stay as they are, so only dragChanged is emitted.
    if (m_dragCoin && coin == *m_dragCoin) {
        logPrint(QStringLiteral("onDragEnd[%1] not moved : ").arg(QLatin1String(sideName(target))) +
                 nameOf(coin));
        m_isDragging = false;
        emit dragChanged();
        return;
    }
    logPrint(QStringLiteral("onDragEnd[%1] : ").arg(QLatin1String(sideName(target))) + nameOf(coin));
    // The removal comes first: within one grid a coin dragged forward lands after
    // the tile it was dropped on, one dragged backward before it.
    if (m_dragIndex && m_dragSource) {
        // For a reorder this is the same list as `list`. In [A, B, C, D], A dropped on C (index 2)
        // leaves [B, C, D] and is inserted at 2, giving [B, C, A, D]; D dropped on B (index 1)
        // gives [A, D, B, C].
        QList<CoinServiceInfo>& from = listOf(*m_dragSource);
        if (*m_dragIndex >= 0 && *m_dragIndex < from.size())
            from.removeAt(*m_dragIndex);
    }
    if (m_dragCoin)
        list.insert(std::clamp<qsizetype>(index, 0, list.size()), *m_dragCoin);
    // Cleared before the signals, so handlers that read isDragging or dragIndex see the drag as
    // over.
    clearDrag();
    emit changed();
    emit dragChanged();
}

void WalletCoinOrderEditState::onDragCancel()
{
    if (m_dragCoin)
        logPrint(QStringLiteral("onDragCancel : ") + nameOf(*m_dragCoin));
    clearDrag();
    emit dragChanged();
}

// The coin goes to the end even within its own grid: A dropped on the area of [A, B, C] gives [B,
// C, A].
void WalletCoinOrderEditState::onDropOnArea(int target)
{
    if (!m_isDragging || !m_dragSource)
        return;
    const char* form =
        target == SELECTED_LIST
            ? (*m_dragSource == SELECTED_LIST ? "selected area new ordering : [" : "from unselected list : [")
            : (*m_dragSource == SELECTED_LIST ? "from selected list : ["
                                              : "unselected area new ordering : [");
    logPrint(QLatin1String(form) + QString::number(m_dragIndex.value_or(-1)) + QStringLiteral("] ") +
             (m_dragCoin ? nameOf(*m_dragCoin) : QString()));
    if (m_dragIndex) {
        QList<CoinServiceInfo>& from = listOf(*m_dragSource);
        if (*m_dragIndex >= 0 && *m_dragIndex < from.size())
            from.removeAt(*m_dragIndex);
    }
    if (m_dragCoin)
        listOf(target).append(*m_dragCoin);
    clearDrag();
    emit changed();
    emit dragChanged();
}

void WalletCoinOrderEditState::save()
{
    saveUnawaited(this);
}

QCoro::Task<bool> WalletCoinOrderEditState::saveCoinList()
{
    // A second save while one is running returns false without touching the database or the
    // overlay.
    if (m_saving)
        co_return false;
    QPointer<WalletCoinOrderEditState> self(this);
    m_saving = true;
    OverlayService& overlay = *m_services.overlay;
    overlay.showLoading(catalog("now_updating"), OverlayService::BlackMask);

    // One statement: every coin of both grids gets its new priority; nothing
    // else of the rows is touched.
    QString cases;
    // Values are bound in order: the id and priority pairs of the CASE first, then the ids again
    // for the IN list. With A and B shown and C hidden that is A, 0, B, 1, C, 1000, A, B, C. All
    // of it is built before the first await, so an edit made during the update is not part of it.
    SqlArgs args;
    QStringList ids;
    qint64 priority = 0;
    for (const CoinServiceInfo& coin : selectedList()) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        args << coin.currencyId << priority++;
        ids << coin.currencyId;
    }
    priority = kHiddenPriority;
    for (const CoinServiceInfo& coin : unselectedList()) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        args << coin.currencyId << priority++;
        ids << coin.currencyId;
    }
    for (const QString& id : ids)
        args << id;

    std::exception_ptr failure;
    try {
        if (!m_services.servicesDb)
            throw std::runtime_error("no database");
        // With no coins the CASE would have no WHEN, which is not valid SQL, so the update is
        // skipped and the save counts as done.
        if (!ids.isEmpty()) {
            QStringList marks(ids.size(), QStringLiteral("?"));
            // Without the WHERE, rows of coins in neither grid would match no WHEN and have their
            // priority set to NULL.
            co_await m_services.servicesDb->customUpdate(
                QStringLiteral(
                    "UPDATE coin_info SET priority = CASE currency_id%1 END WHERE currency_id IN (%2)")
                    .arg(cases, marks.join(QLatin1Char(','))),
                args, {QStringLiteral("coin_info")});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await overlay.dismiss();
        overlay.showError(catalog("wallet_order_editing_save_failed") + QStringLiteral("\n") +
                          failureText(failure));
        if (self)
            m_saving = false;
        co_return false;
    }
    // m_saving is reset before the signal, because a handler may close the screen and destroy this
    // object. What follows uses only the local overlay reference.
    if (self) {
        m_saving = false;
        emit finished(1);
    }
    co_await overlay.showSuccess(catalog("update_complete"), OverlayService::ToastOptions{500});
    co_return true;
}

// An unset list gives no tiles, just as an empty one does. The tiles are built anew at each read.
QVariantList WalletCoinOrderEditState::tiles(const std::optional<QList<CoinServiceInfo>>& list) const
{
    QVariantList tiles;
    if (!list)
        return tiles;
    for (const CoinServiceInfo& coin : *list)
        tiles.append(QVariantMap{{QStringLiteral("currencyId"), coin.currencyId},
                                 {QStringLiteral("name"), nameOf(coin)},
                                 {QStringLiteral("label"), symbolLabel(coin)},
                                 {QStringLiteral("iconUrl"), WalletFigures::iconUrl(coin.symbolImg)},
                                 {QStringLiteral("fixed"), isFixed(coin)}});
    return tiles;
}
