/*
 * Takes one send from the filled-in request to its final outcome. run goes through fixed steps:
 * check and prepare, look for an earlier unsettled send, confirm the summary, ask the password,
 * unlock the key, sign and push. A step that hands back an outcome ends the run; an empty optional
 * lets it go on. PreparedSend carries recipient, amount and fee from the checks to the signing, so
 * the summary and the signing read the same values. quoteFee uses the same prepare step and stops
 * there. sendProcess wraps the run and lets in one at a time.
 */
#include "flows/send/send_controller.h"

#include <memory>
#include <utility>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include "data/number_ext.h"
#include "database/personalize_db.h"
#include "flows/keystore/keystore_import.h"
#include "flows/send/chain_senders.h"
#include "flows/send/recipient_rules.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_web3/utils/errors.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"

using ruv_web3::BigInt;
using namespace AnsiColor;

namespace send_flow {

// The timer is local to the coroutine, so it lives in the suspended frame until it fires and goes
// away with it.
QCoro::Task<> TimerClock::delay(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

namespace {

using DecimalExt::pow10;

QString wholeCoins(const BigInt& value, int decimals)
{
    // The division is an exact rational, so no digit is lost as it could be in a double: 150000000
    // with 8 decimals is 1.5.
    return formatExactDecimal(BigRational(value, pow10(decimals)));
}

bool isNetworkCoinId(const QString& currencyId)
{
    return currencyId == QLatin1String("000000000001") || currencyId == QLatin1String("010000000002") ||
           currencyId == QLatin1String("020000000003");
}

// The unit of the fee: the chain's own coin pays it, whatever is sent (a token's
// dapp type names its kind, not that coin).
QString feeUnitOf(const SendRequest& request)
{
    const QString symbol = request.networkCoin.dappSymbol.value_or(QString());
    if (!symbol.isEmpty())
        return symbol;
    switch (chainOf(request.coin.currencyId)) {
    case Chain::Ruvelant:
        return QStringLiteral("RUV");
    case Chain::Ethereum:
        return QStringLiteral("ETH");
    case Chain::Bitcoin:
        return QStringLiteral("BTC");
    case Chain::Unsupported:
        break;
    }
    return request.coin.dappType.value_or(QString());
}

// Wipes a password held as text (its buffer is ours once detached).
void wipeText(QString& text)
{
    // The zeros land only in this string's own buffer; another QString that shared the text would
    // keep it. Hand a password on by move, as askPassword does, rather than by copy.
    text.detach();
    text.fill(QChar(0));
    text.clear();
}

// A refusal of the checks: nothing is shown here, the caller says it.
SendOutcome refusal(SendOutcome::Status status, QString key, QString detail = {})
{
    return SendOutcome{status, {}, std::move(detail), std::move(key)};
}

// Long enough to read the hash; a tap closes it sooner.
constexpr int kUnsettledToastMs = 10000;

} // namespace

BigInt balanceInSmallestUnit(std::optional<double> stored, int decimals)
{
    return ValueConverter::decimalToBigInt(DecimalExt::decimal(stored), decimals);
}

SendController::SendController(SendChainServices services, SendPrompts prompts)
    : m_util(std::move(services)), m_prompts(prompts)
{
}

QCoro::Task<SendOutcome> SendController::sendProcess(SendRequest request)
{
    // Test and set happen with no co_await between them, so on a single thread a second call finds
    // the flag up and leaves with a default outcome.
    if (m_running)
        co_return SendOutcome{};
    m_running = true;
    SendOutcome outcome;
    // A catch block cannot contain co_await, so the error text is carried out of it and the toast
    // is shown afterwards. The same pattern recurs in the steps below.
    std::optional<QString> unexpected;
    try {
        outcome = co_await run(std::move(request));
    } catch (const std::exception& error) {
        unexpected = sendErrorText(error);
    }
    // Nothing should get here; if it does, the user still hears of it.
    if (unexpected)
        outcome = co_await fail(SendOutcome::Status::Failed, SendToastKeys::transactionError, *unexpected);
    // Every overlay this run raised is gone when it ends.
    if (m_prompts.overlay.isShowing())
        co_await m_prompts.overlay.dismiss();
    // Lowered only once the overlay is gone, so a new run cannot raise one that this run would
    // then dismiss.
    m_running = false;
    co_return outcome;
}

QCoro::Task<SendOutcome> SendController::fail(SendOutcome::Status status, QString key, QString detail, int ms)
{
    // A wrong password is said by its key alone; other failures add their text.
    const QString shown = key == SendToastKeys::passwordCheckError ? QString() : detail;
    co_await m_prompts.overlay.showToast(SendToast{SendToast::Kind::Error, key, shown, ms, false, false});
    co_return SendOutcome{status, {}, detail, key};
}

// Three sources in order: the contract itself for a token on Ethereum, then the number in the
// request, then the chain's default. A wrong number shifts the amount by powers of ten: 1.5 is
// 1500000 units at 6 decimals and 1500000000000000000 at 18.
QCoro::Task<int> SendController::decimalsOf(const SendRequest& request) const
{
    const Chain chain = chainOf(request.coin.currencyId);
    if (chain == Chain::Ethereum && !request.coin.contract.isEmpty()) {
        // The token's own decimals, never an assumed 18; the amount is scaled as
        // the sheet showed it, and a token that now answers otherwise signs nothing.
        const int read = co_await m_util.ercDecimals(request.coin, request.keystore->getEthereum());
        if (request.decimals && *request.decimals != read)
            throw std::runtime_error(QStringLiteral("the token now names %1 decimals, the sheet used %2.")
                                         .arg(read)
                                         .arg(*request.decimals)
                                         .toStdString());
        co_return read;
    }
    if (request.decimals)
        co_return *request.decimals;
    co_return chain == Chain::Bitcoin ? 8 : 18;
}

// Runs the same prepare as a real send, so the gas returned is worked out the way
// checkBeforeSummary works out the one it compares with shownGas. On a refusal the quote goes back
// early with the reason, and ready, gas and fee are not set.
QCoro::Task<FeeQuote> SendController::quoteFee(SendRequest request)
{
    FeeQuote quote;
    PreparedSend prepared;
    std::optional<SendOutcome> refused;
    try {
        refused = co_await prepare(request, prepared);
    } catch (const std::exception& error) {
        refused = refusal(SendOutcome::Status::Invalid, SendToastKeys::prepareError, sendErrorText(error));
    }
    if (refused) {
        quote.refusal = *refused;
        co_return quote;
    }
    quote.ready = true;
    quote.gas = prepared.calculation.gasLimit;
    quote.totalFee = prepared.totalFee;
    co_return quote;
}

// Fills prepared step by step and returns an empty optional when the send may go on; after a
// refusal prepared may be half filled and must not be used. The order matters: the recipient is
// needed for the least amount, the decimals for reading the amount, and amount and fee for the
// balance checks.
QCoro::Task<std::optional<SendOutcome>> SendController::prepare(const SendRequest& request,
                                                                PreparedSend& prepared)
{
    // A request with no keystore or no chosen fee cannot be checked at all; later code
    // dereferences the keystore without asking again.
    if (!request.keystore || !request.selectedFee)
        co_return SendOutcome{};
    const Chain chain = chainOf(request.coin.currencyId);
    const std::unique_ptr<ChainSender> sender = chainSender(chain, m_util);
    if (!sender)
        co_return SendOutcome{};
    const SendChainServices& services = m_util.services();

    // Checks before anything is signed: recipient, amount, balances.
    const QString recipient = normalizeRecipient(chain, request.recipientText);
    if (!isValidRecipient(chain, recipient, services.network))
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::invalidRecipient);
    prepared.recipient = recipient;

    int decimals = 18;
    std::optional<QString> failure;
    try {
        decimals = co_await decimalsOf(request);
    } catch (const std::exception& error) {
        failure = sendErrorText(error);
    }
    if (failure)
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::prepareError, *failure);
    prepared.decimals = decimals;

    bool readable = true;
    try {
        prepared.value = ValueConverter::decimalStringToBigInt(request.amountText, decimals, request.locale);
    } catch (const std::exception&) {
        readable = false;
    }
    // A missing balance counts as zero, so a positive amount is then refused as more than the
    // balance.
    const BigInt coinBalance = request.coinBalance.value_or(0);
    if (!readable || prepared.value <= 0)
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::invalidAmount);
    // Digits finer than the coin's smallest unit are refused, never rounded away:
    // read with one more decimal, such an amount is no multiple of ten.
    if (ValueConverter::decimalStringToBigInt(request.amountText, decimals + 1, request.locale) !=
        prepared.value * 10)
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::tooManyDecimals,
                          QString::number(decimals));
    if (prepared.value > coinBalance)
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::insufficientBalance);

    // Prepare: the numbers the summary shows are the numbers that are signed.
    std::optional<qint64> belowLeast;
    std::optional<SendOutcome> refused;
    try {
        // The least amount is compared first, so the chain's own preparation is not started for an
        // amount below it. An empty result means no lower limit applies.
        if (const auto least = sender->leastAmount(recipient); least && prepared.value < *least)
            belowLeast = least;
        else
            refused = co_await sender->prepare(request, prepared);
    } catch (const std::exception& error) {
        failure = sendErrorText(error);
    }
    if (belowLeast)
        co_return co_await fail(SendOutcome::Status::Invalid, SendToastKeys::amountBelowDust,
                                wholeCoins(*belowLeast, sender->feeDecimals()) + QLatin1Char(' ') +
                                    feeUnitOf(request));
    if (failure)
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::prepareError, *failure);
    if (refused)
        co_return refused;

    // The fee is paid in the network coin: with the amount when that is what is sent.
    const bool sendsNetworkCoin =
        request.coin.currencyId == request.networkCoin.currencyId && isNetworkCoinId(request.coin.currencyId);
    // With balance 100000, amount 99000 and fee 1500 in the same coin, 100500 is too much and the
    // send is refused. Otherwise the amount was already checked against its own coin's balance, so
    // only the fee is held against the network coin's, where a missing balance counts as zero.
    if (sendsNetworkCoin ? prepared.value + prepared.totalFee > coinBalance
                         : prepared.totalFee > request.networkCoinBalance.value_or(0))
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::insufficientFee);
    co_return std::nullopt;
}

// The request is taken by value, so it lives in this coroutine's frame. The steps hold only
// references to it and to prepared, and each is awaited to its end before the frame can go.
QCoro::Task<SendOutcome> SendController::run(SendRequest request)
{
    PreparedSend prepared;
    if (std::optional<SendOutcome> end = co_await checkBeforeSummary(request, prepared))
        co_return *end;
    const QString earlierHash = co_await earlierUnsettled(request);
    if (std::optional<SendOutcome> end = co_await confirmSummary(request, prepared, earlierHash))
        co_return *end;
    const ruv_keystore::Keystore keystore = *request.keystore;
    QString password;
    QByteArray checkedKey;
    if (std::optional<SendOutcome> end = co_await askPassword(keystore, password, checkedKey))
        co_return *end;
    std::optional<ruv_web3::ECKeyPair> keyPair;
    if (std::optional<SendOutcome> end = co_await unlock(keystore, password, checkedKey, keyPair))
        co_return *end;
    co_return co_await signAndPush(request, prepared, keyPair);
}

QCoro::Task<std::optional<SendOutcome>> SendController::checkBeforeSummary(const SendRequest& request,
                                                                           PreparedSend& prepared)
{
    if (std::optional<SendOutcome> refused = co_await prepare(request, prepared)) {
        // What the sheet holds is refused beside its field by the sheet; an outside
        // failure is a toast.
        if (refused->status == SendOutcome::Status::CloseSheet)
            co_return co_await fail(refused->status, refused->toastKey, refused->error);
        co_return refused;
    }
    // The summary never shows another fee than the sheet did.
    if (request.shownGas && *request.shownGas != prepared.calculation.gasLimit)
        co_return SendOutcome{SendOutcome::Status::FeeChanged, {}, {}, SendToastKeys::feeChanged};
    co_return std::nullopt;
}

// Returns the hash of an earlier send of the same coin from this keystore that is still open, or
// an empty string. One that has settled meanwhile is deleted from the database and no longer
// mentioned in the summary.
QCoro::Task<QString> SendController::earlierUnsettled(const SendRequest& request)
{
    PersonalizeDb* db = m_util.services().personalizeDb;
    if (!db)
        co_return QString();
    const QString pubHash = request.keystore->pubHash();
    const QString currencyId = request.coin.currencyId;
    std::optional<UnsettledSendData> earlier;
    std::optional<QString> failure;
    try {
        earlier = co_await db->findUnsettledSend(pubHash, currencyId).getSingleOrNull();
        if (earlier && co_await m_util.isSettled(*earlier, *request.keystore)) {
            logPrint(QStringLiteral("[send] earlier send settled : ") + earlier->txId);
            co_await db->deleteRow(db->unsettledSend(), *earlier);
            earlier.reset();
        }
    } catch (const std::exception& error) {
        // A failed lookup does not stop the new send. If the row was read but the settled test or
        // the delete threw, earlier is still set, so the summary still gets its hash.
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        logPrint(consoleMagenta(QStringLiteral("[send] unsettled sends : ") + *failure));
    co_return earlier ? earlier->txId : QString();
}

QCoro::Task<> SendController::keepUnsettled(const SendRequest& request, const PreparedSend& prepared,
                                            const PushUnsettled& unsettled)
{
    PersonalizeDb* db = m_util.services().personalizeDb;
    if (!db)
        co_return;
    std::optional<QString> failure;
    try {
        co_await db->insertOnConflictUpdate(
            db->unsettledSend(),
            UnsettledSendData{
                .pubHash = request.keystore->pubHash(),
                .currencyId = request.coin.currencyId,
                .txId = unsettled.hash(),
                .recipient = prepared.recipient,
                .nonce = unsettled.nonce(),
                .inputs = unsettled.inputs().isEmpty()
                              ? std::nullopt
                              : std::optional<QString>(unsettled.inputs().join(QLatin1Char(','))),
                .amount = wholeCoins(prepared.value, prepared.decimals).toDouble(),
                .txDt = QDateTime::currentDateTimeUtc(),
            });
    } catch (const std::exception& error) {
        // The failure is only logged: the transaction may already be out, and a record that could
        // not be kept must not hide the toast with its hash, which follows.
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        logPrint(consoleRed(QStringLiteral("[send] unsettled send not kept : ") + *failure));
}

QCoro::Task<bool> SendController::isFiled(const SendRequest& request, const PreparedSend& prepared,
                                          const QString& hash)
{
    PersonalizeDb* db = m_util.services().personalizeDb;
    // Without a database there is no address book that could lack the entry, so nothing is
    // reported.
    if (!db)
        co_return true;
    const auto bare = [](const QString& text) {
        return text.startsWith(QLatin1String("0x")) ? text.mid(2) : text;
    };
    const Chain chain = chainOf(request.coin.currencyId);
    const QString netCcyId = chain == Chain::Ruvelant   ? QStringLiteral("000000000001")
                             : chain == Chain::Ethereum ? QStringLiteral("010000000002")
                                                        : QStringLiteral("020000000003");
    const QString recipient = chain == Chain::Bitcoin ? prepared.recipient : bare(prepared.recipient);
    std::optional<AddressBookData> entry;
    try {
        entry = co_await db->findAddress(netCcyId, recipient).getSingleOrNull();
    } catch (const std::exception& error) {
        logPrint(consoleMagenta(QStringLiteral("address book : ") + QString::fromUtf8(error.what())));
    }
    if (!entry)
        co_return false;
    // An entry may stem from an earlier payment to the same recipient, so its presence alone is
    // not enough; the hash in its body must be this send's. A body that is no JSON object gives an
    // empty text, which matches no real hash.
    const QString filed =
        QJsonDocument::fromJson(entry->body.toUtf8()).object().value(QStringLiteral("hash")).toString();
    co_return bare(filed).compare(bare(hash), Qt::CaseInsensitive) == 0;
}

QCoro::Task<std::optional<SendOutcome>> SendController::confirmSummary(const SendRequest& request,
                                                                       const PreparedSend& prepared,
                                                                       const QString& earlierHash)
{
    // Amount and fee use different scales: a token with 6 decimals turns 1500000 into 1.5, while
    // the fee is scaled by the sender's feeDecimals.
    const std::unique_ptr<ChainSender> sender = chainSender(chainOf(request.coin.currencyId), m_util);
    const bool confirmed = co_await m_prompts.summary.confirmSummary(SendSummary{
        senderAddress(request.coin, *request.keystore, m_util.services().network),
        prepared.recipient,
        wholeCoins(prepared.value, prepared.decimals),
        request.coin.dappSymbol.value_or(QString()),
        wholeCoins(prepared.totalFee, sender->feeDecimals()),
        feeUnitOf(request),
        earlierHash,
    });
    if (!confirmed)
        co_return SendOutcome{SendOutcome::Status::Cancelled, {}, {}, {}};

    logPrint(QStringLiteral("gasPrice : ") + QString::fromStdString(prepared.gasPrice.str()));
    logPrint(QStringLiteral("calculation : ") + prepared.calculation.toJson().toJsonText());
    co_return std::nullopt;
}

QCoro::Task<std::optional<SendOutcome>> SendController::askPassword(const ruv_keystore::Keystore& keystore,
                                                                    QString& password, QByteArray& checkedKey)
{
    // The sheet checks the password (key derivation and MAC) and stays open until
    // it is right; the key derived there serves the unlock, derived once.
    const auto checked = std::make_shared<QByteArray>();
    // The captures live in the lambda object, not in the coroutine it starts, so that object must
    // outlive a check that is still running. The key goes into a shared buffer because the sheet
    // is told only yes or no.
    const PasswordCheck check = [keystore, checked](QString typed) -> QCoro::Task<bool> {
        QByteArray key = co_await keystore.crypto().asyncDeriveKey(typed);
        wipeText(typed);
        const bool right = keystore.crypto().verifyWithKdf(key);
        // Whatever an earlier try left is wiped before a new key may take its place; after a wrong
        // password nothing replaces it.
        ruv_keystore::wipeBytes(*checked);
        if (right)
            *checked = std::move(key);
        ruv_keystore::wipeBytes(key);
        co_return right;
    };
    std::optional<QString> typed = co_await m_prompts.password.askPassword(check, keystore.name());
    // No password ends the run as cancelled. The buffer may hold a key even so, if a check
    // succeeded before the sheet was closed, so it is wiped here too.
    if (!typed || typed->isEmpty()) {
        ruv_keystore::wipeBytes(*checked);
        if (typed)
            wipeText(*typed);
        co_await m_prompts.overlay.showToast(
            SendToast{SendToast::Kind::Error, SendToastKeys::passwordEmpty, {}, 1000, false, false});
        co_return SendOutcome{SendOutcome::Status::Cancelled, {}, {}, SendToastKeys::passwordEmpty};
    }
    password = std::exchange(*typed, QString());
    checkedKey = std::exchange(*checked, QByteArray());
    co_return std::nullopt;
}

QCoro::Task<std::optional<SendOutcome>> SendController::unlock(const ruv_keystore::Keystore& keystore,
                                                               QString& password, QByteArray& checkedKey,
                                                               std::optional<ruv_web3::ECKeyPair>& keyPair)
{
    // Derive, check the MAC, decrypt, and check that the key is the keystore's
    // own (the MAC does not cover the IV).
    m_prompts.overlay.showProgress(SendToastKeys::passwordCheck);
    QByteArray derived;
    QByteArray privateKey;
    std::optional<QString> failure;
    try {
        // The key from the check is used up here; without one it is derived from the password, so
        // the step works either way. The MAC is verified in both cases before anything is
        // decrypted.
        derived = checkedKey.isEmpty() ? co_await keystore.crypto().asyncDeriveKey(password)
                                       : std::exchange(checkedKey, QByteArray());
        wipeText(password);
        if (!keystore.crypto().verifyWithKdf(derived)) {
            ruv_keystore::wipeBytes(derived);
            co_return co_await fail(SendOutcome::Status::Failed, SendToastKeys::passwordCheckError,
                                    QStringLiteral("invalid mac."));
        }
        privateKey = co_await keystore.crypto().asyncDecrypt(derived);
        ruv_keystore::wipeBytes(derived);
        if (const auto mismatch = keystoreRecordMismatch(keystore, privateKey)) {
            ruv_keystore::wipeBytes(privateKey);
            co_return co_await fail(SendOutcome::Status::Failed, SendToastKeys::keystoreMismatch, *mismatch);
        }
        keyPair.emplace(privateKey);
        ruv_keystore::wipeBytes(privateKey);
    } catch (const std::exception& error) {
        failure = sendErrorText(error);
    }
    // Reached after success and after an exception alike. The throw may have come at any step, so
    // all four buffers are wiped here whatever they still hold, before the error toast is awaited.
    wipeText(password);
    ruv_keystore::wipeBytes(checkedKey);
    ruv_keystore::wipeBytes(derived);
    ruv_keystore::wipeBytes(privateKey);
    // An exception whose text is exactly this one is reported as a wrong password, like the failed
    // check above; another wording would show the general transaction error instead.
    if (failure)
        co_return co_await fail(SendOutcome::Status::Failed,
                                *failure == QLatin1String("invalid mac.") ? SendToastKeys::passwordCheckError
                                                                          : SendToastKeys::transactionError,
                                *failure);
    co_return std::nullopt;
}

QCoro::Task<SendOutcome> SendController::signAndPush(const SendRequest& request, const PreparedSend& prepared,
                                                     std::optional<ruv_web3::ECKeyPair>& keyPair)
{
    m_prompts.overlay.showProgress(SendToastKeys::transaction);
    // This is a fresh sender, not the one prepare used, so what the signing needs from the
    // preparation must be in prepared.
    const std::unique_ptr<ChainSender> sender = chainSender(chainOf(request.coin.currencyId), m_util);
    QString hash;
    std::optional<PushUnsettled> unsettled;
    std::optional<QString> failure;
    // PushUnsettled is caught ahead of the general case: the result of the push is unknown, and
    // calling it failed would invite a second payment.
    try {
        hash = co_await sender->send(request, prepared, *keyPair);
    } catch (const PushUnsettled& error) {
        unsettled = error;
    } catch (const std::exception& error) {
        failure = sendErrorText(error);
    }
    // The key pair is needed for the send alone, so it is destroyed before any toast is awaited.
    keyPair.reset();
    if (unsettled) {
        // Told, with the hash, before the sheet closes: sending again before the
        // history shows this one could pay twice.
        logPrint(consoleYellow(QStringLiteral("send unsettled : ") + unsettled->hash() +
                               QStringLiteral(" : ") + QString::fromUtf8(unsettled->what())));
        // The record is written before the toast, which may stay up for 10 seconds, so it does not
        // depend on the user keeping the app open that long.
        co_await keepUnsettled(request, prepared, *unsettled);
        co_await m_prompts.overlay.showToast(SendToast{SendToast::Kind::Info,
                                                       SendToastKeys::transactionUnknown, unsettled->hash(),
                                                       kUnsettledToastMs, true, true});
        co_return SendOutcome{SendOutcome::Status::Unsettled, unsettled->hash(),
                              QString::fromUtf8(unsettled->what()), SendToastKeys::transactionUnknown};
    }
    if (failure) {
        logPrint(consoleRed(QStringLiteral("send failed : ") + *failure));
        co_return co_await fail(SendOutcome::Status::Failed, SendToastKeys::transactionError, *failure);
    }

    // Success: the hash for 2 s, then the sheet closes with it.
    QCoro::Task<> toast =
        m_prompts.overlay.showToast(SendToast{SendToast::Kind::Success, {}, hash, 2000, true, false});
    // QCoro tasks start at once, so the toast has already been raised when this delay begins.
    // Awaiting the toast first would put its own end, not the clock, in charge of when the sheet
    // closes.
    co_await m_prompts.clock.delay(2000);
    co_await m_prompts.overlay.dismiss();
    // Awaited after the dismissal, so the first toast's task has finished before a second toast
    // may be raised below.
    co_await toast;
    // Sent, and said so; a recipient the address book could not keep is said too.
    if (!co_await isFiled(request, prepared, hash))
        co_await m_prompts.overlay.showToast(
            SendToast{SendToast::Kind::Error, SendToastKeys::addressBookNotSaved, {}, 3000, false, true});
    // The outcome is Sent even when the address book entry is absent, since the transaction itself
    // has been pushed.
    co_return SendOutcome{SendOutcome::Status::Sent, hash, {}, {}};
}

} // namespace send_flow
