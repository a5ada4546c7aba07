#pragma once

// A service that uses the wallet's external interface, for tests: one
// FakeHttpServer that serves
//   /scope     the two-step login: the first POST gets the service's signed
//              challenge, the second is checked by recovering the wallet's key from
//              its signature and gets a 64-hex-digit session token (and, when set,
//              the single and batch Vumo orders, encrypted for the session)
//   /pull      the encrypted transaction data of a delegated transaction
//   /endpoint  where signed transactions and bills are pushed
//   /callback  where the wallet reports the session and the transaction hash
// Each route records what came in (with its arrival time) and answers with a
// status that the test can switch (200, 202, 201, 500 ...).

#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "common/fakes/fake_http_server.h"
#include "ruv_web3/crypto/ec_key_pair.h"

namespace fakes {

struct TimedRequest {
    Request request;
    qint64 receivedMs = 0; // since the epoch
};

class FakeExtService : public FakeHttpServer {
public:
    FakeExtService();

    QString url(const QString& path) const { return baseUrl() + path; }

    // The service's identity: its key and RuvID (20 hex digits, no "0x").
    ruv_web3::ECKeyPair serviceKey{ruv_web3::ECKeyPair::generatePrivateKey()};
    QString serviceRuvId = QStringLiteral("00000000000005e10001");
    // Signs the first reply with this key instead (a service that is not who it says).
    std::optional<ruv_web3::ECKeyPair> impostorKey;
    // The key hash the second POST's signature must recover to (hex, no "0x");
    // empty accepts any signer.
    QString expectedWalletKeyHash;
    // The session token handed out.
    QString token = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

    // Orders handed over with the token: plain payloads, encrypted for the
    // wallet's RuvID at the second POST. `vumo` holds the other members.
    void setSingleVumo(const QJsonObject& vumo, const QByteArray& payload);
    void setMassVumo(const QJsonObject& vumo, const QList<QByteArray>& payloads);
    // The pull reply's data, encrypted for the wallet's RuvID.
    void setPullPayload(const QString& walletRuvId, const QByteArray& payload);
    void setPullRawData(const QString& hex) { m_pullRawData = hex; }

    int firstStatus = 200;
    int secondStatus = 200;
    int pullStatus = 200;
    int endpointStatus = 200;
    int callbackStatus = 200;
    // The endpoint's reply body when it accepts.
    QJsonObject endpointReply{
        {QStringLiteral("result"),
         QJsonObject{{QStringLiteral("reqNo"), 1}, {QStringLiteral("txHash"), QStringLiteral("0xab")}}}};
    // The service goes away 150 ms after it answered a push: later requests find no
    // server at its old port (a callback that cannot be delivered).
    bool closeAfterPush = false;
    // The second reply without a token, with this message.
    std::optional<QString> refuseWithMessage;

    // What each route received, oldest first.
    QList<TimedRequest> scopeRequests;
    QList<TimedRequest> pullRequests;
    QList<TimedRequest> endpointRequests;
    QList<TimedRequest> callbackRequests;
    // Whether the last second POST's signature recovered to the expected key.
    std::optional<bool> walletSignatureValid;

    // AES-256-CBC under the session key of the token and the wallet's RuvID, hex.
    QString encryptFor(const QString& walletRuvId, const QByteArray& payload) const;
    // The inverse, for a callback's "txhash".
    QByteArray decryptFrom(const QString& walletRuvId, const QString& hex) const;

    // The service's key hash as its citizen record names it (lowercase hex).
    QString serviceKeyHash() const;

private:
    Reply scope(const Request& request);

    QString m_serviceNonce;
    QJsonObject m_singleVumo;
    QByteArray m_singlePayload;
    bool m_hasSingle = false;
    QJsonObject m_massVumo;
    QList<QByteArray> m_massPayloads;
    bool m_hasMass = false;
    QString m_pullRawData;
    std::unique_ptr<QObject> m_guard = std::make_unique<QObject>();
};

// A signed Ruvelant transaction taken apart: its ten fields and the key that
// signed it for the chain and fork id.
struct SignedRuvTransaction {
    QList<QByteArray> fields; // from, nonce, gasPrice, gasLimit, to, value, data, type, (warrant), extra
    QList<QByteArray> warrantNodes;
    QByteArray signerKeyHash; // 20 bytes, SHA3-256 of the recovered key's X and Y
};
// Throws when the bytes are no signed transaction or no key recovers.
SignedRuvTransaction openSignedRuvTransaction(const QByteArray& raw, qint64 chainId, qint64 forkId);

} // namespace fakes
