/*
 * Keeps a small Bitcoin ledger in memory: it checks raw legacy transactions against the outputs it
 * knows and answers queries with JSON records. Coins enter through mint, while pay signs a payment
 * from a key's unspent outputs and hands it to apply, which also takes raw bytes directly. apply
 * finishes its decoding and checks before record changes the shared state: the outputs, the list
 * of transactions and the index from id to list position. Each recorded transaction gets a block
 * height of its own, and balances are summed from the outputs on demand, so no running total has
 * to be kept in step.
 */
#include "common/fakes/btc_ledger.h"

#include <openssl/evp.h>
#include <secp256k1.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/crypto/secp256k1_support.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace fakes {

namespace {

// The code a LedgerError carries when the input is refused; a missing digest in hash160 is
// reported as 500 instead.
constexpr qint64 kInvalid = 400;

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// RIPEMD-160 of the SHA-256, the 20-byte form in which key-hash scripts and addresses name a
// public key. The buffer starts at the largest digest size OpenSSL may write and is cut to the
// length it reports.
QByteArray hash160(const QByteArray& bytes)
{
    const QByteArray first = sha256(bytes);
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (!EVP_Digest(first.constData(), static_cast<size_t>(first.size()),
                    reinterpret_cast<unsigned char*>(out.data()), &length, EVP_ripemd160(), nullptr))
        throw LedgerError(500, QStringLiteral("RIPEMD-160 is not available"));
    out.resize(static_cast<qsizetype>(length));
    return out;
}

// Transaction ids are shown in the opposite byte order to the one on the wire, so ids and
// previous-output hashes pass through here. The parameter is a copy, which leaves the caller's
// bytes as they were.
QByteArray reversed(QByteArray bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Least significant byte first, as Bitcoin's wire format has it: 1 becomes 01 00 00 00.
QByteArray le32(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// The cast to unsigned makes the shifts work on the plain bit pattern, whatever the sign.
QByteArray le64(qint64 value)
{
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xff);
    return out;
}

// Bitcoin's variable-length count, written in the shortest form: 252 is the single byte fc, 253
// becomes fd fd 00, and 65536 becomes fe 00 00 01 00. Reader::compact reads the same prefixes
// back.
QByteArray compactSize(quint64 value)
{
    if (value < 0xfd)
        return QByteArray(1, static_cast<char>(value));
    if (value <= 0xffff)
        return QByteArray(1, '\xfd') + le32(static_cast<quint32>(value)).left(2);
    return QByteArray(1, '\xfe') + le32(static_cast<quint32>(value));
}

// Reads the wire form of a legacy transaction.
class Reader {
public:
    // Only a reference to the bytes is kept, so the array must outlive the reader.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    // The other reads go through here, so a truncated transaction ends in a LedgerError instead of
    // a read past the end. The position moves only after the check has passed.
    QByteArray take(qsizetype count)
    {
        if (count < 0 || m_pos + count > m_bytes.size())
            throw LedgerError(kInvalid, QStringLiteral("Error decoding transaction: unexpected end"));
        const QByteArray out = m_bytes.mid(m_pos, count);
        m_pos += count;
        return out;
    }
    // Goes from the last byte to the first because the wire is little-endian: the bytes 10 27 give
    // 0x27, then 0x2710, which is 10000. The size may be at most 8, the width of the result.
    quint64 number(int size)
    {
        const QByteArray bytes = take(size);
        quint64 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<quint8>(bytes[i]);
        return value;
    }
    // A first byte below fd is the value itself; fd, fe and ff announce a number of 2, 4 or 8
    // bytes.
    quint64 compact()
    {
        const quint64 first = number(1);
        if (first == 0xfd)
            return number(2);
        if (first == 0xfe)
            return number(4);
        if (first == 0xff)
            return number(8);
        return first;
    }
    // Lets apply refuse bytes left over after the last field.
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// One decoded input. The fields stay as they were on the wire because the signature preimage
// writes them out again, all but scriptSig, which holds the signature and so cannot be covered by
// it.
struct TxIn {
    QByteArray prevTxWire; // 32 bytes, wire order
    quint32 index = 0;
    QByteArray scriptSig;
    quint32 sequence = 0;
};

// One decoded output; the value is in the smallest unit, of which 100,000,000 make one coin.
struct TxOut {
    qint64 value = 0;
    QByteArray script;
};

// The pushes of a scriptSig (direct pushes of up to 75 bytes only).
QList<QByteArray> pushes(const QByteArray& script)
{
    QList<QByteArray> out;
    qsizetype pos = 0;
    while (pos < script.size()) {
        const int length = static_cast<quint8>(script[pos]);
        // A direct push is its own length byte followed by that many bytes, so a signature of 72
        // bytes and a key of 33 make a script of 1 + 72 + 1 + 33 = 107 bytes. Zero and values
        // above 75 are other opcodes and are refused, as is a push that runs past the end.
        if (length < 1 || length > 75 || pos + 1 + length > script.size())
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: unsupported scriptSig"));
        out.append(script.mid(pos + 1, length));
        pos += 1 + length;
    }
    return out;
}

// The pay-to-public-key-hash pattern: 3 opening bytes, the 20-byte hash and 2 closing bytes make
// 25. Callers rely on this layout when they take the hash with mid(3, 20).
bool isKeyHashScript(const QByteArray& script)
{
    return script.size() == 25 && script.startsWith(QByteArray::fromHex("76a914")) &&
           script.endsWith(QByteArray::fromHex("88ac"));
}

// Checks a DER signature over a 32-byte hash; malformed signatures and keys give false, not an
// exception. The normalize call has no output and serves as a test: it returns 1 when the
// signature was in high-s form.
bool verify(const QByteArray& der, const QByteArray& publicKey, const QByteArray& hash)
{
    const secp256k1_context* context = ruv_web3::crypto_detail::secp256k1Context();
    secp256k1_ecdsa_signature signature;
    secp256k1_pubkey key;
    if (!secp256k1_ecdsa_signature_parse_der(context, &signature,
                                             reinterpret_cast<const unsigned char*>(der.constData()),
                                             static_cast<size_t>(der.size())))
        return false;
    // The network relays only low-s signatures.
    if (secp256k1_ecdsa_signature_normalize(context, nullptr, &signature))
        return false;
    if (!secp256k1_ec_pubkey_parse(context, &key,
                                   reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                   static_cast<size_t>(publicKey.size())))
        return false;
    return secp256k1_ecdsa_verify(context, &signature,
                                  reinterpret_cast<const unsigned char*>(hash.constData()), &key) == 1;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

BtcLedger::BtcLedger(bool mainNet) : m_mainNet(mainNet) {}

// A version byte and the key's hash make the 21 bytes an address encodes: 00 for the main network,
// 6f for the test network. lockingScript expects the same bytes.
QString BtcLedger::addressOf(const QByteArray& compressedPublicKey) const
{
    return btc::Base58Check::bytesToBase58(QByteArray(1, m_mainNet ? '\x00' : '\x6f') +
                                           hash160(compressedPublicKey));
}

// Handles key-hash and script-hash scripts, the latter being a9 14, 20 hash bytes and 87, 23 in
// all. Other scripts give an empty address, and record then lists the output without one.
QString BtcLedger::addressOfScript(const QByteArray& script) const
{
    if (isKeyHashScript(script))
        return btc::Base58Check::bytesToBase58(QByteArray(1, m_mainNet ? '\x00' : '\x6f') +
                                               script.mid(3, 20));
    if (script.size() == 23 && script.startsWith(QByteArray::fromHex("a914")) && script.endsWith('\x87'))
        return btc::Base58Check::bytesToBase58(QByteArray(1, m_mainNet ? '\x05' : '\xc4') +
                                               script.mid(2, 20));
    return {};
}

QByteArray BtcLedger::lockingScript(const QString& address) const
{
    QByteArray payload;
    // A decoding failure leaves the payload empty, so bad text, a wrong length and a wrong network
    // all end in the one error below.
    try {
        payload = btc::Base58Check::base58ToBytes(address);
    } catch (const std::exception&) {
    }
    // The size is tested first, so the version byte is read only when it exists. Script-hash
    // addresses are refused too, since their version byte differs.
    if (payload.size() != 21 || payload[0] != (m_mainNet ? '\x00' : '\x6f'))
        throw LedgerError(kInvalid, QStringLiteral("not a key-hash address of this network: ") + address);
    return QByteArray::fromHex("76a914") + payload.mid(1) + QByteArray::fromHex("88ac");
}

// Creates coins out of nothing and returns the transaction's id. The address is converted first,
// so a bad one throws before the counter or the ledger changes.
QString BtcLedger::mint(const QString& address, qint64 value)
{
    Output output{value, lockingScript(address), address, false};
    // A coinbase: one input of no previous output, its script a counter.
    const QByteArray coinbaseScript = ruv_web3::intBytes(++m_coinbaseCount).rightJustified(4, '\0');
    // The fields follow the wire order: version, input count, an all-zero previous id with index
    // ffffffff, script, sequence, output count, output, lock time. The counter in the script keeps
    // two mints of the same value to the same address from sharing an id, which record would
    // refuse.
    const QByteArray raw = le32(1) + compactSize(1) + QByteArray(32, '\0') + le32(0xffffffff) +
                           compactSize(coinbaseScript.size()) + coinbaseScript + le32(0xffffffff) +
                           compactSize(1) + le64(value) + compactSize(output.script.size()) + output.script +
                           le32(0);
    return record(raw, {}, {output}, 0);
}

// Decodes a raw transaction, checks it as a node would for key-hash inputs, and returns its id.
// Nothing is written until record is called at the end, so a refused transaction leaves the ledger
// unchanged.
QString BtcLedger::apply(const QByteArray& raw)
{
    Reader reader(raw);
    const quint32 version = static_cast<quint32>(reader.number(4));
    QList<TxIn> inputs;
    const quint64 inputCount = reader.compact();
    // A witness transaction has a zero marker byte right after the version, which reads here as an
    // input count of zero.
    if (inputCount == 0)
        throw LedgerError(kInvalid,
                          QStringLiteral("Error validating transaction: witness transactions are not "
                                         "supported, or the transaction has no inputs"));
    for (quint64 i = 0; i < inputCount && i < 10000; ++i) {
        TxIn in;
        in.prevTxWire = reader.take(32);
        in.index = static_cast<quint32>(reader.number(4));
        in.scriptSig = reader.take(static_cast<qsizetype>(reader.compact()));
        in.sequence = static_cast<quint32>(reader.number(4));
        inputs.append(in);
    }
    QList<TxOut> outs;
    const quint64 outputCount = reader.compact();
    if (outputCount == 0)
        throw LedgerError(kInvalid, QStringLiteral("Error validating transaction: no outputs"));
    for (quint64 i = 0; i < outputCount && i < 10000; ++i) {
        TxOut out;
        out.value = static_cast<qint64>(reader.number(8));
        out.script = reader.take(static_cast<qsizetype>(reader.compact()));
        // 21 million coins of 100,000,000 units each is the cap. A wire value with its top bit set
        // turns negative in the cast and is caught as well.
        if (out.value < 0 || out.value > 21'000'000'00000000LL)
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: output value out of range"));
        outs.append(out);
    }
    const quint32 lockTime = static_cast<quint32>(reader.number(4));
    if (!reader.atEnd())
        throw LedgerError(kInvalid, QStringLiteral("Error decoding transaction: bytes after the lock time"));

    // The preimage of input i: every scriptSig empty but input i's, which is the
    // spent output's script; then the hash type.
    auto preimage = [&](int signing, const QByteArray& prevScript) {
        // The counts, sequences and outputs must be written exactly as the signer wrote them,
        // since one different byte changes the hash. The last four bytes are hash type 1,
        // SIGHASH_ALL.
        QByteArray out = le32(version) + compactSize(static_cast<quint64>(inputs.size()));
        for (int i = 0; i < inputs.size(); ++i) {
            const QByteArray script = i == signing ? prevScript : QByteArray();
            out += inputs[i].prevTxWire + le32(inputs[i].index) +
                   compactSize(static_cast<quint64>(script.size())) + script + le32(inputs[i].sequence);
        }
        out += compactSize(static_cast<quint64>(outs.size()));
        for (const TxOut& o : outs)
            out += le64(o.value) + compactSize(static_cast<quint64>(o.script.size())) + o.script;
        return out + le32(lockTime) + le32(1);
    };

    // The inputs are checked one by one, and their values are taken from the ledger's own outputs,
    // because a legacy input does not state what it spends.
    qint64 inputSum = 0;
    QList<OutPoint> spent;
    QSet<QString> seen;
    for (int i = 0; i < inputs.size(); ++i) {
        const OutPoint point{ruv_web3::hexEncode(reversed(inputs[i].prevTxWire)), inputs[i].index};
        const auto found = m_outputs.find(point);
        if (found == m_outputs.end())
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: input %1 spends an unknown "
                                             "output %2:%3")
                                  .arg(i)
                                  .arg(point.first)
                                  .arg(point.second));
        // The spent flag is set only in record, so it cannot show that this same transaction names
        // an output twice; the set of keys seen so far does.
        const QString key = point.first + QLatin1Char(':') + QString::number(point.second);
        if (found->second.spent || seen.contains(key))
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: input %1 is already spent "
                                             "(double spend)")
                                  .arg(i));
        seen.insert(key);
        const Output& prev = found->second;
        if (!isKeyHashScript(prev.script))
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: only key-hash outputs can "
                                             "be spent"));
        // A key-hash input pushes exactly two items: the signature with its hash type byte, then
        // the public key.
        const QList<QByteArray> parts = pushes(inputs[i].scriptSig);
        if (parts.size() != 2 || parts[0].isEmpty() || parts[0].back() != '\x01')
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: input %1 needs a SIGHASH_ALL "
                                             "signature and a public key")
                                  .arg(i));
        // The output names only a key hash, so the key supplied must hash to it before its
        // signature means anything.
        if (hash160(parts[1]) != prev.script.mid(3, 20))
            throw LedgerError(kInvalid,
                              QStringLiteral("Error validating transaction: input %1 public key does not "
                                             "match the output")
                                  .arg(i));
        // The script comes from the recorded output, and the hash is SHA-256 applied twice. The
        // hash type byte is cut off below because it is not part of the DER signature.
        const QByteArray hash = sha256(sha256(preimage(i, prev.script)));
        if (!verify(parts[0].chopped(1), parts[1], hash))
            throw LedgerError(kInvalid, QStringLiteral("Error validating transaction: input %1 signature is "
                                                       "invalid")
                                            .arg(i));
        inputSum += prev.value;
        spent.append(point);
    }
    qint64 outputSum = 0;
    QList<Output> outputs;
    for (const TxOut& o : outs) {
        outputSum += o.value;
        outputs.append(Output{o.value, o.script, addressOfScript(o.script), false});
    }
    // Whatever the outputs leave over is the fee: inputs of 100000 with outputs of 90000 and 9000
    // pay 1000. Equal sums are allowed and pay none.
    if (outputSum > inputSum)
        throw LedgerError(kInvalid,
                          QStringLiteral("Error validating transaction: outputs (%1) exceed inputs (%2): "
                                         "insufficient funds")
                              .arg(outputSum)
                              .arg(inputSum));
    return record(raw, spent, outputs, inputSum - outputSum);
}

// Writes an accepted transaction into the ledger. The caller must have checked that the spent
// points exist, because the lookup in m_outputs would otherwise create empty entries. mint passes
// no spent points.
QString BtcLedger::record(const QByteArray& raw, const QList<OutPoint>& spent, const QList<Output>& outputs,
                          qint64 fee)
{
    const QString txId = ruv_web3::hexEncode(reversed(sha256(sha256(raw))));
    // This comes before any change, so a repeated id cannot overwrite outputs that may already be
    // spent.
    if (m_byId.count(txId))
        throw LedgerError(kInvalid,
                          QStringLiteral("Error validating transaction: transaction already exists"));
    // Heights start at 1 and grow by one with each transaction, so the number of transactions is
    // also the height of the chain's tip.
    const qint64 height = m_txs.size() + 1;
    const QString when = nowText();

    QJsonArray inputs;
    // A set, because an address that both pays and receives change would otherwise be listed
    // twice.
    QSet<QString> addresses;
    for (const OutPoint& point : spent) {
        Output& prev = m_outputs[point];
        prev.spent = true;
        inputs.append(QJsonObject{{QStringLiteral("prev_hash"), point.first},
                                  {QStringLiteral("output_index"), static_cast<qint64>(point.second)},
                                  {QStringLiteral("script"), ruv_web3::hexEncode(prev.script)},
                                  {QStringLiteral("output_value"), prev.value},
                                  {QStringLiteral("sequence"), 4294967295LL},
                                  {QStringLiteral("addresses"), QJsonArray{prev.address}},
                                  {QStringLiteral("script_type"), QStringLiteral("pay-to-pubkey-hash")},
                                  {QStringLiteral("age"), height}});
        addresses.insert(prev.address);
    }
    QJsonArray outs;
    qint64 total = 0;
    for (int i = 0; i < outputs.size(); ++i) {
        // Each new output is filed under this id and its position, the pair a later input must
        // name to spend it.
        m_outputs[{txId, static_cast<quint32>(i)}] = outputs[i];
        total += outputs[i].value;
        QJsonArray named;
        if (!outputs[i].address.isEmpty()) {
            named.append(outputs[i].address);
            addresses.insert(outputs[i].address);
        }
        outs.append(QJsonObject{{QStringLiteral("value"), outputs[i].value},
                                {QStringLiteral("script"), ruv_web3::hexEncode(outputs[i].script)},
                                {QStringLiteral("addresses"), named},
                                {QStringLiteral("script_type"), isKeyHashScript(outputs[i].script)
                                                                    ? QStringLiteral("pay-to-pubkey-hash")
                                                                    : QStringLiteral("unknown")}});
    }
    QJsonArray allAddresses;
    for (const QString& address : addresses)
        allAddresses.append(address);
    // The record is built once, here. The block hash is derived from the id and height, with no
    // block header behind it.
    const QJsonObject tx{
        {QStringLiteral("block_hash"),
         ruv_web3::hexEncode(sha256(txId.toLatin1() + QByteArray::number(height)))},
        {QStringLiteral("block_height"), height},
        {QStringLiteral("block_index"), 0},
        {QStringLiteral("hash"), txId},
        {QStringLiteral("addresses"), allAddresses},
        {QStringLiteral("total"), total},
        {QStringLiteral("fees"), fee},
        {QStringLiteral("size"), raw.size()},
        {QStringLiteral("vsize"), raw.size()},
        {QStringLiteral("preference"), QStringLiteral("low")},
        {QStringLiteral("confirmed"), when},
        {QStringLiteral("received"), when},
        {QStringLiteral("ver"), 1},
        {QStringLiteral("double_spend"), false},
        {QStringLiteral("vin_sz"), inputs.size()},
        {QStringLiteral("vout_sz"), outs.size()},
        {QStringLiteral("confirmations"), 1},
        {QStringLiteral("confidence"), 1},
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("outputs"), outs},
    };
    // The index is taken before the append, when the list's size is still the position the new
    // record will get.
    m_byId[txId] = m_txs.size();
    m_txs.append(tx);
    return txId;
}

// Pays from the key's own address and returns the payment's id. The signed bytes go through apply,
// so they meet the same checks as any raw transaction.
QString BtcLedger::pay(const ruv_web3::ECKeyPair& key, const QString& to, qint64 value, qint64 fee)
{
    const QString own = addressOf(key.compressedPublicKeyBytes());
    btc::BTCRawTransaction tx(key);
    qint64 sum = 0;
    for (const auto& [point, output] : m_outputs) {
        if (output.spent || output.address != own)
            continue;
        tx.inputs.append(
            btc::Input(point.second, ruv_web3::hexEncode(output.script), point.first, output.value));
        sum += output.value;
        // Stops at the first outputs that suffice. With 50000 and 70000 at hand, paying 60000 with
        // a fee of 1000 needs 61000, so both are used and 59000 returns as change.
        if (sum >= value + fee)
            break;
    }
    if (sum < value + fee)
        throw LedgerError(kInvalid, QStringLiteral("the faucet has run dry"));
    const auto type = btc::AddressTypeUtil::findAddressType(to)->addressType;
    tx.outputs.append(btc::Output(to, type, value));
    // The fee has no output of its own; it is what remains after the payment and the change. An
    // exact match adds no change output.
    if (sum - value - fee > 0)
        tx.outputs.append(btc::Output(own, btc::AddressType::P2PKH, sum - value - fee));
    return apply(tx.signedRawTransaction());
}

// Adds up the address's outputs: all of them when `received` is true, only the spent ones when it
// is false.
qint64 BtcLedger::sumFor(const QString& address, bool received) const
{
    qint64 sum = 0;
    for (const auto& [point, output] : m_outputs)
        if (output.address == address && (received || output.spent))
            sum += output.value;
    return sum;
}

// All outputs less the spent ones: 50000 and 70000 received with the first spent gives 120000 −
// 50000 = 70000.
qint64 BtcLedger::balance(const QString& address) const
{
    return sumFor(address, true) - sumFor(address, false);
}

// Spent outputs count too, so an address stays known after it has been emptied.
bool BtcLedger::knows(const QString& address) const
{
    for (const auto& [point, output] : m_outputs)
        if (output.address == address)
            return true;
    return false;
}

QJsonObject BtcLedger::balanceRecord(const QString& address) const
{
    // Counts transactions, not outputs: one that pays the address twice counts once.
    qint64 count = 0;
    for (const QJsonObject& tx : m_txs)
        if (tx.value(QStringLiteral("addresses")).toArray().contains(address))
            ++count;
    // The local variable hides the method of the same name, hence the call through `this`. Nothing
    // here is ever unconfirmed, so the final balance equals it.
    const qint64 balance = this->balance(address);
    return QJsonObject{{QStringLiteral("address"), address},
                       {QStringLiteral("total_received"), sumFor(address, true)},
                       {QStringLiteral("total_sent"), sumFor(address, false)},
                       {QStringLiteral("balance"), balance},
                       {QStringLiteral("unconfirmed_balance"), 0},
                       {QStringLiteral("final_balance"), balance},
                       {QStringLiteral("n_tx"), count},
                       {QStringLiteral("unconfirmed_n_tx"), 0},
                       {QStringLiteral("final_n_tx"), count}};
}

QJsonObject BtcLedger::fullRecord(const QString& address) const
{
    QJsonObject out = balanceRecord(address);
    QJsonArray txs;
    const qint64 height = m_txs.size();
    // Goes backwards so that the newest transaction comes first.
    for (auto it = m_txs.crbegin(); it != m_txs.crend(); ++it) {
        if (!it->value(QStringLiteral("addresses")).toArray().contains(address))
            continue;
        // Works on a copy, because confirmations depend on the present height: with 5
        // transactions, the one in block 3 has 5 − 3 + 1 = 3.
        QJsonObject tx = *it;
        tx.insert(QStringLiteral("confirmations"),
                  height - tx.value(QStringLiteral("block_height")).toInteger() + 1);
        txs.append(tx);
    }
    out.insert(QStringLiteral("txs"), txs);
    return out;
}

QJsonObject BtcLedger::unspentRecord(const QString& address) const
{
    QJsonObject out = balanceRecord(address);
    QJsonArray refs;
    const qint64 height = m_txs.size();
    for (const auto& [point, output] : m_outputs) {
        if (output.spent || output.address != address)
            continue;
        // record enters the id in the index whenever it files an output, so `at` finds the
        // transaction of each point here.
        const QJsonObject& tx = m_txs[m_byId.at(point.first)];
        const qint64 block = tx.value(QStringLiteral("block_height")).toInteger();
        refs.append(QJsonObject{{QStringLiteral("tx_hash"), point.first},
                                {QStringLiteral("block_height"), block},
                                {QStringLiteral("tx_input_n"), -1},
                                {QStringLiteral("tx_output_n"), static_cast<qint64>(point.second)},
                                {QStringLiteral("value"), output.value},
                                {QStringLiteral("ref_balance"), output.value},
                                {QStringLiteral("spent"), false},
                                {QStringLiteral("confirmations"), height - block + 1},
                                {QStringLiteral("confirmed"), tx.value(QStringLiteral("confirmed"))},
                                {QStringLiteral("double_spend"), false},
                                {QStringLiteral("script"), ruv_web3::hexEncode(output.script)}});
    }
    // The list is added even when empty, so an address without unspent outputs still has the
    // field.
    out.insert(QStringLiteral("txrefs"), refs);
    out.insert(QStringLiteral("tx_url"), QStringLiteral("/v1/btc/test3/txs/"));
    return out;
}

std::optional<QJsonObject> BtcLedger::transaction(const QString& txId) const
{
    // The id is lowered first, so one written in capitals is looked up the same way. An unknown id
    // gives nullopt, not an error.
    const auto it = m_byId.find(txId.toLower());
    if (it == m_byId.end())
        return std::nullopt;
    return m_txs[it->second];
}

} // namespace fakes
