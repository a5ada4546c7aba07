#pragma once

#include <optional>

#include <QLocale>
#include <QString>

#include <QCoro/QCoroTask>

#include "data/coin_service_info.h"
#include "flows/send/fee_options.h"
#include "flows/send/raw_transaction_util.h"
#include "flows/send/send_prompts.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/utils/big_int.h"

// The send process: prepare → validate → summary → password → unlock → sign → push
// → address book → close with the hash. UI-free; the sheets come in as prompts.
namespace send_flow {

// What the send sheet holds when its send button is pressed.
struct SendRequest {
    CoinServiceInfo networkCoin;                    // RUV, Ether or Bitcoin: pays the fee
    CoinServiceInfo coin;                           // what is sent
    std::optional<ruv_keystore::Keystore> keystore; // the selected keystore
    QString recipientText;
    QString amountText; // as typed, in the locale below (grouping allowed)
    std::optional<FeeEstimateInfo> selectedFee;
    // Balances of the selected keystore in the smallest unit (see balanceInSmallestUnit);
    // absent reads as 0.
    std::optional<ruv_web3::BigInt> coinBalance;
    std::optional<ruv_web3::BigInt> networkCoinBalance;
    // The coin's decimals when the sheet knows them (an ERC-20 token's, read when
    // the sheet opened: the send refuses when the token now names others);
    // otherwise 8 for Bitcoin, the token's decimals() for an ERC-20 token and 18
    // for the rest.
    std::optional<int> decimals;
    QLocale locale = QLocale();
    // The gas limit (Bitcoin: the size in bytes) behind the fee the sheet shows for
    // the chosen option. When this transaction needs another, the send stops
    // before the summary with FeeChanged and that gas; none: not compared.
    std::optional<ruv_web3::BigInt> shownGas;
};

struct SendOutcome {
    enum class Status {
        NotStarted, // no keystore, no fee option, or a chain that cannot send
        Invalid,    // a check before signing failed (a toast said why); nothing signed
        Cancelled,  // the summary or the password sheet was closed
        Failed,     // unlocking, signing or the push failed (a toast said why)
        CloseSheet, // Bitcoin outputs unreadable: the sheet closes with nothing
        Sent,       // `hash` holds the transaction hash; the sheet closes with it
        // The transaction needs another fee than the sheet showed; nothing was
        // shown or signed: the sheet works the fee out again (quoteFee) and shows it.
        FeeChanged,
        // The push ended without a clear answer and the chain does not know the
        // transaction yet: it may have been sent. `hash` holds its hash, which the
        // user was shown; the sheet closes with it, as after a send.
        Unsettled,
    };
    Status status = Status::NotStarted;
    QString hash;
    QString error; // the failure's text (no secret ever)
    // The catalog key of the failure ("" when none): a toast, except for Invalid
    // and FeeChanged, which the sheet shows beside the field concerned.
    QString toastKey;
};

// The numbers of a transfer, worked out before the summary exactly as they are signed.
struct PreparedSend {
    QString recipient; // normalised
    int decimals = 18;
    ruv_web3::BigInt value;
    ruv_web3::BigInt gasPrice;
    ruv_web3::BigInt totalFee;                        // in the smallest unit of the chain's coin
    CalcResult calculation;                           // gasLimit: the gas, or the Bitcoin size in bytes
    qint64 rate = 0;                                  // Bitcoin
    std::optional<QList<btc::BTCTxUnspent>> unspents; // Bitcoin
};

// What a send would cost, worked out as the send does it, without the user.
struct FeeQuote {
    bool ready = false; // every check passed: the send would show this fee
    ruv_web3::BigInt gas = 0;
    ruv_web3::BigInt totalFee = 0;
    // When not ready: why, as the send would say it (Invalid with its key,
    // CloseSheet, NotStarted).
    SendOutcome refusal;
};

struct SendPrompts {
    SummaryPrompt& summary;
    PasswordPrompt& password;
    SendOverlay& overlay;
    SendClock& clock;
};

class SendController {
public:
    SendController(SendChainServices services, SendPrompts prompts);

    // `_sendProcess`. Every overlay it raises is gone when it completes, on every
    // path. A second call while one runs yields NotStarted at once.
    QCoro::Task<SendOutcome> sendProcess(SendRequest request);
    bool isRunning() const { return m_running; }
    // The checks and the fee of the send, for the sheet to show before its send
    // button can be pressed: the gas estimated for this very recipient and amount
    // (a token's payload, the Bitcoin outputs and size at the chosen rate). Shows
    // nothing and never throws.
    QCoro::Task<FeeQuote> quoteFee(SendRequest request);

    const RawTransactionUtil& util() const { return m_util; }

private:
    // The phases of a send, in this order. Each phase but the last yields the
    // outcome that ends the send there, or none to go on.
    QCoro::Task<SendOutcome> run(SendRequest request);
    // The checks and the numbers (prepare), said as the sheet expects them; the
    // fee compared with the one the sheet showed.
    QCoro::Task<std::optional<SendOutcome>> checkBeforeSummary(const SendRequest& request,
                                                               PreparedSend& prepared);
    // The summary of the prepared numbers, confirmed or closed; `earlierHash`:
    // an earlier send of the coin that may still arrive ("" none).
    QCoro::Task<std::optional<SendOutcome>>
    confirmSummary(const SendRequest& request, const PreparedSend& prepared, const QString& earlierHash);
    // The hash of the keystore's earlier send of this coin that was left
    // unsettled and that the chain has not settled since ("" none); a settled one
    // is forgotten.
    QCoro::Task<QString> earlierUnsettled(const SendRequest& request);
    // Whether the address book holds the recipient with this send's hash.
    QCoro::Task<bool> isFiled(const SendRequest& request, const PreparedSend& prepared, const QString& hash);
    // Keeps the send that ended unsettled for the next send of the coin to ask about.
    QCoro::Task<> keepUnsettled(const SendRequest& request, const PreparedSend& prepared,
                                const PushUnsettled& unsettled);
    // The password sheet: `password` as typed and, when the sheet's own check
    // derived it, the key that unlocks the keystore (`checkedKey`).
    QCoro::Task<std::optional<SendOutcome>> askPassword(const ruv_keystore::Keystore& keystore,
                                                        QString& password, QByteArray& checkedKey);
    // The keystore's key pair, from the key checked by the sheet or derived from
    // the password; both are wiped on every path.
    QCoro::Task<std::optional<SendOutcome>> unlock(const ruv_keystore::Keystore& keystore, QString& password,
                                                   QByteArray& checkedKey,
                                                   std::optional<ruv_web3::ECKeyPair>& keyPair);
    // Signed and pushed by the chain's sender, the key pair dropped, the end told.
    QCoro::Task<SendOutcome> signAndPush(const SendRequest& request, const PreparedSend& prepared,
                                         std::optional<ruv_web3::ECKeyPair>& keyPair);

    // The checks before anything is signed, and the numbers; the refusal when a
    // check fails (nothing shown), none when `prepared` is filled.
    QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request, PreparedSend& prepared);
    QCoro::Task<int> decimalsOf(const SendRequest& request) const;
    QCoro::Task<SendOutcome> fail(SendOutcome::Status status, QString key, QString detail, int ms = 1000);
    RawTransactionUtil m_util;
    SendPrompts m_prompts;
    bool m_running = false;
};

// A stored balance (whole coins as a floating-point number) in the smallest unit,
// through its shortest round-trip decimal; absent gives 0.
ruv_web3::BigInt balanceInSmallestUnit(std::optional<double> stored, int decimals);

// Catalog keys of the send flow's own toasts (besides the keys the sheets use).
namespace SendToastKeys {
inline const QString apiNotResponding = QStringLiteral("wallet_send_api_not_responding");
inline const QString passwordEmpty = QStringLiteral("wallet_send_input_password_is_empty");
inline const QString passwordCheck = QStringLiteral("wallet_send_input_password_check");
inline const QString passwordCheckError = QStringLiteral("wallet_send_input_password_check_error");
inline const QString transaction = QStringLiteral("wallet_send_transaction");
inline const QString transactionError = QStringLiteral("wallet_send_transaction_error");
inline const QString transactionUnknown = QStringLiteral("wallet_send_transaction_unknown");
inline const QString earlierUnsettled = QStringLiteral("wallet_send_earlier_unsettled");
inline const QString addressBookNotSaved = QStringLiteral("wallet_send_address_book_not_saved");
inline const QString invalidAmount = QStringLiteral("wallet_send_invalid_amount");
inline const QString amountBelowDust = QStringLiteral("wallet_send_amount_below_dust");
inline const QString insufficientBalance = QStringLiteral("wallet_send_insufficient_balance");
inline const QString insufficientFee = QStringLiteral("wallet_send_insufficient_fee");
inline const QString invalidRecipient = QStringLiteral("wallet_send_invalid_recipient");
inline const QString prepareError = QStringLiteral("wallet_send_prepare_error");
inline const QString keystoreMismatch = QStringLiteral("wallet_send_keystore_mismatch");
inline const QString feeChanged = QStringLiteral("wallet_send_fee_changed");
inline const QString tooManyDecimals = QStringLiteral("wallet_send_too_many_decimals");
inline const QString passwordCheckErrorFor = QStringLiteral("wallet_send_input_password_check_error_for");
} // namespace SendToastKeys

} // namespace send_flow
