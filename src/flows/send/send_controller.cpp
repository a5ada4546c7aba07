#include "flows/send/send_controller.h"

#include <memory>
#include <utility>

#include <QTimer>

#include <QCoro/QCoroTimer>

#include "data/number_ext.h"
#include "flows/keystore/keystore_import.h"
#include "flows/send/recipient_rules.h"
#include "network/bitcoin/btc_adapter.h"
#include "network/data/balance_rules.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/utils/errors.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"

using ruv_web3::BigInt;
using namespace AnsiColor;

namespace send_flow {

QCoro::Task<> TimerClock::delay(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

namespace {

BigInt pow10(int exponent)
{
    BigInt result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

QString wholeCoins(const BigInt& value, int decimals)
{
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

QString errorText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const btc::APINotResponding*>(&error))
        return api->toString();
    return QString::fromUtf8(error.what());
}

// Wipes a password held as text (its buffer is ours once detached).
void wipeText(QString& text)
{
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
    if (m_running)
        co_return SendOutcome{};
    m_running = true;
    SendOutcome outcome;
    std::optional<QString> unexpected;
    try {
        outcome = co_await run(std::move(request));
    } catch (const std::exception& error) {
        unexpected = errorText(error);
    }
    // Nothing should get here; if it does, the user still hears of it.
    if (unexpected)
        outcome = co_await fail(SendOutcome::Status::Failed, SendToastKeys::transactionError, *unexpected);
    // Every overlay this run raised is gone when it ends.
    if (m_prompts.overlay.isShowing())
        co_await m_prompts.overlay.dismiss();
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

QCoro::Task<int> SendController::decimalsOf(const SendRequest& request) const
{
    if (request.decimals)
        co_return *request.decimals;
    const Chain chain = chainOf(request.coin.currencyId);
    if (chain == Chain::Bitcoin)
        co_return 8;
    if (chain == Chain::Ethereum && !request.coin.contract.isEmpty()) {
        // The token's own decimals, never an assumed 18.
        const auto service = m_util.services().ethService();
        const QString token = QStringLiteral("0x") + request.coin.contract;
        const auto reply = co_await service->eth().call(
            request.keystore->getEthereum(), token,
            ruv_web3::eth::ErcFunctionCoder::encode(ruv_web3::eth::ErcFunction::decimals()));
        co_return balance_rules::readErcDecimals(reply.requireResult());
    }
    co_return 18;
}

QCoro::Task<FeeQuote> SendController::quoteFee(SendRequest request)
{
    FeeQuote quote;
    PreparedSend prepared;
    std::optional<SendOutcome> refused;
    try {
        refused = co_await prepare(request, prepared);
    } catch (const std::exception& error) {
        refused = refusal(SendOutcome::Status::Invalid, SendToastKeys::prepareError, errorText(error));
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

QCoro::Task<std::optional<SendOutcome>> SendController::prepare(const SendRequest& request,
                                                                PreparedSend& prepared)
{
    if (!request.keystore || !request.selectedFee)
        co_return SendOutcome{};
    const Chain chain = chainOf(request.coin.currencyId);
    if (chain == Chain::Unsupported)
        co_return SendOutcome{};
    const SendChainServices& services = m_util.services();
    const ruv_keystore::Keystore keystore = *request.keystore;
    const bool isMainNet = services.network == Network::MAIN_NET;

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
        failure = errorText(error);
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
    try {
        switch (chain) {
        case Chain::Ruvelant:
            prepared.gasPrice = request.selectedFee->price();
            prepared.calculation = co_await m_util.calcRuvGas(request.coin, recipient, prepared.value);
            prepared.totalFee = prepared.calculation.gasLimit * prepared.gasPrice;
            break;
        case Chain::Ethereum:
            prepared.gasPrice = request.selectedFee->price();
            prepared.calculation =
                co_await m_util.calcEthGas(request.coin, keystore, recipient, prepared.value);
            prepared.totalFee = prepared.calculation.gasLimit * prepared.gasPrice;
            break;
        case Chain::Bitcoin: {
            prepared.gasPrice = request.selectedFee->price();
            prepared.rate = request.selectedFee->price().convert_to<qint64>();
            if (prepared.value > BigInt(std::numeric_limits<qint64>::max() / 2))
                co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::invalidAmount);
            const qint64 amount = prepared.value.convert_to<qint64>();
            // Nodes do not relay a payment below the dust threshold of its address.
            if (const qint64 minimum = RawTransactionUtil::bitcoinDustThreshold(recipient); amount < minimum)
                co_return co_await fail(SendOutcome::Status::Invalid, SendToastKeys::amountBelowDust,
                                        wholeCoins(minimum, 8) + QLatin1Char(' ') + feeUnitOf(request));
            std::optional<QList<btc::BTCTxUnspent>> read;
            try {
                read = co_await m_util.getUnspents(amount, prepared.rate, isMainNet, keystore);
            } catch (const std::exception& error) {
                logPrint(consoleMagenta(errorText(error)));
            }
            if (!read)
                co_return refusal(SendOutcome::Status::CloseSheet, SendToastKeys::apiNotResponding);
            const QList<btc::BTCTxUnspent> unspents = *read;
            // The fee is sized on this very transaction: these outputs, this
            // recipient and amount, and a change only when it is not dust;
            // exactly this fee is paid.
            const BitcoinPlan plan = RawTransactionUtil::planBitcoin(
                amount, prepared.rate, isMainNet, recipient, unspents, keystore.getBitcoin(isMainNet));
            prepared.calculation = CalcResult{0, plan.bytes, prepared.rate, std::nullopt};
            prepared.totalFee = plan.fee;
            BigInt sum = 0;
            for (const auto& unspent : unspents)
                sum += unspent.value();
            if (sum < prepared.value + prepared.totalFee)
                co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::insufficientBalance,
                                  QStringLiteral("unspent balances is low."));
            prepared.unspents = unspents;
            logPrint(consoleYellow(QStringLiteral("valueString : %1 , totalFee : %2 , totalFeeString : %3")
                                       .arg(wholeCoins(prepared.value, 8),
                                            QString::fromStdString(prepared.totalFee.str()),
                                            wholeCoins(prepared.totalFee, 8))));
            break;
        }
        case Chain::Unsupported:
            co_return SendOutcome{};
        }
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure)
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::prepareError, *failure);

    // The fee is paid in the network coin: with the amount when that is what is sent.
    const bool sendsNetworkCoin =
        request.coin.currencyId == request.networkCoin.currencyId && isNetworkCoinId(request.coin.currencyId);
    if (sendsNetworkCoin ? prepared.value + prepared.totalFee > coinBalance
                         : prepared.totalFee > request.networkCoinBalance.value_or(0))
        co_return refusal(SendOutcome::Status::Invalid, SendToastKeys::insufficientFee);
    co_return std::nullopt;
}

QCoro::Task<SendOutcome> SendController::run(SendRequest request)
{
    PreparedSend prepared;
    if (std::optional<SendOutcome> refused = co_await prepare(request, prepared)) {
        // What the sheet holds is refused beside its field by the sheet; an outside
        // failure is a toast.
        if (refused->status == SendOutcome::Status::CloseSheet)
            co_return co_await fail(refused->status, refused->toastKey, refused->error);
        co_return *refused;
    }
    // The summary never shows another fee than the sheet did.
    if (request.shownGas && *request.shownGas != prepared.calculation.gasLimit)
        co_return SendOutcome{SendOutcome::Status::FeeChanged, {}, {}, SendToastKeys::feeChanged};
    const Chain chain = chainOf(request.coin.currencyId);
    const SendChainServices& services = m_util.services();
    const ruv_keystore::Keystore keystore = *request.keystore;
    const QString recipient = prepared.recipient;
    const int decimals = prepared.decimals;
    const int feeDecimals = chain == Chain::Bitcoin ? 8 : 18;
    std::optional<QString> failure;

    const bool confirmed = co_await m_prompts.summary.confirmSummary(SendSummary{
        senderAddress(request.coin, keystore, services.network),
        recipient,
        wholeCoins(prepared.value, decimals),
        request.coin.dappSymbol.value_or(QString()),
        wholeCoins(prepared.totalFee, feeDecimals),
        feeUnitOf(request),
    });
    if (!confirmed)
        co_return SendOutcome{SendOutcome::Status::Cancelled, {}, {}, {}};

    logPrint(QStringLiteral("gasPrice : ") + QString::fromStdString(prepared.gasPrice.str()));
    logPrint(QStringLiteral("calculation : ") + prepared.calculation.toJson().toJsonText());

    // The sheet checks the password (key derivation and MAC) and stays open until
    // it is right; the key derived there serves the unlock below, derived once.
    const auto checkedKey = std::make_shared<QByteArray>();
    const PasswordCheck check = [keystore, checkedKey](QString typed) -> QCoro::Task<bool> {
        QByteArray key = co_await keystore.crypto().asyncDeriveKey(typed);
        wipeText(typed);
        const bool right = keystore.crypto().verifyWithKdf(key);
        ruv_keystore::wipeBytes(*checkedKey);
        if (right)
            *checkedKey = std::move(key);
        ruv_keystore::wipeBytes(key);
        co_return right;
    };
    std::optional<QString> password = co_await m_prompts.password.askPassword(check, keystore.name());
    if (!password || password->isEmpty()) {
        ruv_keystore::wipeBytes(*checkedKey);
        if (password)
            wipeText(*password);
        co_await m_prompts.overlay.showToast(
            SendToast{SendToast::Kind::Error, SendToastKeys::passwordEmpty, {}, 1000, false, false});
        co_return SendOutcome{SendOutcome::Status::Cancelled, {}, {}, SendToastKeys::passwordEmpty};
    }

    // Unlock: derive, check the MAC, decrypt, and check that the key is the
    // keystore's own (the MAC does not cover the IV).
    m_prompts.overlay.showProgress(SendToastKeys::passwordCheck);
    QByteArray derived;
    QByteArray privateKey;
    std::optional<ruv_web3::ECKeyPair> keyPair;
    try {
        derived = checkedKey->isEmpty() ? co_await keystore.crypto().asyncDeriveKey(*password)
                                        : std::exchange(*checkedKey, QByteArray());
        wipeText(*password);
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
        failure = errorText(error);
    }
    wipeText(*password);
    ruv_keystore::wipeBytes(derived);
    ruv_keystore::wipeBytes(privateKey);
    if (failure)
        co_return co_await fail(SendOutcome::Status::Failed,
                                *failure == QLatin1String("invalid mac.") ? SendToastKeys::passwordCheckError
                                                                          : SendToastKeys::transactionError,
                                *failure);

    m_prompts.overlay.showProgress(SendToastKeys::transaction);
    QString hash;
    std::optional<PushUnsettled> unsettled;
    try {
        const QByteArray data = prepared.calculation.data.value_or(QByteArray());
        const QString to = data.isEmpty() ? recipient : QStringLiteral("0x") + request.coin.contract;
        switch (chain) {
        case Chain::Ruvelant:
            hash = co_await m_util.sendRuvTransaction(
                request.coin, data, prepared.calculation.gasLimit, prepared.gasPrice, *keyPair, keystore,
                recipient, to, prepared.calculation.txType, prepared.calculation.value);
            break;
        case Chain::Ethereum:
            hash = co_await m_util.sendEthTransaction(request.coin, data, prepared.calculation.gasLimit,
                                                      prepared.gasPrice, *keyPair, keystore, recipient, to,
                                                      prepared.calculation.value);
            break;
        case Chain::Bitcoin:
            hash = co_await m_util.sendBtcTransaction(request.coin, prepared.totalFee.convert_to<qint64>(),
                                                      prepared.rate, *keyPair, keystore, recipient,
                                                      prepared.value, prepared.unspents);
            break;
        case Chain::Unsupported:
            break;
        }
    } catch (const PushUnsettled& error) {
        unsettled = error;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    keyPair.reset();
    if (unsettled) {
        // Told, with the hash, before the sheet closes: sending again before the
        // history shows this one could pay twice.
        logPrint(consoleYellow(QStringLiteral("send unsettled : ") + unsettled->hash() +
                               QStringLiteral(" : ") + QString::fromUtf8(unsettled->what())));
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
    co_await m_prompts.clock.delay(2000);
    co_await m_prompts.overlay.dismiss();
    co_await toast;
    co_return SendOutcome{SendOutcome::Status::Sent, hash, {}, {}};
}

} // namespace send_flow
