#pragma once

// An in-memory Bitcoin ledger: a set of unspent outputs and the transactions
// that made them. A pushed legacy transaction is applied only when every input
// spends an unspent key-hash output, carries a SIGHASH_ALL signature that
// libsecp256k1 verifies for the key whose hash the output names, and the inputs
// cover the outputs. Every applied transaction is confirmed in a block of its own.
// Records come in the data provider's JSON forms (address, unspent outputs,
// transactions).

#include <map>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "common/fakes/ruv_ledger.h" // LedgerError

namespace ruv_web3 {
class ECKeyPair;
}

namespace fakes {

class BtcLedger {
public:
    // Addresses are written for the main network or the test network.
    explicit BtcLedger(bool mainNet);

    // A coinbase output of `value` satoshi to a key-hash address; yields the
    // transaction id.
    QString mint(const QString& address, qint64 value);

    // Checks and applies a raw transaction; yields its id (64 hex digits). Throws
    // LedgerError and changes nothing when it is refused.
    QString apply(const QByteArray& rawTransaction);

    // Pays `value` from the key-hash address of `key` (compressed key), change
    // back to it, with `fee` satoshi fee; signed by the wallet's own signer.
    QString pay(const ruv_web3::ECKeyPair& key, const QString& to, qint64 value, qint64 fee = 1000);

    qint64 balance(const QString& address) const;
    // "/addrs/<a>/balance", "/addrs/<a>/full" and "/addrs/<a>?unspentOnly=true".
    QJsonObject balanceRecord(const QString& address) const;
    QJsonObject fullRecord(const QString& address) const;
    QJsonObject unspentRecord(const QString& address) const;
    std::optional<QJsonObject> transaction(const QString& txId) const;
    bool knows(const QString& address) const;

    // The key-hash address of a compressed public key on this ledger's network.
    QString addressOf(const QByteArray& compressedPublicKey) const;

private:
    struct Output {
        qint64 value = 0;
        QByteArray script;
        QString address; // empty when the script pays no address we can name
        bool spent = false;
    };
    using OutPoint = std::pair<QString, quint32>; // transaction id (display order), index

    QString record(const QByteArray& raw, const QList<OutPoint>& spent, const QList<Output>& outputs,
                   qint64 fee);
    QString addressOfScript(const QByteArray& script) const;
    QByteArray lockingScript(const QString& address) const;
    qint64 sumFor(const QString& address, bool received) const;

    bool m_mainNet;
    std::map<OutPoint, Output> m_outputs;
    QList<QJsonObject> m_txs; // oldest first
    std::map<QString, qsizetype> m_byId;
    qint64 m_coinbaseCount = 0;
};

} // namespace fakes
