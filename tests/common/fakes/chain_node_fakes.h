#pragma once

// A JSON-RPC node whose answers depend on the call's arguments, for the balance
// refresh: "eth_call" is answered by contract address and function selector,
// every other method by its first parameter. Unknown calls get -32601.

#include <map>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "common/fakes/fake_http_server.h"
#include "ruv_web3/utils/big_int.h"

namespace fakes {

class FakeChainNode : public FakeHttpServer {
public:
    // Answers for calls of `method` with `key`: an eth_call key is
    // ethCallKey(to, selector), any other the first parameter ("" answers every
    // call of the method that has no answer of its own).
    void setResult(const QString& method, const QString& key, const QJsonValue& result);
    void setError(const QString& method, const QString& key, qint64 code, const QString& message);
    // Every answer after this delay.
    void setReplyDelayMs(int ms) { m_delayMs = ms; }

    // The calls received, oldest first.
    const QList<QJsonObject>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // How many calls of `method` came.
    int callCount(const QString& method) const;

    static QString ethCallKey(const QString& to, const QString& selector);

protected:
    Reply handle(const Request& request) override;

private:
    struct Answer {
        std::optional<QJsonValue> result;
        std::optional<QJsonObject> error;
    };
    std::map<QString, Answer> m_answers; // "method|key"
    QList<QJsonObject> m_calls;
    int m_delayMs = 0;
};

// The Bitcoin data provider's balance call, "/v1/btc/<main|test3>/addrs/<address>/balance".
// Addresses without an answer get 404.
class FakeBitcoinProvider : public FakeHttpServer {
public:
    // {"address", "balance", "unconfirmed_balance", "final_balance"} with status 200.
    void setBalance(const QString& address, qint64 balance, qint64 unconfirmedBalance);
    void setBalanceReply(const QString& address, const Reply& reply) { m_balances[address] = reply; }
    void setReplyDelayMs(int ms) { m_delayMs = ms; }

protected:
    Reply handle(const Request& request) override;

private:
    std::map<QString, Reply> m_balances;
    int m_delayMs = 0;
};

// "0x" and the 4-byte selector of a function signature ("decimals()").
QString selectorOf(const QString& signature);
// eth_call results: one ABI word, and one ABI string.
QString abiWordResult(const ruv_web3::BigInt& value);
QString abiStringResult(const QByteArray& text);

} // namespace fakes
