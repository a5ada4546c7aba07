#pragma once

#include <QList>
#include <QString>

#include "flows/send/chain_senders.h"
#include "network/bitcoin/btc_models.h"

// The Bitcoin sender: which outputs a transfer spends, how large its signed form
// can be, and the fee it pays. The sheet's fee, the send's quote and the send
// itself all size a transfer here, the same way: the same outputs give the same
// size and the same fee.
namespace send_flow {

// The least fee rate nodes relay a transaction at (their minimum relay fee), in
// satoshi per byte. No fee option is below it and no lower rate is signed.
inline constexpr qint64 kMinimumRelayRate = 1;

// How a Bitcoin transfer pays: the outputs it spends (largest first), the most
// bytes its signed form can take, the fee and the change back to the sender (0:
// no change output). When `covered`, Σinputs = amount + fee + change and fee ≥
// rate × bytes; otherwise even every output together does not pay amount + fee
// (`inputs` holds them all and `fee` is what they would need).
struct BitcoinPlan {
    QList<btc::BTCTxUnspent> inputs;
    qint64 bytes = 0;
    qint64 fee = 0;
    qint64 change = 0;
    bool covered = false;
};

class BitcoinSender : public ChainSender {
public:
    using ChainSender::ChainSender;

    // Bytes the rule of the output choice counts: per transaction and per input.
    static constexpr qint64 BTC_TX_BYTES = 118;
    static constexpr qint64 BTC_INPUT_BYTES = 108;
    // The longest input that spends a key-hash output: outpoint (36), script length
    // (1), a push of the longest low-s DER signature with its hash type (1 + 72), a
    // push of the compressed key (1 + 33) and the sequence (4).
    static constexpr qint64 MAX_INPUT_BYTES = 148;

    int feeDecimals() const override { return 8; }
    // Nodes do not relay a payment below the dust threshold of its address.
    std::optional<qint64> leastAmount(const QString& recipient) const override;
    QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request,
                                                    PreparedSend& prepared) const override;
    QCoro::Task<QString> send(const SendRequest& request, const PreparedSend& prepared,
                              const ruv_web3::ECKeyPair& keyPair) const override;

    // The outputs the choice rule takes, largest first: one after the other until
    // they reach amount + rate × (118 + 108 per output taken).
    static QList<btc::BTCTxUnspent> chooseUnspents(QList<btc::BTCTxUnspent> outputs, qint64 amount,
                                                   qint64 feeRate);
    // The most bytes the signed legacy transaction spending `inputCount` key-hash
    // outputs to `outputAddresses` can take, whatever its signatures' lengths.
    static qint64 maxSignedBytes(qsizetype inputCount, const QList<QString>& outputAddresses);
    // The transfer of `amount` to `recipient` (sized as `changeAddress` while it is
    // empty) out of `outputs` at `feeRate`: the outputs of the choice rule and, while
    // they do not pay amount + fee, the next largest one. The change goes back to
    // `changeAddress` only when it reaches that address's dust threshold; a smaller
    // change is left to the fee and the transaction is sized without it.
    static BitcoinPlan plan(const QList<btc::BTCTxUnspent>& outputs, qint64 amount, qint64 feeRate,
                            const QString& recipient, const QString& changeAddress);
};

} // namespace send_flow
