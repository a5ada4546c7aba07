/*
 * Refreshes the stored coins from one service reply. The reply is fetched and parsed in full
 * before the database is touched, then the stored rows are read and handed to the planner, which
 * settles the priorities. New and changed rows are written first, rows the planner has left over
 * are deleted next, and the exchange rates come last, using the market ids gathered on the way.
 */
#include "network/data/coin_list_update.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "database/services_db.h"
#include "network/api_list.h"
#include "network/data/coin_list_rules.h"
#include "network/data/exchange_ratio_update.h"
#include "network/http.h"
#include "ruv_web3/core/json_read.h"
#include "utils/log_print.h"

namespace {

// The "service" list of the reply, every element read as a coin.
QList<CoinServiceInfo> listedCoins(const QByteArray& body)
{
    namespace json_read = ruv_web3::json_read;
    const QJsonObject reply = json_read::requireObject(json_read::decode(body), QStringLiteral("coin list"));
    // A missing key reads as an undefined value, which is no array either, so it throws here like
    // a value of the wrong type.
    const QJsonValue service = reply.value(QStringLiteral("service"));
    if (!service.isArray())
        throw ruv_web3::TypeError(
            QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'service'")
                .arg(json_read::kindName(service)));
    QList<CoinServiceInfo> coins;
    for (const QJsonValue& item : service.toArray())
        coins.append(CoinServiceInfo::fromJson(json_read::requireObject(item, QStringLiteral("service"))));
    return coins;
}

} // namespace

CoinListException::CoinListException(int status)
    : std::runtime_error(QStringLiteral("coin list request failed with status %1").arg(status).toStdString()),
      m_status(status)
{
}

QCoro::Task<QList<CoinServiceInfo>> updateCoinList(ServicesDb& db)
{
    ruv_web3::OrderedJson body = ruvelantApi().service.defaultBody();
    body.insert(QStringLiteral("cointype"), QString());
    const ruv_web3::HttpResponse reply =
        co_await http::post(ruvelantApi().service.coinListUrl(), body.toJsonText());
    if (reply.statusCode != 200)
        throw CoinListException(reply.statusCode);
    QList<CoinServiceInfo> coins = listedCoins(reply.bodyBytes);

    // The full rows are kept beside the priorities because the planner returns bare ids, while the
    // deletion below takes whole rows.
    QHash<QString, CoinInfoData> stored;
    QHash<QString, std::optional<qint64>> storedPriorities;
    for (const CoinInfoData& row : co_await db.allCoinInfoList().get()) {
        stored.insert(row.currencyId, row);
        storedPriorities.insert(row.currencyId, row.priority);
    }

    coin_list_rules::CoinPriorityPlanner planner(storedPriorities);
    QList<CoinInfoData> rows;
    QStringList marketCapIds;
    for (CoinServiceInfo& coin : coins) {
        // The market id is set before the row is built, so the stored row, the id list and the
        // returned coin agree. For a fixed coin it replaces whatever the service sent.
        if (const auto marketCapId = coin_list_rules::fixedMarketCapId(coin.currencyId))
            coin.marketCapId = *marketCapId;
        // With A stored at 3, B at 1001, and a reply of A and C, none of them fixed, A keeps 3, C
        // gets 1000 and B is left over.
        rows.append(CoinInfoData::fromCoinServiceInfo(coin, planner.priorityFor(coin.currencyId)));
        if (!coin.marketCapId.isEmpty())
            marketCapIds.append(coin.marketCapId);
    }

    // With an empty reply the planner has taken nothing, so every stored coin would count as left
    // over and be deleted.
    if (coins.isEmpty()) {
        logPrint(QStringLiteral("coin list : the service listed no coins; the stored coins stay"));
    } else {
        co_await db.batch([&](Batch& batch) { batch.insertAllOnConflictUpdate(db.coinInfo(), rows); });
        QList<CoinInfoData> unlisted;
        for (const QString& currencyId : planner.leftOver())
            unlisted.append(stored.value(currencyId));
        co_await db.batch([&](Batch& batch) {
            for (const CoinInfoData& row : unlisted)
                batch.deleteRow(db.coinInfo(), row);
        });
        auto written = ruv_web3::OrderedJson::array();
        for (const CoinInfoData& row : rows)
            written.append(row.toJson());
        logPrint(QStringLiteral("coin list : ") + written.toJsonText());
    }

    // By now the coin rows are written, so an error thrown here reaches the caller but does not
    // stop the coin update.
    co_await updateExchangeRatio(db, marketCapIds);
    co_return coins;
}
