#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "data/coin_service_info.h"
#include "screen/wallet/wallet_home_services.h"

// The coin order editor's logic (WalletCoinOrderEdit.qml): the shown coins
// (priority 0 to 999) and the hidden ones (1000 and above) as two grids. A tap
// moves a coin to the end of the other grid; a drag reorders a grid or moves a
// coin between the grids; the platform coin and its ERC-20 form are fixed.
// "save" writes the new order as priorities 0, 1, 2 ... and 1000, 1001 ... and
// closes the screen with 1.
//
// Only the priority column is written, so a coin-list refresh that rewrote the
// coins while the editor was open is kept. A failed load or save is dismissed
// with an error toast.
class WalletCoinOrderEditState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY dragChanged)
    Q_PROPERTY(int dragSource READ dragSource NOTIFY dragChanged)
    Q_PROPERTY(int dragIndex READ dragIndex NOTIFY dragChanged)
    Q_PROPERTY(QVariantList selectedTiles READ selectedTiles NOTIFY changed)
    Q_PROPERTY(QVariantList unselectedTiles READ unselectedTiles NOTIFY changed)

public:
    enum EventTarget { SELECTED_LIST, UNSELECTED_LIST };
    Q_ENUM(EventTarget)

    static constexpr qint64 kHiddenPriority = 1000;

    // Made by QML: it starts when the engine begins it, with its engine's
    // ScreenServices (screen/screen_services.h).
    explicit WalletCoinOrderEditState(QObject* parent = nullptr);
    // Made in C++: starts at once with the services handed in.
    WalletCoinOrderEditState(WalletHomeServices services, QObject* parent = nullptr);
    ~WalletCoinOrderEditState() override;

    void classBegin() override;
    void componentComplete() override {}

    // The label under a tile's icon.
    static QString symbolLabel(const CoinServiceInfo& coin);
    static bool isFixed(const CoinServiceInfo& coin);

    bool loaded() const { return m_selectedList.has_value() && m_unselectedList.has_value(); }
    bool isDragging() const { return m_isDragging; }
    int dragSource() const { return m_dragSource ? int(*m_dragSource) : -1; }
    int dragIndex() const { return m_dragIndex.value_or(-1); }
    QVariantList selectedTiles() const { return tiles(m_selectedList); }
    QVariantList unselectedTiles() const { return tiles(m_unselectedList); }
    QList<CoinServiceInfo> selectedList() const { return m_selectedList.value_or(QList<CoinServiceInfo>()); }
    QList<CoinServiceInfo> unselectedList() const
    {
        return m_unselectedList.value_or(QList<CoinServiceInfo>());
    }

    QCoro::Task<> loadCoinInfoData();

    Q_INVOKABLE void onTap(int source, int index);
    Q_INVOKABLE void onDragStart(int source, int index);
    // A drag was dropped on the movable tile `index` of the grid `target`.
    Q_INVOKABLE void onDragEnd(int target, int index);
    Q_INVOKABLE void onDragCancel();
    // A drop that no movable tile took, on the grid area `target`.
    Q_INVOKABLE void onDropOnArea(int target);

    Q_INVOKABLE void save();
    QCoro::Task<bool> saveCoinList();

signals:
    // The grids changed.
    void changed();
    // A drag started or ended.
    void dragChanged();
    // Close the screen with this result (1 after a save).
    void finished(int result);

private:
    // The work of a new screen: watches and the first loads.
    void start();
    QList<CoinServiceInfo>& listOf(int target);
    void clearDrag();
    QVariantList tiles(const std::optional<QList<CoinServiceInfo>>& list) const;

    WalletHomeServices m_services;
    std::optional<QList<CoinServiceInfo>> m_selectedList;
    std::optional<QList<CoinServiceInfo>> m_unselectedList;
    std::optional<EventTarget> m_dragSource;
    std::optional<int> m_dragIndex;
    std::optional<CoinServiceInfo> m_dragCoin;
    bool m_isDragging = false;
    bool m_saving = false;
};
