#pragma once

#include <optional>

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "data/coin_service_info.h"
#include "database/database.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "screen/wallet_detail/wallet_detail_services.h"
#include "screen/wallet_detail/wallet_history_model.h"

// The wallet detail of one keystore's coin: balance, amounts that are
// unconfirmed, deposited or locked, fiat value and price, the keystore's name and
// address, links, the newest 100 transactions, and the receive, send and history
// detail sheets. Placed in QML as
//
//   WalletDetailModel { pubHash: "…"; currencyId: "000000000001" }
//
// (changing either argument starts the detail afresh) it loads the keystore and coin rows, watches the
// balance, exchange-rate and history rows and starts the balance and history jobs (their results arrive
// through the watches). It never reads figures from the network itself; only the
// grant check (is the keystore the owner or creator of the token's contract?)
// asks a node.
class WalletDetailModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString pubHash READ pubHash WRITE setPubHash NOTIFY argumentsChanged)
    Q_PROPERTY(QString currencyId READ currencyId WRITE setCurrencyId NOTIFY argumentsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString coinName READ coinName NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString symbolImage READ symbolImage NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QStringList infoLines READ infoLines NOTIFY changed)
    Q_PROPERTY(QString fiatText READ fiatText NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(QString alias READ alias NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QVariantList links READ links NOTIFY changed)
    Q_PROPERTY(bool showRefresh READ showRefresh NOTIFY changed)
    Q_PROPERTY(WalletHistoryModel* history READ history CONSTANT)
    Q_PROPERTY(QString updateTime READ updateTime NOTIFY changed)
    // The stored figures after a refresh of them failed, marked with their time;
    // "" otherwise.
    Q_PROPERTY(QString refreshNote READ refreshNote NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled CONSTANT)
    Q_PROPERTY(bool ownerOrCreator READ ownerOrCreator NOTIFY changed)
    Q_PROPERTY(bool emailAvailable READ emailAvailable CONSTANT)

public:
    static constexpr int kHistoryLimit = 100;
    static inline const QString kReceiveSheet =
        QStringLiteral("qrc:/qml/screen/wallet_detail/ReceiveBottomWidget.qml");
    static inline const QString kHistorySheet =
        QStringLiteral("qrc:/qml/screen/wallet_detail/HistoryDetailBottomWidget.qml");

    explicit WalletDetailModel(QObject* parent = nullptr);
    // With given services (tests); start() begins the work.
    WalletDetailModel(WalletDetailServices services, QObject* parent = nullptr);
    ~WalletDetailModel() override;

    void classBegin() override {}
    void componentComplete() override;
    // Loads the rows, starts the watches, the grant check and the jobs. Completes
    // when the rows are loaded (the first watch results follow through the event loop).
    QCoro::Task<> start();

    QString pubHash() const { return m_pubHash; }
    void setPubHash(const QString& value);
    QString currencyId() const { return m_currencyId; }
    void setCurrencyId(const QString& value);

    bool ready() const { return m_keystore.has_value(); }
    QString coinName() const;
    QString symbol() const;
    QString symbolImage() const;
    QString balanceText() const;
    QStringList infoLines() const;
    QString fiatText() const;
    QString priceText() const;
    QString alias() const;
    QString address() const;
    QVariantList links() const;
    bool showRefresh() const { return !links().isEmpty(); }
    // The newest transactions, updated in place as the watch delivers them.
    WalletHistoryModel* history() { return &m_history; }
    QString updateTime() const { return m_updateTime; }
    QString refreshNote() const { return m_refreshNote; }
    // The send sheet opens once the keystore and coin are read (openSend waits for it).
    bool sendEnabled() const { return true; }
    bool ownerOrCreator() const { return m_ownerOrCreator; }
    bool emailAvailable() const { return m_services.hasMailProgram && m_services.hasMailProgram(); }

    // The balance job, then the history job, both started and not awaited.
    Q_INVOKABLE void refresh();
    // The portrait page's build: deep links waiting to be delivered come through.
    Q_INVOKABLE void startDeliverWatch();
    // The address on the clipboard, with the "copied" toast.
    Q_INVOKABLE void copyAddress();
    // A link of `links` by its id: "qtk_panel", "homepage", "dapp", "scan".
    Q_INVOKABLE void openLink(const QString& id);
    // Opens the receive sheet; refreshes once it is closed.
    Q_INVOKABLE void openReceive();
    Q_INVOKABLE void openSend();
    // Opens the detail sheet of history row `index`.
    Q_INVOKABLE void openHistory(int index);

    // The receive sheet's content: "address", "qrSource", "link", "shareText".
    Q_INVOKABLE QVariantMap receiveContent() const;
    // The receive sheet's copy: the share text (link, line break, message).
    Q_INVOKABLE void copyShareText();
    // The receive sheet's share. The desktop has no share sheet: the share text
    // goes on the clipboard, and emailShare() hands it to the mail program.
    Q_INVOKABLE void share();
    Q_INVOKABLE bool emailShare();
    // The detail sheets' buttons: 1 copies `value`, 2 opens explorer page
    // `explorer` (history_detail::Explorer) for it.
    Q_INVOKABLE void detailButton(int button, int explorer, const QString& value);

    // The detail sheet of one row: its kind ("RUV", "QTK", …) and lines, each a
    // map of "kind", "labelKey", "value" (styled text for listings), "style",
    // "button", "explorer" and "buttonValue". Yields an empty map when the chain's
    // base coin is not stored (no sheet opens then).
    QCoro::Task<QVariantMap> historyDetailContent(int index);

    // Receive address of the sheet: Ethereum for "01", Bitcoin for "02", the RuvID
    // for any other currency id.
    QString receiveAddress() const;
    QString shareText() const;

signals:
    void argumentsChanged();
    void changed();
    void historyChanged();

private:
    void followLocale();
    QCoro::Task<> loadAndSubscribe();
    QCoro::Task<> checkGrant();
    QCoro::Task<> openReceiveSheet();
    QCoro::Task<> openSendSheet();
    QCoro::Task<> openHistorySheet(int index);
    // refresh, the balance also of `feeCoin` (the chain's coin a token's send
    // paid its fee in) when it is another coin.
    void refreshWith(const std::optional<CoinServiceInfo>& feeCoin);
    void rebuildHistory();
    // Another keystore or coin: forget everything and start again.
    void restart();
    bool isBitcoin() const;
    QString amountText(std::optional<double> value) const;
    void toastCopied();
    void copy(const QString& text);

    WalletDetailServices m_services;
    bool m_started = false;
    quint64 m_generation = 0; // grows with every restart; late answers of an older one are dropped
    bool m_complete = false;
    QString m_pubHash;
    QString m_currencyId;

    std::optional<KeystoreData> m_keystoreRow;
    std::optional<ruv_keystore::Keystore> m_keystore;
    std::optional<CoinServiceInfo> m_coin;
    std::optional<BalanceData> m_balance;
    std::optional<ExchangeRatioData> m_exchangeRatio;
    QList<HistoryData> m_historyRows;
    // The keystore's send of this coin that ended unsettled, shown as pending on
    // top of the history until the history holds it or the next send settles it.
    std::optional<UnsettledSendData> m_unsettled;
    QList<HistoryData> m_shownRows; // as the history model shows them
    WalletHistoryModel m_history;
    QString m_updateTime;
    bool m_ownerOrCreator = false;
    bool m_balanceUnreadable = false; // shown as "-", never 0
    QString m_refreshNote;

    Subscription m_balanceSubscription;
    Subscription m_exchangeRatioSubscription;
    Subscription m_historySubscription;
    Subscription m_unsettledSubscription;
};
