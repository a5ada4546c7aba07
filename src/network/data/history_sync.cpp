/*
 * Gathers history rows for coins and keystores in memory and writes them in one batch at the end.
 * run() chooses a reader by the coin's chain, platform(), account() or bitcoin(), and each passes
 * the RowValues made from its source's records to append(). The readers share m_rows, the queue
 * for the batch, and m_sourceFailure, which keeps the first unanswered source until the write is
 * done. Lookups of stored rows go to the database, so they do not see what is still queued in
 * m_rows.
 */
#include "network/data/history_sync.h"

#include <exception>
#include <memory>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include "config/network_type.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_rules.h"
#include "network/data/history_rows.h"
#include "network/data/parsed_keystores.h"
#include "network/ethereum_settings.h"
#include "network/ruvscan_v2/outside_text.h"
#include "network/ruvscan_v2/ruvscan_api_client.h"
#include "network/user_agent.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/log_print.h"

// Storage: the rows, lookups and batch of the personalize database.
#include "data/coin_service_info.h"
#include "database/personalize_db.h"
#include "database/services_db.h"

namespace {

using history_rows::RowValues;
using ruv_keystore::Keystore;

// Lets the unique_ptr below hand the client to closeHttpClient() instead of deleting it, also when
// an exception leaves the run early.
struct ClientCloser {
    void operator()(QNetworkAccessManager* client) const { ruv_web3::closeHttpClient(client); }
};
using ClientHandle = std::unique_ptr<QNetworkAccessManager, ClientCloser>;

QString errorText(const std::exception& error)
{
    return QString::fromStdString(error.what());
}

void logError(const std::exception& error)
{
    ruv_web3::logPrint(errorText(error));
}

enum class AccountAction { TxList, TokenTx };

// One item of an account API page: its hash, and its row or why it has none.
struct AccountItem {
    // Kept even when no row could be made, so that account() can still look the item up among the
    // stored rows and tell where paging may stop.
    QString hash;
    std::optional<RowValues> values;
    // Filled only when values is empty.
    QString error;
};

// Brings the two envelope types of the account API to one item type, so that account() needs a
// single loop for both. The try stands inside the loop: an item that makeRow rejects keeps its
// error text and the rest of the page is still converted.
template <typename Envelope, typename MakeRow>
QList<AccountItem> accountItems(const Envelope& envelope, MakeRow makeRow)
{
    QList<AccountItem> out;
    for (const auto& result : envelope.result()) {
        AccountItem item{result.hash(), std::nullopt, QString()};
        try {
            item.values = makeRow(result);
        } catch (const std::exception& error) {
            item.error = errorText(error);
        }
        out.append(item);
    }
    return out;
}

// State of a single run. It holds references to the database and the provider, so both must
// outlive the coroutine, across its suspensions too.
class HistorySyncRun {
public:
    HistorySyncRun(PersonalizeDb& db, btc::BitcoinProvider& bitcoin)
        : m_db(db), m_bitcoin(bitcoin), m_client(ruv_web3::createHttpClient())
    {
    }

    // Meant to be called once for each object: it closes m_client at its end and does not clear
    // m_rows.
    QCoro::Task<> run(const QList<KeystoreData>& keystores, const QList<CoinInfoData>& coins);

private:
    QCoro::Task<> platform(const Keystore& keystore, const CoinServiceInfo& coin, bool token);
    QCoro::Task<> account(const Keystore& keystore, const CoinServiceInfo& coin, AccountAction action);
    QCoro::Task<> bitcoin(const Keystore& keystore, const CoinServiceInfo& coin);

    QCoro::Task<std::optional<HistoryData>> newestStored(const QString& pubHash, const QString& currencyId);
    void append(const Keystore& keystore, const CoinServiceInfo& coin, const RowValues& values);

    PersonalizeDb& m_db;
    btc::BitcoinProvider& m_bitcoin;
    ClientHandle m_client;
    QList<HistoryData> m_rows;
    // Set only while still empty, so a later failure is logged but does not replace the first.
    std::exception_ptr m_sourceFailure;
};

QCoro::Task<> HistorySyncRun::run(const QList<KeystoreData>& keystores, const QList<CoinInfoData>& coins)
{
    ParsedKeystores parsed(keystores);
    for (const CoinInfoData& coinRow : coins) {
        // Parsed before the chain is known, so an unreadable body ends the run even for a coin
        // whose chain would be skipped.
        const CoinServiceInfo coin =
            CoinServiceInfo::fromJson(ruv_web3::json_read::parseObject(coinRow.body.toUtf8()));
        const balance_rules::Chain chain = balance_rules::chainOf(coin.currencyId);
        if (chain == balance_rules::Chain::None)
            continue;
        // A coin-list entry without a contract reads as the text "null": the chain's own coin.
        const bool token = balance_rules::hasContract(coin.contract);
        for (qsizetype index = 0; index < parsed.size(); ++index) {
            // The readers take this by reference and suspend; the copy lives in this coroutine's
            // frame until they are done.
            const Keystore keystore = parsed.at(index);
            switch (chain) {
            case balance_rules::Chain::Ruvelant:
                co_await platform(keystore, coin, token);
                break;
            case balance_rules::Chain::Ethereum:
                co_await account(keystore, coin, token ? AccountAction::TokenTx : AccountAction::TxList);
                break;
            case balance_rules::Chain::Bitcoin:
                co_await bitcoin(keystore, coin);
                break;
            case balance_rules::Chain::None:
                break;
            }
        }
    }
    if (!m_rows.isEmpty()) {
        // The lambda captures its own copy of the list, so the batch does not depend on this
        // frame's m_rows. With nothing queued, no batch is opened.
        const QList<HistoryData> rows = m_rows;
        PersonalizeDb& db = m_db;
        co_await db.batch([&db, rows](Batch& batch) { batch.insertAllOnConflictUpdate(db.history(), rows); });
    }
    m_client.reset();
    // Rethrown only after the batch, so the rows of the sources that did answer are stored before
    // the caller sees the error.
    if (m_sourceFailure)
        std::rethrow_exception(m_sourceFailure);
}

// Gives nullopt for a pair without stored rows. It asks for one row and takes it as the newest, so
// it depends on findHistories() listing the newest first.
QCoro::Task<std::optional<HistoryData>> HistorySyncRun::newestStored(const QString& pubHash,
                                                                     const QString& currencyId)
{
    const QList<HistoryData> newest = co_await m_db.findHistories(pubHash, currencyId, 1).get();
    if (newest.isEmpty())
        co_return std::nullopt;
    co_return newest.first();
}

// Only queues the row; nothing reaches the database before run() writes the batch. pubHash,
// currencyId and txId together decide whether that write inserts a row or updates one.
void HistorySyncRun::append(const Keystore& keystore, const CoinServiceInfo& coin, const RowValues& values)
{
    HistoryData row;
    row.pubHash = keystore.pubHash();
    row.currencyId = coin.currencyId;
    row.txId = values.txId;
    row.status = values.status;
    row.address = values.address;
    row.recipient = values.recipient;
    row.amount = values.amount;
    row.fee = values.fee;
    row.txDt = values.txDt;
    row.data = values.data;
    row.body = values.body;
    m_rows.append(std::move(row));
}

// Sends one request for the pair. A failed database read, a contract that is not hex or an
// unreadable reply drops the pair with a log line; a missing reply also makes the run fail at its
// end.
QCoro::Task<> HistorySyncRun::platform(const Keystore& keystore, const CoinServiceInfo& coin, bool token)
{
    const QString kind = token ? QStringLiteral("QTK") : QStringLiteral("RUV");
    // Stays empty for a pair without stored rows, so the request then names no starting point.
    std::optional<QString> latestHash;
    try {
        const std::optional<HistoryData> newest = co_await newestStored(keystore.pubHash(), coin.currencyId);
        if (newest) {
            // A reward entry has no hash of its own: the coin's listing names it by
            // block hash and index. A token listing pages by the stored id as it is.
            if (!token && newest->address == history_rows::kRewardAddress)
                latestHash = history_rows::rewardPagingKey(newest->body);
            else
                latestHash = newest->txId;
        }
    } catch (const std::exception& error) {
        // Going on with an empty latestHash would ask as if nothing were stored, so the pair is
        // passed over in this run.
        logError(error);
        co_return;
    }

    std::optional<QString> qtkAddress;
    if (token) {
        // The prefix is added here: a contract of "ab12" is asked for as "0xab12".
        qtkAddress = QStringLiteral("0x") + coin.contract;
        if (!outside_text::isHexValue(*qtkAddress)) {
            ruv_web3::logPrint(QStringLiteral("[QTK] contract is not hex : ") + *qtkAddress);
            co_return;
        }
    }
    const ClientRequest request(latestHash, keystore.getRuvId(), kind, qtkAddress);

    std::optional<QJsonObject> result;
    try {
        result = co_await apiHandle(request, network() != Network::MAIN_NET);
    } catch (const std::exception& error) {
        logError(error);
        if (!m_sourceFailure)
            m_sourceFailure = std::current_exception();
    }
    // Reached after an exception above as well as for an empty answer. After an exception
    // m_sourceFailure is already set and keeps its error; the runtime_error below is made only for
    // an empty answer with no earlier failure.
    if (!result) {
        ruv_web3::logPrint(QStringLiteral("response error : 500 - empty result"));
        if (!m_sourceFailure)
            m_sourceFailure = std::make_exception_ptr(
                std::runtime_error("the explorer gave no history of " + keystore.getRuvId().toStdString()));
        co_return;
    }

    std::optional<RuvScanApiBridgeResponse> bridge;
    try {
        bridge = RuvScanApiBridgeResponse::fromJson(*result);
    } catch (const std::exception& error) {
        // The explorer did answer, so an unreadable reply is logged without setting
        // m_sourceFailure.
        logError(error);
        co_return;
    }
    ruv_web3::logPrint(QStringLiteral("[") + kind + QStringLiteral("] apiBridgeResponse : ") +
                       request.toJson().toJsonText() + QLatin1Char(' ') + bridge->toJson().toJsonText());

    for (const MainTxContent& record : bridge->txs()) {
        try {
            append(keystore, coin, token ? history_rows::qtkRow(record) : history_rows::ruvRow(record));
        } catch (const std::exception& error) {
            logError(error); // this record only; the others still make rows
        }
    }
}

// Reads pages until one contains a stored item, one is not full, the pair proves to have no stored
// rows, or the page limit is met. With 250 new items before the stored ones, pages 1 and 2 are
// full of new items, page 3 brings the last 50 and then stored ones, and paging ends there.
QCoro::Task<> HistorySyncRun::account(const Keystore& keystore, const CoinServiceInfo& coin,
                                      AccountAction action)
{
    const QString address = keystore.getEthereum();
    QString contract;
    if (action == AccountAction::TokenTx) {
        contract = QStringLiteral("0x") + coin.contract;
        if (!outside_text::isHexValue(contract)) {
            ruv_web3::logPrint(QStringLiteral("[ERC20] contract is not hex : ") + contract);
            co_return;
        }
    }

    // At 100 items a page, the limit of 10 pages bounds one pair to 1000 items in a run.
    for (int page = 1; page <= kAccountApiMaxPages; ++page) {
        QList<std::pair<QString, QString>> params;
        if (action == AccountAction::TxList) {
            params = {{QStringLiteral("module"), QStringLiteral("account")},
                      {QStringLiteral("action"), QStringLiteral("txlist")},
                      {QStringLiteral("address"), address},
                      {QStringLiteral("tag"), QStringLiteral("latest")},
                      {QStringLiteral("startBlock"), QStringLiteral("0")},
                      {QStringLiteral("endBlock"), QStringLiteral("99999999")}};
            // The first page is asked without a page number, as the service's
            // default; later pages name theirs.
            if (page > 1)
                params.append({QStringLiteral("page"), QString::number(page)});
            // The page size. It has to agree with the test for a full page below and with the
            // value in the token request.
            params.append({QStringLiteral("offset"), QStringLiteral("100")});
            // The stop at the first page with a stored item relies on this order: everything on
            // later pages is then older.
            params.append({QStringLiteral("sort"), QStringLiteral("desc")});
        } else {
            params = {{QStringLiteral("module"), QStringLiteral("account")},
                      {QStringLiteral("action"), QStringLiteral("tokentx")},
                      {QStringLiteral("contractaddress"), contract},
                      {QStringLiteral("address"), address},
                      {QStringLiteral("page"), QString::number(page)},
                      {QStringLiteral("offset"), QStringLiteral("100")},
                      {QStringLiteral("sort"), QStringLiteral("desc")}};
        }
        if (!ethereumApi().ethScan.apiKey.isEmpty())
            params.append({QStringLiteral("apikey"), ethereumApi().ethScan.apiKey});

        // Declared outside the try because the decision to read another page is made after it.
        int listed = 0;
        bool reachedStored = false;
        try {
            QNetworkRequest request(ethereum_settings::accountApiUrl(ethereumApi().ethScan.scan, params));
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("User-Agent", getUserAgent().toUtf8());
            const ruv_web3::HttpResponse reply =
                co_await ruv_web3::sendHttpRequest(m_client.get(), "GET", request);
            // Turned into a transport error so that it takes the same path as no reply at all. A
            // 503 thus makes the run fail at its end, while a reply with a status below 500 is
            // judged by its body.
            if (reply.statusCode >= 500)
                throw ruv_web3::HttpTransportException(
                    QStringLiteral("the account API answered %1").arg(reply.statusCode));
            const QJsonObject body = ruv_web3::json_read::parseObject(reply.bodyBytes);

            // Passing this list makes the envelope leave out an unreadable item and note its
            // error, where a null pointer would fail the whole page.
            QStringList skipped;
            const QList<AccountItem> items =
                action == AccountAction::TxList
                    ? accountItems(EtherScanResponse::fromJson(body, &skipped), history_rows::etherRow)
                    : accountItems(ErcScanResponse::fromJson(body, &skipped), history_rows::erc20Row);
            for (const QString& error : skipped)
                ruv_web3::logPrint(error);
            // Skipped items count towards the page's length. With 97 read and 3 skipped the page
            // is still full at 100; counting only the 97 would end paging too early.
            listed = static_cast<int>(items.size() + skipped.size());

            for (const AccountItem& item : items) {
                const std::optional<HistoryData> stored =
                    co_await m_db.findHistory(keystore.pubHash(), coin.currencyId, item.hash)
                        .getSingleOrNull();
                // Noted before the status check, since a row that is left alone also shows that
                // the stored range is reached. The rest of the page is still worked through.
                if (stored)
                    reachedStored = true;
                // A stored row with another status is queued again, so that the batch can bring it
                // up to date.
                if (stored && stored->status == 1)
                    continue;
                if (item.values)
                    append(keystore, coin, *item.values);
                else
                    ruv_web3::logPrint(item.error); // this item only; the others still make rows
            }
        } catch (const ruv_web3::HttpTransportException& error) {
            // The service did not answer: the run says so once the others are stored.
            logError(error);
            if (!m_sourceFailure)
                m_sourceFailure = std::current_exception();
            co_return;
        } catch (const std::exception& error) {
            // Anything else, such as an unreadable body or a failed lookup, ends this pair without
            // making the run fail. Rows queued from earlier items and pages stay in m_rows and are
            // still written.
            logError(error);
            co_return;
        }

        if (reachedStored || listed < 100)
            co_return;
        // A pair without stored rows reads one page only; otherwise page on until
        // the stored rows are reached.
        if (page == 1) {
            // The rows just queued are not in the database yet, so this tells whether the pair had
            // any before this page. A new pair with a full first page therefore keeps those 100
            // items and stops. Later pages need no such question, as the answer is known by then.
            try {
                if (!co_await newestStored(keystore.pubHash(), coin.currencyId))
                    co_return;
            } catch (const std::exception& error) {
                logError(error);
                co_return;
            }
        }
    }
}

// Takes no account of stored rows: each transaction that yields a row is queued in every run, and
// the batch updates the rows that already exist.
QCoro::Task<> HistorySyncRun::bitcoin(const Keystore& keystore, const CoinServiceInfo& coin)
{
    const QString own = keystore.getBitcoin(network() == Network::MAIN_NET);
    std::optional<btc::BTCAddress> address;
    try {
        address = co_await m_bitcoin.getAddressInfo(own);
    } catch (const std::exception& error) {
        // Any exception from the provider counts as an unanswered source; unlike account(), this
        // does not tell transport errors from unreadable content.
        logError(error);
        if (!m_sourceFailure)
            m_sourceFailure = std::current_exception();
        co_return;
    }
    for (const btc::AddressTransaction& tx : address->txs()) {
        try {
            // An empty result is no error and passes without a log line; only an exception is
            // logged.
            if (const std::optional<RowValues> values = history_rows::bitcoinRow(tx, own))
                append(keystore, coin, *values);
        } catch (const std::exception& error) {
            logError(error);
        }
    }
}

} // namespace

// The lists are taken by value so that this coroutine's frame owns them while run() refers to them
// across suspensions.
QCoro::Task<> updateHistories(PersonalizeDb& db, btc::BitcoinProvider& bitcoin, QList<KeystoreData> keystores,
                              QList<CoinInfoData> coins)
{
    HistorySyncRun run(db, bitcoin);
    co_await run.run(keystores, coins);
}
