/*
 * Fetches market data for a list of ids and stores it item by item as exchange rates. The URL is
 * built from the ids and the user's currency, the reply is split into JSON objects, and each
 * object becomes a row that is written on its own. Errors are handled at three levels: a failed
 * request ends the refresh quietly, a malformed list throws to the caller, and a bad item is
 * logged while the loop goes on.
 */
#include "network/data/exchange_ratio_update.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "data/number_ext.h"
#include "database/services_db.h"
#include "network/data/sync_settings.h"
#include "network/http.h"
#include "ruv_web3/core/json_read.h"
#include "utils/log_print.h"

namespace {

// The row of one market item; throws ruv_web3::TypeError when "id" or "symbol"
// is not a text.
ExchangeRatioData exchangeRow(const QJsonObject& item, const QString& fiatCode)
{
    // A missing key gives an undefined value, which is not a string, so it throws just like a
    // number or null.
    const auto text = [&](const char* key) {
        const QJsonValue value = item.value(QLatin1String(key));
        if (!value.isString())
            throw ruv_web3::TypeError(QStringLiteral("type '%1' is not a subtype of type 'String' of '%2'")
                                          .arg(ruv_web3::json_read::kindName(value), QLatin1String(key)));
        return value.toString();
    };
    ExchangeRatioData row;
    row.marketCapId = text("id");
    row.currencyCode = text("symbol").toUpper();
    row.fromCurrencySymbol = row.currencyCode;
    row.toCurrencySymbol = fiatCode;
    // The whole item is kept, including the fields that have no column of their own here.
    row.body = QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
    return row;
}

// The 200 reply's items; throws when it is no JSON list of objects.
QList<QJsonObject> marketItems(const QByteArray& body)
{
    const QJsonValue decoded = ruv_web3::json_read::decode(body);
    if (!decoded.isArray())
        throw ruv_web3::TypeError(
            QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'markets'")
                .arg(ruv_web3::json_read::kindName(decoded)));
    QList<QJsonObject> items;
    for (const QJsonValue& item : decoded.toArray())
        items.append(ruv_web3::json_read::requireObject(item, QStringLiteral("market item")));
    return items;
}

} // namespace

QString marketsUrl(const QString& baseUrl, const QString& fiatCode, const QStringList& marketCapIds)
{
    QStringList ids;
    for (const QString& id : marketCapIds) {
        // Encoding each id before the join keeps the separators apart from the data: a comma
        // inside an id becomes %2C, while the commas between ids stay plain.
        if (!id.isEmpty())
            ids.append(QString::fromLatin1(QUrl::toPercentEncoding(id)));
    }
    return baseUrl + QStringLiteral("/api/v3/coins/markets?vs_currency=") + fiatCode +
           QStringLiteral("&order=market_cap_desc&per_page=250&page=1&sparkline=false&ids=") +
           ids.join(QLatin1Char(','));
}

// The ids are taken by value so that the coroutine owns them across its suspensions. The database
// is held by reference and must outlive the task.
QCoro::Task<> updateExchangeRatio(ServicesDb& db, QStringList marketCapIds)
{
    logPrint(QStringLiteral("updateExchange targets : ") +
             QString::fromUtf8(
                 QJsonDocument(QJsonArray::fromStringList(marketCapIds)).toJson(QJsonDocument::Compact)));
    // Read once, so the currency asked for in the URL is also the one written to the rows, even if
    // the setting changes during the request.
    const QString fiatCode = supportCurrency();
    const QString url = marketsUrl(sync_settings::marketDataBaseUrl(), fiatCode, marketCapIds);

    ruv_web3::HttpResponse reply;
    try {
        reply = co_await http::get(url);
    } catch (const std::exception& e) {
        // No market data this time; the stored rates stay.
        logPrint(QString::fromStdString(e.what()));
        // The made-up status 500 sends a failed request down the same early return as a bad answer
        // from the server.
        reply = ruv_web3::HttpResponse{500, QByteArray("[]"), {}};
    }
    if (reply.statusCode != 200)
        co_return;

    // The complete list is checked before the first write, so one element that is no object
    // rejects the reply with nothing stored.
    const QList<QJsonObject> items = marketItems(reply.bodyBytes);
    auto rows = ruv_web3::OrderedJson::array();
    for (const QJsonObject& item : items) {
        // The try block sits inside the loop, so an error ends the current item and not the
        // refresh.
        try {
            const ExchangeRatioData row = exchangeRow(item, fiatCode);
            // Added before the write, so the log line at the end also lists a row whose write then
            // failed.
            rows.append(row.toJson());
            co_await db.insertOnConflictUpdate(db.exchangeRatio(), row);
        } catch (const std::exception& e) {
            logPrint(QStringLiteral("exchange item passed over : ") + QString::fromStdString(e.what()));
        }
    }
    logPrint(QStringLiteral("exchange list : ") + rows.toJsonText());
}
