#include "screen/wallet/wallet_main_state.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>

#include "data/number_ext.h"
#include "database/disk_space.h"
#include "screen/screen_services.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/refresh_note.h"

namespace {

// Started and not awaited: a failure is logged, the screen keeps what the
// databases hold.
QCoro::Task<> runUnawaited(std::function<QCoro::Task<>()> work, QString what)
{
    if (!work)
        co_return;
    try {
        co_await work();
    } catch (const std::exception& e) {
        logPrint(what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logPrint(what + QStringLiteral(" failed"));
    }
}

QCoro::Task<> openPage(std::function<QCoro::Task<bool>(QString)> open, QString url)
{
    if (!open)
        co_return;
    try {
        co_await open(url); // whether a browser opened is not examined
    } catch (...) {
    }
}

} // namespace

WalletMainState::WalletMainState(QObject* parent)
    : QObject(parent), m_nowMs([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

WalletMainState::WalletMainState(WalletHomeServices services, QObject* parent) : WalletMainState(parent)
{
    m_services = std::move(services);
    start();
}

WalletMainState::~WalletMainState() = default;

void WalletMainState::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::walletHome))
        m_services = std::move(*services);
    start();
}

void WalletMainState::start()
{
    subscribe();
    runUnawaited(
        [this, guard = QPointer<WalletMainState>(this)]() -> QCoro::Task<> {
            if (guard)
                co_await update();
        },
        QStringLiteral("[WalletMain] refresh"));
    rebuild();
}

void WalletMainState::subscribe()
{
    const auto logError = [](const char* what) {
        return [what](std::exception_ptr error) {
            logPrint(QStringLiteral("[WalletMain] %1 watch: ").arg(QLatin1String(what)) +
                     watchErrorText(error));
        };
    };
    if (m_services.servicesDb) {
        m_keystoreListSubscription = m_services.servicesDb->allKeystoreList().watch(
            [this](const QList<KeystoreData>& rows) {
                m_keystoreList = rows;
                rebuild();
            },
            logError("keystore"));
        m_coinInfoDataListSubscription = m_services.servicesDb->selectedCoinInfoList().watch(
            [this](const QList<CoinInfoData>& rows) { deliverCoins(rows); }, logError("coin"));
        m_exchangeRatioDataListSubscription = m_services.servicesDb->allExchangeRatio().watch(
            [this](const QList<ExchangeRatioData>& rows) {
                if (!m_exchangeRatioMap)
                    m_exchangeRatioMap.emplace();
                for (const ExchangeRatioData& row : rows)
                    m_exchangeRatioMap->insert(row.marketCapId, row);
                rebuild();
            },
            logError("exchange ratio"));
    }
    if (m_services.personalizeDb) {
        m_balanceDataListSubscription = m_services.personalizeDb->allBalance().watch(
            [this](const QList<BalanceData>& rows) {
                if (!m_balanceMap)
                    m_balanceMap.emplace();
                for (const BalanceData& row : rows)
                    m_balanceMap->insert(WalletFigures::balanceKey(row.currencyId, row.pubHash), row);
                m_balancesUnreadable = false;
                rebuild();
            },
            [this, log = logError("balance")](std::exception_ptr error) {
                // Balances that cannot be read are never shown as 0.
                log(error);
                m_balancesUnreadable = true;
                rebuild();
            });
    }
}

void WalletMainState::deliverCoins(const QList<CoinInfoData>& rows)
{
    QList<CoinServiceInfo> coins;
    coins.reserve(rows.size());
    for (const CoinInfoData& row : rows) {
        if (m_networkSymbolFilter && *m_networkSymbolFilter != row.networkSymbol)
            continue;
        try {
            coins.append(CoinServiceInfo::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object()));
        } catch (const std::exception& e) {
            logPrint(QStringLiteral("[WalletMain] unreadable coin ") + row.currencyId + QStringLiteral(": ") +
                     QString::fromUtf8(e.what()));
        }
    }
    m_coinInfoList = std::move(coins);
    rebuild();
}

void WalletMainState::rebuild()
{
    // What the list was last handed: the filter as it stands now.
    m_shownFilter = m_networkSymbolFilter;
    WalletCoinListModel::Input input;
    if (m_keystoreList)
        input.keystores = *m_keystoreList;
    if (m_coinInfoList)
        input.coins = *m_coinInfoList;
    const QHash<QString, BalanceData> noBalances;
    input.balances = m_balancesUnreadable ? nullptr : m_balanceMap ? &*m_balanceMap : &noBalances;
    input.ratios = m_exchangeRatioMap ? &*m_exchangeRatioMap : nullptr;
    input.mainNet = m_services.network && m_services.network() == Network::MAIN_NET;
    input.currencyCode = supportCurrency();
    if (m_services.ethereumNodeMissing && m_services.ethereumNodeMissing())
        input.ethereumUnavailable = AppLocalization::tr(QStringLiteral("wallet_ethereum_node_not_set"));
    input.refreshNotes = m_coinNotes;
    m_coinList.rebuild(input);
    if (m_services.startDeliverWatch)
        runUnawaited(m_services.startDeliverWatch, QStringLiteral("[WalletMain] deliver watch"));
    emit rebuilt();
}

bool WalletMainState::debugTabsShown() const
{
    return m_services.debugMode && m_services.debugMode();
}

void WalletMainState::setLandscape(bool landscape)
{
    if (landscape == m_landscape)
        return;
    m_landscape = landscape;
    rebuild();
}

QCoro::Task<> WalletMainState::update()
{
    // A copy: the refresh may outlive this screen.
    const std::function<QCoro::Task<>()> refresh = m_services.refresh;
    if (!refresh)
        co_return;
    QPointer<WalletMainState> self(this);
    std::exception_ptr failure;
    try {
        co_await refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    RefreshNotes notes;
    if (failure) {
        logPrint(QStringLiteral("[WalletMain] refresh failed: ") + watchErrorText(failure));
        notes = refreshFailedNotes(failure, m_services.balancesUpdatedAt ? m_services.balancesUpdatedAt()
                                                                         : std::nullopt);
    }
    m_refreshNote = notes.whole;
    // The rows of a coin that could not be read are marked on the list itself.
    if (notes.coins != m_coinNotes) {
        m_coinNotes = notes.coins;
        rebuild();
        co_return;
    }
    emit rebuilt();
}

void WalletMainState::refresh()
{
    runUnawaited(
        [this, guard = QPointer<WalletMainState>(this)]() -> QCoro::Task<> {
            if (guard)
                co_await update();
        },
        QStringLiteral("[WalletMain] refresh"));
}

void WalletMainState::changeFilter(const QString& symbol)
{
    // No rebuild: the list shows the filter when the coin watch next delivers.
    m_networkSymbolFilter = symbol.isEmpty() ? std::nullopt : std::optional<QString>(symbol);
    refresh();
}

void WalletMainState::setTab(int tab)
{
    if (tab != WALLET && m_services.webPages) {
        const WalletWebPages pages = m_services.webPages();
        const QString url = tab == EXCHANGE   ? pages.exchange
                            : tab == SHOPPING ? pages.shopping
                                              : pages.notices;
        openPage(m_services.openUrl, url);
    }
    // This desktop never shows a web tab.
    m_currentTab = WALLET;
    rebuild();
}

void WalletMainState::select(int row, int keystoreIndex)
{
    const WalletCoinListModel::Row* coinRow = m_coinList.rowAt(row);
    if (!coinRow || keystoreIndex < 0 || keystoreIndex >= m_coinList.keystores().size())
        return;
    const KeystoreData keystore = m_coinList.keystores().at(keystoreIndex);
    const CoinServiceInfo coin = coinRow->coin;
    if (!m_landscape) {
        logPrint(QStringLiteral("open detail"));
        m_selectedKeystore.reset();
        m_selectedCoin.reset();
        emit detailRequested(keystore.pubHash, coin.currencyId);
        rebuild();
        return;
    }
    if (m_selectedKeystore && keystore == *m_selectedKeystore && m_selectedCoin && coin == *m_selectedCoin) {
        logPrint(QStringLiteral("deselect"));
        m_selectedKeystore.reset();
        m_selectedCoin.reset();
    } else {
        logPrint(QStringLiteral("select"));
        m_selectedKeystore = keystore;
        m_selectedCoin = coin;
    }
    rebuild();
}

QCoro::Task<bool> WalletMainState::onWillPop()
{
    if (m_currentTab != WALLET) {
        // Web tabs are never current on this desktop; the rule goes back to WALLET.
        setTab(WALLET);
        co_return false;
    }
    const qint64 now = m_nowMs();
    const qint64 last = m_lastBackPressedAt.value_or(0);
    if (last + kBackWindowMs < now) {
        m_lastBackPressedAt = now;
        co_await m_services.overlay->showToast(AppLocalization::tr(QStringLiteral("exit_back_key_message")),
                                               OverlayService::ToastOptions{});
        co_return false;
    }
    co_return true;
}

void WalletMainState::backPressed()
{
    [](QPointer<WalletMainState> self) -> QCoro::Task<> {
        const bool exit = co_await self->onWillPop();
        if (exit && self)
            emit self->exitRequested();
    }(this);
}
