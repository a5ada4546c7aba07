/*
 * Walks the explorer's listings page by page and gathers transaction records for the wallet's
 * history. apiHandle checks the request and picks one of two coroutines; both keep their progress
 * in a CallState and end in bridgeResult, which turns that state into JSON. Requests run one after
 * another, because what a page holds decides whether the next one is needed. hasMainTransaction
 * stands apart: it sends a single request and keeps no state.
 */
#include "network/ruvscan_v2/ruvscan_api_client.h"

#include <chrono>
#include <cmath>
#include <memory>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "network/ruvscan_v2/outside_text.h"
#include "network/ruvscan_v2/ruvscan_exception.h"
#include "network/ruvscan_v2/ruvscan_response.h"
#include "network/user_agent.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/json_read.h"
#include "utils/log_print.h"

namespace {

// Lets the unique_ptr hand the client to closeHttpClient instead of deleting it, on normal return
// as well as when an exception leaves the coroutine.
struct ClientCloser {
    void operator()(QNetworkAccessManager* client) const { ruv_web3::closeHttpClient(client); }
};
using ClientHandle = std::unique_ptr<QNetworkAccessManager, ClientCloser>;

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// What one call keeps while it pages.
struct CallState {
    // The division is in floating point so that ceil can round up: a size of 100 gives 1 page, and
    // 150 would give 2 where integer division gives 1.
    explicit CallState(const ClientRequest& request)
        : client(ruv_web3::createHttpClient()), startMicros(nowMicros()), latestHash(request.latestHash()),
          // Without a stored transaction there is nothing to reach: one page.
          pageLimit(request.latestHash() ? kRuvScanMaxPages
                                         : static_cast<int>(std::ceil(request.size() / 100.0)))
    {
    }

    // Without a latestHash this is false for every hash, so the listing is then ended by the page
    // limit or by the page itself.
    bool isLatest(const QString& hash) const { return latestHash && hash == *latestHash; }

    ClientHandle client;
    qint64 startMicros;
    // Raised after a reply has arrived, whatever its status; an exchange that throws is not
    // counted.
    int requestCount = 0;
    std::optional<QString> latestHash;
    int pageLimit;
    // Set in the loop over records and tested by the loop over pages, since a break leaves only
    // the inner one.
    bool stop = false;
    QList<MainTxContent> records;
};

// The URL is taken by value and so lives in the coroutine's frame. The client is only borrowed:
// the caller must keep it alive until the task is done, as the paging coroutines do by awaiting
// it.
QCoro::Task<ruv_web3::HttpResponse> getJson(QNetworkAccessManager* client, QUrl url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-type", "application/json");
    request.setRawHeader("User-Agent", getUserAgent().toUtf8());
    co_return co_await ruv_web3::sendHttpRequest(client, "GET", request);
}

void logSkipped(const QStringList& errors)
{
    for (const QString& error : errors)
        logPrint(QStringLiteral("[ruvscan] entry skipped : ") + error);
}

// Whether the listing goes on after a page that listed `listed` entries.
bool hasMorePages(int listed, int pageSize, int page, std::optional<qint64> totalPages)
{
    if (listed <= 0)
        return false;
    // With a page size of 100, a page of 100 entries goes on even if no total is known; one of 40
    // goes on only while the total names a later page, so page 1 of 3 continues and page 3 of 3
    // ends.
    return listed >= pageSize || (totalPages && page < *totalPages);
}

// Closes the client, so it must be the last step of a call: no request can be sent with this state
// afterwards.
QJsonObject bridgeResult(CallState& state)
{
    // Taken before the client is closed and the JSON is built, so neither counts as working time.
    const qint64 endMicros = nowMicros();
    state.client.reset();
    QJsonArray txs;
    for (const MainTxContent& record : state.records)
        txs.append(record.toJson().toJsonValue());
    // Each stamp is cut to milliseconds before the subtraction: from 1999 to 2001 microseconds
    // gives 2 - 1 = 1 ms.
    const qint64 workingMs = endMicros / 1000 - state.startMicros / 1000;
    return QJsonObject{{QStringLiteral("count"), static_cast<qint64>(state.records.size())},
                       {QStringLiteral("working_time"), QString::number(workingMs) + QStringLiteral(" ms")},
                       {QStringLiteral("request_count"), state.requestCount},
                       {QStringLiteral("txs"), txs}};
}

QCoro::Task<QJsonObject> mainTxHandle(bool testnet, ClientRequest request)
{
    const NetworkChannel channel = testnet ? NetworkChannel::testNet : NetworkChannel::mainNet;
    CallState state(request);
    for (int page = 1; page <= state.pageLimit && !state.stop; ++page) {
        const ruv_web3::HttpResponse reply =
            co_await getJson(state.client.get(), MainTxsRequest(request.ruvId(), page).toRequestUrl(channel));
        ++state.requestCount;
        if (reply.statusCode != 200)
            break; // a later page would leave a hole behind the one missed
        QStringList skipped;
        int listed = 0;
        const ruv_web3::json_read::ParsedObject body =
            ruv_web3::json_read::parseObjectKeepingKinds(reply.bodyBytes);
        const MainTxsResponse txs = MainTxsResponse::fromJson(body.object, &skipped, &listed, body.fractions);
        logSkipped(skipped);
        for (const MainTxContent& record : txs.content()) {
            // hash() rewrites reward entries into an id made from their block, so latestHash must
            // hold that same form to match. The matching record is not added, and with the newest
            // listed first, those behind it are older still.
            if (state.isLatest(record.hash())) {
                state.stop = true;
                break;
            }
            state.records.append(record);
        }
        // Kept optional: without a total, only a full page leads to another one.
        const auto totalPages =
            ruv_web3::json_read::optInteger(body.object, QStringLiteral("totalPages"), body.fractions);
        // `listed` counts the raw entries, skipped ones included, so unreadable entries do not
        // make a full page look short.
        if (!hasMorePages(listed, request.size(), page, totalPages))
            break;
    }
    co_return bridgeResult(state);
}

// Each listed transfer costs a request of its own on top of the page: a page of 100 new transfers
// takes 101 requests. The records come from those replies; the transfer itself supplies only the
// hash.
QCoro::Task<QJsonObject> qtk2xTxHandle(ClientRequest request, bool testnet)
{
    const NetworkChannel channel = testnet ? NetworkChannel::testNet : NetworkChannel::mainNet;
    CallState state(request);
    const QString contract = request.qtkAddress().value_or(QString());
    for (int page = 1; page <= state.pageLimit && !state.stop; ++page) {
        const ruv_web3::HttpResponse reply = co_await getJson(
            state.client.get(), Qtk2xTxsRequest(page, contract, request.ruvId()).toRequestUrl(channel));
        ++state.requestCount;
        if (reply.statusCode != 200)
            break;
        QStringList skipped;
        int listed = 0;
        const ruv_web3::json_read::ParsedObject body =
            ruv_web3::json_read::parseObjectKeepingKinds(reply.bodyBytes);
        const Qtk2xTxsResponse transfers =
            Qtk2xTxsResponse::fromJson(body.object, &skipped, &listed, body.fractions);
        logSkipped(skipped);
        for (const Qtk2xTxContent& transfer : transfers.content()) {
            const QString hash = transfer.txHash();
            // Tested before the hash is fetched, so reaching the known transaction costs no
            // further request.
            if (state.isLatest(hash)) {
                state.stop = true;
                break;
            }
            // The hash comes from the explorer and becomes part of the next URL's path.
            if (!outside_text::isHexValue(hash)) {
                logPrint(QStringLiteral("[ruvscan] transfer skipped, its hash is not hex : ") + hash);
                continue;
            }
            const ruv_web3::HttpResponse txReply =
                co_await getJson(state.client.get(), MainTxRequest(hash).toRequestUrl(channel));
            ++state.requestCount;
            // Only this transfer is dropped; the ones after it are still fetched, unlike after a
            // failed page.
            if (txReply.statusCode != 200)
                continue;
            // Covers one transaction reply, so an unreadable one costs a single record. Transport
            // errors are not caught here and end the whole call.
            try {
                const ruv_web3::json_read::ParsedObject tx =
                    ruv_web3::json_read::parseObjectKeepingKinds(txReply.bodyBytes);
                state.records.append(MainTxContent::fromJson(tx.object, tx.fractions));
            } catch (const ruv_web3::TypeError& error) {
                logSkipped({QString::fromStdString(error.what())});
            }
        }
        if (!hasMorePages(listed, request.size(), page, transfers.totalPages()))
            break;
    }
    co_return bridgeResult(state);
}

} // namespace

QCoro::Task<bool> hasMainTransaction(QString hash, bool testnet)
{
    const ruv_web3::HttpResponse reply =
        co_await getJson(nullptr, MainTxRequest(hash).toRequestUrl(testnet ? NetworkChannel::testNet
                                                                           : NetworkChannel::mainNet));
    logPrint(QStringLiteral("[ruvscan] transaction %1 : %2").arg(hash).arg(reply.statusCode));
    if (reply.statusCode == 200)
        co_return true;
    // Only 404 means the transaction is unknown. A status such as 500 says nothing about it and
    // must not be read as false.
    if (reply.statusCode == 404)
        co_return false;
    throw std::runtime_error(QStringLiteral("the explorer answered %1").arg(reply.statusCode).toStdString());
}

QCoro::Task<QJsonObject> apiHandle(ClientRequest request, bool testnet)
{
    // An absent address and an empty one are treated alike.
    const bool noQtkAddress = !request.qtkAddress() || request.qtkAddress()->isEmpty();
    if (request.type() == QLatin1String("RUV")) {
        if (!noQtkAddress)
            throw ParameterException(QStringLiteral("type is RUV, but not empty 'qtkAddress' parameter."),
                                     QStringLiteral("type이 RUV인 경우 qtkAddress가 비어있어야 합니다."));
        co_return co_await mainTxHandle(testnet, std::move(request));
    }
    if (request.type() == QLatin1String("QTK")) {
        if (noQtkAddress)
            throw ParameterException(QStringLiteral("type is QTK, but empty 'qtkAddress' parameter."),
                                     QStringLiteral("type이 QTK인 경우 qtkAddress가 비어있으면 안됩니다."));
        std::exception_ptr failure;
        try {
            // The await has to stay inside the try: it is what raises the coroutine's failure
            // here, where it can be logged.
            co_return co_await qtk2xTxHandle(std::move(request), testnet);
        } catch (const std::exception& error) {
            logPrint(QString::fromStdString(error.what()));
            failure = std::current_exception();
        }
        // Rethrows the very exception that was caught, so callers can still tell a TypeError from
        // a transport error.
        std::rethrow_exception(failure);
    }
    // Types are compared with their case, so "qtk" ends up here as well.
    throw NotSupportException(QStringLiteral("not support operation."),
                              QStringLiteral("지원하지 않는 요청입니다."));
}
