/*
 * Sends the HTTP requests for balances, histories, unspent outputs, pushes and fees, and turns the
 * replies into neutral records. Address reads and transaction lookups go through BTCAdapter::get,
 * which may first wait on the time of the last read; pushes and fee requests bypass it. A reply is
 * then checked for its status, parsed, read into a provider record and mapped. Refusals differ by
 * call: a balance becomes empty, fees fall back to fixed rates, and the others throw
 * APINotResponding. The throttle mark and the test clock are thread-local state.
 */
#include "network/bitcoin/btc_adapter.h"

#include <algorithm>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include "config/network_type.h"
#include "network/api_list.h"
#include "network/bitcoin/blockcypher_mapping.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "utils/ansi_color.h"

namespace btc {
namespace {

// Per engine, like every process-wide value.
thread_local qint64 t_recentlyRequest = 0;
// Empty outside tests, which makes nowMs read the system clock.
thread_local std::function<qint64()> t_clock;

qint64 nowMs()
{
    return t_clock ? t_clock() : QDateTime::currentMSecsSinceEpoch();
}

// Suspends the coroutine while the event loop keeps running. The precise type matters at this
// scale: Qt's default coarse timer may be off by about 5 percent, or 15 ms in 300. The cast to int
// is harmless because the caller passes at most _callLimit.
QCoro::Task<> preciseSleep(qint64 ms)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(static_cast<int>(ms));
    co_await timer;
}

// The suffix is appended unescaped, since it carries the rest of the path or the query, such as
// /balance or ?unspentOnly=true. Callers must pass fixed text there.
QString addressUrl(const QString& address, const QString& suffix)
{
    // The address is one path segment: characters that would change the path or
    // add a query are escaped (addresses themselves are plain letters and digits).
    return BTCAdapterSettings::providerBaseUrl() + QStringLiteral("/v1/btc/") + BTCAdapter::networkSegment() +
           QStringLiteral("/addrs/") + QString::fromLatin1(QUrl::toPercentEncoding(address)) + suffix;
}

// The url is taken by value so that the coroutine owns it across its suspension.
QCoro::Task<ruv_web3::HttpResponse> plainGet(QString url)
{
    co_return co_await ruv_web3::sendHttpRequest(nullptr, "GET", QNetworkRequest(QUrl(url)));
}

// An address call's reply: logged with its label whatever the status, then
// refused unless it is 200.
QCoro::Task<QJsonObject> addressReply(QString url, QString label)
{
    const ruv_web3::HttpResponse response = co_await BTCAdapter::get(url);
    const QString body = response.body();
    logPrint(AnsiColor::consoleMagenta(label + body));
    if (response.statusCode != 200)
        throw APINotResponding(body);
    co_return ruv_web3::json_read::parseObject(response.bodyBytes);
}

// Shared by the constructor and toString, so both word the failure alike. An empty message is
// treated as none, which avoids a dangling reason.
QString notRespondingText(const std::optional<QString>& message)
{
    QString text = QStringLiteral("API not responding.");
    if (message && !message->isEmpty())
        text += QStringLiteral(" reason : ") + *message;
    return text;
}

bool isTransactionHash(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// The base class is initialised before the members, so message_ is still intact when the text is
// built and is moved from only afterwards.
APINotResponding::APINotResponding(std::optional<QString> message_, int status_)
    : std::runtime_error(notRespondingText(message_).toStdString()), message(std::move(message_)),
      status(status_)
{
}

QString APINotResponding::toString() const
{
    return notRespondingText(message);
}

namespace BTCAdapterSettings {

QString providerBaseUrl()
{
    return bitcoinApi().providerApi;
}

QString feeBaseUrl()
{
    return bitcoinApi().feeApi;
}

std::optional<QString> providerToken()
{
    return bitcoinApi().providerToken;
}

} // namespace BTCAdapterSettings

QCoro::Task<ruv_web3::HttpResponse> BTCAdapter::get(QString uri)
{
    const qint64 now = nowMs();
    // With the last read at 1000, a call at 1300 goes out at once, while one at 1250 takes the
    // other branch and waits 50 ms. A mark of 0 lets the first read through under a real clock.
    if (now - _callLimit >= t_recentlyRequest) {
        logPrint(AnsiColor::consoleMagenta(
            QStringLiteral("btc adapter interval : %1 ms").arg(now - t_recentlyRequest)));
        t_recentlyRequest = now;
    } else {
        // A clock set back since the last read would ask for more than the limit;
        // the wait never exceeds it.
        const qint64 wait = std::min(t_recentlyRequest + _callLimit - now, _callLimit);
        logPrint(AnsiColor::consoleRed(QStringLiteral("avoid request limitation : %1 ms delay").arg(wait)));
        // Timers may fire a little early: wait until the clock has passed the mark.
        const qint64 deadline = now + wait;
        qint64 current = now;
        do {
            // Each pass sleeps only for what is left: with a deadline of 1300 and a wake-up at
            // 1298, the next sleep is 2 ms. The upper bound holds a single sleep to the limit even
            // if the clock is set back meanwhile.
            co_await preciseSleep(std::clamp<qint64>(deadline - current, 1, _callLimit));
            current = nowMs();
        } while (current < deadline);
        // The mark is the actual wake-up time, not the deadline. Waking at 1310 instead of 1300
        // moves the next free slot to 1610.
        t_recentlyRequest = current;
    }
    co_return co_await plainGet(uri);
}

QString BTCAdapter::networkSegment()
{
    return network() == Network::MAIN_NET ? QStringLiteral("main") : QStringLiteral("test3");
}

qint64 BTCAdapter::recentlyRequest()
{
    return t_recentlyRequest;
}

void BTCAdapter::setClockForTesting(std::function<qint64()> clock)
{
    t_clock = std::move(clock);
}

void BTCAdapter::resetThrottleForTesting()
{
    t_recentlyRequest = 0;
}

QCoro::Task<std::optional<BTCBalance>> BTCAdapterBalance::getBalance(QString address)
{
    const ruv_web3::HttpResponse response =
        co_await BTCAdapter::get(addressUrl(address, QStringLiteral("/balance")));
    logPrint(AnsiColor::consoleMagenta(QStringLiteral("getBalanceResponse : ") + response.body()));
    // Checked here and not through addressReply, which would throw: a refused balance is an empty
    // result for the caller.
    if (response.statusCode != 200)
        co_return std::nullopt;
    co_return BlockcypherMapping::toBalance(
        BlockcypherBalance::fromJson(ruv_web3::json_read::parseObject(response.bodyBytes)), address);
}

QCoro::Task<BTCAddress> BTCAdapterTransactions::getAddressInfo(QString address)
{
    const QJsonObject reply = co_await addressReply(addressUrl(address, QStringLiteral("/full")),
                                                    QStringLiteral("getAddressResponse : "));
    co_return BlockcypherMapping::toAddress(BlockcypherAddress::fromJson(reply));
}

QCoro::Task<QList<BTCTxUnspent>> BTCAdapterUnspent::getUnspents(QString address)
{
    // includeScript asks for each output's script, which the mapping carries into BTCTxUnspent.
    const QJsonObject reply =
        co_await addressReply(addressUrl(address, QStringLiteral("?unspentOnly=true&includeScript=true")),
                              QStringLiteral("getUnspentResponse : "));
    co_return BlockcypherMapping::toUnspents(BlockcypherUnspent::fromJson(reply));
}

QCoro::Task<QString> BTCAdapterPush::pushRawTransaction(QByteArray rawTransaction)
{
    const QString endpoint = BTCAdapterSettings::providerBaseUrl() + QStringLiteral("/v1/btc/") +
                             BTCAdapter::networkSegment() + QStringLiteral("/txs/push");
    QUrl url(endpoint);
    // The token goes into the query only; the log line shows the endpoint without it.
    if (const auto token = BTCAdapterSettings::providerToken())
        url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(*token)));
    logPrint(QStringLiteral("push endpoint : ") + endpoint);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The provider takes the raw transaction as hex text under the key tx.
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("tx"), ruv_web3::hexEncode(rawTransaction)}})
            .toJson(QJsonDocument::Compact);
    // withoutResend keeps the network layer from repeating the POST by itself after a broken
    // connection, so one call means one submission. After a transport failure the caller cannot
    // know whether the transaction arrived; hasTransaction can answer that.
    const ruv_web3::HttpResponse response =
        co_await ruv_web3::sendHttpRequest(nullptr, "POST", ruv_web3::withoutResend(request), body);
    const QString replyBody = response.body();
    logPrint(QStringLiteral("getPushResponse [%1] : ").arg(response.statusCode) + replyBody);
    if (response.statusCode != 200 && response.statusCode != 201)
        throw APINotResponding(replyBody, response.statusCode);

    // Sent only when the provider names the transaction it accepted.
    QString hash;
    // A TypeError while reading leaves hash empty, so a reply of the wrong shape ends in the same
    // APINotResponding as one that names no transaction, with body and status attached.
    try {
        hash = BlockcypherPushResponse::fromJson(ruv_web3::json_read::parseObject(response.bodyBytes))
                   .tx()
                   .hash();
    } catch (const ruv_web3::TypeError&) {
    }
    // An exception from here carries status 200 or 201, which tells it apart from a refused push:
    // the provider answered with success but gave no usable hash.
    if (!isTransactionHash(hash))
        throw APINotResponding(replyBody, response.statusCode);
    co_return hash;
}

QCoro::Task<bool> BTCAdapterPush::hasTransaction(QString hash)
{
    const ruv_web3::HttpResponse response = co_await BTCAdapter::get(
        BTCAdapterSettings::providerBaseUrl() + QStringLiteral("/v1/btc/") + BTCAdapter::networkSegment() +
        QStringLiteral("/txs/") + QString::fromLatin1(QUrl::toPercentEncoding(hash)));
    logPrint(QStringLiteral("getTransactionResponse [%1]").arg(response.statusCode));
    if (response.statusCode == 200)
        co_return true;
    // Only 404 counts as a definite no. Other failures, such as a 429 or 500, throw, so that an
    // unanswered question is not taken for an absent transaction.
    if (response.statusCode == 404)
        co_return false;
    throw APINotResponding(response.body(), response.statusCode);
}

QCoro::Task<BTCFeesRecommended> BTCAdapterFees::getFeesRecommended()
{
    const ruv_web3::HttpResponse response =
        co_await plainGet(BTCAdapterSettings::feeBaseUrl() + QStringLiteral("/api/v1/fees/recommended"));
    // A refused request gives all three fixed rates, while a 200 reply that lacks a rate is
    // completed by toFees.
    if (response.statusCode != 200)
        co_return BlockcypherMapping::fallbackFees();
    const FeesRecommended fees =
        FeesRecommended::fromJson(ruv_web3::json_read::parseObject(response.bodyBytes));
    logPrint(QStringLiteral("bitcoin fees recommended : ") + response.body());
    co_return BlockcypherMapping::toFees(fees);
}

} // namespace btc
