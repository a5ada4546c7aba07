#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "ruv_web3/utils/big_int.h"
#include "utils/bitcoin/address_type_util.h"
#include "utils/bitcoin/script_builder.h"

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
    Input(qint64 outputIndex, const QString& prevScriptPubKeyHex, const QString& txIdHex,
          qint64 value);

    QByteArray _txid;             // 32 bytes, wire order
    QByteArray _outputIndex;      // 4 bytes, little-endian
    QByteArray _prevScriptPubKey; // locking script of the output being spent
    QByteArray _tempScriptSig;    // the finished scriptSig while other inputs are signed
    QByteArray _scriptSig;        // what message() writes
    QByteArray _sequence;         // FF FF FF FF
    QByteArray _value;            // 8 bytes, big-endian

    QByteArray message() const override;
};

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
};

// The bytes a legacy SIGHASH_ALL signature of input `index` commits to: the
// transaction with that input's scriptSig replaced by its previous locking
// script, every other scriptSig empty, and the hash type 01 00 00 00 appended.
QByteArray legacySigningPreimage(const QList<Input>& inputs, const QList<Output>& outputs,
                                 int index);

// Version, inputs with their scriptSigs, outputs and lock time.
QByteArray serializeTransaction(const QList<Input>& inputs, const QList<Output>& outputs);

// The sum of 8-byte big-endian values.
ruv_web3::BigInt sumOfValues(const QList<QByteArray>& values);

} // namespace btc
