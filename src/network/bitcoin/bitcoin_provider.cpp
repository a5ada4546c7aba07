/*
 * Talks to the Bitcoin data provider and the fee service over HTTP and turns their JSON replies
 * into the neutral BTC records through BlockcypherMapping. Balance, address, unspent and
 * transaction lookups build their URL from the current endpoints and go through get(), which
 * spaces them using the shared m_recentlyRequest. Pushes and fee requests bypass that throttle and
 * leave its mark untouched. How a bad status is reported depends on the call: an empty result,
 * fallback rates or APINotResponding.
 */
#include "network/bitcoin/bitcoin_provider.h"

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

// Suspends only the calling coroutine, so the event loop keeps running meanwhile. The timer lives
// in the coroutine frame until it fires.
QCoro::Task<> preciseSleep(qint64 ms)
{
    QTimer timer;
    // Qt's default coarse timer may be off by about 5 percent, which matters for waits this short.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // Has to run before the co_await, since awaiting an inactive timer would not wait at all.
    timer.start(static_cast<int>(ms));
    co_await timer;
}

QCoro::Task<ruv_web3::HttpResponse> plainGet(QString url)
{
    co_return co_await ruv_web3::sendHttpRequest(nullptr, "GET", QNetworkRequest(QUrl(url)));
}

// Builds the text for both what() and toString(). An absent and an empty message give the same
// short sentence, while "limit" gives "API not responding. reason : limit".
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

// The base class is initialised first, so the text is built from message_ before the member
// initialiser moves it away.
APINotResponding::APINotResponding(std::optional<QString> message_, int status_)
    : std::runtime_error(notRespondingText(message_).toStdString()), message(std::move(message_)),
      status(status_)
{
}

QString APINotResponding::toString() const
{
    return notRespondingText(message);
}

// The values follow the member order of BitcoinEndpoints, which differs from that of BitcoinApi.
// Both base URLs are plain QStrings, so swapping them would still compile.
BitcoinEndpoints loadedEndpoints()
{
    const BitcoinApi& api = bitcoinApi();
    return {api.providerApi, api.feeApi, api.providerToken};
}

// Only the clock may be empty. The endpoint source is called without a check, so it must hold a
// function.
BitcoinProvider::BitcoinProvider(EndpointSource endpoints, Clock clock)
    : m_endpoints(std::move(endpoints)), m_clock(std::move(clock))
{
}

qint64 BitcoinProvider::clockNow() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// The suffix is appended unescaped because it brings its own "/" or "?".
QString BitcoinProvider::addressUrl(const QString& address, const QString& suffix) const
{
    // The address is one path segment: characters that would change the path or
    // add a query are escaped (addresses themselves are plain letters and digits).
    return m_endpoints().providerBaseUrl + QStringLiteral("/v1/btc/") + networkSegment() +
           QStringLiteral("/addrs/") + QString::fromLatin1(QUrl::toPercentEncoding(address)) + suffix;
}

// An address call's reply: logged with its label whatever the status, then
// refused unless it is 200.
QCoro::Task<QJsonObject> BitcoinProvider::addressReply(QString url, QString label)
{
    const ruv_web3::HttpResponse response = co_await get(url);
    const QString body = response.body();
    logPrint(AnsiColor::consoleMagenta(label + body));
    if (response.statusCode != 200)
        throw APINotResponding(body);
    co_return ruv_web3::json_read::parseObject(response.bodyBytes);
}

// Resumes on this object after its waits, so the provider must outlive every pending read. The URI
// is taken by value to survive the same suspensions.
QCoro::Task<ruv_web3::HttpResponse> BitcoinProvider::get(QString uri)
{
    const qint64 now = clockNow();
    // The mark starts at 0, so with the system clock the first read goes out at once.
    if (now - _callLimit >= m_recentlyRequest) {
        logPrint(AnsiColor::consoleMagenta(
            QStringLiteral("btc adapter interval : %1 ms").arg(now - m_recentlyRequest)));
        // Set before sending, so the time a reply takes counts towards the interval.
        m_recentlyRequest = now;
    } else {
        // A clock set back since the last read would ask for more than the limit;
        // the wait never exceeds it.
        const qint64 wait = std::min(m_recentlyRequest + _callLimit - now, _callLimit);
        logPrint(AnsiColor::consoleRed(QStringLiteral("avoid request limitation : %1 ms delay").arg(wait)));
        // Timers may fire a little early: wait until the clock has passed the mark.
        const qint64 deadline = now + wait;
        qint64 current = now;
        do {
            // Sleeps only for what is left: a wake-up at 1299 for a deadline of 1300 leads to one
            // more sleep of 1 ms.
            co_await preciseSleep(std::clamp<qint64>(deadline - current, 1, _callLimit));
            current = clockNow();
        } while (current < deadline);
        m_recentlyRequest = current;
    }
    co_return co_await plainGet(uri);
}

QString BitcoinProvider::networkSegment()
{
    return network() == Network::MAIN_NET ? QStringLiteral("main") : QStringLiteral("test3");
}

// Does not use addressReply(), because that throws on a status other than 200, where a balance is
// reported as absent.
QCoro::Task<std::optional<BTCBalance>> BitcoinProvider::getBalance(QString address)
{
    const ruv_web3::HttpResponse response = co_await get(addressUrl(address, QStringLiteral("/balance")));
    logPrint(AnsiColor::consoleMagenta(QStringLiteral("getBalanceResponse : ") + response.body()));
    if (response.statusCode != 200)
        co_return std::nullopt;
    co_return BlockcypherMapping::toBalance(
        BlockcypherBalance::fromJson(ruv_web3::json_read::parseObject(response.bodyBytes)), address);
}

QCoro::Task<BTCAddress> BitcoinProvider::getAddressInfo(QString address)
{
    const QJsonObject reply = co_await addressReply(addressUrl(address, QStringLiteral("/full")),
                                                    QStringLiteral("getAddressResponse : "));
    co_return BlockcypherMapping::toAddress(BlockcypherAddress::fromJson(reply));
}

QCoro::Task<QList<BTCTxUnspent>> BitcoinProvider::getUnspents(QString address)
{
    // The suffix opens the query directly after the address, without a further path segment.
    const QJsonObject reply =
        co_await addressReply(addressUrl(address, QStringLiteral("?unspentOnly=true&includeScript=true")),
                              QStringLiteral("getUnspentResponse : "));
    co_return BlockcypherMapping::toUnspents(BlockcypherUnspent::fromJson(reply));
}

QCoro::Task<QString> BitcoinProvider::pushRawTransaction(QByteArray rawTransaction)
{
    // Read once, so that the URL and the token come from the same endpoint set even if the loaded
    // list changes.
    const BitcoinEndpoints endpoints = m_endpoints();
    const QString endpoint = endpoints.providerBaseUrl + QStringLiteral("/v1/btc/") + networkSegment() +
                             QStringLiteral("/txs/push");
    QUrl url(endpoint);
    // The token goes into the query only; the log line shows the endpoint without it.
    if (const auto& token = endpoints.providerToken)
        url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(*token)));
    logPrint(QStringLiteral("push endpoint : ") + endpoint);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("tx"), ruv_web3::hexEncode(rawTransaction)}})
            .toJson(QJsonDocument::Compact);
    // Sent directly rather than through get(), so a push never waits for the read throttle.
    const ruv_web3::HttpResponse response =
        co_await ruv_web3::sendHttpRequest(nullptr, "POST", ruv_web3::withoutResend(request), body);
    const QString replyBody = response.body();
    logPrint(QStringLiteral("getPushResponse [%1] : ").arg(response.statusCode) + replyBody);
    if (response.statusCode != 200 && response.statusCode != 201)
        throw APINotResponding(replyBody, response.statusCode);

    // Sent only when the provider names the transaction it accepted.
    QString hash;
    // A TypeError from reading the reply leaves the hash empty, which the check below rejects. A
    // malformed reply therefore ends in the same exception as a missing hash.
    try {
        hash = BlockcypherPushResponse::fromJson(ruv_web3::json_read::parseObject(response.bodyBytes))
                   .tx()
                   .hash();
    } catch (const ruv_web3::TypeError&) {
    }
    // The exception carries 200 or 201 here, which tells callers that the provider took the
    // request but named no usable hash. A refused push carries another status.
    if (!isTransactionHash(hash))
        throw APINotResponding(replyBody, response.statusCode);
    co_return hash;
}

QCoro::Task<bool> BitcoinProvider::hasTransaction(QString hash)
{
    const ruv_web3::HttpResponse response =
        co_await get(m_endpoints().providerBaseUrl + QStringLiteral("/v1/btc/") + networkSegment() +
                     QStringLiteral("/txs/") + QString::fromLatin1(QUrl::toPercentEncoding(hash)));
    logPrint(QStringLiteral("getTransactionResponse [%1]").arg(response.statusCode));
    if (response.statusCode == 200)
        co_return true;
    // Only 404 counts as unknown. A 429 or 500 says nothing about the transaction, so it throws
    // instead of returning false.
    if (response.statusCode == 404)
        co_return false;
    throw APINotResponding(response.body(), response.statusCode);
}

// Goes to another service than the throttled reads, hence plainGet(). The fallback rates cover a
// bad status only; exceptions from the request or from parsing reach the caller.
QCoro::Task<BTCFeesRecommended> BitcoinProvider::getFeesRecommended()
{
    const ruv_web3::HttpResponse response =
        co_await plainGet(m_endpoints().feeBaseUrl + QStringLiteral("/api/v1/fees/recommended"));
    if (response.statusCode != 200)
        co_return BlockcypherMapping::fallbackFees();
    const FeesRecommended fees =
        FeesRecommended::fromJson(ruv_web3::json_read::parseObject(response.bodyBytes));
    logPrint(QStringLiteral("bitcoin fees recommended : ") + response.body());
    co_return BlockcypherMapping::toFees(fees);
}

} // namespace btc
