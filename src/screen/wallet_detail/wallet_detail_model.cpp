/*
 * Holds the state behind one wallet detail: it loads a keystore and a coin from the database,
 * watches their balance, exchange rate, history and unsettled send, and derives the texts and
 * links shown. componentComplete() or a changed argument leads to start(), which loads and
 * subscribes, then checks the contract's parties and asks the services for fresh data. Those
 * refresh jobs hand back no figures; what is shown comes from the watches. Work that outlasts a
 * wait has to allow for a destroyed model, through QPointer, and for changed arguments, through
 * m_generation, which restart() raises.
 */
#include "screen/wallet_detail/wallet_detail_model.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include "data/coingecko_exchange_ratio_info.h"
#include "data/number_ext.h"
#include "database/disk_space.h"
#include "flows/send/share_data.h"
#include "network/web_page_launch.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/log_print.h"
#include "screen/screen_services.h"
#include "screen/send/send_sheet_model.h"
#include "screen/wallet_detail/detail_formats.h"
#include "screen/wallet_detail/history_detail_presenter.h"
#include "screen/wallet_detail/history_row_presenter.h"
#include "screen/wallet_detail/light_markup.h"
#include "screen/wallet_detail/qr_image_provider.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"
#include "widget/overlay/overlay_service.h"
#include "widget/refresh_note.h"
#include "widget/widget_services.h"

namespace {

QString textOf(const char* key)
{
    return AppLocalization::tr(QString::fromLatin1(key));
}

// The first two digits choose the chain throughout this model: "010000000002" gives "01", with or
// without a leading "0x".
QString prefixOf(const QString& currencyId)
{
    return detail_formats::bare(currencyId).left(2);
}

// A body that cannot be read is logged and becomes an empty result, so callers handle it in the
// same way as a coin that is not there.
std::optional<CoinServiceInfo> decodeCoin(const QString& body)
{
    try {
        return CoinServiceInfo::fromJson(ruv_web3::json_read::parseObject(body.toUtf8()));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] coin not read : ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

std::optional<CoingeckoExchangeRatioInfo> decodeRatio(const QString& body)
{
    try {
        // An empty body is parsed as an empty object, so the parser itself does not reject it.
        return CoingeckoExchangeRatioInfo::fromJson(
            ruv_web3::json_read::parseObject(body.isEmpty() ? QByteArrayLiteral("{}") : body.toUtf8()));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] exchange rate not read : ") +
                 QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// A job started and left to run; `failed` hears of its failure (may be empty).
QCoro::Task<> runJob(QCoro::Task<> job, QString name, std::function<void(std::exception_ptr)> failed = {})
{
    // The failure is kept and reported after the handler has ended, so the callback runs outside
    // the catch block. The job, name and callback are taken by value because callers do not wait,
    // and the coroutine must own what it still needs once they have returned.
    std::exception_ptr failure;
    try {
        co_await std::move(job);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] ") + name + QStringLiteral(" failed : ") +
                 QString::fromUtf8(error.what()));
        failure = std::current_exception();
    }
    if (failure && failed)
        failed(failure);
}

// Both arguments are copies, since the callers go on without waiting. The answer of `open` is not
// used; an exception is only logged, and an empty function opens nothing.
QCoro::Task<> runLaunch(std::function<QCoro::Task<bool>(QString)> open, QString url)
{
    if (!open)
        co_return;
    try {
        co_await open(url);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] could not open ") + url + QStringLiteral(" : ") +
                 QString::fromUtf8(error.what()));
    }
}

// An empty result means there is nothing to open; detailButton() tests for it before launching.
QString explorerLink(history_detail::Explorer explorer, const QString& value)
{
    using history_detail::Explorer;
    switch (explorer) {
    case Explorer::RuvTx:
        return ruvScanTxHashLink(value);
    case Explorer::RuvBlock:
        return ruvScanBlockLink(value);
    case Explorer::EthTx:
        return ethScanTxHashLink(value);
    case Explorer::EthBlock:
        return ethScanBlockLink(value);
    case Explorer::BtcTx:
        return btcExplorerTxLink(value);
    case Explorer::BtcBlock:
        return btcExplorerBlockLink(value);
    case Explorer::None:
        break;
    }
    return QString();
}

QString coinTypeName(history_detail::DisplayCoinType type)
{
    using history_detail::DisplayCoinType;
    switch (type) {
    case DisplayCoinType::RUV:
        return QStringLiteral("RUV");
    case DisplayCoinType::QTK:
        return QStringLiteral("QTK");
    case DisplayCoinType::ETH:
        return QStringLiteral("ETH");
    case DisplayCoinType::ERC:
        return QStringLiteral("ERC");
    case DisplayCoinType::BTC:
        return QStringLiteral("BTC");
    case DisplayCoinType::UNKNOWN:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

} // namespace

WalletDetailModel::WalletDetailModel(QObject* parent) : WalletDetailModel(WalletDetailServices{}, parent) {}

// Follows the language at once when the given services bring a localization. Otherwise
// componentComplete() makes the connection after it has found one.
WalletDetailModel::WalletDetailModel(WalletDetailServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    followLocale();
}

void WalletDetailModel::followLocale()
{
    // Texts made here follow the chosen language.
    if (!m_services.localization)
        return;
    // The history rows hold finished texts, so they have to be built again in the new language.
    // The other texts are computed when read, and for them the signal is enough.
    connect(m_services.localization, &AppLocalization::localeChanged, this, [this] {
        rebuildHistory();
        emit changed();
    });
}

// The watch callbacks hold a plain `this`, so they have to be cancelled before the members go.
WalletDetailModel::~WalletDetailModel()
{
    m_balanceSubscription.cancel();
    m_exchangeRatioSubscription.cancel();
    m_historySubscription.cancel();
    m_unsettledSubscription.cancel();
}

// The order matters: the services come first, then a localization from the widget services if they
// brought none, and start() last, because it does nothing without the two databases.
void WalletDetailModel::componentComplete()
{
    m_complete = true;
    try {
        if (auto services = ScreenServices::make(this, &ScreenServices::walletDetail))
            m_services = std::move(*services);
    } catch (const std::exception& error) {
        // No configuration yet (no databases): the detail stays empty.
        logPrint(QStringLiteral("[WalletDetail] ") + QString::fromUtf8(error.what()));
    }
    if (!m_services.localization)
        m_services.localization = WidgetServices::objectOf(this, &WidgetServices::localization);
    followLocale();
    // Must be in place before a receive sheet asks for the QR address that receiveContent() gives
    // out.
    QrImageProvider::installOn(qmlEngine(this));
    start();
}

// Before the first start, restart() returns at once, so the two arguments can be set in either
// order and are loaded together by componentComplete(). After that each change reloads the detail.
void WalletDetailModel::setPubHash(const QString& value)
{
    if (value == m_pubHash)
        return;
    m_pubHash = value;
    emit argumentsChanged();
    restart();
}

void WalletDetailModel::setCurrencyId(const QString& value)
{
    if (value == m_currencyId)
        return;
    m_currencyId = value;
    emit argumentsChanged();
    restart();
}

void WalletDetailModel::restart()
{
    if (!m_started)
        return;
    // Raised first, so that a grant check or refresh failure still under way for the earlier
    // arguments is dropped when it arrives. The watches are cancelled before the values are
    // cleared, because a late row would otherwise fill them again.
    ++m_generation;
    m_balanceSubscription.cancel();
    m_exchangeRatioSubscription.cancel();
    m_historySubscription.cancel();
    m_unsettledSubscription.cancel();
    m_keystoreRow.reset();
    m_keystore.reset();
    m_coin.reset();
    m_balance.reset();
    m_exchangeRatio.reset();
    m_historyRows.clear();
    m_unsettled.reset();
    m_shownRows.clear();
    m_history.update({});
    m_updateTime.clear();
    m_ownerOrCreator = false;
    m_balanceUnreadable = false;
    m_refreshNote.clear();
    // Opens the guard in start(). The signals go out before it runs, so the screen shows an empty
    // detail while loading and not the figures of the previous wallet.
    m_started = false;
    emit changed();
    emit historyChanged();
    start();
}

QCoro::Task<> WalletDetailModel::start()
{
    // Missing databases leave m_started unset, so a later call can still start the detail.
    if (m_started || !m_services.servicesDb || !m_services.personalizeDb)
        co_return;
    // Set before the first wait; a second call during the load would otherwise subscribe
    // everything twice.
    m_started = true;
    logPrint(QStringLiteral("init key : ") + detail_formats::bare(m_currencyId) + QLatin1Char('-') +
             m_pubHash);
    // The model can be destroyed while the load waits, so the pointer is tested before any member
    // is used again.
    QPointer<WalletDetailModel> self = this;
    try {
        co_await loadAndSubscribe();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self || !ready())
        co_return;
    // Neither task is awaited, so a slow contract read does not hold back the refresh.
    checkGrant();
    refresh();
}

QCoro::Task<> WalletDetailModel::loadAndSubscribe()
{
    const std::optional<KeystoreData> keystoreRow =
        co_await m_services.servicesDb->findKeystore(m_pubHash).getSingleOrNull();
    const std::optional<CoinInfoData> coinRow =
        co_await m_services.servicesDb->findCoinInfo(detail_formats::bare(m_currencyId)).getSingleOrNull();
    if (!keystoreRow || !coinRow) {
        logPrint(QStringLiteral("[WalletDetail] no keystore or coin for ") + m_pubHash + QLatin1Char(' ') +
                 m_currencyId);
        co_return;
    }
    // Nothing is watched until both bodies have been read. An unreadable coin ends the load here,
    // while an unreadable keystore throws to start(), which logs it and neither checks the grant
    // nor refreshes.
    m_coin = decodeCoin(coinRow->body);
    if (!m_coin)
        co_return;
    m_keystoreRow = keystoreRow;
    m_keystore =
        ruv_keystore::Keystore::fromJson(ruv_web3::json_read::parseObject(keystoreRow->body.toUtf8()));
    logPrint(QStringLiteral("keystore : ") +
             keystoreRow->pubHash); // never its body: a password search needs no more

    // The three watches; a single-row watch without a row keeps the value held.
    const QString currency = m_coin->currencyId;
    // The watches ask by the stored coin's own id and not by the argument, which may be written
    // with "0x".
    m_balanceSubscription =
        m_services.personalizeDb->findBalanceByPubHashWithCurrencyId(m_pubHash, currency)
            .watchSingle(
                [this](const BalanceData& row) {
                    // An unchanged row is passed over, except after a failed read: then the same
                    // row must still replace the "-" on the screen.
                    if (m_balance && *m_balance == row && !m_balanceUnreadable)
                        return;
                    m_balance = row;
                    m_balanceUnreadable = false;
                    emit changed();
                },
                [this](std::exception_ptr error) {
                    // A balance that cannot be read is never shown as 0; no row
                    // yet is not a failure.
                    logPrint(QStringLiteral("[WalletDetail] balance : ") + watchErrorText(error));
                    // An exception_ptr shows its type only when rethrown. A missing row returns
                    // from its handler and leaves the held balance alone; other failures fall out
                    // of the try block and set the flag.
                    try {
                        std::rethrow_exception(error);
                    } catch (const ResultCountException&) {
                        return;
                    } catch (...) {
                    }
                    m_balanceUnreadable = true;
                    emit changed();
                });
    m_exchangeRatioSubscription = m_services.servicesDb->findExchangeRatio(m_coin->marketCapId)
                                      .watchSingle([this](const ExchangeRatioData& row) {
                                          // A rewrite of the same rate stops here, so the texts
                                          // are not computed again for nothing.
                                          if (m_exchangeRatio && *m_exchangeRatio == row)
                                              return;
                                          m_exchangeRatio = row;
                                          emit changed();
                                      });
    // This watch and the one for the unsettled send both rebuild the whole list, because the
    // pending line depends on the two together. Either may report first.
    m_historySubscription = m_services.personalizeDb->findHistories(m_pubHash, currency, kHistoryLimit)
                                .watch([this](const QList<HistoryData>& rows) {
                                    m_historyRows = rows;
                                    rebuildHistory();
                                });
    m_unsettledSubscription = m_services.personalizeDb->findUnsettledSend(m_pubHash, currency)
                                  .watchSingleOrNull([this](const std::optional<UnsettledSendData>& row) {
                                      m_unsettled = row;
                                      rebuildHistory();
                                  });

    // The header's update time, read once when the detail opens.
    const std::optional<ExchangeRatioData> ratio =
        co_await m_services.servicesDb->findExchangeRatio(m_coin->marketCapId).getSingleOrNull();
    if (ratio) {
        const std::optional<CoingeckoExchangeRatioInfo> info = decodeRatio(ratio->body);
        // A stored rate whose time is absent or unreadable shows the start of 1970 UTC in local
        // time. Without a stored rate the text stays empty.
        QDateTime when = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        if (info && info->last_updated) {
            const QDateTime parsed = QDateTime::fromString(*info->last_updated, Qt::ISODateWithMs);
            when = parsed.isValid() ? parsed : when;
        }
        m_updateTime = detail_formats::localDateTimeText(when);
    }
    emit changed();
}

void WalletDetailModel::rebuildHistory()
{
    // A language change can arrive before the load is done or after it found nothing; there are no
    // rows to build then.
    if (!m_keystore || !m_coin)
        return;
    const bool mainNet = m_services.isMainNet && m_services.isMainNet();
    // m_shownRows must match the rows of m_history index by index, because historyDetailContent()
    // finds a transaction by its place in the list. A pending line therefore goes to the front of
    // both. The copy detaches when changed, so m_historyRows keeps only stored rows.
    m_shownRows = m_historyRows;
    QList<WalletHistoryModel::Row> rows;
    rows.reserve(m_historyRows.size() + 1);
    // Once the history holds the transaction, its pending line is left out even if the unsettled
    // row still exists; otherwise one send would appear twice. Letter case is ignored, so "0xAB"
    // and "0xab" are the same transaction.
    const bool stored =
        m_unsettled &&
        std::any_of(m_historyRows.cbegin(), m_historyRows.cend(), [this](const HistoryData& row) {
            return row.txId.compare(m_unsettled->txId, Qt::CaseInsensitive) == 0;
        });
    if (m_unsettled && !stored) {
        const HistoryData pending = history_row::pendingRow(*m_keystore, *m_unsettled, mainNet);
        m_shownRows.prepend(pending);
        rows.append({pending.txId, history_row::presentPending(*m_keystore, *m_coin, pending, mainNet)});
    }
    for (const HistoryData& row : std::as_const(m_historyRows))
        rows.append({row.txId, history_row::present(*m_keystore, *m_coin, row, mainNet)});
    m_history.update(std::move(rows));
    // Writing every row as JSON costs time on each rebuild, so it is done only when the log is on.
    if (logPrintEnabled()) {
        QStringList texts;
        for (const HistoryData& row : m_historyRows)
            texts << row.toJson().toJsonText();
        logPrint(QStringLiteral("[read] historyDataList : [") + texts.join(QLatin1Char(',')) +
                 QLatin1Char(']'));
    }
    emit historyChanged();
}

// Finds out whether the keystore owns or created the coin's contract, by which links() offers the
// panel entry. A coin without a contract, or services without a reader, leave the flag as it is,
// and so does a failed read.
QCoro::Task<> WalletDetailModel::checkGrant()
{
    if (!m_coin || !history_row::hasContract(*m_coin) || !m_services.readContract)
        co_return;
    QPointer<WalletDetailModel> self = this;
    // Taken before the wait together with the id, so that the answer can be matched to the wallet
    // it was asked for.
    const quint64 generation = m_generation;
    const QString ruvId = m_keystore->getRuvId();
    std::optional<ContractParties> parties;
    try {
        parties =
            co_await m_services.readContract(QStringLiteral("0x") + detail_formats::bare(m_coin->contract));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] grant check : ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // The pointer has to be tested first, since m_generation belongs to the model. A different
    // generation means the arguments changed during the read, and the answer concerns the earlier
    // coin.
    if (!self || !parties || generation != m_generation)
        co_return;
    m_ownerOrCreator = parties->creator == ruvId || parties->owner == ruvId;
    if (m_ownerOrCreator)
        logPrint(QStringLiteral("current keystore is owner or creator."));
    emit changed();
}

void WalletDetailModel::refresh()
{
    refreshWith(std::nullopt);
}

// Starts the balance and history jobs side by side without waiting for either. `feeCoin` adds a
// second balance to read, and the history is asked for the wallet's own coin only.
void WalletDetailModel::refreshWith(const std::optional<CoinServiceInfo>& feeCoin)
{
    if (!m_keystoreRow || !m_coin)
        return;
    // The services take table rows, so the decoded coin is written back into one; absent optional
    // texts become empty.
    const auto rowOf = [](const CoinServiceInfo& coin) {
        CoinInfoData coinRow;
        coinRow.currencyId = coin.currencyId;
        coinRow.symbol = coin.dappSymbol.value_or(QString());
        coinRow.networkSymbol = coin.dappType.value_or(QString());
        coinRow.contract = coin.contract;
        coinRow.body = coin.toJson().toJsonText();
        return coinRow;
    };
    const QList<KeystoreData> keystores{*m_keystoreRow};
    const QList<CoinInfoData> coins{rowOf(*m_coin)};
    QList<CoinInfoData> balanceCoins = coins;
    // For a token "010000000777" sent with fee coin "010000000002" two balances are read. When the
    // wallet's coin is the fee coin itself the ids are equal, and it is not asked for twice.
    if (feeCoin && feeCoin->currencyId != m_coin->currencyId)
        balanceCoins.append(rowOf(*feeCoin));
    if (m_services.updateBalance) {
        logPrint(QStringLiteral("reloadBalance"));
        // Removes the note of the last attempt. The history callback below writes only into an
        // empty note, so an old one left here would keep its failure from being shown.
        m_refreshNote.clear();
        runJob(
            m_services.updateBalance(keystores, balanceCoins), QStringLiteral("balance"),
            [self = QPointer<WalletDetailModel>(this), generation = m_generation](std::exception_ptr error) {
                // The job may end after the model was destroyed or given other arguments; its
                // failure then says nothing about the wallet on screen.
                if (!self || generation != self->m_generation)
                    return;
                const RefreshNotes notes = refreshFailedNotes(
                    error,
                    self->m_services.balancesUpdatedAt ? self->m_services.balancesUpdatedAt() : std::nullopt);
                // A note about a single coin is preferred to the one for the whole refresh.
                self->m_refreshNote = notes.coins.isEmpty() ? notes.whole : notes.coins.cbegin().value();
                emit self->changed();
            });
    }
    if (m_services.updateHistories) {
        logPrint(QStringLiteral("reloadHistory"));
        // A history service that does not answer marks the figures as a failed
        // balance read does (the balance's own mark, when it has one, stays).
        runJob(
            m_services.updateHistories(keystores, coins), QStringLiteral("history"),
            [self = QPointer<WalletDetailModel>(this), generation = m_generation](std::exception_ptr error) {
                if (!self || generation != self->m_generation || !self->m_refreshNote.isEmpty())
                    return;
                self->m_refreshNote = refreshFailedNotes(error, self->m_services.balancesUpdatedAt
                                                                    ? self->m_services.balancesUpdatedAt()
                                                                    : std::nullopt)
                                          .whole;
                emit self->changed();
            });
    }
}

void WalletDetailModel::startDeliverWatch()
{
    if (m_services.startDeliverWatch)
        m_services.startDeliverWatch();
}

bool WalletDetailModel::isBitcoin() const
{
    return prefixOf(m_currencyId) == QLatin1String("02");
}

QString WalletDetailModel::amountText(std::optional<double> value) const
{
    // Cut, never rounded up: a balance never shows more than there is.
    static const number_text::Separators separators{QLocale(QLocale::English)};
    // An absent amount counts as 0. Bitcoin goes through the shortest-number formatter and the
    // other chains through the cutting one, with English separators whatever the user's language;
    // the separators are built once.
    return isBitcoin() ? number_text::shortestDouble(value.value_or(0))
                       : number_text::truncatedDecimal(value.value_or(0), separators);
}

QString WalletDetailModel::coinName() const
{
    return m_coin ? m_coin->name.value_or(QString()) : QString();
}
QString WalletDetailModel::symbol() const
{
    return m_coin ? m_coin->dappSymbol.value_or(QString()) : QString();
}
QString WalletDetailModel::symbolImage() const
{
    return m_coin ? m_coin->symbolImg.value_or(QString()) : QString();
}

QString WalletDetailModel::balanceText() const
{
    // Three cases stay distinct: a failed read shows "-", a balance with no row yet shows as 0,
    // and a stored row shows its amount, even when a refresh has just failed.
    if (m_balanceUnreadable)
        return QStringLiteral("-");
    return amountText(m_balance ? m_balance->balance : std::optional<double>());
}

QStringList WalletDetailModel::infoLines() const
{
    QStringList lines;
    if (!m_balance)
        return lines;
    // Tested against 0 and not for being positive, so a negative unconfirmed amount is listed too.
    // With -0.5 unconfirmed, 0 deposited and 2 locked, the result is the unconfirmed and the
    // locked line.
    if (m_balance->unconfirmedBalance.value_or(0) != 0)
        lines << textOf("wallet_detail_info_unconfirmed") + QStringLiteral(" : ") +
                     amountText(m_balance->unconfirmedBalance);
    if (m_balance->chargeBalance.value_or(0) > 0)
        lines << textOf("wallet_detail_info_deposited") + QStringLiteral(" : ") +
                     amountText(m_balance->chargeBalance);
    if (m_balance->lockBalance.value_or(0) > 0)
        lines << textOf("wallet_detail_info_locked") + QStringLiteral(" : ") +
                     amountText(m_balance->lockBalance);
    return lines;
}

QString WalletDetailModel::fiatText() const
{
    // A failed balance read gives "-" here as well, so the value never contradicts the balance
    // above it. A rate or balance that has not arrived, or a rate that cannot be read, gives an
    // empty text.
    if (m_balanceUnreadable)
        return QStringLiteral("-");
    if (!m_exchangeRatio || !m_balance)
        return QString();
    const std::optional<CoingeckoExchangeRatioInfo> info = decodeRatio(m_exchangeRatio->body);
    if (!info)
        return QString();
    // The product is formed with rationals, so the multiplication adds no floating-point rounding
    // before the text is made.
    const ruv_web3::BigRational value = DecimalExt::decimal(m_balance->balance.value_or(0)) *
                                        DecimalExt::decimal(info->current_price.toDouble());
    return detail_formats::grouped(value) + QLatin1Char(' ') + supportCurrency();
}

QString WalletDetailModel::priceText() const
{
    // Depends on the rate alone, so the price stays visible when the balance cannot be read.
    if (!m_exchangeRatio)
        return QString();
    const std::optional<CoingeckoExchangeRatioInfo> info = decodeRatio(m_exchangeRatio->body);
    if (!info)
        return QString();
    return QStringLiteral("1 ") + symbol() + QStringLiteral(" \u2252 ") +
           detail_formats::grouped(std::optional<double>(info->current_price.toDouble())) + QLatin1Char(' ') +
           supportCurrency();
}

QString WalletDetailModel::alias() const
{
    return m_keystore ? m_keystore->name() : QString();
}

QString WalletDetailModel::address() const
{
    if (!m_keystore)
        return QString();
    // The keystore has one address per chain, chosen by the currency id. A Bitcoin address also
    // depends on the network, and without an isMainNet service it is not the main network's. Any
    // other chain has no address here.
    const QString prefix = prefixOf(m_currencyId);
    if (prefix == QLatin1String("00"))
        return m_keystore->getRuvId();
    if (prefix == QLatin1String("01"))
        return m_keystore->getEthereum();
    if (prefix == QLatin1String("02"))
        return m_keystore->getBitcoin(m_services.isMainNet && m_services.isMainNet());
    return QString();
}

QString WalletDetailModel::receiveAddress() const
{
    if (!m_keystore)
        return QString();
    // Differs from address() only for other chains: for an id that begins with "03", address() is
    // empty and this gives the platform id.
    const QString prefix = prefixOf(m_currencyId);
    if (prefix == QLatin1String("01"))
        return m_keystore->getEthereum();
    if (prefix == QLatin1String("02"))
        return m_keystore->getBitcoin(m_services.isMainNet && m_services.isMainNet());
    return m_keystore->getRuvId();
}

// The ids are read back by openLink(), so a change to one has to be made in both places. Entries
// appear in the order they are added, and an absent or empty address adds none.
QVariantList WalletDetailModel::links() const
{
    QVariantList out;
    if (!m_coin)
        return out;
    const auto add = [&out](const QString& id, const QString& label) {
        out.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}});
    };
    if (m_ownerOrCreator)
        add(QStringLiteral("qtk_panel"), textOf("wallet_detail_qtk_panel"));
    if (!m_coin->homepageUrl.value_or(QString()).isEmpty())
        add(QStringLiteral("homepage"), textOf("wallet_detail_homepage"));
    if (!m_coin->shopUrl.value_or(QString()).isEmpty())
        add(QStringLiteral("dapp"), textOf("wallet_detail_dapp"));
    if (history_row::hasContract(*m_coin)) {
        const QString prefix = prefixOf(m_coin->currencyId);
        add(QStringLiteral("scan"), prefix == QLatin1String("00")   ? textOf("wallet_detail_qtk_scan_info")
                                    : prefix == QLatin1String("01") ? textOf("wallet_detail_erc_scan_info")
                                                                    : QString());
    }
    return out;
}

void WalletDetailModel::openLink(const QString& id)
{
    if (!m_coin)
        return;
    const QString contract = QStringLiteral("0x") + detail_formats::bare(m_coin->contract);
    if (id == QLatin1String("qtk_panel")) {
        logPrint(QStringLiteral("onClick : ") + textOf("wallet_detail_qtk_panel") + QStringLiteral(" : ") +
                 contract);
    } else if (id == QLatin1String("homepage")) {
        const QString homepage = m_coin->homepageUrl.value_or(QString());
        logPrint(QStringLiteral("onClick : ") + textOf("wallet_detail_homepage") + QStringLiteral(" : ") +
                 homepage);
        // Only a secure web page is opened; any other scheme (file:, javascript:,
        // an application's own) stays closed.
        const QUrl url(homepage, QUrl::StrictMode);
        // QUrl keeps the scheme in lower case, so "HTTPS" in the stored text passes as well. The
        // host test turns away an address that has the scheme but names no server.
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            runLaunch(m_services.openUrl, url.toString());
        else
            logPrint(QStringLiteral("[WalletDetail] homepage is not an https address; not opened."));
    } else if (id == QLatin1String("dapp")) {
        logPrint(QStringLiteral("onClick : ") + textOf("wallet_detail_dapp") + QStringLiteral(" : ") +
                 m_coin->shopUrl.value_or(QString()));
    } else if (id == QLatin1String("scan")) {
        const QString prefix = prefixOf(m_coin->currencyId);
        if (prefix == QLatin1String("00"))
            runLaunch(m_services.openUrl, ruvScanQtkLink(contract));
        else if (prefix == QLatin1String("01"))
            runLaunch(m_services.openUrl, ethScanTokenLink(contract));
    }
}

void WalletDetailModel::copy(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    toastCopied();
}

void WalletDetailModel::toastCopied()
{
    OverlayService::ToastOptions options;
    options.durationMs = 2000;
    options.position = OverlayService::Bottom;
    m_services.overlay->showToast(textOf("copied_to_clipboard"), options);
}

void WalletDetailModel::copyAddress()
{
    copy(address());
}

void WalletDetailModel::openReceive()
{
    logPrint(QStringLiteral("onClick : ") + textOf("receive"));
    // The sheet is started and not waited for; its coroutine goes on after this call returns.
    if (ready())
        openReceiveSheet();
}

QCoro::Task<> WalletDetailModel::openReceiveSheet()
{
    // The sheet can stay open longer than the detail, so the refresh after it goes through the
    // pointer.
    QPointer<WalletDetailModel> self = this;
    co_await m_services.overlay->showBottomSheet(
        QUrl(kReceiveSheet), {{QStringLiteral("model"), QVariant::fromValue<QObject*>(this)}});
    if (self)
        self->refresh();
}

void WalletDetailModel::openSend()
{
    logPrint(QStringLiteral("onClick : ") + textOf("send"));
    if (ready() && m_coin)
        openSendSheet();
}

// The send sheet for this keystore and coin, with the network coin of the coin's
// chain from the coin table; the balance (with the network coin's) and history
// refresh whatever it returns.
// A coin of another chain, or a chain whose network coin is not stored (or not
// readable), opens nothing.
QCoro::Task<> WalletDetailModel::openSendSheet()
{
    // Everything needed during the waits is copied first: a restart would reset m_coin and
    // m_keystore, and the model itself may go away. The shared pointer keeps the database alive
    // for the lookup. After the first wait, the model is reached only through `self`.
    QPointer<WalletDetailModel> self = this;
    const CoinServiceInfo coin = *m_coin;
    const ruv_keystore::Keystore keystore = *m_keystore;
    const std::shared_ptr<ServicesDb> db = m_services.servicesDb;
    OverlayService& overlay = *m_services.overlay;
    const QString prefix = prefixOf(coin.currencyId);
    QString networkId;
    // The network coin comes from the chain digits alone: "010000000777" leads to "010000000002".
    // A network coin leads to itself.
    if (prefix == QLatin1String("00"))
        networkId = QStringLiteral("000000000001");
    else if (prefix == QLatin1String("01"))
        networkId = QStringLiteral("010000000002");
    else if (prefix == QLatin1String("02"))
        networkId = QStringLiteral("020000000003");
    else
        co_return;
    std::optional<CoinServiceInfo> networkCoin;
    try {
        if (db) {
            if (const std::optional<CoinInfoData> row =
                    co_await db->findCoinInfo(networkId).getSingleOrNull())
                networkCoin = decodeCoin(row->body);
        }
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[WalletDetail] network coin unreadable : ") + QString::fromUtf8(e.what()));
    }
    // A missing row, an unreadable body and a failed lookup all arrive here as an empty coin.
    if (!networkCoin) {
        logPrint(QStringLiteral("[WalletDetail] no network coin ") + networkId + QStringLiteral(": no send"));
        co_return;
    }
    co_await SendSheetModel::open(overlay, *networkCoin, coin, keystore, QString(), QStringLiteral("0"));
    // A token's send paid its fee in the chain's coin: that balance changed too.
    if (self)
        self->refreshWith(networkCoin);
}

QVariantMap WalletDetailModel::receiveContent() const
{
    // One address serves all the entries: the QR code holds it alone, while the link is built from
    // the currency id as well. Without a walletHost service the host is empty.
    const QString receive = receiveAddress();
    const QString host = m_services.walletHost ? m_services.walletHost() : QString();
    return {{QStringLiteral("address"), receive},
            {QStringLiteral("qrSource"), QrImageProvider::sourceFor(receive)},
            {QStringLiteral("link"),
             ShareData::instance(QStringLiteral("0x") + m_currencyId, receive).toUrl(host).toString()},
            {QStringLiteral("shareText"), shareText()}};
}

QString WalletDetailModel::shareText() const
{
    const QString host = m_services.walletHost ? m_services.walletHost() : QString();
    const QString link =
        ShareData::instance(QStringLiteral("0x") + m_currencyId, receiveAddress()).toUrl(host).toString();
    // The link must stay alone on the first line, since share() cuts the text at the first line
    // break for its log entry.
    return link + QLatin1Char('\n') + textOf("wallet_share_url_share_message");
}

void WalletDetailModel::copyShareText()
{
    copy(shareText());
}

void WalletDetailModel::share()
{
    const QString text = shareText();
    logPrint(QStringLiteral("onClick : ") + text.section(QLatin1Char('\n'), 0, 0));
    copy(text);
}

bool WalletDetailModel::emailShare()
{
    // False tells the caller that no mail composer is available and nothing was opened.
    if (!m_services.composeEmail)
        return false;
    return m_services.composeEmail(textOf("wallet_share_url_address"), shareText());
}

void WalletDetailModel::detailButton(int button, int explorer, const QString& value)
{
    // The numbers are the enum values that historyDetailContent() wrote into the line. A number
    // that matches no case does nothing, and `explorer` counts only for the explorer button.
    switch (static_cast<history_detail::Button>(button)) {
    case history_detail::Button::Copy:
        copy(value);
        break;
    case history_detail::Button::Explorer:
        if (const QString link = explorerLink(static_cast<history_detail::Explorer>(explorer), value);
            !link.isEmpty())
            runLaunch(m_services.openUrl, link);
        break;
    case history_detail::Button::None:
        break;
    }
}

QCoro::Task<QVariantMap> WalletDetailModel::historyDetailContent(int index)
{
    // The index refers to m_shownRows, with a pending line at 0 when there is one. This and the
    // later early exits return an empty map, which openHistorySheet() takes as nothing to show.
    if (index < 0 || index >= m_shownRows.size() || !m_coin || !m_services.servicesDb)
        co_return QVariantMap();
    // Copied before the first wait, because a watch may rebuild the list meanwhile and put another
    // transaction at this index.
    const HistoryData row = m_shownRows[index];
    ruv_web3::logPrint(QStringLiteral("historyData : ") + row.toJson().toJsonText());
    const QString baseId = history_row::baseCoinId(m_coin->currencyId);
    if (baseId.isEmpty())
        co_return QVariantMap();
    const std::optional<CoinInfoData> baseRow =
        co_await m_services.servicesDb->findCoinInfo(baseId).getSingleOrNull();
    const std::optional<CoinServiceInfo> base = baseRow ? decodeCoin(baseRow->body) : std::nullopt;
    if (!base)
        co_return QVariantMap();

    // The last member is the coin whose token the listing describes; it starts as the wallet's own
    // coin and is looked up again only when the row names a contract.
    history_detail::Inputs inputs{*base, *m_coin, row, *m_coin};
    if (const std::optional<QString> contract = history_detail::listingContract(*m_coin, row)) {
        try {
            const std::optional<CoinInfoData> token =
                co_await m_services.servicesDb->findCoinInfoByContract(*contract).getSingleOrNull();
            if (token)
                inputs.listingCoin = decodeCoin(token->body);
            // A token that is not stored, or whose body cannot be read, is described with the
            // wallet's coin.
            if (!inputs.listingCoin)
                inputs.listingCoin = *m_coin;
        } catch (const std::exception& error) {
            // A lookup that throws leaves the coin empty, so the presenter can tell a failed read
            // from a token that is simply not stored.
            inputs.listingCoin.reset();
            logPrint(QStringLiteral("[WalletDetail] token lookup : ") + QString::fromUtf8(error.what()));
        }
    }

    const history_detail::Sheet sheet = history_detail::present(inputs);
    QVariantList lines;
    for (const history_detail::Line& line : sheet.lines) {
        // Only long lines hold mark-up and become StyledText, which is already escaped. The other
        // values are passed on as plain text, so whatever draws them must not read them as tags.
        const bool listing = line.kind == history_detail::LineKind::Long;
        lines.append(QVariantMap{
            {QStringLiteral("kind"), static_cast<int>(line.kind)},
            {QStringLiteral("labelKey"), line.labelKey},
            {QStringLiteral("value"), listing ? light_markup::toStyledText(line.value) : line.value},
            {QStringLiteral("style"), static_cast<int>(line.style)},
            {QStringLiteral("button"), static_cast<int>(line.button)},
            {QStringLiteral("explorer"), static_cast<int>(line.explorer)},
            {QStringLiteral("buttonValue"), line.buttonValue},
        });
    }
    co_return QVariantMap{{QStringLiteral("type"), coinTypeName(sheet.type)},
                          {QStringLiteral("lines"), lines}};
}

void WalletDetailModel::openHistory(int index)
{
    openHistorySheet(index);
}

QCoro::Task<> WalletDetailModel::openHistorySheet(int index)
{
    QPointer<WalletDetailModel> self = this;
    // Taken before the wait, while the model certainly exists; the services belong to the model
    // and must not be touched after it is gone.
    OverlayService& overlay = *m_services.overlay;
    QVariantMap content;
    try {
        content = co_await historyDetailContent(index);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] history detail : ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // The content is empty for a bad index or a base coin that is missing or unreadable; no sheet
    // opens then.
    if (!self || content.isEmpty())
        co_return;
    content.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(this));
    co_await overlay.showBottomSheet(QUrl(kHistorySheet), content);
}
