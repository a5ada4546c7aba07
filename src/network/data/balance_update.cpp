/*
 * Refreshes stored balances by walking coins in the outer loop and keystores in the inner one,
 * awaiting one chain read at a time. Each read ends as a row or as a failure mark on its coin;
 * rows go both into the returned map and into a list that is written to the database when the coin
 * is done. Errors of a single read are absorbed and logged, while setup and storage errors end the
 * run. The parsed keystores are shared by all coins of a run.
 */
#include "network/data/balance_update.h"

#include <memory>
#include <optional>

#include "data/coin_service_info.h"
#include "network/data/balance_readers.h"
#include "network/data/balance_rules.h"
#include "network/data/parsed_keystores.h"
#include "network/web3_provider.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/log_print.h"

using balance_readers::PairBalance;
using balance_rules::Chain;

namespace {

// Throws when the body is not a JSON object; `what` names the kind of row.
QJsonObject bodyObject(const QString& body, const char* what)
{
    return ruv_web3::json_read::requireObject(ruv_web3::json_read::decode(body.toUtf8()),
                                              QLatin1String(what));
}

// Each chain logs through its own function, so the chain has to be passed along with the error.
void logPairFailure(Chain chain, const std::exception& error)
{
    const QString text = QString::fromStdString(error.what());
    switch (chain) {
    case Chain::Ruvelant:
        ruv_web3::logPrint(text);
        break;
    case Chain::Ethereum:
        ruv_web3::eth::logPrint(text);
        break;
    case Chain::Bitcoin:
        btc::logPrint(text);
        break;
    case Chain::None:
        break;
    }
}

struct PairResult {
    QString pubHash;
    std::optional<PairBalance> values; // none when the chain gave no usable answer (logged)
};

// One keystore's holding of one coin. Picking the node and reading the keystore
// are outside the guard: an empty registry or an unreadable body ends the run.
QCoro::Task<PairResult> readPair(const BalanceNodes& nodes, Chain chain, QString contract,
                                 ParsedKeystores& keystores, qsizetype index)
{
    // These locals own the node for the whole coroutine. The readers take it by reference and
    // suspend on it, so passing a temporary's target would leave them with a dangling node.
    std::shared_ptr<ruv_web3::Web3Service> ruvNode;
    std::shared_ptr<ruv_web3::eth::Web3Service> ethNode;
    // An unset function counts as no node, since calling an empty std::function would throw a
    // different exception.
    if (chain == Chain::Ruvelant)
        ruvNode = nodes.anyRuv ? nodes.anyRuv() : nullptr;
    else if (chain == Chain::Ethereum)
        ethNode = nodes.eth ? nodes.eth() : nullptr;
    if ((chain == Chain::Ruvelant && !ruvNode) || (chain == Chain::Ethereum && !ethNode) ||
        (chain == Chain::Bitcoin && !nodes.bitcoin))
        throw NotInitializedException();
    // Comes after the client check, so a missing client is reported before any keystore is looked
    // at.
    const ruv_keystore::Keystore keystore = keystores.at(index);

    std::optional<PairBalance> values;
    try {
        switch (chain) {
        case Chain::Ruvelant:
            values = co_await balance_readers::readRuvelantBalance(*ruvNode, contract, keystore);
            break;
        case Chain::Ethereum:
            values = co_await balance_readers::readEthereumBalance(*ethNode, contract, keystore);
            break;
        case Chain::Bitcoin:
            values = co_await balance_readers::readBitcoinBalance(*nodes.bitcoin, keystore);
            break;
        case Chain::None:
            break;
        }
    } catch (const std::exception& error) {
        logPairFailure(chain, error);
        values.reset();
    }
    co_return PairResult{keystore.pubHash(), values};
}

} // namespace

void BalanceMap::insert(const QString& key, const BalanceData& row)
{
    // Must be tested before the row goes into the hash, or a new key would never be added to the
    // order list.
    if (!m_rows.contains(key))
        m_keys.append(key);
    m_rows.insert(key, row);
}

void BalanceMap::markFailed(const QString& currencyId)
{
    if (!m_failed.contains(currencyId))
        m_failed.append(currencyId);
}

namespace {
QString chainsText(const QHash<QString, std::optional<QDateTime>>& lastGood)
{
    // QHash has no fixed key order; sorting keeps the message the same for the same coins.
    QStringList chains = lastGood.keys();
    chains.sort();
    return QStringLiteral("the balances of %1 could not be refreshed").arg(chains.join(QStringLiteral(", ")));
}
} // namespace

// The base class is initialised before the member, so the message is built from `lastGood` before
// it is moved away.
BalancesNotRefreshed::BalancesNotRefreshed(QHash<QString, std::optional<QDateTime>> lastGood)
    : std::runtime_error(chainsText(lastGood).toStdString()), m_lastGood(std::move(lastGood))
{
}

QString chainCoinOf(const QString& currencyId)
{
    // Only a lower-case "0x" is dropped. For example "0x0100ab" becomes "0100ab", starts with "01"
    // and gives "010000000002".
    const QString bare = currencyId.startsWith(QLatin1String("0x")) ? currencyId.mid(2) : currencyId;
    if (bare.startsWith(QLatin1String("00")))
        return QStringLiteral("000000000001");
    if (bare.startsWith(QLatin1String("01")))
        return QStringLiteral("010000000002");
    if (bare.startsWith(QLatin1String("02")))
        return QStringLiteral("020000000003");
    return QString();
}

ruv_web3::OrderedJson BalanceMap::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    // Walks the key list, not the hash, to keep the order of first insertion.
    for (const QString& key : m_keys)
        json.insert(key, m_rows.value(key).toJson());
    return json;
}

QCoro::Task<BalanceMap> updateBalance(PersonalizeDb& db, BalanceNodes nodes, QList<KeystoreData> keystores,
                                      QList<CoinInfoData> coins)
{
    BalanceMap map;
    ParsedKeystores parsed(std::move(keystores));
    for (const CoinInfoData& coinRow : coins) {
        // Outside the try block below: an unreadable coin body ends the run at once, with the rows
        // of earlier coins already written.
        const CoinServiceInfo coin = CoinServiceInfo::fromJson(bodyObject(coinRow.body, "coin"));
        const Chain chain = balance_rules::chainOf(coin.currencyId);
        if (chain == Chain::None)
            continue;
        // Both an empty contract and the text "null" become an empty string, which is the readers'
        // sign for the chain's own coin.
        const QString contract = balance_rules::hasContract(coin.contract) ? coin.contract : QString();
        // The coin's rows are stored together, in one transaction: the wallet list
        // follows once per coin rather than once per keystore. A failure that ends
        // the run still stores the rows read before it.
        QList<BalanceData> rows;
        // A handler may not contain co_await, so the exception is kept here, the rows collected so
        // far are written, and only then is it thrown again.
        std::exception_ptr failure;
        try {
            for (qsizetype index = 0; index < parsed.size(); ++index) {
                const PairResult pair = co_await readPair(nodes, chain, contract, parsed, index);
                if (!pair.values) {
                    // One failed keystore marks the whole coin, even if its other keystores are
                    // read and stored. The loop goes on with the next keystore.
                    map.markFailed(coin.currencyId);
                    continue;
                }
                const std::optional<PairBalance>& values = pair.values;
                BalanceData row;
                row.pubHash = pair.pubHash;
                row.currencyId = coin.currencyId;
                row.balance = values->balance;
                row.unconfirmedBalance = values->unconfirmedBalance;
                row.lockBalance = values->lockBalance;
                row.chargeBalance = values->chargeBalance;
                row.body = values->body;
                // The map gets the row before the database does; if the write then fails, the
                // exception leaves the function and the map is lost with it.
                map.insert(coin.currencyId + QLatin1Char('-') + pair.pubHash, row);
                rows.append(row);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The lambda captures `rows` by reference, which holds because the batch is awaited before
        // the list goes out of scope. If this write throws, its exception replaces the kept
        // `failure`.
        if (!rows.isEmpty())
            co_await db.batch(
                [&db, &rows](Batch& batch) { batch.insertAllOnConflictUpdate(db.balance(), rows); });
        if (failure)
            std::rethrow_exception(failure);
    }
    // Every row with its reply: written only when the log is on.
    if (logPrintEnabled())
        logPrint(QStringLiteral("balance map : ") + map.toJson().toJsonText());
    co_return map;
}

QCoro::Task<BalanceMap> allUpdateBalance(ServicesDb& services, PersonalizeDb& personal, BalanceNodes nodes)
{
    // Both lists are read once, before the first request; keystores or coins added during the
    // refresh wait for the next one.
    QList<KeystoreData> keystores = co_await services.allKeystoreList().get();
    QList<CoinInfoData> coins = co_await services.selectedCoinInfoList().get();
    co_return co_await updateBalance(personal, std::move(nodes), std::move(keystores), std::move(coins));
}
