#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/json_rpc_transport.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/core/response/ruv_responses.h"
#include "ruv_web3/utils/log_print.h"

class QNetworkAccessManager;

namespace ruv_web3 {

// Posts one call to a Ruvelant node; log lines go to the Ruvelant gate.
QCoro::Task<QString> postRequest(QUrl uri, QString method, OrderedJson params, QNetworkAccessManager* client);

// A method group of one Ruvelant service: its calls log to the Ruvelant gate.
using ServiceAPI = JsonRpcMethodGroup<&ruv_web3::logPrint>;

// ruv_ methods: balances, deposits, nonces, pushes and read-only calls.
class RuvAPI : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
    // The call object has from, to, gas, gasPrice, value, data and type, in that order.
    QCoro::Task<CallResponse> call(const QString& from, const QString& to, const QByteArray& data) const;
    QCoro::Task<SendTransactionResponse> sendRawTransaction(const QByteArray& signedTransaction) const;
    QCoro::Task<GetTransactionCountResponse> getTransactionCount(const QString& account) const;
    QCoro::Task<GetBalanceResponse> getBalance(const QString& account) const;
    QCoro::Task<GetDepositResponse> getDeposit(const QString& account) const;
};

// citizen_ methods: the identity record of a RuvID.
class CitizenAPI : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
    QCoro::Task<GetCitizenResponse> getCitizenByRuvID(const QString& ruvId) const;
};

// qtk_ methods: token contracts and their accounts.
class QtkAPI : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
    QCoro::Task<GetContractResponse> getContract(const QString& contract) const;
    QCoro::Task<GetContractAccountResponse> getContractAccount(const QString& contract,
                                                               const QString& ruvId) const;
};

// bgw_ methods: what a signer needs for a transaction.
class BgwAPI : public ServiceAPI {
public:
    using ServiceAPI::ServiceAPI;
    QCoro::Task<GetMaterialsResponse> getMaterials(const QString& ruvId) const;
};

// The client of one Ruvelant node's JSON-RPC endpoint (see JsonRpcEndpoint).
class Web3Service : public JsonRpcEndpoint {
public:
    Web3Service(QString nodeUri, QString nodeRuvId);

    const QString nodeRuvId;

    const RuvAPI& ruv() const { return m_ruv; }
    const CitizenAPI& citizen() const { return m_citizen; }
    const QtkAPI& qtk() const { return m_qtk; }
    const BgwAPI& bgw() const { return m_bgw; }

private:
    RuvAPI m_ruv{this};
    CitizenAPI m_citizen{this};
    QtkAPI m_qtk{this};
    BgwAPI m_bgw{this};
};

} // namespace ruv_web3
