/*
 * Turns what is typed, pasted, scanned or picked on a send sheet into a send request, and drives
 * the balance reads, fee loads, fee quotes and the send itself. The opening has to be set before
 * start(), which fills the fields and, given a keystore, loads balances and then fee options.
 * Changes of recipient, amount link or fee option go through scheduleQuote(), and after a pause
 * runQuote() works out the fee of exactly those inputs; canSend() compares its key with the
 * current one. The long work runs in free coroutines that hold the sheet by QPointer and test it
 * after waiting, because the sheet can be deleted meanwhile. m_busy keeps loads and sends from
 * overlapping, and m_quoteGeneration drops outdated quotes.
 */
#include "screen/send/send_sheet_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include "data/number_ext.h"
#include "database/services_db.h"
#include "flows/send/recipient_rules.h"
#include "flows/send/send_controller.h"
#include "flows/send/share_data.h"
#include "screen/screen_services.h"
#include "screen/send/recipient_picker_model.h"
#include "screen/send/send_sheet_prompts.h"
#include "screen/send/send_sheet_rules.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"
#include "widget/overlay/overlay_service.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"
#include "widget/widget_services.h"

namespace {
const QString kRuvCoin = QStringLiteral("000000000001");
// The pause in typing after which the fee of the transaction is worked out.
constexpr int kQuotePauseMs = 300;

// Stands in for a balance row the database does not hold. With it both balances are set once the
// database was read, and pickRecipient() needs the network coin's row to be set before it opens
// the picker.
BalanceData zeroBalance(const QString& pubHash, const QString& currencyId)
{
    BalanceData row;
    row.pubHash = pubHash;
    row.currencyId = currencyId;
    row.balance = 0;
    row.unconfirmedBalance = 0;
    row.lockBalance = 0;
    row.chargeBalance = 0;
    row.body = QString(QLatin1String(""));
    return row;
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

// Starts with empty services; classBegin() fills them in when a QML engine creates the sheet.
SendSheetModel::SendSheetModel(QObject* parent) : SendSheetModel(SendSheetServices{}, parent) {}

// m_prompts is built from m_services, so m_services has to be declared before it in the class:
// members are initialised in declaration order, whatever the order written here.
SendSheetModel::SendSheetModel(SendSheetServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_prompts(std::make_shared<OverlaySendPrompts>(m_services.overlay))
{
    // The fee of this transaction is worked out once the typing pauses.
    m_quoteTimer.setSingleShot(true);
    // scheduleQuote() restarts the timer, so changes at 0, 200 and 400 ms lead to one quote at 700
    // ms.
    m_quoteTimer.setInterval(kQuotePauseMs);
    connect(&m_quoteTimer, &QTimer::timeout, this, [this] { runQuote(QPointer<SendSheetModel>(this)); });
}

// QML calls this before it assigns the properties written in the sheet's markup, so the services
// are in place when the arguments arrive. Services passed to the constructor stay when the engine
// has none.
void SendSheetModel::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::sendSheet)) {
        m_services = std::move(*services);
        // The prompts made by the constructor hold the overlay of the earlier services, so they
        // are made anew for the new one.
        m_prompts = std::make_shared<OverlaySendPrompts>(m_services.overlay);
    }
    if (!m_services.localization)
        m_services.localization = WidgetServices::objectOf(this, &WidgetServices::localization);
}

// A fee load under way keeps its own reference to the service and can outlast the sheet.
// Cancelling lets that load come back as Stale instead of as a result.
SendSheetModel::~SendSheetModel()
{
    if (m_feeService)
        m_feeService->cancel();
}

// The arguments object is a local of this coroutine, so it stays alive while the overlay call is
// awaited and goes when the sheet has closed.
QCoro::Task<QVariant> SendSheetModel::open(OverlayService& overlay, const CoinServiceInfo& networkCoin,
                                           const CoinServiceInfo& coin,
                                           const ruv_keystore::Keystore& keystore, const QString& recipient,
                                           const QString& amount)
{
    // The arguments live as long as the sheet is open; the model copies them at once.
    SendSheetArguments arguments(SendSheetOpening{networkCoin, coin, keystore, recipient, amount});
    // The object belongs to the coroutine frame. Without this mark the QML engine could take
    // ownership of it and delete it a second time.
    QQmlEngine::setObjectOwnership(&arguments, QQmlEngine::CppOwnership);
    co_return co_await overlay.showBottomSheet(
        QUrl(kSheet),
        {{QStringLiteral("arguments"), QVariant::fromValue(static_cast<QObject*>(&arguments))}});
}

// Null and a repeated assignment of the same object are ignored, so a binding that is evaluated
// again does not overwrite the opening.
void SendSheetModel::setArguments(SendSheetArguments* arguments)
{
    if (!arguments || arguments == m_arguments)
        return;
    m_arguments = arguments;
    setOpening(arguments->opening());
}

// Only stores the values; nothing is loaded or shown until start() reads them, so a call after
// start() does not refill the fields.
void SendSheetModel::setOpening(SendSheetOpening opening)
{
    m_networkCoin = std::move(opening.networkCoin);
    m_coin = std::move(opening.coin);
    m_keystore = std::move(opening.keystore);
    m_initialRecipient = std::move(opening.recipient);
    m_initialAmount = std::move(opening.amount);
}

// Both ids have to match and be in the list. A token sent over a network has a coin id that
// differs from the network coin's, so it gives false and networkBalanceText() shows a second
// balance.
bool SendSheetModel::isNetworkCoin() const
{
    static const QStringList networkCoins = {kRuvCoin, QStringLiteral("010000000002"),
                                             QStringLiteral("020000000003")};
    return m_networkCoin.currencyId == m_coin.currencyId && networkCoins.contains(m_coin.currencyId);
}

// The decimals a fee load reported win. Until then the chain decides: with 8 decimals an amount of
// 1.5 is 150000000 smallest units, with 18 it is 1.5 times 10 to the 18th. Amount parsing, the
// amount pattern and the coin's balance all rely on this value, so they have to use the same one.
int SendSheetModel::decimals() const
{
    if (m_tokenDecimals)
        return *m_tokenDecimals;
    return send_flow::chainOf(m_coin.currencyId) == send_flow::Chain::Bitcoin ? 8 : 18;
}

// Empty until runPrepare() has read the list. The address depends on the coin being sent, so the
// same keystore can show different addresses on different sheets.
QVariantList SendSheetModel::keystores() const
{
    QVariantList rows;
    for (const ruv_keystore::Keystore& keystore : m_keystoreList.value_or(QList<ruv_keystore::Keystore>()))
        rows.append(QVariantMap{
            {QStringLiteral("name"), keystore.name()},
            {QStringLiteral("address"), send_flow::senderAddress(m_coin, keystore, m_services.network)}});
    return rows;
}

// Keystores are matched by public key hash, since the selected one is a copy and not an element of
// the list. Gives -1 when nothing is selected, the list is not read yet, or the selected keystore
// is not in it.
int SendSheetModel::selectedKeystoreIndex() const
{
    if (!m_selectedKeystore || !m_keystoreList)
        return -1;
    for (int i = 0; i < m_keystoreList->size(); ++i)
        if (m_keystoreList->at(i).pubHash() == m_selectedKeystore->pubHash())
            return i;
    return -1;
}

// A row that is not read yet and a row without a balance both show as 0.
QString SendSheetModel::balanceText() const
{
    const double balance = m_coinBalance ? m_coinBalance->balance.value_or(0) : 0;
    return send_sheet::balanceText(m_coin.currencyId, balance, currentLocaleOf(m_services.localization)) +
           QLatin1Char(' ') + symbol();
}

QString SendSheetModel::networkBalanceText() const
{
    if (isNetworkCoin())
        return {};
    const double balance = m_networkCoinBalance ? m_networkCoinBalance->balance.value_or(0) : 0;
    return number_text::truncatedDecimal(balance, currentLocaleOf(m_services.localization)) +
           QLatin1Char(' ') + m_networkCoin.dappSymbol.value_or(QString());
}

bool SendSheetModel::showSendAll() const
{
    return m_debugMode && m_coin.currencyId == kRuvCoin;
}

// Each row gets the same gas, 0 until a load or a quote has set it. The conversion to double
// serves the display; request() passes on the exact integer.
QVariantList SendSheetModel::feeOptions() const
{
    const QLocale locale = currentLocaleOf(m_services.localization);
    const double gas = m_transferGas ? m_transferGas->convert_to<double>() : 0;
    QVariantList rows;
    for (const FeeEstimateInfo& option : m_feeEstimateInfoList) {
        const send_sheet::FeeRowTexts texts = send_sheet::feeRowTexts(
            m_coin.currencyId, option.feeValue(), option.feeUnitValue(), option.estTime(), gas, locale);
        rows.append(QVariantMap{{QStringLiteral("label"), AppLocalization::tr(option.feeLabel())},
                                {QStringLiteral("fee"), texts.fee},
                                {QStringLiteral("gas"), texts.gas},
                                {QStringLiteral("time"), texts.time}});
    }
    return rows;
}

// An empty quote key counts as quoted: with an amount of 0 there is nothing to quote, and the send
// itself reports the refusal. With a key, the finished quote has to be for that same key. A
// refused quote does not update m_quotedKey, so sending stays off until the inputs change or a
// later quote succeeds.
bool SendSheetModel::canSend() const
{
    // Besides the sheet's own rule: no refused recipient, and the fee rows show the
    // fee of this very transaction once it can be worked out.
    const bool quoted = quoteKey().isEmpty() || (!m_quoting && m_quotedKey == quoteKey());
    const bool result = !m_busy && recipientError().isEmpty() && quoted &&
                        send_sheet::checkSend(m_coin.currencyId, m_selectedKeystore.has_value(),
                                              m_selectedFee >= 0, m_recipientText);
    logPrint(QStringLiteral("canSend ") + (result ? QStringLiteral("true") : QStringLiteral("false")));
    return result;
}

// The blank check looks at the raw text before normalizing, so an address followed by a space is
// invalid even if normalizing would drop the space.
bool SendSheetModel::recipientIsValid() const
{
    const send_flow::Chain chain = send_flow::chainOf(m_coin.currencyId);
    // Exactly as given: blanks around an address are no part of it.
    return m_recipientText == m_recipientText.trimmed() &&
           send_flow::isValidRecipient(chain, send_flow::normalizeRecipient(chain, m_recipientText),
                                       m_services.network);
}

QString SendSheetModel::recipientError() const
{
    // A refusal from a send, a quote or a pick comes before the check of the text, and stays until
    // the recipient is replaced.
    if (!m_recipientSendError.isEmpty())
        return m_recipientSendError;
    const send_flow::Chain chain = send_flow::chainOf(m_coin.currencyId);
    if (m_recipientText.isEmpty() || chain == send_flow::Chain::Unsupported || recipientIsValid())
        return {};
    // While an address is typed it is incomplete; it is refused once it has its
    // full length, was pasted or dropped, or its field was left.
    const qsizetype fullLength =
        chain == send_flow::Chain::Ruvelant ? 22 : (chain == send_flow::Chain::Ethereum ? 42 : 0);
    // With no fixed length (0, as for Bitcoin) only the refused mark brings up the error. For
    // Ethereum, 30 typed characters show nothing yet, while 42 that form no valid address do.
    if (!m_recipientRefused && (fullLength == 0 || m_recipientText.size() < fullLength))
        return {};
    return send_sheet::notAnAddressText(symbol(), m_services.network);
}

// Shows at most 9 decimal places, even for coins with 18. A coin with 8 decimals gives
// "#,##0.########".
QString SendSheetModel::amountPattern() const
{
    return QStringLiteral("#,##0.") + QString(qMin(9, decimals()), QLatin1Char('#'));
}

// Names the inputs a fee depends on, or is empty while one of them is missing, invalid or not
// above 0. The amount enters in smallest units, so two spellings of one amount share a key. The
// fee enters as its index and not its value, which is why new fee options have to clear
// m_quotedKey.
QString SendSheetModel::quoteKey() const
{
    if (!m_selectedKeystore || m_selectedFee < 0 || !recipientIsValid())
        return {};
    bool readable = true;
    BigInt amount = 0;
    try {
        amount = ValueConverter::decimalStringToBigInt(m_amountText, decimals(),
                                                       currentLocaleOf(m_services.localization));
    } catch (const std::exception&) {
        readable = false;
    }
    if (!readable || amount <= 0)
        return {};
    return m_selectedKeystore->pubHash() + QLatin1Char('|') + m_recipientText + QLatin1Char('|') +
           QString::fromStdString(amount.str()) + QLatin1Char('|') + QString::number(m_selectedFee);
}

void SendSheetModel::scheduleQuote()
{
    ++m_quoteGeneration; // a quote under way now answers for inputs that are gone
    // The abandoned quote returns early without resetting this flag, so it has to be reset here or
    // canSend() would stay false.
    m_quoting = false;
    if (!quoteKey().isEmpty())
        m_quoteTimer.start();
    else
        m_quoteTimer.stop();
}

// Puts a refusal beside the field it concerns: recipient, amount, or the fee for anything else. An
// empty key changes no text, yet changed() is still emitted, because runQuote() relies on it to
// announce that quoting has ended.
void SendSheetModel::showRefusal(const QString& key, const QString& detail)
{
    using namespace send_flow;
    if (key == SendToastKeys::invalidRecipient)
        m_recipientSendError = send_sheet::notAnAddressText(symbol(), m_services.network);
    else if (key == SendToastKeys::invalidAmount || key == SendToastKeys::insufficientBalance)
        m_amountError = AppLocalization::tr(key);
    else if (key == SendToastKeys::tooManyDecimals)
        m_amountError = AppLocalization::noticeText(key, detail);
    else if (key == SendToastKeys::prepareError)
        m_feeError = AppLocalization::noticeText(key, detail);
    else if (!key.isEmpty())
        m_feeError = AppLocalization::tr(key);
    emit changed();
}

// Takes a copy of the inputs at this moment, so edits made while a quote or send runs do not reach
// it. Without a valid fee index the fee stays unset.
send_flow::SendRequest SendSheetModel::request() const
{
    send_flow::SendRequest request;
    request.networkCoin = m_networkCoin;
    request.coin = m_coin;
    request.keystore = m_selectedKeystore;
    request.recipientText = m_recipientText;
    request.amountText = m_amountText;
    if (m_selectedFee >= 0 && m_selectedFee < m_feeEstimateInfoList.size())
        request.selectedFee = m_feeEstimateInfoList.at(m_selectedFee);
    request.coinBalance =
        send_flow::balanceInSmallestUnit(m_coinBalance ? m_coinBalance->balance : std::nullopt, decimals());
    // The network coin is converted with its own chain's decimals and not decimals(), which
    // belongs to the coin sent: a token may have 6 while its network coin has 18.
    request.networkCoinBalance = send_flow::balanceInSmallestUnit(
        m_networkCoinBalance ? m_networkCoinBalance->balance : std::nullopt,
        send_flow::chainOf(m_networkCoin.currencyId) == send_flow::Chain::Bitcoin ? 8 : 18);
    request.locale = currentLocaleOf(m_services.localization);
    request.shownGas = m_transferGas;
    request.decimals = m_tokenDecimals;
    return request;
}

// Until the first wait the sheet is known to exist, so everything needed from it is collected
// before that. Nothing is quoted while the sheet is busy.
QCoro::Task<> runQuote(QPointer<SendSheetModel> self)
{
    if (!self->m_services.chainServices || self->m_busy)
        co_return;
    const QString key = self->quoteKey();
    if (key.isEmpty())
        co_return;
    // Taking a new number makes an earlier quote that is still running fail its check below, so of
    // two overlapping quotes the later one counts.
    const quint64 generation = ++self->m_quoteGeneration;
    self->m_quoting = true;
    emit self->changed();
    send_flow::SendRequest request = self->request();
    request.shownGas.reset();
    // The controller is given the prompts and the clock as plain objects. These shared pointers
    // keep them alive during the wait, even if the sheet is deleted.
    const std::shared_ptr<OverlaySendPrompts> prompts = self->m_prompts;
    const auto clock = std::make_shared<send_flow::TimerClock>();
    const auto controller = std::make_shared<send_flow::SendController>(
        self->m_services.chainServices(), send_flow::SendPrompts{*prompts, *prompts, *prompts, *clock});
    const send_flow::FeeQuote quote = co_await controller->quoteFee(std::move(request));
    // A sheet that went, or inputs that changed meanwhile: this quote is stale.
    if (!self || generation != self->m_quoteGeneration)
        co_return;
    self->m_quoting = false;
    if (quote.ready) {
        // The fee rows are rebuilt only when the gas differs from what they already show.
        const bool newGas = self->m_transferGas != quote.gas;
        self->m_transferGas = quote.gas;
        // The key from before the wait still describes the inputs, since scheduleQuote() would
        // have changed the generation otherwise.
        self->m_quotedKey = key;
        if (newGas)
            emit self->feeOptionsChanged();
        logPrint(QStringLiteral("fee of this transaction : gas ") + QString::fromStdString(quote.gas.str()));
        emit self->changed();
    } else {
        self->showRefusal(quote.refusal.toastKey, quote.refusal.error);
    }
}

void SendSheetModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

// Runs once, after the services and the opening are set. The texts are assigned directly, not
// through the setters, and the two signals carry them to the fields. Without a keystore in the
// opening no balances or fees are loaded.
void SendSheetModel::start()
{
    if (m_started)
        return;
    m_started = true;
    // Without chain services there is no fee service; the load then ends with no options and the
    // sheet reports the service as unavailable.
    if (m_services.chainServices)
        m_feeService = std::make_shared<send_flow::FeeService>(m_services.chainServices());
    m_debugMode = m_services.debugMode && m_services.debugMode();
    m_recipientText = m_initialRecipient;
    // Every digit the opener gives (a link's amount may carry 18 decimals); a text
    // that is no number starts at 0, which the send refuses.
    m_amountText = number_text::decimalPattern(parseExactDecimal(m_initialAmount).value_or(BigRational(0)),
                                               currentLocaleOf(m_services.localization), decimals());
    emit recipientFieldSet(m_recipientText);
    emit amountFieldSet(m_amountText);
    emit changed();
    if (m_keystore)
        runUpdateSelectedKeystore(QPointer<SendSheetModel>(this), *m_keystore);
}

// With keptAsGiven the text counts as complete and is refused at once if it is no address, even
// when short. Later typing passes false, which lifts the refusal until the text reaches its full
// length or the field is left.
void SendSheetModel::setRecipientText(const QString& text, bool keptAsGiven)
{
    // A share or payment link of this wallet, alone or with words around it, is
    // read as the link dispatch reads it.
    if (keptAsGiven || text.contains(QLatin1String("://"))) {
        if (const std::optional<send_flow::ShareLinkFill> fill =
                send_flow::readShareLink(text, m_services.walletSite, m_coin.currencyId, decimals())) {
            applyLink(*fill);
            return;
        }
    }
    // A pasted line brings its blanks and line break along: they are no part of
    // the address. Anything else stays as given.
    const QString given = keptAsGiven ? text.trimmed() : text;
    // The text may be unchanged while the field still shows the pasted blanks, so the trimmed text
    // is sent back even when nothing else has to happen.
    if (m_recipientText == given && m_recipientRefused == keptAsGiven) {
        if (given != text)
            emit recipientFieldSet(given);
        return;
    }
    m_recipientText = given;
    m_recipientRefused = keptAsGiven;
    m_recipientSendError.clear();
    if (given != text)
        emit recipientFieldSet(given);
    scheduleQuote();
    emit changed();
}

// Marks an unfinished address as refused when its field is left. An empty field is not an error
// here.
void SendSheetModel::finishRecipient()
{
    if (m_recipientText.isEmpty() || m_recipientRefused || recipientIsValid())
        return;
    m_recipientRefused = true;
    emit changed();
}

// Both texts are stored before the signals go out, so a field that reports its new text back finds
// it unchanged and causes no second quote. Recipient and amount share one quote.
void SendSheetModel::applyLink(const send_flow::ShareLinkFill& fill)
{
    m_recipientText = fill.recipient;
    m_amountText = fill.amountText;
    m_recipientRefused = false;
    m_recipientSendError.clear();
    m_amountError.clear();
    emit recipientFieldSet(m_recipientText);
    emit amountFieldSet(m_amountText);
    scheduleQuote();
    emit changed();
}

// The fee error is cleared too, since a refused quote may have put it there for the old amount.
void SendSheetModel::setAmountText(const QString& text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    m_amountError.clear();
    m_feeError.clear();
    scheduleQuote();
    emit changed();
}

// Reads the balances of the chosen keystore but leaves the fee options as they are. Ignored while
// busy, so it cannot change the sender under a load or a send.
void SendSheetModel::selectKeystore(int index)
{
    if (!m_keystoreList || index < 0 || index >= m_keystoreList->size() || m_busy)
        return;
    runSetSelectedKeystore(QPointer<SendSheetModel>(this), m_keystoreList->at(index));
}

void SendSheetModel::selectFee(int index)
{
    if (index < 0 || index >= m_feeEstimateInfoList.size())
        return;
    m_selectedFee = index;
    m_feeError.clear();
    scheduleQuote();
    emit changed();
}

// Repeats the whole load for the current keystore, balances included, and the fee choice starts
// over from the loaded options.
void SendSheetModel::refreshFees()
{
    if (m_selectedKeystore && !m_busy)
        runUpdateSelectedKeystore(QPointer<SendSheetModel>(this), *m_selectedKeystore);
}

QCoro::Task<> runUpdateSelectedKeystore(QPointer<SendSheetModel> self, ruv_keystore::Keystore keystore)
{
    // The overlay is taken before the first wait, because it is still needed to remove the loading
    // notice after the sheet has gone.
    OverlayService& overlay = *self->m_services.overlay;
    self->setBusy(true);
    overlay.showLoading(AppLocalization::tr(QStringLiteral("now_loading")), OverlayService::ClearMask);
    self->m_selectedKeystore = keystore;
    // The fees are loaded only if the balances step found the sheet still open. False also comes
    // back when the fee step asked the sheet to close; it has then cleared the busy state itself.
    const bool open = co_await runPrepare(self) && co_await runTakeRecommendFee(self);
    if (!open) {
        // The sheet went away: its overlay goes with it.
        if (!self && overlay.isLoadingShowing())
            co_await overlay.dismiss();
        co_return;
    }
    self->setBusy(false);
    // An empty list means no fee could be offered. The notices appear only while the loading one
    // is still up, so they do not cover something that has replaced it.
    if (self->m_feeEstimateInfoList.isEmpty()) {
        if (overlay.isLoadingShowing())
            overlay.showError(AppLocalization::tr(QStringLiteral("wallet_send_service_unavailable")));
    } else {
        if (overlay.isLoadingShowing())
            overlay.showSuccess(AppLocalization::tr(QStringLiteral("load_complete")));
        emit self->changed();
        logPrint(QStringLiteral("update selected keystore"));
    }
}

QCoro::Task<> runSetSelectedKeystore(QPointer<SendSheetModel> self, ruv_keystore::Keystore keystore)
{
    self->m_selectedKeystore = keystore;
    if (!co_await runPrepare(self))
        co_return;
    emit self->changed();
    logPrint(QStringLiteral("set selected keystore"));
}

// Keystores and both balance rows; false when the sheet closed meanwhile.
QCoro::Task<bool> runPrepare(QPointer<SendSheetModel> self)
{
    // A copy, since the databases are used across several waits during which the sheet may be
    // deleted.
    const SendSheetServices services = self->m_services;
    // A keystore already selected goes before the one the sheet was opened with.
    const QString wanted = self->m_selectedKeystore
                               ? self->m_selectedKeystore->pubHash()
                               : (self->m_keystore ? self->m_keystore->pubHash() : QString());
    const QString networkCoinId = self->m_networkCoin.currencyId;
    const QString coinId = self->m_coin.currencyId;
    try {
        if (services.servicesDb) {
            const QList<ruv_keystore::Keystore> list = co_await readKeystoreList(*services.servicesDb);
            if (!self)
                co_return false;
            self->m_keystoreList = list;
            // The selection is replaced by the stored keystore with the same hash. When none
            // matches, the earlier selection stays.
            for (const ruv_keystore::Keystore& keystore : list)
                if (keystore.pubHash() == wanted)
                    self->m_selectedKeystore = keystore;
            emit self->keystoresChanged();
            emit self->changed();
            logPrint(QStringLiteral("update keystore list : ") + QString::number(list.size()));
        }
        const QString pubHash = self->m_selectedKeystore ? self->m_selectedKeystore->pubHash() : QString();
        if (services.personalizeDb) {
            // Both queries use local values only, so one check of the sheet after the second is
            // enough.
            const std::optional<BalanceData> network =
                co_await services.personalizeDb->findBalanceByPubHashWithCurrencyId(pubHash, networkCoinId)
                    .getSingleOrNull();
            const std::optional<BalanceData> coin =
                co_await services.personalizeDb->findBalanceByPubHashWithCurrencyId(pubHash, coinId)
                    .getSingleOrNull();
            if (!self)
                co_return false;
            self->m_networkCoinBalance = network.value_or(zeroBalance(pubHash, networkCoinId));
            self->m_coinBalance = coin.value_or(zeroBalance(pubHash, coinId));
        }
    } catch (const std::exception& e) {
        // A failed read is not fatal: whatever was loaded before stays, and the caller goes on to
        // the fees.
        logPrint(QStringLiteral("[SendSheet] keystores or balances unreadable : ") + errorText(e));
    }
    if (!self)
        co_return false;
    emit self->changed();
    logPrint(QStringLiteral("update balances"));
    logPrint(QStringLiteral("prepared"));
    co_return true;
}

// `_takeRecommendFee`; false when the sheet closed (or closes) meanwhile.
QCoro::Task<bool> runTakeRecommendFee(QPointer<SendSheetModel> self)
{
    OverlayService& overlay = *self->m_services.overlay;
    overlay.showLoading(AppLocalization::tr(QStringLiteral("wallet_send_calc_estimated_fee")),
                        OverlayService::BlackMask);
    // The old options go before the new load. With the index at -1 canSend() is false, so a fee
    // from the earlier load cannot be sent.
    self->m_feeEstimateInfoList.clear();
    self->m_selectedFee = -1;
    emit self->feeOptionsChanged();
    emit self->changed();
    if (!self->m_feeService || !self->m_selectedKeystore || !self->m_keystore)
        co_return true;
    // The service lives as long as the sheet; a load that the sheet's end
    // cancelled comes back Stale and is not applied.
    const std::shared_ptr<send_flow::FeeService> service = self->m_feeService;
    send_flow::FeeRequest request{
        self->m_coin,       *self->m_keystore,     *self->m_selectedKeystore,
        self->m_amountText, self->m_recipientText, currentLocaleOf(self->m_services.localization)};
    const send_flow::FeeLoadResult result = co_await service->takeRecommendFee(std::move(request));
    if (!self)
        co_return false;
    switch (result.status) {
    case send_flow::FeeLoadResult::Status::Loaded:
    case send_flow::FeeLoadResult::Status::Failed:
        self->m_feeEstimateInfoList = result.options;
        self->m_selectedFee = result.selectedIndex;
        // Gas and decimals are replaced only when the load brought them, so a failed load keeps
        // the values known before.
        if (result.transferGas)
            self->m_transferGas = result.transferGas;
        if (result.decimals)
            self->m_tokenDecimals = result.decimals;
        if (!result.error.isEmpty())
            logPrint(QStringLiteral("[SendSheet] fee options failed : ") + result.error);
        break;
    case send_flow::FeeLoadResult::Status::Busy:
    case send_flow::FeeLoadResult::Status::Stale:
        break;
    case send_flow::FeeLoadResult::Status::OutputsUnreadable:
        // The notice is awaited before the sheet is asked to close, and the sheet has to be
        // checked again because it can go during that wait.
        co_await overlay.showError(AppLocalization::tr(QStringLiteral("wallet_send_api_not_responding")));
        if (self) {
            self->setBusy(false);
            emit self->closeRequested(QVariant());
        }
        co_return false;
    }
    logPrint(QStringLiteral("_feeEstimateInfoList : ") + QString::number(self->m_feeEstimateInfoList.size()));
    // The rows show the load's estimate; the fee of this very transaction follows.
    self->m_quotedKey.clear();
    self->scheduleQuote();
    emit self->feeOptionsChanged();
    emit self->changed();
    co_return true;
}

void SendSheetModel::sendAll()
{
    if (!m_selectedKeystore || m_busy || !showSendAll())
        return;
    runSendAll(QPointer<SendSheetModel>(this));
}

// Asks the chain for the balance instead of using the stored row, so the amount starts from the
// current figure.
QCoro::Task<> runSendAll(QPointer<SendSheetModel> self)
{
    OverlayService& overlay = *self->m_services.overlay;
    overlay.showLoading(AppLocalization::tr(QStringLiteral("now_loading")), OverlayService::BlackMask);
    const QString ruvId = self->m_selectedKeystore->getRuvId();
    const auto chainServices = self->m_services.chainServices;
    std::optional<ruv_web3::BigInt> balance;
    try {
        const std::shared_ptr<ruv_web3::Web3Service> service = chainServices().anyRuvService();
        const ruv_web3::GetBalanceResponse reply = co_await service->ruv().getBalance(ruvId);
        balance = reply.getBalance();
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[SendSheet] balance unreadable : ") + errorText(e));
    }
    // The loading notice is removed before the sheet is checked, so it also goes when the sheet
    // was closed during the request.
    co_await overlay.dismiss();
    if (!self || !balance)
        co_return;
    // When no amount can be made from the balance, the amount field keeps its text.
    if (const std::optional<QString> amount = send_sheet::sendAllAmount(*balance)) {
        self->m_amountText = *amount;
        emit self->amountFieldSet(*amount);
        emit self->changed();
    }
}

// Waits for the first balance read, which is when the network coin's row is set.
void SendSheetModel::pickRecipient()
{
    if (!m_networkCoinBalance)
        return;
    runPick(QPointer<SendSheetModel>(this));
}

QCoro::Task<> runPick(QPointer<SendSheetModel> self)
{
    const std::optional<QString> text = co_await RecipientPickerModel::open(
        *self->m_services.overlay, addressBookTypeOf(self->m_networkCoin.currencyId));
    // Closing the picker without a choice leaves the recipient as it was.
    if (!self || !text)
        co_return;
    self->applyPickedText(*text);
}

// A link is tried first because it can bring an amount as well; a plain recipient leaves the
// amount alone. Returns whether the text was used.
bool SendSheetModel::applyPickedText(const QString& text)
{
    if (const std::optional<send_flow::ShareLinkFill> fill =
            send_flow::readShareLink(text, m_services.walletSite, m_coin.currencyId, decimals())) {
        applyLink(*fill);
        return true;
    }
    if (const std::optional<QString> recipient = send_sheet::recipientFromText(m_coin.currencyId, text)) {
        m_recipientText = *recipient;
        m_recipientRefused = false;
        m_recipientSendError.clear();
        emit recipientFieldSet(m_recipientText);
        scheduleQuote();
        emit changed();
        return true;
    }
    // Neither: the fields keep their texts, and the reason shows beside the recipient.
    m_recipientSendError = send_sheet::notAnAddressText(symbol(), m_services.network);
    emit changed();
    return false;
}

// canSend() is false while busy, so a second press during a send does nothing.
void SendSheetModel::send()
{
    if (!canSend() || !m_services.chainServices)
        return;
    runSend(QPointer<SendSheetModel>(this));
}

QCoro::Task<> runSend(QPointer<SendSheetModel> self)
{
    self->setBusy(true);
    // A quote still waiting for its pause is dropped; the send works from the request copied next.
    self->m_quoteTimer.stop();
    send_flow::SendRequest request = self->request();
    // What the send runs on stays alive until it ends, whatever the sheet does.
    const std::shared_ptr<OverlaySendPrompts> prompts = self->m_prompts;
    // Copied so that the link function, which the prompts keep, does not reach into the sheet.
    const QString coinId = self->m_coin.currencyId;
    prompts->setSent(send_sheet::sentText(self->m_amountText, self->symbol()),
                     [coinId](const QString& hash) { return send_sheet::explorerLink(coinId, hash); });
    const auto clock = std::make_shared<send_flow::TimerClock>();
    const auto controller = std::make_shared<send_flow::SendController>(
        self->m_services.chainServices(), send_flow::SendPrompts{*prompts, *prompts, *prompts, *clock});
    const send_flow::SendOutcome outcome = co_await controller->sendProcess(std::move(request));
    if (!self)
        co_return;
    // Has to come before the cases below: runQuote() returns at once while the sheet is busy, and
    // a changed fee would then not be quoted again.
    self->setBusy(false);
    switch (outcome.status) {
    // Both outcomes close the sheet with the transaction hash, while CloseSheet closes it with an
    // empty value.
    case send_flow::SendOutcome::Status::Sent:
    case send_flow::SendOutcome::Status::Unsettled:
        emit self->closeRequested(outcome.hash);
        break;
    case send_flow::SendOutcome::Status::CloseSheet:
        emit self->closeRequested(QVariant());
        break;
    case send_flow::SendOutcome::Status::Invalid:
        self->showRefusal(outcome.toastKey, outcome.error);
        break;
    case send_flow::SendOutcome::Status::FeeChanged:
        // The rows show the fee of this transaction before send can be pressed again.
        self->showRefusal(outcome.toastKey, outcome.error);
        // The inputs are the same, so the old key would still match and allow sending with the
        // outdated fee. Clearing it keeps send off until the new quote succeeds.
        self->m_quotedKey.clear();
        runQuote(self);
        break;
    // Other outcomes leave the sheet open with its inputs, ready for another try.
    default:
        break;
    }
}
