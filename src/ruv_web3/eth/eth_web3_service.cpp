/*
 * Turns typed arguments into the ordered parameter lists of Ethereum JSON-RPC calls and hands them
 * to the method group's send or sendOnce, which yield the typed responses. Byte arguments become
 * hex text here, while addresses and senders pass through as given. postRequest takes another
 * path: it calls the transport directly and gives back its text.
 */
#include "ruv_web3/eth/eth_web3_service.h"

#include "ruv_web3/core/json_rpc_transport.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/log_print.h"

namespace ruv_web3::eth {
namespace {
const QString kLatest = QStringLiteral("latest");

// Two hex digits a byte after the prefix: the bytes 12 34 give "0x1234", and no bytes give a bare
// "0x".
QString hexData(const QByteArray& bytes)
{
    return QStringLiteral("0x") + hexEncode(bytes);
}
} // namespace

QCoro::Task<QString> postRequest(QUrl uri, QString method, OrderedJson params, QNetworkAccessManager* client)
{
    return postJsonRpc(std::move(uri), std::move(method), std::move(params), client,
                       &ruv_web3::eth::logPrint);
}

Web3Service::Web3Service(QString nodeUri_) : JsonRpcEndpoint(std::move(nodeUri_)) {}

QCoro::Task<EstimateResponse> EthAPI::estimateGas(const QString& to, const QByteArray& data,
                                                  const QString& from) const
{
    // The sender is part of the question because execution can depend on it: a token transfer from
    // an account without tokens reverts instead of yielding an estimate.
    const OrderedJson callObject = OrderedJson::object({
        {QStringLiteral("to"), to},
        {QStringLiteral("from"), from},
        {QStringLiteral("data"), hexData(data)},
    });
    return send<EstimateResponse>(QStringLiteral("eth_estimateGas"),
                                  OrderedJson::array({callObject, kLatest}));
}

QCoro::Task<SendTransactionResponse> EthAPI::sendRawTransaction(const QByteArray& signedTransaction) const
{
    // A push is sent once: a lost reply is settled by the caller, never by sending again.
    return sendOnce<SendTransactionResponse>(QStringLiteral("eth_sendRawTransaction"),
                                             OrderedJson::array({hexData(signedTransaction)}));
}

QCoro::Task<GetTransactionCountResponse> EthAPI::getTransactionCount(const QString& address) const
{
    // Pending transactions count too: with 5 mined and 2 waiting the answer is 7, whereas "latest"
    // would give 5, a nonce that a waiting transaction already uses.
    return send<GetTransactionCountResponse>(QStringLiteral("eth_getTransactionCount"),
                                             OrderedJson::array({address, QStringLiteral("pending")}));
}

QCoro::Task<GetGasPriceResponse> EthAPI::gasPrice() const
{
    return send<GetGasPriceResponse>(QStringLiteral("eth_gasPrice"), OrderedJson::array());
}

QCoro::Task<GetBalanceResponse> EthAPI::getBalance(const QString& address) const
{
    return send<GetBalanceResponse>(QStringLiteral("eth_getBalance"), OrderedJson::array({address, kLatest}));
}

QCoro::Task<CallResponse> EthAPI::call(const QString& from, const QString& to,
                                       const std::optional<QByteArray>& data) const
{
    // Absent and empty data both come out as "0x", so the node sees the same call for either.
    const OrderedJson callObject = OrderedJson::object({
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("data"), data ? hexData(*data) : QStringLiteral("0x")},
    });
    return send<CallResponse>(QStringLiteral("eth_call"), OrderedJson::array({callObject, kLatest}));
}

} // namespace ruv_web3::eth
