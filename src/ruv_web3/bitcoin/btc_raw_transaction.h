#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/script_builder.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/big_int.h"

// Legacy (non-witness) Bitcoin transactions paying from one key-hash address:
// inputs, outputs, the SIGHASH_ALL preimages and the serialised transaction.
namespace btc {

// Bitcoin's variable-length integer: one byte below FD, else FD/FE/FF and
// 2, 4 or 8 little-endian bytes.
namespace CompactSize {
QByteArray encode(quint64 value);
}

struct _FillValue {
    // Copies `source` into `target` aligned to its right end; leading bytes of a
    // longer source are dropped, bytes of `target` not written stay as they are.
    static void fillValue(QByteArray& target, const QByteArray& source);
};

// One unspent output being spent.
class Input : public MessageImp {
public:
    // `txIdHex` is the transaction id as shown (big-endian), at most 64 hex digits;
    // `value` in satoshi. Throws ruv_web3::FormatException for bad hex and
    // TransactionBuildException for a transaction id longer than 32 bytes or a
    // negative index or value.
    Input(qint64 outputIndex, const QString& prevScriptPubKeyHex, const QString& txIdHex, qint64 value);

    QByteArray _txid;             // 32 bytes, wire order
    QByteArray _outputIndex;      // 4 bytes, little-endian
    QByteArray _prevScriptPubKey; // locking script of the output being spent
    QByteArray _tempScriptSig;    // the finished scriptSig while other inputs are signed
    QByteArray _scriptSig;        // what message() writes
    QByteArray _sequence;         // FF FF FF FF
    QByteArray _value;            // 8 bytes, big-endian

    QByteArray message() const override;
};

// The least an output with this locking script may carry for nodes to relay it
// (below it the output is "dust"): at the default dust relay fee of 3 satoshi per
// virtual byte, three times the size of the output and of the input that would
// spend it. 546 for a key hash, 540 for a script hash, 294 for a witness key hash
// and 330 for a witness script hash.
qint64 dustThreshold(const QByteArray& lockingScript);

// One payment.
class Output : public MessageImp {
public:
    // Builds the locking script of `address` for `type`; throws
    // InvalidAddressException when the address does not decode or does not match
    // the type and its network. UNKNOWN builds no script.
    Output(const QString& address, AddressType type, qint64 value);

    QString _address;
    QByteArray _value; // 8 bytes, big-endian
    AddressType _scriptType;
    std::optional<QByteArray> _scriptPubKey;

    // Throws TransactionBuildException for an output without a locking script.
    QByteArray message() const override;
    // The dust threshold of its locking script (0 without one).
    qint64 dustThreshold() const;
};

struct RIPEMD256 {
    // SHA-256 (32 bytes).
    static QByteArray digestSHA256(const QByteArray& bytes);
};

namespace Sign {
// A signature over a 32-byte hash with low s; v is the recovery id.
ruv_web3::ECSignature sign(const ruv_web3::ECKeyPair& keyPair, const QByteArray& hash);
} // namespace Sign

// A legacy transaction paying from the single key of `keyPair`, whose address is
// the key-hash address of its compressed public key.
class BTCRawTransaction {
public:
    explicit BTCRawTransaction(ruv_web3::ECKeyPair keyPair);

    ruv_web3::ECKeyPair keyPair;
    QList<Input> inputs;
    QList<Output> outputs;
    QList<Witness> witnesses; // emptied on every signing, never filled

    // Sums in satoshi.
    ruv_web3::BigInt inputTotal() const;
    ruv_web3::BigInt outputTotal() const;

    // Signs every input anew (SIGHASH_ALL) and returns the serialised transaction.
    QByteArray signedRawTransaction();

    // The preimage that input `index` is signed over.
    QByteArray signingPreimage(int index) const;

    // Signs one preimage: double SHA-256, DER signature followed by the hash type
    // 01, and the 33-byte compressed public key.
    static WitnessPair signMessage(const ruv_web3::ECKeyPair& keyPair, const QByteArray& preimage);

    // DER form of (r, s): 30, length, 02 |r| r, 02 |s| s, integers minimal and
    // positive.
    static QByteArray derSignature(const ruv_web3::BigInt& r, const ruv_web3::BigInt& s);
};

} // namespace btc
