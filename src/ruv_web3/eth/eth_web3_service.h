#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/json_rpc_transport.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/eth/eth_responses.h"
#include "ruv_web3/utils/log_print.h"

class QNetworkAccessManager;

namespace ruv_web3::eth {

// Posts one call to an Ethereum node; log lines go to the Ethereum gate.
QCoro::Task<QString> postRequest(QUrl uri, QString method, OrderedJson params, QNetworkAccessManager* client);

// A method group of one Ethereum service: its calls log to the Ethereum gate.
using ServiceAPI = JsonRpcMethodGroup<&ruv_web3::eth::logPrint>;

// eth_ methods for balances, nonces, gas, read-only calls and pushes. Addresses are
// "0x" texts, sent unchanged; block tags are "latest" except for the nonce.
class EthAPI : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
    // Call object members in the order to, from, data.
    QCoro::Task<EstimateResponse> estimateGas(const QString& to, const QByteArray& data,
                                              const QString& from) const;
    QCoro::Task<SendTransactionResponse> sendRawTransaction(const QByteArray& signedTransaction) const;
    QCoro::Task<GetTransactionCountResponse> getTransactionCount(const QString& address) const;
    QCoro::Task<GetGasPriceResponse> gasPrice() const;
    QCoro::Task<GetBalanceResponse> getBalance(const QString& address) const;
    // Call object members in the order from, to, data; absent data is sent as "0x".
    QCoro::Task<CallResponse> call(const QString& from, const QString& to,
                                   const std::optional<QByteArray>& data) const;
};

// Groups without operations of their own.
class Web3API : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
};
class NetAPI : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
};

// The client of one Ethereum JSON-RPC endpoint (see JsonRpcEndpoint).
class Web3Service : public JsonRpcEndpoint {
public:
    explicit Web3Service(QString nodeUri);

    const EthAPI& eth() const { return m_eth; }

private:
    EthAPI m_eth{this};
    Web3API m_web3{this};
    NetAPI m_net{this};
};

} // namespace ruv_web3::eth
