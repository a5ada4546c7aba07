/*
 * Keeps an in-memory chain of accounts, tokens and transactions and applies signed raw
 * transactions to it. Every transfer, whether sent raw or built by the helpers here, goes through
 * apply(), which reads the bytes, recovers the signer, checks the transaction against the current
 * state, and only then moves amounts and appends a record. Addresses are brought to one normal
 * form before they are used as keys, so queries accept either letter case and an optional "0x". A
 * sender must first be registered with a key hash and given a balance.
 */
#include "common/fakes/ruv_ledger.h"

#include <memory>

#include <QJsonArray>

#include "data/number_ext.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/crypto/ec_signature.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk_params.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

namespace fakes {

using ruv_web3::BigInt;

namespace {

// apply() throws kInvalidParams while the bytes cannot be read as a transaction, and kRefused once
// they can but a check of signature, payload, state or gas fails.
constexpr qint64 kInvalidParams = -32602;
constexpr qint64 kRefused = -32000;

// Header and content length of the RLP item at `pos`; throws LedgerError when it
// runs past the end.
struct Span {
    qsizetype header = 0;
    qsizetype content = 0;
    qsizetype total() const { return header + content; }
};

// Measures one item without decoding it. 0x83 gives header 1 and content 3; 0xf8 0x6c gives header
// 2 and content 108, so 110 bytes in total.
Span itemSpan(const QByteArray& bytes, qsizetype pos)
{
    if (pos >= bytes.size())
        throw LedgerError(kInvalidParams, QStringLiteral("rlp: unexpected end"));
    const auto first = static_cast<quint8>(bytes[pos]);
    Span span;
    // Reads the big-endian length that follows the first byte. At most four length bytes are
    // accepted, and their presence is checked before they are read.
    auto longLength = [&](qsizetype count) {
        if (count > 4 || pos + 1 + count > bytes.size())
            throw LedgerError(kInvalidParams, QStringLiteral("rlp: bad length"));
        qsizetype length = 0;
        for (qsizetype i = 0; i < count; ++i)
            length = (length << 8) | static_cast<quint8>(bytes[pos + 1 + i]);
        return length;
    };
    // A byte below 0x80 is its own content and has no header.
    if (first < 0x80) {
        span.content = 1;
    } else if (first <= 0xb7) {
        span.header = 1;
        span.content = first - 0x80;
    } else if (first < 0xc0) {
        span.header = 1 + (first - 0xb7);
        span.content = longLength(first - 0xb7);
    } else if (first <= 0xf7) {
        span.header = 1;
        span.content = first - 0xc0;
    } else {
        span.header = 1 + (first - 0xf7);
        span.content = longLength(first - 0xf7);
    }
    if (pos + span.total() > bytes.size())
        throw LedgerError(kInvalidParams, QStringLiteral("rlp: item runs past the end"));
    return span;
}

// The counterpart of the list branches in itemSpan(). Length 55 gives the single byte 0xf7; length
// 110 gives 0xf8 0x6e.
QByteArray listHeader(qsizetype length)
{
    if (length < 56)
        return QByteArray(1, static_cast<char>(0xc0 + length));
    const QByteArray size = ruv_web3::intBytes(length);
    return QByteArray(1, static_cast<char>(0xf7 + size.size())) + size;
}

BigInt number(const ruv_web3::RlpItem& item)
{
    if (item.isList())
        throw LedgerError(kInvalidParams, QStringLiteral("rlp: number expected"));
    return ruv_web3::bytesToBigInt(item.bytes());
}

// UTC in whole seconds with no zone mark, so transactions close together can share a text; their
// order comes from the record list.
QString timestampText()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString hexQuantity(const BigInt& value)
{
    return QStringLiteral("0x") + ruv_web3::toHexString(value);
}

// The call a token transaction's payload makes: a QTK-20 TRANSFER, read with
// the landed payload reader; anything else is refused.
struct TokenCall {
    // Kept alive after reading because apply() still needs it for the gas minimum, the family name
    // and the method code.
    std::unique_ptr<ruv_web3::QtkStruct> payload;
    QString recipient;
    BigInt amount;
};

TokenCall readTokenCall(const QByteArray& data)
{
    TokenCall call;
    try {
        // A parse failure is turned into a LedgerError, so the caller sees a refused transaction
        // and not the reader's own exception.
        call.payload = ruv_web3::QtkStruct::fromRawData(data);
    } catch (const std::exception& e) {
        throw LedgerError(kRefused, QStringLiteral("invalid QTK payload: ") + QString::fromUtf8(e.what()));
    }
    const ruv_web3::QtkMethod& method = call.payload->method();
    // Both the family and the method must match: another family's payload, or a QTK-20 method
    // other than transfer, is refused by name.
    if (!dynamic_cast<const ruv_web3::Qtk20Struct*>(call.payload.get()) ||
        !dynamic_cast<const ruv_web3::Qtk20Transfer*>(&method))
        throw LedgerError(kRefused, QStringLiteral("unsupported QTK call: ") + call.payload->type() +
                                        QLatin1Char(' ') + method.name());
    const ruv_web3::QtkParams params = method.getParams();
    // Normalised so that the recipient matches the keys used in the token's holdings.
    const auto recipient = RuvLedger::normalRuvId(ruv_web3::qtk::readAddress(params.value(0)));
    if (!recipient)
        throw LedgerError(kRefused, QStringLiteral("invalid QTK recipient"));
    call.recipient = *recipient;
    call.amount = ruv_web3::qtk::readNumber(params.value(1));
    return call;
}

} // namespace

RuvLedger::RuvLedger(qint64 chainId, qint64 forkId, QString nodeRuvId)
    : m_chainId(chainId), m_forkId(forkId), m_nodeRuvId(std::move(nodeRuvId))
{
}

// The price used by the transfer helpers. apply() charges whatever price the transaction states
// and does not compare it with this one.
BigInt RuvLedger::gasPrice()
{
    return BigInt(1'000'000'000);
}

// The result is "0x" and 20 lowercase digits, the form used for map keys and in records. Any other
// length or a non-hex character gives nullopt.
std::optional<QString> RuvLedger::normalRuvId(const QString& text)
{
    QString digits = text.startsWith(QLatin1String("0x")) ? text.mid(2) : text;
    if (digits.size() != 20)
        return std::nullopt;
    for (QChar c : digits)
        if (ruv_web3::hexDigit(c) < 0)
            return std::nullopt;
    return QStringLiteral("0x") + digits.toLower();
}

// The first byte of the encoded key is skipped before hashing, and the last 20 bytes of the digest
// are kept. Registration must store a hash made the same way, or apply() will not recognise the
// signer.
QByteArray RuvLedger::keyHashOf(const QByteArray& publicKey)
{
    return Tandrel_Hash::sha3_256(publicKey.mid(1)).right(20);
}

QString RuvLedger::decimalText(const BigInt& amount, int decimals)
{
    const BigInt scale = DecimalExt::pow10(decimals);
    const BigInt whole = amount / scale;
    BigInt fraction = amount % scale;
    QString text = QString::fromStdString(whole.str());
    if (fraction == 0)
        return text;
    // Padding restores the leading zeros that the division lost. With 18 decimals,
    // 50000000000000000 leaves 17 digits, is padded to "050000000000000000" and ends as "0.05".
    QString digits = QString::fromStdString(fraction.str()).rightJustified(decimals, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return text + QLatin1Char('.') + digits;
}

// Creates an empty account on first use. The text becomes the key unchanged, so callers must pass
// the normal form.
RuvLedger::Account& RuvLedger::accountFor(const QString& ruvId)
{
    auto it = m_accounts.find(ruvId);
    if (it == m_accounts.end()) {
        Account account;
        account.ruvId = ruvId;
        it = m_accounts.emplace(ruvId, account).first;
    }
    return it->second;
}

QString RuvLedger::registerCitizen(const QByteArray& keyHash, const QString& country)
{
    if (keyHash.size() != 20)
        throw LedgerError(kInvalidParams, QStringLiteral("the public key hash must be 20 bytes"));
    // 16 hex digits of a running number, then "0001": number 10 gives 0x000000000000000a0001. The
    // same key hash registered twice gets two RuvIDs.
    const QString ruvId = QStringLiteral("0x%1%2")
                              .arg(m_nextCitizen++, 16, 16, QLatin1Char('0'))
                              .arg(1, 4, 16, QLatin1Char('0'));
    // An account that already exists under this id keeps its balance and nonce.
    Account& account = accountFor(ruvId);
    account.keyHash = keyHash;
    account.country = country;
    return ruvId;
}

// An unknown id gets an account without a key hash: it can hold and receive coins, but apply()
// refuses it as a sender.
void RuvLedger::mint(const QString& ruvId, const BigInt& amount)
{
    const auto id = normalRuvId(ruvId);
    if (!id)
        throw LedgerError(kInvalidParams, QStringLiteral("invalid RuvID: ") + ruvId);
    accountFor(*id).balance += amount;
}

QString RuvLedger::apply(const QByteArray& raw)
{
    // The ten signed fields as they came, then v, r and s.
    const Span outer = itemSpan(raw, 0);
    // itemSpan() has already thrown on empty input, so raw[0] exists. The size comparison refuses
    // bytes left over after the list.
    if (static_cast<quint8>(raw[0]) < 0xc0 || outer.total() != raw.size())
        throw LedgerError(kInvalidParams, QStringLiteral("rlp: transaction must be one list"));
    qsizetype pos = outer.header;
    qsizetype fieldsEnd = pos;
    // Finds where the ten signed fields end in the raw bytes, so that they can be hashed exactly
    // as sent and not after a fresh encoding.
    for (int i = 0; i < 10; ++i) {
        if (fieldsEnd >= raw.size())
            throw LedgerError(kInvalidParams, QStringLiteral("rlp: a transaction has 13 items"));
        fieldsEnd += itemSpan(raw, fieldsEnd).total();
    }
    const ruv_web3::RlpItem decoded = [&] {
        try {
            return ruv_web3::decodeRlp(raw);
        } catch (const std::exception& e) {
            throw LedgerError(kInvalidParams, QStringLiteral("rlp: ") + QString::fromUtf8(e.what()));
        }
    }();
    const auto& items = decoded.list();
    // The walk above proves only that ten items exist; the signature items are indexed after this
    // check.
    if (items.size() != 13)
        throw LedgerError(kInvalidParams, QStringLiteral("rlp: a transaction has 13 items"));

    const auto from = normalRuvId(ruv_web3::hexEncode(items[0].bytes()));
    const auto to = normalRuvId(ruv_web3::hexEncode(items[4].bytes()));
    if (!from || !to)
        throw LedgerError(kInvalidParams, QStringLiteral("invalid sender or recipient"));
    // Item 9 is not read here, but it lies within the signed bytes, so changing it alters the
    // hash.
    const BigInt nonce = number(items[1]);
    const BigInt price = number(items[2]);
    const BigInt gasLimit = number(items[3]);
    const BigInt value = number(items[5]);
    const QByteArray data = items[6].bytes();
    const BigInt type = number(items[7]);
    const BigInt v = number(items[10]);
    const BigInt r = number(items[11]);
    const BigInt s = number(items[12]);

    // The signed hash: the ten fields followed by chain id, chain id × fork id and
    // an empty item.
    const QByteArray extra =
        ruv_web3::encodeRlp(ruv_web3::RLPList{BigInt(m_chainId), BigInt(m_chainId * m_forkId), QByteArray()});
    // The list header of extra is cut off and a new one is put in front, because the signed list
    // is longer than the ten fields. With chain id 1 and fork id 2, extra is c3 01 02 80 and the
    // bytes 01 02 80 are appended.
    const QByteArray content = raw.mid(pos, fieldsEnd - pos) + extra.mid(itemSpan(extra, 0).header);
    const QByteArray hash = Tandrel_Hash::sha3_256(listHeader(content.size()) + content);
    QByteArray signer;
    try {
        // Thrown as a SignatureException to share the refusal below. The bound also keeps the
        // conversion to 64 bits in range.
        if (v > 3)
            throw ruv_web3::SignatureException("bad recovery id");
        const ruv_web3::ECSignature signature(r, s, v.convert_to<std::int64_t>());
        signer = keyHashOf(signature.recoverPublicKey(ruv_web3::bytesToBigInt(hash)).bytes());
    } catch (const ruv_web3::SignatureException&) {
        throw LedgerError(kRefused, QStringLiteral("invalid signature"));
    }

    const auto sender = m_accounts.find(*from);
    // Accounts made by mint() or by receiving coins have no key hash, so there is nothing to
    // compare the signer with.
    if (sender == m_accounts.end() || sender->second.keyHash.isEmpty())
        throw LedgerError(kRefused, QStringLiteral("unknown sender ") + *from);
    // Recovery yields some key for many altered messages; this comparison is what ties the
    // signature to the stated sender.
    if (sender->second.keyHash != signer)
        throw LedgerError(kRefused, QStringLiteral("invalid sender: the signature is not the sender's"));
    // A coin transfer, or a QTK-20 transfer to a token contract.
    std::optional<TokenCall> call;
    Token* token = nullptr;
    // For type 1 the recipient field names the contract, and the real recipient and amount come
    // from the payload.
    if (type == 1) {
        token = tokenAt(*to);
        if (!token)
            throw LedgerError(kRefused, QStringLiteral("contract not found: ") + *to);
        call = readTokenCall(data);
        if (value != 0)
            throw LedgerError(kRefused, QStringLiteral("a token call carries no coin value"));
    } else if (type != 0 || !data.isEmpty()) {
        throw LedgerError(kRefused, QStringLiteral("only coin and QTK-20 transfers are supported"));
    }
    // The nonce must equal the account's count of applied transactions. This also refuses a
    // repeated raw transaction, since the first one raised the count.
    if (nonce < sender->second.nonce)
        throw LedgerError(kRefused, QStringLiteral("nonce too low"));
    if (nonce > sender->second.nonce)
        throw LedgerError(kRefused, QStringLiteral("nonce too high"));
    // A token call needs the gas worked out from its payload, a coin transfer 21000.
    if (gasLimit < (call ? ruv_web3::calcQtkNeedGas(*call->payload) : BigInt(21000)))
        throw LedgerError(kRefused, QStringLiteral("intrinsic gas too low"));
    // The whole limit is charged, not a measured use: price 1000000000 with limit 21000 costs
    // 21000000000000, or 0.000021 coins.
    const BigInt fee = price * gasLimit;
    if (sender->second.balance < value + fee)
        throw LedgerError(kRefused, QStringLiteral("insufficient funds for gas * price + value"));
    // Checked apart from the coin balance, because the sender pays the fee in coins and the amount
    // in tokens.
    if (call && tokenBalance(token->contract, *from) < call->amount)
        throw LedgerError(kRefused, QStringLiteral("insufficient token balance"));

    // The checks that refuse a transaction all lie above, so a refused one changes no balance,
    // nonce or record. A new check belongs before this line.
    sender->second.balance -= value + fee;
    sender->second.nonce += 1;
    // Looked up after the debit, so a transfer to oneself loses only the fee.
    if (!call)
        accountFor(*to).balance += value;

    const QString txHash = QStringLiteral("0x") + ruv_web3::hexEncode(Tandrel_Hash::sha3_256(raw));
    QJsonArray workNodes;
    for (const auto& node : items[8].list())
        workNodes.append(QStringLiteral("0x") + ruv_web3::hexEncode(node.bytes()));
    // Each transaction gets its own block, starting at 1, which is why transactionIndex stays 0.
    const qint64 block = m_records.size() + 1;
    // Taken once so that the transaction record and the token transfer carry the same time.
    const QString timestamp = timestampText();
    QJsonObject record{
        {QStringLiteral("blockNumber"), QString::number(block)},
        {QStringLiteral("blockHash"),
         QStringLiteral("0x") + ruv_web3::hexEncode(Tandrel_Hash::sha3_256(QByteArray::number(block) + raw))},
        {QStringLiteral("transactionIndex"), 0},
        {QStringLiteral("hash"), txHash},
        {QStringLiteral("from"), *from},
        {QStringLiteral("to"), *to},
        {QStringLiteral("value"), decimalText(value, 18)},
        {QStringLiteral("gas"), QString::fromStdString(gasLimit.str())},
        {QStringLiteral("gasUsed"), QString::fromStdString(gasLimit.str())},
        {QStringLiteral("gasPrice"), QString::fromStdString(price.str())},
        {QStringLiteral("input"), QStringLiteral("0x") + ruv_web3::hexEncode(data)},
        {QStringLiteral("nonce"), QString::fromStdString(nonce.str())},
        {QStringLiteral("type"), call ? QStringLiteral("QTK") : QStringLiteral("ORIGINAL")},
        {QStringLiteral("status"), 1},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("workNodes"), workNodes},
        {QStringLiteral("extraData"), QStringLiteral("0x")},
        {QStringLiteral("v"), QStringLiteral("0x") + ruv_web3::toHexString(v)},
        {QStringLiteral("r"), QStringLiteral("0x") + ruv_web3::toHexString(r)},
        {QStringLiteral("s"), QStringLiteral("0x") + ruv_web3::toHexString(s)},
    };
    if (call) {
        // Debit and credit are separate steps on the map, so sending tokens to oneself leaves the
        // holding unchanged.
        token->holdings[*from] -= call->amount;
        token->holdings[call->recipient] += call->amount;
        const QString family = call->payload->type();
        const int method = ruv_web3::qtk::methodCode(call->payload->method().methodType());
        record.insert(QStringLiteral("qtkType"), family);
        record.insert(QStringLiteral("qtkMethod"), method);
        // The main record names the contract as "to"; this second list names the token's
        // recipient, which tokenTransfers() searches.
        m_transfers.append(QJsonObject{
            {QStringLiteral("qtkType"), family},
            {QStringLiteral("qtkMethod"), method},
            {QStringLiteral("txHash"), txHash},
            {QStringLiteral("blockNumber"), QString::number(block)},
            {QStringLiteral("contract"), token->contract},
            {QStringLiteral("from"), *from},
            {QStringLiteral("status"), 1},
            {QStringLiteral("timestamp"), timestamp},
            {QStringLiteral("amount"), decimalText(call->amount, 18)},
            {QStringLiteral("to"), call->recipient},
            {QStringLiteral("qtkFrom"), *from},
        });
    }
    // Stores the index the record is about to get, so it must run before the append: block 1 is at
    // index 0.
    m_byHash[txHash] = m_records.size();
    m_records.append(record);
    return txHash;
}

// Signs and submits through apply(), so it meets the same checks as a raw transaction and throws
// the same LedgerErrors.
QString RuvLedger::transfer(const ruv_web3::ECKeyPair& key, const QString& from, const QString& to,
                            const BigInt& value)
{
    ruv_web3::RuvTransaction tx;
    tx.from = from;
    // The current count is exactly the nonce apply() accepts. An unknown sender gets 0 here and is
    // refused there.
    tx.nonce = nonce(from);
    tx.gasPrice = gasPrice();
    tx.gasLimit = kTransferGas;
    tx.to = to;
    tx.value = value;
    tx.warrantNodes = {m_nodeRuvId};
    return apply(key.signMessage(tx.parameters(), m_chainId, m_forkId, ruv_web3::HashAlgorithm::SHA3_256));
}

// The owner starts with the full total, and apply() only moves amounts between holders, so the
// holdings keep adding up to it. The owner does not have to be a registered citizen.
void RuvLedger::createToken(const QString& contract, const QString& name, const QString& symbol,
                            const QString& owner, const BigInt& total)
{
    const auto address = normalRuvId(contract);
    const auto holder = normalRuvId(owner);
    if (!address || !holder)
        throw LedgerError(kInvalidParams, QStringLiteral("invalid contract or owner"));
    // An address already used by an account or another token is refused, so an existing entry is
    // not replaced.
    if (m_tokens.count(*address) != 0 || m_accounts.count(*address) != 0)
        throw LedgerError(kInvalidParams, QStringLiteral("the address is in use: ") + *address);
    Token token{*address, name, symbol, *holder, total, {}};
    token.holdings[*holder] = total;
    m_tokens.emplace(*address, std::move(token));
}

QString RuvLedger::transferToken(const ruv_web3::ECKeyPair& key, const QString& from, const QString& contract,
                                 const QString& to, const BigInt& amount)
{
    const auto payload =
        ruv_web3::Qtk20Struct::init(20, std::make_unique<ruv_web3::Qtk20Transfer>(to, amount));
    ruv_web3::RuvTransaction tx;
    tx.from = from;
    tx.nonce = nonce(from);
    tx.gasPrice = gasPrice();
    // The same function sets the minimum in apply(), so this limit just meets it.
    tx.gasLimit = ruv_web3::calcQtkNeedGas(*payload);
    tx.to = contract;
    tx.data = payload->encodeParameters();
    // Selects the token branch of apply(), which refuses a call that also carries a coin value.
    tx.type = 1;
    tx.warrantNodes = {m_nodeRuvId};
    return apply(key.signMessage(tx.parameters(), m_chainId, m_forkId, ruv_web3::HashAlgorithm::SHA3_256));
}

RuvLedger::Token* RuvLedger::tokenAt(const QString& contract)
{
    const auto address = normalRuvId(contract);
    if (!address)
        return nullptr;
    const auto it = m_tokens.find(*address);
    return it == m_tokens.end() ? nullptr : &it->second;
}

const RuvLedger::Token* RuvLedger::token(const QString& contract) const
{
    // tokenAt() changes nothing in the ledger, and the pointer is returned as const, so the cast
    // only avoids a second copy of the lookup.
    return const_cast<RuvLedger*>(this)->tokenAt(contract);
}

// An unknown contract, a malformed id and a holder without tokens all give 0; use token() to tell
// a missing contract apart.
BigInt RuvLedger::tokenBalance(const QString& contract, const QString& ruvId) const
{
    const Token* found = token(contract);
    const auto id = normalRuvId(ruvId);
    if (!found || !id)
        return 0;
    const auto it = found->holdings.find(*id);
    return it == found->holdings.end() ? BigInt(0) : it->second;
}

// The creator is reported as the owner, and total is the amount set at creation.
std::optional<QJsonObject> RuvLedger::contractRecord(const QString& contract) const
{
    const Token* found = token(contract);
    if (!found)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("cpoint"), QStringLiteral("0x0")},
        {QStringLiteral("total"), hexQuantity(found->total)},
        {QStringLiteral("creator"), found->owner},
        {QStringLiteral("name"), found->name},
        {QStringLiteral("owner"), found->owner},
        {QStringLiteral("state"), QStringLiteral("0x0")},
        {QStringLiteral("stateCode"), QStringLiteral("0x0")},
        {QStringLiteral("symbol"), found->symbol},
        {QStringLiteral("type"), QStringLiteral("qtk20")},
        {QStringLiteral("lock"), QStringLiteral("0x0")},
    };
}

// A known contract with a well-formed id gives a record even if that id holds nothing, with a zero
// balance. Only an unknown contract or a malformed id gives nullopt.
std::optional<QJsonObject> RuvLedger::contractAccountRecord(const QString& contract,
                                                            const QString& ruvId) const
{
    if (!token(contract) || !normalRuvId(ruvId))
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("balance"), hexQuantity(tokenBalance(contract, ruvId))},
        {QStringLiteral("index"), QJsonArray()},
        {QStringLiteral("lockBalance"), QStringLiteral("0x0")},
        {QStringLiteral("stateCode"), QStringLiteral("0x0")},
    };
}

QList<QJsonObject> RuvLedger::tokenTransfers(const QString& contract, const QString& ruvId) const
{
    QList<QJsonObject> out;
    const Token* found = token(contract);
    const auto id = normalRuvId(ruvId);
    if (!found || !id)
        return out;
    // Walks backwards, so the newest transfer comes first.
    for (auto it = m_transfers.crbegin(); it != m_transfers.crend(); ++it) {
        if (it->value(QStringLiteral("contract")).toString() != found->contract)
            continue;
        if (it->value(QStringLiteral("from")).toString() == *id ||
            it->value(QStringLiteral("to")).toString() == *id)
            out.append(*it);
    }
    return out;
}

// Returns a copy, so later transactions do not show in it.
std::optional<RuvLedger::Account> RuvLedger::account(const QString& ruvId) const
{
    const auto id = normalRuvId(ruvId);
    if (!id)
        return std::nullopt;
    const auto it = m_accounts.find(*id);
    if (it == m_accounts.end())
        return std::nullopt;
    return it->second;
}

BigInt RuvLedger::balance(const QString& ruvId) const
{
    const auto found = account(ruvId);
    return found ? found->balance : BigInt(0);
}

BigInt RuvLedger::nonce(const QString& ruvId) const
{
    const auto found = account(ruvId);
    return found ? found->nonce : BigInt(0);
}

// Newest first, with a transfer to oneself listed once. A token transfer appears for its sender
// and the contract, but not for the token's recipient.
QList<QJsonObject> RuvLedger::history(const QString& ruvId) const
{
    QList<QJsonObject> out;
    const auto id = normalRuvId(ruvId);
    if (!id)
        return out;
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (it->value(QStringLiteral("from")).toString() == *id ||
            it->value(QStringLiteral("to")).toString() == *id)
            out.append(*it);
    }
    return out;
}

std::optional<QJsonObject> RuvLedger::transaction(const QString& hash) const
{
    // The keys begin with "0x", so the hash must include the prefix; letter case does not matter.
    const auto it = m_byHash.find(hash.toLower());
    if (it == m_byHash.end())
        return std::nullopt;
    return m_records[it->second];
}

} // namespace fakes
