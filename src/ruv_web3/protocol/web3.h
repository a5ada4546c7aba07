#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/core/response/ruv_responses.h"

class QNetworkAccessManager;

namespace ruv_web3 {

// Posts one call to a Ruvelant node; log lines go to the Ruvelant gate.
QCoro::Task<QString> postRequest(QUrl uri, QString method, OrderedJson params,
                                 QNetworkAccessManager* client);

class Web3Service;

// A method group of one service; it reads the service's URL and client when a call
// starts, so a service opened later serves groups handed out earlier.
class ServiceAPI {
public:
    explicit ServiceAPI(Web3Service* service) : m_service(service) {}

protected:
    // Reads the service's URL and client before its first suspension (tasks start
    // at once), so the group is not touched once the request is on its way.
    template<typename Response>
    QCoro::Task<Response> send(QString method, OrderedJson params) const;

    Web3Service* m_service;
};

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

// The client of one Ruvelant node's JSON-RPC endpoint. Without open() every call
// goes through a one-shot HTTP client; between open() and close() through one
// reusable client. The service must outlive the calls started on it only until
// they have sent; closing or destroying it fails the calls still in flight.
class Web3Service {
public:
    Web3Service(QString nodeUri, QString nodeRuvId);
    ~Web3Service();
    Web3Service(const Web3Service&) = delete;
    Web3Service& operator=(const Web3Service&) = delete;

    const QString nodeUri;
    const QString nodeRuvId;

    QNetworkAccessManager* open();
    void close();
    QNetworkAccessManager* client() const { return m_client; }

    const RuvAPI& ruv() const { return m_ruv; }
    const CitizenAPI& citizen() const { return m_citizen; }
    const QtkAPI& qtk() const { return m_qtk; }
    const BgwAPI& bgw() const { return m_bgw; }

private:
    QNetworkAccessManager* m_client = nullptr;
    RuvAPI m_ruv{this};
    CitizenAPI m_citizen{this};
    QtkAPI m_qtk{this};
    BgwAPI m_bgw{this};
};

// The node URL parsed strictly; throws FormatException for a text that is no URL.
QUrl parseNodeUri(const QString& text);

template<typename Response>
QCoro::Task<Response> ServiceAPI::send(QString method, OrderedJson params) const
{
    const QUrl uri = parseNodeUri(m_service->nodeUri);
    QNetworkAccessManager* client = m_service->client();
    const QString body = co_await postRequest(uri, method, params, client);
    co_return Response::fromJsonString(body);
}

} // namespace ruv_web3
