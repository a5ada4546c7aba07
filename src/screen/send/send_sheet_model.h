#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "data/coin_service_info.h"
#include "database/personalize_db.h"
#include "flows/send/fee_options.h"
#include "flows/send/raw_transaction_util.h"
#include "flows/send/send_controller.h"
#include "flows/send/share_data.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

class AppLocalization;
class OverlayService;
class ServicesDb;
class OverlaySendPrompts;

// What the send sheet works with.
struct SendSheetServices {
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    // The window's overlays: the sheets, loading overlay and toasts of the send.
    OverlayService* overlay = nullptr;
    // The chain clients and stores of the send engine (fee options, the send).
    std::function<send_flow::SendChainServices()> chainServices;
    Network network = Network::MAIN_NET;
    // The maker's wallet site, for share links.
    QString walletSite;
    // The preference "debug_mode", read when the sheet opens.
    std::function<bool()> debugMode;
    // The catalogs, whose locale reads and writes the amounts; a sheet that QML
    // makes without them takes its engine's, none at all the system's locale.
    AppLocalization* localization = nullptr;
};

// What the sheet's opener hands the send sheet: the network coin of the coin's
// chain, the coin, the sending keystore, and the recipient and amount to start
// with (exact plain decimal text in coin units, "1.5").
struct SendSheetOpening {
    CoinServiceInfo networkCoin;
    CoinServiceInfo coin;
    ruv_keystore::Keystore keystore;
    QString recipient;
    QString amount;
};

// The opening as the sheet carries it: QML hands it on to its SendSheetModel
// unchanged, which reads the records as they are.
class SendSheetArguments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed to the send sheet by its opener")
public:
    explicit SendSheetArguments(SendSheetOpening opening, QObject* parent = nullptr)
        : QObject(parent), m_opening(std::move(opening))
    {
    }
    const SendSheetOpening& opening() const { return m_opening; }

private:
    SendSheetOpening m_opening;
};

// View model of the send sheet (SendBottomWidget.qml): the sending keystore and
// its balances, the recipient and amount as the send reads them, the fee options
// of the coin's chain, and the send itself through the send engine. The fields'
// texts live in QML; every edit reaches here through setRecipientText and
// setAmountText, and texts set by the program (picker, share link, send-all) come
// back through `recipientFieldSet` and `amountFieldSet`.
//
// Once recipient and amount are complete, the fee of that very transaction is
// worked out as the send works it out (SendController::quoteFee: a token's gas for
// this recipient and amount, the Bitcoin outputs and size at the chosen rate); the
// fee rows show it, and send waits for it, so that the summary shows the fee of the
// chosen row. What the send would refuse is said beside the field concerned
// (recipientError, amountError, feeError) until that field's input changes.
class SendSheetModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Set by the sheet's opener before start(); read once when set (a null, as when
    // the opener's arguments go after the sheet closed, changes nothing).
    Q_PROPERTY(SendSheetArguments* arguments READ arguments WRITE setArguments)

    Q_PROPERTY(QString currencyId READ currencyId NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool isNetworkCoin READ isNetworkCoin NOTIFY changed)
    // One map per keystore: "name", "address" (for the coin's chain).
    // (Lists have signals of their own: an open drop-down is rebuilt only when its
    // list changes.)
    Q_PROPERTY(QVariantList keystores READ keystores NOTIFY keystoresChanged)
    Q_PROPERTY(int selectedKeystoreIndex READ selectedKeystoreIndex NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString networkBalanceText READ networkBalanceText NOTIFY changed)
    Q_PROPERTY(bool showSendAll READ showSendAll NOTIFY changed)
    // One map per fee option: "label" (translated), "fee", "gas", "time".
    Q_PROPERTY(QVariantList feeOptions READ feeOptions NOTIFY feeOptionsChanged)
    Q_PROPERTY(int selectedFeeIndex READ selectedFeeIndex NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // What is wrong with a field, shown beside it until its input changes ("" when
    // nothing is).
    Q_PROPERTY(QString recipientError READ recipientError NOTIFY changed)
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
    Q_PROPERTY(QString feeError READ feeError NOTIFY changed)
    // The fee of this very transaction is being worked out: send waits for it.
    Q_PROPERTY(bool quoting READ quoting NOTIFY changed)
    // The amount field's number pattern: at most 9 fraction digits, and never more
    // than the coin has.
    Q_PROPERTY(QString amountPattern READ amountPattern NOTIFY changed)

public:
    static inline const QString kSheet = QStringLiteral("qrc:/qml/screen/send/SendBottomWidget.qml");
    static inline const QString kOnClose = QStringLiteral("onClose");

    explicit SendSheetModel(QObject* parent = nullptr);
    SendSheetModel(SendSheetServices services, QObject* parent = nullptr);
    ~SendSheetModel() override;

    // The sheet that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    // Opens the sheet on the window's overlays. Yields the transaction hash after a
    // send, "onClose" from the close button, nothing when it was dismissed.
    static QCoro::Task<QVariant> open(OverlayService& overlay, const CoinServiceInfo& networkCoin,
                                      const CoinServiceInfo& coin, const ruv_keystore::Keystore& keystore,
                                      const QString& recipient, const QString& amount);

    SendSheetArguments* arguments() const { return m_arguments; }
    void setArguments(SendSheetArguments* arguments);
    // The same for a model made in C++, before start().
    void setOpening(SendSheetOpening opening);

    QString currencyId() const { return m_coin.currencyId; }
    QString symbol() const { return m_coin.dappSymbol.value_or(QString()); }
    bool isNetworkCoin() const;
    QVariantList keystores() const;
    int selectedKeystoreIndex() const;
    QString balanceText() const;
    QString networkBalanceText() const;
    bool showSendAll() const;
    QVariantList feeOptions() const;
    int selectedFeeIndex() const { return m_selectedFee; }
    bool canSend() const;
    bool busy() const { return m_busy; }
    QString recipientError() const;
    QString amountError() const { return m_amountError; }
    QString feeError() const { return m_feeError; }
    bool quoting() const { return m_quoting; }
    QString amountPattern() const;

    const QString& recipientText() const { return m_recipientText; }
    const QString& amountText() const { return m_amountText; }
    const std::optional<ruv_keystore::Keystore>& selectedKeystore() const { return m_selectedKeystore; }

    // The sheet's start: the first texts, then keystores, balances and fee options.
    Q_INVOKABLE void start();
    // An edit of the recipient field. `keptAsGiven`: several characters came in at
    // once (a paste, a drop) that the field did not format. A text holding one
    // share or payment link of this wallet fills recipient and amount; any other
    // text loses the blanks around it (when kept as given) and stays as it is
    // otherwise, refused beside the field when it is no address of the coin's chain.
    Q_INVOKABLE void setRecipientText(const QString& text, bool keptAsGiven = false);
    // The recipient field lost the focus or was submitted: an incomplete address is
    // refused now.
    Q_INVOKABLE void finishRecipient();
    Q_INVOKABLE void setAmountText(const QString& text);
    // The keystore drop-down: keystores and balances only.
    Q_INVOKABLE void selectKeystore(int index);
    Q_INVOKABLE void selectFee(int index);
    // The fee refresh button: the whole load again.
    Q_INVOKABLE void refreshFees();
    // The debug send-all button (RUV only).
    Q_INVOKABLE void sendAll();
    // The recipient picker with the address book; its text fills the fields.
    Q_INVOKABLE void pickRecipient();
    // Applies a picked or scanned text: a share link, or an address of the chain.
    // False (refused beside the recipient field) when it is neither.
    Q_INVOKABLE bool applyPickedText(const QString& text);
    // The send button.
    Q_INVOKABLE void send();

signals:
    void changed();
    void keystoresChanged();
    void feeOptionsChanged();
    void recipientFieldSet(const QString& text);
    void amountFieldSet(const QString& text);
    // The sheet closes with this result (null: nothing).
    void closeRequested(const QVariant& result);

private:
    friend QCoro::Task<> runUpdateSelectedKeystore(QPointer<SendSheetModel> self,
                                                   ruv_keystore::Keystore keystore);
    friend QCoro::Task<> runSetSelectedKeystore(QPointer<SendSheetModel> self,
                                                ruv_keystore::Keystore keystore);
    friend QCoro::Task<bool> runPrepare(QPointer<SendSheetModel> self);
    friend QCoro::Task<bool> runTakeRecommendFee(QPointer<SendSheetModel> self);
    friend QCoro::Task<> runSendAll(QPointer<SendSheetModel> self);
    friend QCoro::Task<> runPick(QPointer<SendSheetModel> self);
    friend QCoro::Task<> runSend(QPointer<SendSheetModel> self);
    friend QCoro::Task<> runQuote(QPointer<SendSheetModel> self);
    int decimals() const;
    void setBusy(bool busy);
    // The send's request of what the sheet holds now.
    send_flow::SendRequest request() const;
    // What the fee of this transaction depends on, as one text.
    QString quoteKey() const;
    // Works the fee of this transaction out again, after a short pause for typing.
    void scheduleQuote();
    bool recipientIsValid() const;
    // A share or payment link read into both fields.
    void applyLink(const send_flow::ShareLinkFill& fill);
    // A refusal of the send shown beside its field.
    void showRefusal(const QString& key, const QString& detail);

    SendSheetServices m_services;
    std::shared_ptr<send_flow::FeeService> m_feeService;
    std::shared_ptr<OverlaySendPrompts> m_prompts;
    QPointer<SendSheetArguments> m_arguments;
    CoinServiceInfo m_networkCoin;
    CoinServiceInfo m_coin;
    std::optional<ruv_keystore::Keystore> m_keystore;
    QString m_initialRecipient;
    QString m_initialAmount = QStringLiteral("0");
    bool m_started = false;
    bool m_busy = false;
    bool m_debugMode = false;

    std::optional<QList<ruv_keystore::Keystore>> m_keystoreList;
    std::optional<ruv_keystore::Keystore> m_selectedKeystore;
    std::optional<BalanceData> m_networkCoinBalance;
    std::optional<BalanceData> m_coinBalance;
    std::optional<ruv_web3::BigInt> m_transferGas;
    // An ERC-20 token's decimals, read with the fee options when the sheet opened.
    std::optional<int> m_tokenDecimals;
    QList<FeeEstimateInfo> m_feeEstimateInfoList;
    int m_selectedFee = -1;
    QString m_recipientText;
    QString m_amountText = QStringLiteral("0");

    // The recipient as given is no address: say so now (a paste, a finished field).
    bool m_recipientRefused = false;
    QString m_recipientSendError; // the send's own refusal of the recipient
    QString m_amountError;
    QString m_feeError;
    bool m_quoting = false;
    QString m_quotedKey; // what the fee rows were last worked out for
    quint64 m_quoteGeneration = 0;
    QTimer m_quoteTimer;
};
