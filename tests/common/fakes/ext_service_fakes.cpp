/*
 * Plays the service side of a two-step signed handshake with a wallet, then takes the wallet's
 * later pull, endpoint and callback requests. A first "/scope" request gets a signature over the
 * wallet's challenge and a fresh nonce; the second must be signed over that nonce and is answered
 * with the token and encrypted payloads. The nonce is a single member, so the steps must come in
 * order and one handshake at a time. Requests are logged with their arrival time before any
 * refusal is decided. A separate function unpacks a signed transaction and recovers who signed it.
 */
#include "common/fakes/ext_service_fakes.h"

#include <stdexcept>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>

#include "flows/key_derivation_method.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

namespace fakes {
namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString hexOf(const ruv_web3::BigInt& value)
{
    return ruv_web3::toHexString(value, true);
}

// Turns a decoded item back into an encodable one. Recursion keeps nested lists nested, which
// matters because the result is encoded again and hashed.
ruv_web3::RlpValue toValue(const ruv_web3::RlpItem& item)
{
    if (!item.isList())
        return ruv_web3::RlpValue(item.bytes());
    ruv_web3::RLPList list;
    for (const ruv_web3::RlpItem& inner : item.list())
        list.push_back(toValue(inner));
    return ruv_web3::RlpValue(std::move(list));
}
} // namespace

FakeExtService::FakeExtService()
{
    on(QStringLiteral("/scope"), [this](const Request& request) {
        scopeRequests.append({request, nowMs()});
        return scope(request);
    });
    on(QStringLiteral("/pull"), [this](const Request& request) {
        pullRequests.append({request, nowMs()});
        // The request is already logged here, so refused pulls are counted too.
        if (pullStatus != 200)
            return Reply{pullStatus, "pull refused", "text/plain"};
        return Reply::json(
            QJsonObject{{QStringLiteral("httpStatus"), QStringLiteral("200")},
                        {QStringLiteral("message"), QStringLiteral("ok")},
                        {QStringLiteral("result"), QJsonObject{{QStringLiteral("rawdata"), m_pullRawData}}}});
    });
    on(QStringLiteral("/endpoint"), [this](const Request& request) {
        endpointRequests.append({request, nowMs()});
        // m_guard is the timer's context object: once it is destroyed the pending call is dropped,
        // so the lambda does not run on a dead `this`.
        if (closeAfterPush) {
            // Once the reply has surely been read.
            QTimer::singleShot(150, m_guard.get(), [this] {
                const auto [certificate, key] = selfSignedCertificate();
                useTls(certificate, key); // listens on a new port; the old one is closed
            });
        }
        // Both 200 and 202 count as acceptance and carry the configured reply; any other status
        // gets the fixed error body.
        if (endpointStatus != 200 && endpointStatus != 202)
            return Reply{endpointStatus, "{\"error\":\"refused\"}", "application/json"};
        return Reply::json(endpointReply, endpointStatus);
    });
    on(QStringLiteral("/callback"), [this](const Request& request) {
        callbackRequests.append({request, nowMs()});
        return Reply{callbackStatus, "{}", "application/json"};
    });
}

QString FakeExtService::serviceKeyHash() const
{
    return ruv_web3::hexEncode(serviceKey.pubKeyHash());
}

// The payload is kept in the clear, because the key depends on the wallet's RuvID, which is known
// only when the second scope request comes. setMassVumo works the same way.
void FakeExtService::setSingleVumo(const QJsonObject& vumo, const QByteArray& payload)
{
    m_singleVumo = vumo;
    m_singlePayload = payload;
    m_hasSingle = true;
}

void FakeExtService::setMassVumo(const QJsonObject& vumo, const QList<QByteArray>& payloads)
{
    m_massVumo = vumo;
    m_massPayloads = payloads;
    m_hasMass = true;
}

// Encrypts at once, unlike the scope payloads, so the token must have its final value before this
// call; changing it later leaves the old ciphertext in place.
void FakeExtService::setPullPayload(const QString& walletRuvId, const QByteArray& payload)
{
    m_pullRawData = encryptFor(walletRuvId, payload);
}

// The key comes from RuvID and token, the initial vector from the token alone. If either cannot be
// derived this throws, so a bad setup does not turn into an empty payload.
QString FakeExtService::encryptFor(const QString& walletRuvId, const QByteArray& payload) const
{
    const auto key = KeyDerivationMethod::makeKey(walletRuvId, token);
    const auto iv = KeyDerivationMethod::initialVector(token);
    if (!key || !iv)
        throw std::runtime_error("no session key for this token and RuvID");
    return ruv_web3::hexEncode(KeyDerivationMethod::encrypt(*key, *iv, payload));
}

QByteArray FakeExtService::decryptFrom(const QString& walletRuvId, const QString& hex) const
{
    // value() throws when decryption yields nothing.
    return KeyDerivationMethod::decrypt(KeyDerivationMethod::makeKey(walletRuvId, token),
                                        KeyDerivationMethod::initialVector(token), ruv_web3::hexDecode(hex))
        .value();
}

Reply FakeExtService::scope(const Request& request)
{
    const QJsonObject body = request.json();
    const QJsonObject message = body.value(QStringLiteral("message")).toObject();
    // The presence of "sign" alone tells the second step from the first.
    if (!body.contains(QStringLiteral("sign"))) {
        if (firstStatus != 200)
            return Reply{firstStatus, "{\"message\":\"first refused\"}", "application/json"};
        // Sign the wallet's challenge: its RuvID, timestamp and nonce, concatenated.
        const QString serialized = message.value(QStringLiteral("ruvId")).toString() +
                                   message.value(QStringLiteral("timestamp")).toString() +
                                   message.value(QStringLiteral("nonce")).toString();
        // With an impostor key the reply still names serviceRuvId, so the signer recovered from
        // the signature does not fit the claimed identity.
        const ruv_web3::ECKeyPair& signer = impostorKey ? *impostorKey : serviceKey;
        const ruv_web3::ECSignature sig =
            signer.signature(serialized.toUtf8(), 1, ruv_web3::HashAlgorithm::SHA3_256);
        QByteArray nonce(32, '\0');
        // The upper bound is exclusive, so each byte lies in 1 to 255. Without zero bytes, the 64
        // hex digits keep their length even if read as a number.
        for (char& c : nonce)
            c = static_cast<char>(QRandomGenerator::global()->bounded(1, 256));
        // Kept for the second step; another first request overwrites it, and a signature over the
        // earlier nonce then no longer verifies.
        m_serviceNonce = ruv_web3::hexEncode(nonce);
        // The RuvID goes out bare inside "message" but with "0x" inside "sign", and the timestamp
        // is in seconds.
        return Reply::json(QJsonObject{
            {QStringLiteral("httpStatus"), QStringLiteral("200")},
            {QStringLiteral("message"), QStringLiteral("ok")},
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("serviceId"), QStringLiteral("ruvelantAPICommon")},
                         {QStringLiteral("message"),
                          QJsonObject{{QStringLiteral("ruvId"), serviceRuvId},
                                      {QStringLiteral("timestamp"), QString::number(nowMs() / 1000)},
                                      {QStringLiteral("nonce"), m_serviceNonce}}},
                         {QStringLiteral("sign"),
                          QJsonObject{{QStringLiteral("ruvId"), QStringLiteral("0x") + serviceRuvId},
                                      {QStringLiteral("v"), static_cast<qint64>(sig.v)},
                                      {QStringLiteral("r"), hexOf(sig.r)},
                                      {QStringLiteral("s"), hexOf(sig.s)}}}}}});
    }

    // The wallet's signature covers its RuvID, its timestamp and our nonce.
    const QJsonObject sign = body.value(QStringLiteral("sign")).toObject();
    const QString walletRuvId = message.value(QStringLiteral("ruvId")).toString();
    // Must equal the signed text character for character: the three parts are joined with no
    // separator.
    const QString serialized =
        walletRuvId + message.value(QStringLiteral("timestamp")).toString() + m_serviceNonce;
    try {
        const ruv_web3::ECSignature sig(
            ruv_web3::bytesToBigInt(ruv_web3::hexDecode(sign.value(QStringLiteral("r")).toString())),
            ruv_web3::bytesToBigInt(ruv_web3::hexDecode(sign.value(QStringLiteral("s")).toString())),
            sign.value(QStringLiteral("v")).toInteger());
        // mid(1) drops the format byte in front of the key's coordinates, since the hash covers
        // the coordinates alone.
        const QByteArray key =
            sig.recoverPublicKey(ruv_web3::bytesToBigInt(Tandrel_Hash::sha3_256(serialized.toUtf8())))
                .bytes()
                .mid(1);
        const QString hash = ruv_web3::hexEncode(Tandrel_Hash::sha3_256(key).right(20));
        // With no expected hash set, any signature from which a key can be recovered passes.
        // Otherwise the hash must match as text, in hexEncode's form without "0x".
        walletSignatureValid = expectedWalletKeyHash.isEmpty() || hash == expectedWalletKeyHash;
    } catch (const std::exception&) {
        // Recovery throws on unusable signature values; that counts as a bad signature and does
        // not escape from the handler.
        walletSignatureValid = false;
    }
    // Tested after the signature check, so walletSignatureValid is recorded even when the step is
    // refused.
    if (secondStatus != 200)
        return Reply{secondStatus, "{\"message\":\"second refused\"}", "application/json"};
    // The 401 stands in the body's "httpStatus", so a wallet has to read the body to notice it.
    if (!*walletSignatureValid)
        return Reply::json(QJsonObject{{QStringLiteral("httpStatus"), QStringLiteral("401")},
                                       {QStringLiteral("message"), QStringLiteral("bad signature")}});
    // A refusal that reports "200" in its body: only the empty authKey and the message give it
    // away.
    if (refuseWithMessage)
        return Reply::json(
            QJsonObject{{QStringLiteral("httpStatus"), QStringLiteral("200")},
                        {QStringLiteral("message"), *refuseWithMessage},
                        {QStringLiteral("result"), QJsonObject{{QStringLiteral("authKey"), ""}}}});

    QJsonObject result{{QStringLiteral("serviceId"), QStringLiteral("ruvelantAPICommon")},
                       {QStringLiteral("authKey"), token}};
    // Single and mass requests are independent, and a reply may carry both or neither. The stored
    // object is copied first, so the encrypted field never gets into the template.
    if (m_hasSingle) {
        QJsonObject vumo = m_singleVumo;
        vumo.insert(QStringLiteral("unsignedRawTx"),
                    QStringLiteral("0x") + encryptFor(walletRuvId, m_singlePayload));
        result.insert(QStringLiteral("singleVumo"), vumo);
    }
    if (m_hasMass) {
        QJsonObject vumo = m_massVumo;
        QJsonArray list;
        // Entries keep the order of the payloads and have no "0x" prefix, unlike the single
        // request's field.
        for (const QByteArray& payload : m_massPayloads)
            list.append(encryptFor(walletRuvId, payload));
        vumo.insert(QStringLiteral("unsignedRawTxs"), list);
        result.insert(QStringLiteral("massVumo"), vumo);
    }
    // Success is reported as a numeric "code", where the other scope replies use a textual
    // "httpStatus".
    return Reply::json(QJsonObject{{QStringLiteral("code"), 200},
                                   {QStringLiteral("message"), QStringLiteral("ok")},
                                   {QStringLiteral("result"), result}});
}

// Splits a raw transaction into its fields and recovers the signer's key hash. There is no
// comparison with an expected signer: a wrong chainId or forkId changes the signed hash, so the
// outcome is a different key hash or an exception from recovery.
SignedRuvTransaction openSignedRuvTransaction(const QByteArray& raw, qint64 chainId, qint64 forkId)
{
    const ruv_web3::RlpItem item = ruv_web3::decodeRlp(raw);
    // Ten body fields, then v, r and s at positions 10, 11 and 12.
    if (!item.isList() || item.list().size() != 13)
        throw std::runtime_error("not a signed transaction");
    SignedRuvTransaction out;
    ruv_web3::RLPList signing;
    for (int i = 0; i < 10; ++i) {
        const ruv_web3::RlpItem& field = item.list()[i];
        signing.push_back(toValue(field));
        // Appended for the list at position 8 as well, so indexes in out.fields equal positions in
        // the transaction.
        out.fields.append(field.bytes());
        if (i == 8)
            for (const ruv_web3::RlpItem& node : field.list())
                out.warrantNodes.append(node.bytes());
    }
    // The signed form puts chainId, chainId * forkId and an empty item where v, r and s stand in
    // the sent form. With chainId 3 and forkId 5 these are 3, 15 and empty. The product is taken
    // as a BigInt, so it cannot overflow 64 bits.
    signing.push_back(ruv_web3::RlpValue(ruv_web3::intBytes(chainId)));
    signing.push_back(ruv_web3::RlpValue(ruv_web3::bigIntBytes(ruv_web3::BigInt(chainId) * forkId)));
    signing.push_back(ruv_web3::RlpValue(QByteArray()));
    const QByteArray hash = Tandrel_Hash::sha3_256(ruv_web3::encodeRlp(signing));
    // The constructor takes r, s, v, while the transaction stores v first.
    const ruv_web3::ECSignature sig(
        ruv_web3::bytesToBigInt(item.list()[11].bytes()), ruv_web3::bytesToBigInt(item.list()[12].bytes()),
        static_cast<std::int64_t>(ruv_web3::bytesToBigInt(item.list()[10].bytes())));
    const QByteArray key = sig.recoverPublicKey(ruv_web3::bytesToBigInt(hash)).bytes().mid(1);
    out.signerKeyHash = Tandrel_Hash::sha3_256(key).right(20);
    return out;
}

} // namespace fakes
