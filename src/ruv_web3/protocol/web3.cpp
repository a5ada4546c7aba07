/*
 * Builds the JSON-RPC calls to a Ruvelant node, grouped by method prefix, and passes them to the
 * shared sending templates, which yield typed responses. Parameters are positional, so their order
 * in each array is part of the call. Account and contract texts go out as given; only byte data is
 * turned into hex here.
 */
#include "ruv_web3/protocol/web3.h"

#include "ruv_web3/core/json_rpc_transport.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/log_print.h"

namespace ruv_web3 {
namespace {
const QString kLatest = QStringLiteral("latest");

// The prefix is added even to empty bytes, which become "0x".
QString hexData(const QByteArray& bytes)
{
    return QStringLiteral("0x") + hexEncode(bytes);
}
} // namespace

QCoro::Task<QString> postRequest(QUrl uri, QString method, OrderedJson params, QNetworkAccessManager* client)
{
    return postJsonRpc(std::move(uri), std::move(method), std::move(params), client, &ruv_web3::logPrint);
}

// The node's id is only stored, not used for the connection. Being const, it can be set nowhere
// but in this initializer list.
Web3Service::Web3Service(QString nodeUri_, QString nodeRuvId_)
    : JsonRpcEndpoint(std::move(nodeUri_)), nodeRuvId(std::move(nodeRuvId_))
{
}

QCoro::Task<CallResponse> RuvAPI::call(const QString& from, const QString& to, const QByteArray& data) const
{
    // Gas, price and value are fixed at zero: the call only reads, so it offers no fee and moves
    // no coins. A caller chooses just the two parties and the data.
    const OrderedJson callObject = OrderedJson::object({
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("gas"), QStringLiteral("0x0")},
        {QStringLiteral("gasPrice"), QStringLiteral("0x0")},
        {QStringLiteral("value"), QStringLiteral("0x0")},
        {QStringLiteral("data"), hexData(data)},
        {QStringLiteral("type"), QStringLiteral("0x1")},
    });
    return send<CallResponse>(QStringLiteral("ruv_call"), OrderedJson::array({callObject, kLatest}));
}

QCoro::Task<SendTransactionResponse> RuvAPI::sendRawTransaction(const QByteArray& signedTransaction) const
{
    // A push is sent once: a lost reply is settled by the caller, never by sending again.
    return sendOnce<SendTransactionResponse>(QStringLiteral("ruv_sendRawTransaction"),
                                             OrderedJson::array({hexData(signedTransaction)}));
}

QCoro::Task<GetTransactionCountResponse> RuvAPI::getTransactionCount(const QString& account) const
{
    // Waiting transactions are included, so several can be signed in a row: with nonces 0 to 4
    // mined and 5 waiting, the count is 6, the next one free.
    return send<GetTransactionCountResponse>(QStringLiteral("ruv_getTransactionCount"),
                                             OrderedJson::array({account, QStringLiteral("pending")}));
}

QCoro::Task<GetBalanceResponse> RuvAPI::getBalance(const QString& account) const
{
    return send<GetBalanceResponse>(QStringLiteral("ruv_getBalance"), OrderedJson::array({account, kLatest}));
}

QCoro::Task<GetDepositResponse> RuvAPI::getDeposit(const QString& account) const
{
    return send<GetDepositResponse>(QStringLiteral("ruv_getDeposit"), OrderedJson::array({account, kLatest}));
}

QCoro::Task<GetCitizenResponse> CitizenAPI::getCitizenByRuvID(const QString& ruvId) const
{
    // The block tag comes last, after the id, as in the other state reads here.
    return send<GetCitizenResponse>(QStringLiteral("citizen_getCitizenByRuvID"),
                                    OrderedJson::array({ruvId, kLatest}));
}

QCoro::Task<GetContractResponse> QtkAPI::getContract(const QString& contract) const
{
    return send<GetContractResponse>(QStringLiteral("qtk_getContract"),
                                     OrderedJson::array({contract, kLatest}));
}

QCoro::Task<GetContractAccountResponse> QtkAPI::getContractAccount(const QString& contract,
                                                                   const QString& ruvId) const
{
    // Contract first, then account: both are plain texts, so a swapped pair would compile and ask
    // about the wrong thing.
    return send<GetContractAccountResponse>(QStringLiteral("qtk_getContractAccount"),
                                            OrderedJson::array({contract, ruvId, kLatest}));
}

QCoro::Task<GetMaterialsResponse> BgwAPI::getMaterials(const QString& ruvId) const
{
    // The id is the sole parameter; this read, unlike the others in the file, names no block.
    return send<GetMaterialsResponse>(QStringLiteral("bgw_getMaterials"), OrderedJson::array({ruvId}));
}

} // namespace ruv_web3
