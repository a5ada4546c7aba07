/*
 * Builds and signs legacy Bitcoin transactions. Inputs and outputs convert their fields to bytes
 * when constructed, and their message() methods give the wire form that transactionBytes joins
 * between version and lock time. Signing serialises the transaction once per input, with only that
 * input carrying a script, then hashes and signs the result. The finished scripts are parked in
 * _tempScriptSig and moved into place once every input is signed. Amounts are kept big-endian for
 * summing and reversed only when written.
 */
#include "ruv_web3/bitcoin/btc_raw_transaction.h"

#include <algorithm>

#include <openssl/sha.h>

#include "ruv_web3/bitcoin/btc_errors.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace btc {
namespace {

// The explicit lengths matter: without them QByteArray would stop at the first zero byte of the
// literal.
const QByteArray VERSION_V1("\x01\x00\x00\x00", 4);
const QByteArray LOCKTIME("\x00\x00\x00\x00", 4);
// The hash type takes four bytes at the end of a preimage but a single byte, SIGHASH_ALL_BYTE,
// after the signature itself.
const QByteArray SIGN_HASH_CODE("\x01\x00\x00\x00", 4);
const QByteArray SEQUENCE("\xff\xff\xff\xff", 4);
const QByteArray SIGHASH_ALL_BYTE("\x01", 1);

QByteArray reversed(QByteArray bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Eight big-endian bytes, padded on the left: 546 becomes 00 00 00 00 00 00 02 22, which
// Output::message() writes as 22 02 00 00 00 00 00 00.
QByteArray valueBytes(qint64 value)
{
    if (value < 0)
        throw TransactionBuildException(QStringLiteral("An amount cannot be negative."));
    QByteArray target(8, '\0');
    _FillValue::fillValue(target, ruv_web3::intBytes(value));
    return target;
}

QByteArray withScript(const QByteArray& script)
{
    return CompactSize::encode(static_cast<quint64>(script.size())) + script;
}

// Serves both the preimages and the final transaction; the two differ only in the scripts the
// inputs hold and in the hash type appended by signingPreimage.
QByteArray transactionBytes(const QList<Input>& inputs, const QList<Output>& outputs)
{
    QByteArray out = VERSION_V1;
    out += CompactSize::encode(static_cast<quint64>(inputs.size()));
    for (const Input& input : inputs)
        out += input.message();
    out += CompactSize::encode(static_cast<quint64>(outputs.size()));
    for (const Output& output : outputs)
        out += output.message();
    out += LOCKTIME;
    return out;
}

} // namespace

namespace CompactSize {

QByteArray encode(quint64 value)
{
    auto littleEndian = [](quint64 v, int width) {
        QByteArray out;
        for (int i = 0; i < width; ++i)
            out.append(static_cast<char>((v >> (8 * i)) & 0xff));
        return out;
    };
    // The values FD to FF are taken as markers, so 252 is the last one-byte value: 252 gives FC,
    // 253 gives FD FD 00.
    if (value < 0xfd)
        return littleEndian(value, 1);
    if (value <= 0xffff)
        return QByteArray(1, '\xfd') + littleEndian(value, 2);
    if (value <= 0xffffffffULL)
        return QByteArray(1, '\xfe') + littleEndian(value, 4);
    return QByteArray(1, '\xff') + littleEndian(value, 8);
}

} // namespace CompactSize

qint64 dustThreshold(const QByteArray& lockingScript)
{
    // A witness program: a version opcode (OP_0, OP_1 … OP_16) and one push of 2 to
    // 40 bytes. Its spending input weighs a quarter in the witness.
    const auto size = static_cast<qint64>(lockingScript.size());
    const auto version = size > 0 ? static_cast<quint8>(lockingScript.at(0)) : quint8(0xff);
    const bool witness = size >= 4 && size <= 42 &&
                         (version == 0x00 || (version >= 0x51 && version <= 0x60)) &&
                         static_cast<quint8>(lockingScript.at(1)) == size - 2;
    // A key-hash script has 25 bytes: the output takes 8 + 1 + 25 = 34, its spending 148, and 182
    // * 3 = 546. A 22-byte witness script gives 31 + 67 = 98, hence 294, as 107 / 4 rounds down to
    // 26.
    const qint64 output = 8 + CompactSize::encode(static_cast<quint64>(size)).size() + size;
    // Outpoint, script length, the script (a signature and a compressed key) and
    // the sequence number.
    const qint64 spending = 32 + 4 + 1 + (witness ? 107 / 4 : 107) + 4;
    return (output + spending) * 3;
}

void _FillValue::fillValue(QByteArray& target, const QByteArray& source)
{
    // Aligning the ends keeps the low-order bytes of a big-endian number in place: 02 22 written
    // into four zero bytes gives 00 00 02 22.
    const qsizetype count = std::min(target.size(), source.size());
    const qsizetype from = source.size() - count;
    const qsizetype to = target.size() - count;
    for (qsizetype i = 0; i < count; ++i)
        target[to + i] = source[from + i];
}

Input::Input(qint64 outputIndex, const QString& prevScriptPubKeyHex, const QString& txIdHex, qint64 value)
{
    if (outputIndex < 0)
        throw TransactionBuildException(QStringLiteral("An output index cannot be negative."));
    if (txIdHex.size() > 64)
        throw TransactionBuildException(QStringLiteral("A transaction id has 64 hex digits."));
    // A shorter id is filled with zeros on the left, then turned round, since ids are shown in the
    // reverse of their wire order.
    _txid = reversed(ruv_web3::hexDecode(txIdHex.rightJustified(64, QLatin1Char('0'))));
    // The check above counts characters; this one makes sure that the decoded bytes really number
    // 32.
    if (_txid.size() != 32)
        throw TransactionBuildException(QStringLiteral("A transaction id has 64 hex digits."));
    QByteArray index(4, '\0');
    _FillValue::fillValue(index, ruv_web3::intBytes(outputIndex));
    // Padded while big-endian, then reversed: index 1 goes from 00 00 00 01 to 01 00 00 00.
    _outputIndex = reversed(index);
    _prevScriptPubKey = ruv_web3::hexDecode(prevScriptPubKeyHex);
    _sequence = SEQUENCE;
    _value = valueBytes(value);
}

QByteArray Input::message() const
{
    return _txid + _outputIndex + withScript(_scriptSig) + _sequence;
}

Output::Output(const QString& address, AddressType type, qint64 value)
    : _address(address), _value(valueBytes(value)), _scriptType(type)
{
    btc::logPrint(QStringLiteral("_scriptType : ") + addressTypeText(type) + QLatin1Char(' ') + address);
    // An UNKNOWN output can still be constructed and summed; the missing script surfaces as an
    // exception only when message() serialises it.
    if (type != AddressType::UNKNOWN)
        _scriptPubKey = ScriptBuilder::lockingScript(address, type);
}

QByteArray Output::message() const
{
    if (!_scriptPubKey)
        throw TransactionBuildException(
            QStringLiteral("An output to an address of unknown type has no locking script."));
    return reversed(_value) + withScript(*_scriptPubKey);
}

qint64 Output::dustThreshold() const
{
    return _scriptPubKey ? btc::dustThreshold(*_scriptPubKey) : 0;
}

BTCRawTransaction::BTCRawTransaction(ruv_web3::ECKeyPair keyPair_) : keyPair(std::move(keyPair_)) {}

ruv_web3::BigInt BTCRawTransaction::inputTotal() const
{
    ruv_web3::BigInt total = 0;
    for (const Input& input : inputs)
        total += ruv_web3::bytesToBigInt(input._value);
    return total;
}

ruv_web3::BigInt BTCRawTransaction::outputTotal() const
{
    ruv_web3::BigInt total = 0;
    for (const Output& output : outputs)
        total += ruv_web3::bytesToBigInt(output._value);
    return total;
}

QByteArray BTCRawTransaction::signingPreimage(int index) const
{
    // Only the signed input carries a script: its previous locking script.
    QList<Input> copy = inputs;
    for (qsizetype i = 0; i < copy.size(); ++i)
        copy[i]._scriptSig = i == index ? copy[i]._prevScriptPubKey : QByteArray();
    return transactionBytes(copy, outputs) + SIGN_HASH_CODE;
}

// Works on the object itself and replaces any earlier scripts, so it can be called again after
// inputs or outputs change. If signing throws halfway, the inputs are left with empty scripts.
QByteArray BTCRawTransaction::signedRawTransaction()
{
    for (Input& input : inputs)
        input._scriptSig.clear();
    witnesses.clear();

    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const WitnessPair pair = signMessage(keyPair, signingPreimage(static_cast<int>(i)));
        // The two pushes, signature then public key, form the whole script that unlocks a key-hash
        // output.
        inputs[i]._tempScriptSig = pair.signatureWitness.message() + pair.publicKeyWitness.message();
    }
    // Scripts move over only after the loop, so no input holds a finished script while another is
    // being signed.
    for (Input& input : inputs)
        input._scriptSig = input._tempScriptSig;
    return transactionBytes(inputs, outputs);
}

WitnessPair BTCRawTransaction::signMessage(const ruv_web3::ECKeyPair& keyPair, const QByteArray& preimage)
{
    // Bitcoin signs the SHA-256 of the SHA-256 of the preimage; a single round would give
    // signatures that nodes reject.
    const QByteArray hash = RIPEMD256::digestSHA256(RIPEMD256::digestSHA256(preimage));
    const ruv_web3::ECSignature signature = Sign::sign(keyPair, hash);
    const QByteArray signatureBytes = derSignature(signature.r, signature.s) + SIGHASH_ALL_BYTE;
    return WitnessPair{preimage, Witness(signatureBytes), Witness(keyPair.compressedPublicKeyBytes())};
}

// Each length is written as one byte, which DER allows up to 127. With r and s of at most 32 bytes
// an integer takes at most 2 + 33 bytes and the body 70.
QByteArray BTCRawTransaction::derSignature(const ruv_web3::BigInt& r, const ruv_web3::BigInt& s)
{
    auto integer = [](const ruv_web3::BigInt& value) {
        QByteArray bytes = ruv_web3::bigIntBytes(value);
        // A DER integer is signed: a first byte of 80 or more needs a 00 in front.
        if (bytes.isEmpty() || static_cast<quint8>(bytes[0]) >= 0x80)
            bytes.prepend('\0');
        return QByteArray(1, '\x02') + QByteArray(1, static_cast<char>(bytes.size())) + bytes;
    };
    const QByteArray body = integer(r) + integer(s);
    return QByteArray(1, '\x30') + QByteArray(1, static_cast<char>(body.size())) + body;
}

// Plain SHA-256 whatever the struct is called; signMessage applies it twice.
QByteArray RIPEMD256::digestSHA256(const QByteArray& bytes)
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

namespace Sign {

ruv_web3::ECSignature sign(const ruv_web3::ECKeyPair& keyPair, const QByteArray& hash)
{
    return keyPair.rsvSign(hash);
}

} // namespace Sign

} // namespace btc
