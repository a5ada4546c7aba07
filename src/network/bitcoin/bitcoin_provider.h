#pragma once

#include <functional>
#include <optional>
#include <stdexcept>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "network/bitcoin/btc_models.h"
#include "ruv_web3/core/http_client.h"

// The client of the Bitcoin data provider (balances, address histories, unspent
// outputs, pushes) and of the fee-recommendation service. Callers get neutral
// records only. Reads from the data provider pass one throttle that keeps the
// starts of successive reads at least 300 ms apart.
namespace btc {

// The data provider or the fee service did not give a usable answer. `message`
// is the provider's reply body when there was one.
class APINotResponding : public std::runtime_error {
public:
    explicit APINotResponding(std::optional<QString> message = std::nullopt, int status = 0);

    std::optional<QString> message;
    // The HTTP status of the reply (0 when there was none to read).
    int status = 0;

    // "API not responding." and, for a non-empty message, " reason : " and it.
    QString toString() const;
};

// Where the provider sends its requests: the Bitcoin members of the endpoint list.
struct BitcoinEndpoints {
    // Base URL of the data provider.
    QString providerBaseUrl;
    // Base URL of the fee-recommendation service.
    QString feeBaseUrl;
    // The provider API token for pushes, when the endpoint asset names one.
    std::optional<QString> providerToken;
};

// The client of the Bitcoin data provider and of the fee-recommendation service.
// One object owns the throttle of its reads; the application makes one per
// engine and hands it to the jobs and flows that read or push Bitcoin.
// The Bitcoin members of the loaded endpoint list (see network/api_list.h).
BitcoinEndpoints loadedEndpoints();

class BitcoinProvider {
public:
    // The wall clock in ms since the epoch.
    using Clock = std::function<qint64()>;
    // The endpoints, asked at every request (the loaded list may change).
    using EndpointSource = std::function<BitcoinEndpoints()>;

    // The least spacing between the starts of two throttled reads.
    static constexpr qint64 _callLimit = 300;

    // An empty clock is the system's wall clock.
    explicit BitcoinProvider(EndpointSource endpoints, Clock clock = {});

    // The throttled read: waits (without blocking) until 300 ms have passed since
    // the last throttled read was sent, then sends a GET on a fresh client.
    // Yields the reply whatever its status.
    QCoro::Task<ruv_web3::HttpResponse> get(QString uri);

    // "main" on the main network, "test3" on every other.
    static QString networkSegment();

    // When the last throttled read was sent (ms since the epoch; 0 before any).
    qint64 recentlyRequest() const { return m_recentlyRequest; }

    // None (and no failure) when the provider answers anything but 200.
    QCoro::Task<std::optional<BTCBalance>> getBalance(QString address);

    // One page: transactions the provider holds beyond it (hasMore) are not fetched.
    QCoro::Task<BTCAddress> getAddressInfo(QString address);

    QCoro::Task<QList<BTCTxUnspent>> getUnspents(QString address);

    // Yields the transaction hash the provider names (64 hex digits); any other
    // answer throws APINotResponding with the reply body and status. Sent once, on
    // a connection of its own (ruv_web3::withoutResend): a connection that fails
    // throws ruv_web3::HttpTransportException.
    QCoro::Task<QString> pushRawTransaction(QByteArray rawTransaction);
    // Whether the provider knows the transaction (also one not yet in a block):
    // true on 200, false on 404; any other answer throws APINotResponding.
    QCoro::Task<bool> hasTransaction(QString hash);

    // The service's rates on 200, else the fixed 30 / 20 / 10 sat/byte.
    QCoro::Task<BTCFeesRecommended> getFeesRecommended();

private:
    qint64 clockNow() const;
    QString addressUrl(const QString& address, const QString& suffix) const;
    QCoro::Task<QJsonObject> addressReply(QString url, QString label);

    EndpointSource m_endpoints;
    Clock m_clock;
    qint64 m_recentlyRequest = 0;
};

} // namespace btc
