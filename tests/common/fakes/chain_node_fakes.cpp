/*
 * Answers JSON-RPC calls from a table filled beforehand, serves Bitcoin balance paths from a
 * second table, and builds the hex results an eth_call returns. The node's setters and its lookup
 * share one key builder, so an answer is found only under the same method and argument text. A
 * call is logged first, then looked up by its full key, then by its method alone.
 */
#include "common/fakes/chain_node_fakes.h"

#include <QJsonArray>
#include <QRegularExpression>

#include "ruv_web3/eth/erc_types.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

namespace fakes {

namespace {

QString answerKey(const QString& method, const QString& key)
{
    return method + QLatin1Char('|') + key;
}

// Only the first 10 characters of an eth_call's data count, "0x" plus the 8 digits of the
// selector, so calls that differ only in encoded arguments share one answer. An absent or
// non-string first parameter yields the empty key.
QString keyOf(const QString& method, const QJsonArray& params)
{
    if (method == QLatin1String("eth_call")) {
        const QJsonObject call = params.at(0).toObject();
        return FakeChainNode::ethCallKey(call.value("to").toString(), call.value("data").toString().left(10));
    }
    return params.at(0).toString();
}

} // namespace

void FakeChainNode::setResult(const QString& method, const QString& key, const QJsonValue& result)
{
    // Exactly one of the two optionals is set, here and in setError; handle() relies on this when
    // it dereferences the result. A later call for the same key replaces the earlier answer.
    m_answers[answerKey(method, key)] = Answer{result, std::nullopt};
}

void FakeChainNode::setError(const QString& method, const QString& key, qint64 code, const QString& message)
{
    m_answers[answerKey(method, key)] =
        Answer{std::nullopt, QJsonObject{{"code", code}, {"message", message}}};
}

int FakeChainNode::callCount(const QString& method) const
{
    int count = 0;
    for (const QJsonObject& call : m_calls)
        count += call.value("method").toString() == method ? 1 : 0;
    return count;
}

QString FakeChainNode::ethCallKey(const QString& to, const QString& selector)
{
    // Lower case on both sides lets a mixed-case checksum address match.
    return to.toLower() + QLatin1Char('/') + selector.toLower();
}

Reply FakeChainNode::handle(const Request& request)
{
    const QJsonObject call = request.json();
    m_calls.append(call);
    const QString method = call.value("method").toString();
    QJsonObject envelope{{"jsonrpc", "2.0"}, {"id", call.value("id")}};

    auto found = m_answers.find(answerKey(method, keyOf(method, call.value("params").toArray())));
    // The catch-all answer is tried only after the specific one, so a specific error wins over a
    // general result.
    if (found == m_answers.end())
        found = m_answers.find(answerKey(method, QString()));
    if (found == m_answers.end())
        envelope.insert("error", QJsonObject{{"code", -32601}, {"message", "method not found"}});
    else if (found->second.error)
        envelope.insert("error", *found->second.error);
    else
        envelope.insert("result", *found->second.result);
    Reply reply = Reply::json(envelope);
    reply.delayMs = m_delayMs;
    return reply;
}

void FakeBitcoinProvider::setBalance(const QString& address, qint64 balance, qint64 unconfirmedBalance)
{
    m_balances[address] = Reply::json(QJsonObject{{"address", address},
                                                  {"balance", balance},
                                                  {"unconfirmed_balance", unconfirmedBalance},
                                                  {"final_balance", balance + unconfirmedBalance}});
}

Reply FakeBitcoinProvider::handle(const Request& request)
{
    // The network segment must match but is not part of the table key: an address has the same
    // answer under main and test3.
    static const QRegularExpression path(QStringLiteral("^/v1/btc/(main|test3)/addrs/([^/]+)/balance$"));
    const auto match = path.match(request.path);
    const auto found = match.hasMatch() ? m_balances.find(match.captured(2)) : m_balances.end();
    Reply reply = found != m_balances.end() ? found->second : FakeHttpServer::handle(request);
    reply.delayMs = m_delayMs;
    return reply;
}

QString selectorOf(const QString& signature)
{
    // For "decimals()" this gives 0x313ce567.
    return QStringLiteral("0x") + ruv_web3::hexEncode(Tandrel_Hash::keccak_256(signature.toUtf8()).left(4));
}

QString abiWordResult(const ruv_web3::BigInt& value)
{
    return QStringLiteral("0x") + ruv_web3::hexEncode(ruv_web3::padLeft(ruv_web3::bigIntBytes(value), 32));
}

QString abiStringResult(const QByteArray& text)
{
    // The first word holds 32, the byte offset at which the string's own encoding starts, as the
    // ABI lays out a dynamic return value.
    const QByteArray data =
        ruv_web3::padLeft(ruv_web3::intBytes(32), 32) + ruv_web3::eth::Utf8String::fromBytes(text)->encoded();
    return QStringLiteral("0x") + ruv_web3::hexEncode(data);
}

} // namespace fakes
