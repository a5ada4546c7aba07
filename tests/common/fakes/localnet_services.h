#pragma once

// The stand-in services of a local network, on 127.0.0.1, backed by ledgers that
// check what is pushed:
//   gateway      "/v1/rpc/nodes" and the JSON-RPC node "/v1/rpc/node/1"
//                (ruv_, citizen_, qtk_, bgw_ methods) on the platform ledger,
//                which holds one QTK-20 token (PQT)
//   service      "/init" and "/coinlist"
//   ca           "/ca/v1/citizenInfo": POST registers a citizen and funds it from
//                the faucet with RUV and PQT (a key registered already gets 409
//                "already registered"); GET "?publicKeyHash=" finds a key's RuvID
//   explorer     "/main/txs", "/main/txs/<hash>", "/qtk-20/<contract>/txs"
//   account      the Etherscan-style account API (txlist, tokentx), fed with
//                recordEthereumTx() / recordTokenTransfer()
//   bitcoin      "/v1/btc/<main|test3>/addrs/<a>[/balance|/full]", "/txs/push",
//                "/txs/<id>" on the Bitcoin ledger; an address seen for the first
//                time is funded from the faucet
//   fees         "/api/v1/fees/recommended"
//   market       "/api/v3/coins/markets" with fixed prices
// The Ethereum JSON-RPC node is not one of them: it is a real one (ganache),
// whose URL and token contract are given with setEthereum().

#include <memory>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include "common/fakes/btc_ledger.h"
#include "common/fakes/explorer_fakes.h"
#include "common/fakes/fake_http_server.h"
#include "common/fakes/platform_service_fakes.h"
#include "common/fakes/ruv_ledger.h"
#include "config/network_type.h"
#include "ruv_web3/crypto/ec_key_pair.h"

namespace fakes {

// A server whose paths without a handler of their own go to `fallback`.
class RoutedServer : public FakeHttpServer {
public:
    Handler fallback;

protected:
    Reply handle(const Request& request) override
    {
        return fallback ? fallback(request) : FakeHttpServer::handle(request);
    }
};

class LocalnetServices {
public:
    // Chain id of the platform ledger.
    static constexpr qint64 kPlatformChainId = kLocalNetChainId;
    // What the faucet gives: RUV and PQT, the QTK-20 token of the platform
    // ledger (smallest units, 18 decimals), to a new citizen; satoshi to a new
    // Bitcoin address.
    static const ruv_web3::BigInt kFaucetRuv;
    static const ruv_web3::BigInt kFaucetQtk;
    static constexpr qint64 kFaucetSatoshi = 50'000'000;

    struct Options {
        quint16 firstPort =
            0; // 0: ephemeral ports; otherwise the services take firstPort, firstPort + 1, ...
        bool recordRequests = false; // keep every request (for tests)
    };

    LocalnetServices();
    explicit LocalnetServices(const Options& options);
    ~LocalnetServices();

    // The Ethereum node and the ERC-20 token deployed on it ("0x" and 40 hex
    // digits); the token joins the coin list.
    void setEthereum(const QString& rpcUrl, const QString& tokenContract, qint64 chainId);

    // An Ethereum transaction in the account API's "txlist" form, and a token
    // transfer in its "tokentx" form; listed for sender and recipient.
    void recordEthereumTx(const QJsonObject& item);
    void recordTokenTransfer(const QJsonObject& item);

    // The endpoint asset of the services: the file Pexlo reads on the local network.
    QJsonObject endpointAsset() const;
    // "name  url" lines of where everything listens.
    QStringList describe() const;

    RuvLedger& platform() { return m_platform; }
    BtcLedger& bitcoinLedger() { return m_bitcoin; }
    const QString& faucetRuvId() const { return m_faucetRuvId; }
    QString faucetBitcoinAddress() const;

    FakeHttpServer& gateway() { return m_gateway; }
    FakeServiceApi& service() { return m_service; }
    FakeHttpServer& ca() { return m_ca; }
    FakeHttpServer& explorer() { return m_explorer; }
    FakeAccountApi& account() { return m_account; }
    FakeHttpServer& bitcoin() { return m_bitcoinApi; }
    FakeHttpServer& fees() { return m_fees; }
    FakeMarketData& market() { return m_market; }

    // The coin list the service answers.
    QJsonArray coinList() const;

private:
    Reply nodeCall(const Request& request);
    Reply registerCitizen(const Request& request);
    Reply explorerCall(const Request& request);
    Reply bitcoinCall(const Request& request);
    void fundBitcoin(const QString& address);

    RuvLedger m_platform;
    BtcLedger m_bitcoin;
    ruv_web3::ECKeyPair m_faucetKey;
    QString m_faucetRuvId;
    QString m_ethereumRpc;
    QString m_tokenContract;
    qint64 m_ethereumChainId = 0;
    qint64 m_citizens = 0;
    // The keys the CA registered ("0x" + lowercase hash -> RuvID).
    QMap<QString, QString> m_caRegistered;

    FakeHttpServer m_gateway;
    FakeServiceApi m_service;
    FakeHttpServer m_ca;
    RoutedServer m_explorer;
    FakeAccountApi m_account;
    RoutedServer m_bitcoinApi;
    FakeHttpServer m_fees;
    FakeMarketData m_market;
};

} // namespace fakes
