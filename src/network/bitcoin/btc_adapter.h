#pragma once

#include <functional>
#include <optional>
#include <stdexcept>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "network/bitcoin/btc_models.h"
#include "ruv_web3/core/http_client.h"

// Adapters to the Bitcoin data provider (balances, address histories, unspent
// outputs, pushes) and to the fee-recommendation service. Callers get neutral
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

// Where the adapters send their requests: the Bitcoin members of the loaded
// endpoint list (see network/api_list.h), read at every call.
namespace BTCAdapterSettings {
// Base URL of the data provider.
QString providerBaseUrl();
// Base URL of the fee-recommendation service.
QString feeBaseUrl();
// The provider API token for pushes, when the endpoint asset names one.
std::optional<QString> providerToken();
} // namespace BTCAdapterSettings

class BTCAdapter {
public:
    // The least spacing between the starts of two throttled reads.
    static constexpr qint64 _callLimit = 300;

    // The throttled read: waits (without blocking) until 300 ms have passed since
    // the last throttled read was sent, then sends a GET on a fresh client.
    // Yields the reply whatever its status.
    static QCoro::Task<ruv_web3::HttpResponse> get(QString uri);

    // "main" on the main network, "test3" on every other.
    static QString networkSegment();

    // When the last throttled read was sent (ms since the epoch; 0 before any).
    static qint64 recentlyRequest();

    // For tests: the wall clock in ms (nullptr restores it) and a fresh throttle.
    static void setClockForTesting(std::function<qint64()> clock);
    static void resetThrottleForTesting();
};

struct BTCAdapterBalance {
    // None (and no failure) when the provider answers anything but 200.
    static QCoro::Task<std::optional<BTCBalance>> getBalance(QString address);
};

struct BTCAdapterTransactions {
    // One page: transactions the provider holds beyond it (hasMore) are not fetched.
    static QCoro::Task<BTCAddress> getAddressInfo(QString address);
};

struct BTCAdapterUnspent {
    static QCoro::Task<QList<BTCTxUnspent>> getUnspents(QString address);
};

struct BTCAdapterPush {
    // Yields the transaction hash the provider names (64 hex digits); any other
    // answer throws APINotResponding with the reply body and status. Sent once, on
    // a connection of its own (ruv_web3::withoutResend): a connection that fails
    // throws ruv_web3::HttpTransportException.
    static QCoro::Task<QString> pushRawTransaction(QByteArray rawTransaction);
    // Whether the provider knows the transaction (also one not yet in a block):
    // true on 200, false on 404; any other answer throws APINotResponding.
    static QCoro::Task<bool> hasTransaction(QString hash);
};

struct BTCAdapterFees {
    // The service's rates on 200, else the fixed 30 / 20 / 10 sat/byte.
    static QCoro::Task<BTCFeesRecommended> getFeesRecommended();
};

} // namespace btc
