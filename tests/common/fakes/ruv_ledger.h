#pragma once

// An in-memory ledger of the platform chain: citizens with their account key
// hashes, coin balances and nonces, QTK-20 token contracts with their holdings,
// and the list of applied transactions. A pushed raw transaction is applied only
// when its signature recovers the sender's registered key for this chain, its
// nonce is the sender's next one, and the sender holds value + gasPrice ×
// gasLimit; the fee is gasPrice × gasLimit. A transaction of type 1 to a token
// contract carries a QTK-20 TRANSFER payload: it is applied when its gas limit
// covers the payload's gas and the sender holds the amount of the token. The
// explorer and the JSON-RPC node of the local network read it.

#include <map>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "ruv_web3/utils/big_int.h"

namespace ruv_web3 {
class ECKeyPair;
}

namespace fakes {

// A refused transaction or request; `code` is the JSON-RPC error code.
class LedgerError : public std::runtime_error {
public:
    LedgerError(qint64 code, const QString& message)
        : std::runtime_error(message.toStdString()), code(code), message(message)
    {
    }
    qint64 code;
    QString message;
};

class RuvLedger {
public:
    struct Account {
        QString ruvId;      // "0x" and 20 lowercase hex digits
        QByteArray keyHash; // 20 bytes; empty for an account nobody registered
        QString country = QStringLiteral("0x");
        ruv_web3::BigInt balance = 0;
        ruv_web3::BigInt nonce = 0; // transactions sent
    };

    // A QTK-20 token contract: its record and the holdings of its accounts.
    struct Token {
        QString contract; // "0x" and 20 lowercase hex digits
        QString name;
        QString symbol;
        QString owner; // creator and owner
        ruv_web3::BigInt total = 0;
        std::map<QString, ruv_web3::BigInt> holdings;
    };

    RuvLedger(qint64 chainId, qint64 forkId, QString nodeRuvId);

    qint64 chainId() const { return m_chainId; }
    qint64 forkId() const { return m_forkId; }
    const QString& nodeRuvId() const { return m_nodeRuvId; }

    // A new citizen account for the key hash (20 bytes): its RuvID, a new citizen
    // id followed by the account number 0001. Throws LedgerError for a key hash
    // that is not 20 bytes.
    QString registerCitizen(const QByteArray& keyHash, const QString& country = QStringLiteral("0x"));
    // Adds coins out of nothing (the genesis of a faucet).
    void mint(const QString& ruvId, const ruv_web3::BigInt& amount);

    // Checks and applies a signed raw transaction (the ten fields, v, r, s);
    // yields its hash, "0x" and the SHA3-256 of the raw bytes. Throws LedgerError
    // and changes nothing when it is refused.
    QString apply(const QByteArray& rawTransaction);

    // A transfer signed by `key` from `from` (the faucet's own sends).
    QString transfer(const ruv_web3::ECKeyPair& key, const QString& from, const QString& to,
                     const ruv_web3::BigInt& value);

    // A QTK-20 token at `contract` whose whole supply `total` (smallest unit, 18
    // decimals) `owner` holds. Throws LedgerError for an address that is no RuvID
    // or already in use.
    void createToken(const QString& contract, const QString& name, const QString& symbol,
                     const QString& owner, const ruv_web3::BigInt& total);
    // A token TRANSFER signed by `key` from `from` (the faucet's own sends).
    QString transferToken(const ruv_web3::ECKeyPair& key, const QString& from, const QString& contract,
                          const QString& to, const ruv_web3::BigInt& amount);
    // The token at `contract` (any letter case, with or without "0x"); none when
    // there is no token there.
    const Token* token(const QString& contract) const;
    ruv_web3::BigInt tokenBalance(const QString& contract, const QString& ruvId) const;
    // What qtk_getContract and qtk_getContractAccount answer; none for an unknown
    // contract.
    std::optional<QJsonObject> contractRecord(const QString& contract) const;
    std::optional<QJsonObject> contractAccountRecord(const QString& contract, const QString& ruvId) const;
    // The explorer's transfer records of a token that an account sent or
    // received, newest first.
    QList<QJsonObject> tokenTransfers(const QString& contract, const QString& ruvId) const;

    std::optional<Account> account(const QString& ruvId) const;
    ruv_web3::BigInt balance(const QString& ruvId) const;
    ruv_web3::BigInt nonce(const QString& ruvId) const;

    // The explorer records of an account's transactions, newest first.
    QList<QJsonObject> history(const QString& ruvId) const;
    // The explorer record of one transaction.
    std::optional<QJsonObject> transaction(const QString& hash) const;
    qint64 blockNumber() const { return m_records.size(); }

    // The platform gas price and the gas of a plain transfer.
    static ruv_web3::BigInt gasPrice();
    static constexpr qint64 kTransferGas = 49000;

    // "0x" and the lowercase 20 hex digits of a RuvID in any letter case, or
    // none when it is no RuvID.
    static std::optional<QString> normalRuvId(const QString& text);
    // The account key hash of an uncompressed public key (04 X Y).
    static QByteArray keyHashOf(const QByteArray& publicKey);
    // amount / 10^decimals as a plain decimal text ("1.5", "0", "12").
    static QString decimalText(const ruv_web3::BigInt& amount, int decimals);

private:
    Account& accountFor(const QString& ruvId);
    Token* tokenAt(const QString& contract);

    qint64 m_chainId;
    qint64 m_forkId;
    QString m_nodeRuvId;
    quint64 m_nextCitizen = 0x100;
    std::map<QString, Account> m_accounts;
    QList<QJsonObject> m_records; // applied transactions, oldest first
    std::map<QString, qsizetype> m_byHash;
    std::map<QString, Token> m_tokens;
    QList<QJsonObject> m_transfers; // applied token transfers, oldest first
};

} // namespace fakes
