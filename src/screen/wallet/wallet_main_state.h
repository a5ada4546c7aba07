#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "data/coin_service_info.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "screen/wallet/wallet_coin_list_model.h"
#include "screen/wallet/wallet_home_services.h"

// The wallet main screen's logic (WalletMain.qml shows it): the single owner of
// what the wallet list shows. It watches the keystores, the selected coins, the
// balances and the exchange rates, applies the chain filter to the coins, keeps
// the landscape selection, runs the tabs (web tabs open in the system browser on
// this desktop), the back-key rule and the data refresh on open and resume, and
// turns the deep-link deliver watch on at every rebuild.
class WalletMainState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(WalletCoinListModel* coinList READ coinList CONSTANT)
    Q_PROPERTY(QString filterSymbol READ filterSymbol NOTIFY rebuilt)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY rebuilt)
    Q_PROPERTY(bool debugTabsShown READ debugTabsShown NOTIFY rebuilt)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY rebuilt)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY rebuilt)
    Q_PROPERTY(QString selectedPubHash READ selectedPubHash NOTIFY rebuilt)
    Q_PROPERTY(QString selectedCurrencyId READ selectedCurrencyId NOTIFY rebuilt)
    Q_PROPERTY(bool loaded READ loaded NOTIFY rebuilt)
    // The stored figures shown after a refresh failed, marked with their time
    // ("Updated 10:42 — couldn't refresh"); "" after a refresh that worked.
    Q_PROPERTY(QString refreshNote READ refreshNote NOTIFY rebuilt)

public:
    enum WalletTab { WALLET, EXCHANGE, SHOPPING, NOTICE };
    Q_ENUM(WalletTab)

    // How long the second back press may wait to close the application.
    static constexpr qint64 kBackWindowMs = 2000;

    // Made by QML: it starts when the engine begins it, with its engine's
    // ScreenServices (screen/screen_services.h).
    explicit WalletMainState(QObject* parent = nullptr);
    // Made in C++: starts at once with the services handed in.
    WalletMainState(WalletHomeServices services, QObject* parent = nullptr);
    ~WalletMainState() override;

    void classBegin() override;
    void componentComplete() override {}

    WalletCoinListModel* coinList() { return &m_coinList; }
    // "" while no filter is set (all chains).
    QString filterSymbol() const { return m_shownFilter.value_or(QString()); }
    int currentTab() const { return m_currentTab; }
    bool debugTabsShown() const;
    bool landscape() const { return m_landscape; }
    void setLandscape(bool landscape);
    bool hasSelection() const { return m_selectedKeystore && m_selectedCoin; }
    QString selectedPubHash() const { return m_selectedKeystore ? m_selectedKeystore->pubHash : QString(); }
    QString selectedCurrencyId() const { return m_selectedCoin ? m_selectedCoin->currencyId : QString(); }
    bool loaded() const { return m_keystoreList.has_value() && m_coinInfoList.has_value(); }
    QString refreshNote() const { return m_refreshNote; }
    const std::optional<KeystoreData>& selectedKeystore() const { return m_selectedKeystore; }
    const std::optional<CoinServiceInfo>& selectedCoin() const { return m_selectedCoin; }
    // The filter the next coin delivery applies.
    std::optional<QString> networkSymbolFilter() const { return m_networkSymbolFilter; }

    // The tabs: on this desktop a web tab opens its page in the system browser
    // and WALLET stays current.
    Q_INVOKABLE void setTab(int tab);
    // From the wallet list: another chain filter ("" for all); stores it and
    // starts a refresh, whose coin delivery shows it.
    Q_INVOKABLE void changeFilter(const QString& symbol);
    // From the wallet list and on resume: the full refresh, not awaited.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void resume() { refresh(); }
    // A keystore line was picked: in portrait the detail page opens
    // (detailRequested); in landscape the selection toggles.
    Q_INVOKABLE void select(int row, int keystoreIndex);
    // The system asked to close the screen; `exitRequested` follows when it may.
    Q_INVOKABLE void backPressed();
    QCoro::Task<bool> onWillPop();

    // The refresh itself (awaited by tests); a failure leaves the stored figures,
    // marked (refreshNote; a coin that could not be read on its own row).
    QCoro::Task<> update();

    // For tests: the clock of the back-key rule.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

signals:
    void rebuilt();
    // Portrait: open the detail of this keystore's coin as a page.
    void detailRequested(const QString& pubHash, const QString& currencyId);
    // The back key may close the application.
    void exitRequested();

private:
    // The work of a new screen: watches and the first loads.
    void start();
    void subscribe();
    void rebuild();
    void deliverCoins(const QList<CoinInfoData>& rows);

    WalletHomeServices m_services;
    WalletCoinListModel m_coinList;

    std::optional<QList<KeystoreData>> m_keystoreList;
    std::optional<QList<CoinServiceInfo>> m_coinInfoList;
    std::optional<QHash<QString, BalanceData>> m_balanceMap;
    std::optional<QHash<QString, ExchangeRatioData>> m_exchangeRatioMap;
    bool m_balancesUnreadable = false; // the balance watch failed: shown as "-"
    QString m_refreshNote;
    QHash<QString, QString> m_coinNotes; // by currency id: the mark of a coin the refresh could not read
    Subscription m_keystoreListSubscription;
    Subscription m_coinInfoDataListSubscription;
    Subscription m_balanceDataListSubscription;
    Subscription m_exchangeRatioDataListSubscription;

    std::optional<KeystoreData> m_selectedKeystore;
    std::optional<CoinServiceInfo> m_selectedCoin;
    std::optional<QString> m_networkSymbolFilter;
    std::optional<QString> m_shownFilter;
    int m_currentTab = WALLET;
    bool m_landscape = false;
    std::optional<qint64> m_lastBackPressedAt;
    std::function<qint64()> m_nowMs;
};
