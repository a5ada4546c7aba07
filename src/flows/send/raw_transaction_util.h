#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "data/coin_service_info.h"
#include "network/api_list.h"
#include "network/bitcoin/btc_models.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"
#include "ruv_web3/utils/big_int.h"

namespace btc {
class BitcoinProvider;
}

class MemoryDb;
class PersonalizeDb;
struct UnsettledSendData;

// The numbers of a prepared transfer.
struct CalcResult {
    qint64 txType = 0;              // 0 plain transfer, 1 QTK token call
    ruv_web3::BigInt gasLimit = 0;  // gas limit (for Bitcoin the size in bytes)
    ruv_web3::BigInt value = 0;     // what the transaction itself carries (0 for tokens)
    std::optional<QByteArray> data; // QTK payload or ERC-20 call data

    // {"txType", "gasLimit", "value", "data"}: numbers as decimal text, data as
    // lowercase hex without "0x" ("" when absent).
    ruv_web3::OrderedJson toJson() const;
};

namespace send_flow {

// A push that the chain did not take: the node's error (as JSON text) or the
// provider's reply. Nothing was sent. Never carries a secret.
class PushRejected : public std::runtime_error {
public:
    explicit PushRejected(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A push that ended without a clear answer (no reply, a server error, or a
// refusal that may mean the node already has this very transaction) for a
// transaction the chain does not know yet: it may have been sent. `hash` is the
// transaction's own hash, computed before the push; `what()` the push's end.
class PushUnsettled : public std::runtime_error {
public:
    PushUnsettled(QString hash, const QString& reason)
        : std::runtime_error(reason.toStdString()), m_hash(std::move(hash))
    {
    }
    const QString& hash() const { return m_hash; }
    // What the transaction takes that another could take instead: the account's
    // nonce (platform, Ethereum) or the outputs it spends, "<txid>:<index>" (Bitcoin).
    const std::optional<QString>& nonce() const { return m_nonce; }
    const QStringList& inputs() const { return m_inputs; }
    void setSpent(std::optional<QString> nonce, QStringList inputs)
    {
        m_nonce = std::move(nonce);
        m_inputs = std::move(inputs);
    }

private:
    QString m_hash;
    std::optional<QString> m_nonce;
    QStringList m_inputs;
};

// The chain does not fit what is about to be signed (chain id of the node, key of
// the keystore); nothing was signed.
class SigningRefused : public std::runtime_error {
public:
    explicit SigningRefused(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The Bitcoin outputs do not cover amount + fee; nothing was pushed.
class InsufficientFunds : public std::runtime_error {
public:
    InsufficientFunds() : std::runtime_error("unspent balances is low.") {}
};

// An amount below the dust threshold of the recipient's address type: nodes would
// not relay the transaction, so nothing is signed. `minimum` is the least that
// address can be paid, in satoshi.
class AmountBelowDust : public std::runtime_error {
public:
    explicit AmountBelowDust(qint64 minimum)
        : std::runtime_error("amount below the dust threshold."), minimum(minimum)
    {
    }
    qint64 minimum;
};

// Whether a push answer is a transaction hash: 64 hex digits, after one optional "0x".
bool isTransactionHash(const QString& text);

// A transaction's own hash, as each chain names it: platform "0x" + SHA3-256 of
// the signed bytes; Ethereum "0x" + Keccak-256 of them; Bitcoin the double
// SHA-256 in display order, without "0x".
QString ruvTransactionHash(const QByteArray& signedTransaction);
QString ethTransactionHash(const QByteArray& signedTransaction);
QString btcTransactionHash(const QByteArray& signedTransaction);

// Whether a node's refusal may mean that it already has this very transaction
// (its nonce taken, its inputs spent, "already known"): then the chain is asked
// before the push counts as refused.
bool mayBeKnownRefusal(const QString& reason);
// Whether such a refusal says that what the transaction needs was taken (its
// nonce, its inputs): unless the chain knows the transaction's own hash, the
// push was refused, whether or not the chain could be asked.
bool isTakenRefusal(const QString& reason);

// The chain clients and stores a send uses. The application fills it from its
// registry and configuration (fromRegistry); tests hand in their fakes.
struct SendChainServices {
    // Any platform client, the Ethereum client ("not initialized." when missing).
    std::function<std::shared_ptr<ruv_web3::Web3Service>()> anyRuvService;
    std::function<std::shared_ptr<ruv_web3::eth::Web3Service>()> ethService;
    // The unspent outputs of a Bitcoin address and the Bitcoin push (yields the hash).
    std::function<QCoro::Task<QList<btc::BTCTxUnspent>>(QString address)> readUnspents;
    std::function<QCoro::Task<QString>(QByteArray rawTransaction)> pushBitcoin;
    // The Bitcoin fee service's rates; none handed in: its fallback rates.
    std::function<QCoro::Task<btc::BTCFeesRecommended>()> readBitcoinFees;
    // Whether the chain knows a transaction: the platform explorer and the Bitcoin
    // provider (true: known; false: not known; throws: cannot tell).
    std::function<QCoro::Task<bool>(QString hash)> findRuvTransaction;
    std::function<QCoro::Task<bool>(QString hash)> findBitcoinTransaction;
    // After a push without a clear answer, the chain is asked up to lookupTries
    // times, lookupSpacingMs apart.
    int lookupTries = 3;
    int lookupSpacingMs = 1000;
    PersonalizeDb* personalizeDb = nullptr; // the address book
    MemoryDb* memoryDb = nullptr;           // the node table (warrant-node fallback)
    Network network = Network::MAIN_NET;
    // The Ethereum chain id of the network, from the endpoint asset; none refuses
    // every Ethereum signature.
    std::optional<qint64> ethChainId;

    // The registry's clients (Web3Provider), the Bitcoin provider handed in (kept
    // by the functions that use it) and the chain id of the loaded endpoint asset.
    static SendChainServices fromRegistry(PersonalizeDb& personalizeDb, MemoryDb& memoryDb, Network network,
                                          std::shared_ptr<btc::BitcoinProvider> bitcoin);
};

// Builds, signs and pushes one transfer per chain. Holds no state between calls:
// the caller owns the key pair it hands in. Amounts are big integers in the chain's
// smallest unit; Bitcoin amounts and fees are satoshi.
class RawTransactionUtil {
public:
    explicit RawTransactionUtil(SendChainServices services) : m_services(std::move(services)) {}

    static constexpr qint64 RUV_TRANSFER_GAS = 49000;
    static constexpr qint64 ETH_TRANSFER_GAS = 29000;

    // Platform coin: gas 49000, value carried. QTK token: the family-20 or -21
    // TRANSFER payload of (recipient, value), its gas rule, value 0, txType 1;
    // "not support operation." for another contract type.
    QCoro::Task<CalcResult> calcRuvGas(CoinServiceInfo coin, QString recipient,
                                       std::optional<ruv_web3::BigInt> value) const;
    // The chain id platform transactions of `network` are signed for when the
    // gateway gives no materials: 1 main, 2 test, 3 development, 1337 local.
    static qint64 ruvChainIdOf(Network network);
    // The materials of the gateway a platform send of `coin` goes through, for the
    // keystore's `ruvId`; none when it gives none (the send then takes the
    // network's chain id and fork id 0). Refuses (SigningRefused, naming both)
    // materials whose chain id is not the wallet's network's and, for a coin with
    // a gateway of its own, a chain id or fork id other than the wallet's own node
    // names: another node never chooses what the signature binds to.
    QCoro::Task<std::optional<ruv_web3::Materials>> ruvMaterials(CoinServiceInfo coin, QString ruvId) const;
    // The decimals() of an ERC-20 token's contract, asked from `from`; throws when
    // the node gives no number.
    QCoro::Task<int> ercDecimals(CoinServiceInfo coin, QString from) const;
    // Ether: gas 29000, value carried. ERC-20: transfer(recipient, value) call data,
    // the node's eth_estimateGas; a refused estimate throws (never gas 0).
    QCoro::Task<CalcResult> calcEthGas(CoinServiceInfo coin, ruv_keystore::Keystore keystore,
                                       QString recipient, std::optional<ruv_web3::BigInt> value) const;

    // The least a Bitcoin address can be paid (its output's dust threshold), in
    // satoshi; throws btc::InvalidAddressException when it cannot be paid at all.
    static qint64 bitcoinDustThreshold(const QString& address);

    // Each signs, pushes once and yields the transaction hash, or throws:
    // PushRejected (not sent), PushUnsettled (may have been sent), SigningRefused,
    // InsufficientFunds, or a JSON-RPC or transport failure before the push. A push
    // without a clear answer is settled by asking the chain for the transaction's
    // own hash: known, it is sent; its nonce taken by another transaction
    // (Ethereum), it is not; otherwise it is unsettled. The recipient is filed in
    // the address book before the push (so an end of the program meanwhile keeps
    // it) and the entry is put back as it was when the push is refused.
    QCoro::Task<QString> sendRuvTransaction(CoinServiceInfo coin, QByteArray data, ruv_web3::BigInt gasLimit,
                                            ruv_web3::BigInt gasPrice, const ruv_web3::ECKeyPair& keyPair,
                                            ruv_keystore::Keystore keystore, QString recipient, QString to,
                                            qint64 txType, std::optional<ruv_web3::BigInt> value) const;
    // Refuses (SigningRefused) unless the node's eth_chainId equals the asset's.
    QCoro::Task<QString> sendEthTransaction(CoinServiceInfo coin, QByteArray data, ruv_web3::BigInt gasLimit,
                                            ruv_web3::BigInt gasPrice, const ruv_web3::ECKeyPair& keyPair,
                                            ruv_keystore::Keystore keystore, QString recipient, QString to,
                                            std::optional<ruv_web3::BigInt> value) const;
    // Spends `unspents` (the outputs the fee was sized on) and pays exactly `fee`:
    // Σinputs − Σoutputs == fee. Change only when above zero; InsufficientFunds when
    // the outputs do not cover amount + fee. Signs no output below its dust
    // threshold: AmountBelowDust for the amount, a TransactionBuildException for a
    // change that the Bitcoin sender's plan would have left to the fee. Pushes
    // nothing below the minimum relay rate, nor a fee below feeRate × the size of
    // the signed transaction (a TransactionBuildException).
    QCoro::Task<QString> sendBtcTransaction(CoinServiceInfo coin, qint64 fee, qint64 feeRate,
                                            const ruv_web3::ECKeyPair& keyPair,
                                            ruv_keystore::Keystore keystore, QString recipient,
                                            std::optional<ruv_web3::BigInt> amount,
                                            QList<btc::BTCTxUnspent> unspents) const;

    const SendChainServices& services() const { return m_services; }

    // Whether an earlier send that was left unsettled is settled: the chain knows
    // its hash, or answers that it does not while its nonce was taken or one of
    // its inputs spent since (it never arrives). False while it may still arrive,
    // and when the chain cannot be asked.
    QCoro::Task<bool> isSettled(UnsettledSendData earlier, ruv_keystore::Keystore keystore) const;

    // How a push ended before the chain is asked.
    struct PushEnd {
        enum class Kind { Accepted, Refused, Unclear };
        Kind kind = Kind::Unclear;
        QString hash;          // Accepted: the hash the node named
        QString reason;        // the node's refusal or the failure's text
        bool fromNode = false; // `reason` is the node's answer
        bool taken = false;    // a refusal that says its nonce or inputs were taken (isTakenRefusal)
    };
    // What the chain says of a transaction after an unclear push.
    enum class ChainAnswer { Known, TakenByAnother, NotKnown };

private:
    QCoro::Task<bool> updateAddressBook(QString netCcyId, QString recipient,
                                        QMap<QString, QString> body) const;
    QCoro::Task<> refileHash(QString netCcyId, QString recipient, QString raw, QString hash) const;
    // Files the recipient, pushes and settles the push (see the send operations).
    QCoro::Task<QString> pushAndSettle(QString netCcyId, QString recipient, QByteArray signedTx, QString hash,
                                       std::function<QCoro::Task<PushEnd>()> push,
                                       std::function<QCoro::Task<ChainAnswer>()> lookup) const;
    SendChainServices m_services;
};

} // namespace send_flow
