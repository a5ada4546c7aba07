/*
 * Encrypts a private key under a password, checks passwords against the stored MAC and recovers
 * the key. The asynchronous calls work on copies: a request with the block's JSON and one secret
 * goes to a worker, which parses the block again, does the slow work and wipes its secret. The
 * reply brings either bytes or an exception back to the waiting coroutine. Restoring a key takes
 * two such trips, derivation and then decryption; renewing adds a third, a derivation from the new
 * password.
 */
#include "ruv_keystore_loader/src/keystore/crypto.h"

#include <exception>

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_keystore_loader/src/utils/random_generator.h"

namespace ruv_keystore {
namespace {

const QString kCipher = QStringLiteral("aes-128-ctr");
const QString kKdf = QStringLiteral("scrypt");

QByteArray readHexField(const QJsonObject& json, const char* key, const char* error)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        throw KeystoreException(error);
    return keystoreHexDecode(value.toString());
}

// What a worker sends back: the bytes, or the error that stopped it.
struct WorkerReply {
    QByteArray bytes;
    std::exception_ptr error;
};

// QtConcurrent hands an exception not derived from QException to the waiter as
// QUnhandledException. Catching it here and carrying it as a value keeps its type, so takeReply
// can rethrow a KeystoreException as such.
template <typename Body> WorkerReply runWorker(Body&& body)
{
    WorkerReply reply;
    try {
        reply.bytes = body();
    } catch (...) {
        reply.error = std::current_exception();
    }
    return reply;
}

QByteArray takeReply(WorkerReply& reply)
{
    if (reply.error)
        std::rethrow_exception(reply.error);
    return std::move(reply.bytes);
}

// Block and password are taken by value because they must live in the coroutine frame across the
// wait; references could dangle once the caller returns.
QCoro::Task<bool> verifyCopy(Crypto block, QByteArray password)
{
    // A block that cannot carry a MAC fails before a costly derivation.
    if (block.getCiphertext().size() < 32) {
        wipeBytes(password);
        throw KeystoreException("invalid ciphertext.");
    }
    QByteArray key =
        co_await _asyncDeriveKey({block.toJson().toJsonValue().toObject(), std::move(password), true});
    WipeOnExit wipe(key);
    co_return block.verifyWithKdf(key);
}

QCoro::Task<QByteArray> restoreCopy(QJsonObject json, QByteArray password)
{
    QByteArray key = co_await _asyncDeriveKey({json, std::move(password), true});
    // The decrypt worker gets the key in a buffer of its own and wipes it.
    QByteArray forWorker = detachedCopy(key);
    wipeBytes(key);
    co_return co_await _asyncDecrypt({json, std::move(forWorker)});
}

} // namespace

Crypto::Crypto(AES128_CTR_CipherParams cipherParams, QByteArray ciphertext, ScryptKdfParams kdfParams,
               QByteArray mac)
    : m_cipherParams(std::move(cipherParams)), m_ciphertext(std::move(ciphertext)),
      m_kdfParams(std::move(kdfParams)), m_mac(std::move(mac))
{
}

Crypto Crypto::newInstance()
{
    // The 64 counts bits and gives the 8-byte IV. With its empty ciphertext the new block cannot
    // be verified yet: makeMac throws for it.
    return Crypto(AES128_CTR_CipherParams::fromIv(RandomGenerator::generate(64)), QByteArray(),
                  ScryptKdfParams::defaults(), QByteArray());
}

Crypto Crypto::fromJson(const QJsonObject& json)
{
    if (json.value(QStringLiteral("cipher")) != QJsonValue(kCipher))
        throw KeystoreException("cipherParams is null.");
    // A block without its IV cannot be decrypted: it is refused rather than given
    // a new random IV that would hide the loss.
    const QJsonValue cipherParams = json.value(QStringLiteral("cipherparams"));
    if (!cipherParams.isObject())
        throw KeystoreException("invalid iv.");
    AES128_CTR_CipherParams cipher = AES128_CTR_CipherParams::fromJson(cipherParams.toObject());

    const QJsonValue kdfParams = json.value(QStringLiteral("kdfparams"));
    if (json.value(QStringLiteral("kdf")) != QJsonValue(kKdf) || !kdfParams.isObject())
        throw KeystoreException("kdfParams is null.");
    ScryptKdfParams kdf = ScryptKdfParams::fromJson(kdfParams.toObject());

    QByteArray ciphertext = readHexField(json, "ciphertext", "invalid ciphertext.");
    QByteArray mac = readHexField(json, "mac", "invalid mac.");
    return Crypto(std::move(cipher), std::move(ciphertext), std::move(kdf), std::move(mac));
}

ruv_web3::OrderedJson Crypto::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("cipher"), kCipher)
        .insert(QStringLiteral("cipherparams"), m_cipherParams.toJson())
        .insert(QStringLiteral("ciphertext"), keystoreHexEncode(m_ciphertext))
        .insert(QStringLiteral("kdf"), kKdf)
        .insert(QStringLiteral("kdfparams"), m_kdfParams.toJson())
        .insert(QStringLiteral("mac"), keystoreHexEncode(m_mac));
    return json;
}

QByteArray Crypto::makeMac(const QByteArray& derivedKey, const QByteArray& ciphertext)
{
    if (derivedKey.size() < 16)
        throw KeystoreException("invalid derived key.");
    if (ciphertext.size() < 32)
        throw KeystoreException("invalid ciphertext.");
    // RealSha3_256 is standard SHA-3, which pads differently from Keccak-256; exchanging them
    // would make stored MACs fail.
    QCryptographicHash hash(QCryptographicHash::RealSha3_256);
    // A 32-byte key gives its bytes 16 to 31, and a 48-byte ciphertext its bytes 16 to 47. The
    // size checks above keep both views in range.
    hash.addData(QByteArrayView(derivedKey).sliced(16));
    hash.addData(QByteArrayView(ciphertext).last(32));
    return hash.result();
}

bool Crypto::verifyWithKdf(const QByteArray& derivedKey) const
{
    return sameBytes(makeMac(derivedKey, m_ciphertext), m_mac);
}

QCoro::Task<QByteArray> Crypto::asyncDeriveKey(const QString& password) const
{
    // This is not a coroutine itself: block and password are copied before it returns, so neither
    // has to outlive the task.
    return _asyncDeriveKey({toJson().toJsonValue().toObject(), password.toUtf8(), true});
}

QCoro::Task<bool> Crypto::asyncVerify(const QString& password) const
{
    return verifyCopy(*this, password.toUtf8());
}

QCoro::Task<QByteArray> Crypto::asyncDecrypt(const QByteArray& derivedKey) const
{
    // The worker wipes the key it is given, so it gets a separate buffer and the caller's key
    // stays intact.
    return _asyncDecrypt({toJson().toJsonValue().toObject(), detachedCopy(derivedKey)});
}

QCoro::Task<QByteArray> Crypto::asyncRestoreKey(const QString& password) const
{
    return restoreCopy(toJson().toJsonValue().toObject(), password.toUtf8());
}

QCoro::Task<void> Crypto::asyncRenewKey(QString oldPassword, QString newPassword)
{
    // Everything before the final assignment works on copies, so a failure
    // leaves this block as it was.
    QByteArray secret = co_await restoreCopy(toJson().toJsonValue().toObject(), oldPassword.toUtf8());
    WipeOnExit wipeSecret(secret);

    const Crypto fresh = newInstance();
    // The salt comes from fresh, so this key belongs with the fields assigned below and not with
    // the old ones.
    QByteArray key = co_await fresh.asyncDeriveKey(newPassword);
    WipeOnExit wipeKey(key);
    QByteArray ciphertext = fresh.m_cipherParams.encrypt(key, secret);
    QByteArray mac = makeMac(key, ciphertext);

    // These four fields only make sense together, and no wait lies between the assignments where
    // other code on this thread could see them half changed.
    m_cipherParams = fresh.m_cipherParams;
    m_kdfParams = fresh.m_kdfParams;
    m_ciphertext = std::move(ciphertext);
    m_mac = std::move(mac);
}

QByteArray _runningDeriveKey(DeriveKeyRequest& request)
{
    // Set up before parsing, so the password is wiped even when fromJson throws.
    WipeOnExit wipe(request.password);
    const Crypto block = Crypto::fromJson(request.crypto);
    return block.getKdfParams().deriveKey(request.password, request.needNative);
}

QByteArray _runningDecrypt(DecryptRequest& request)
{
    WipeOnExit wipe(request.restoreKdf);
    const Crypto block = Crypto::fromJson(request.crypto);
    // Counter mode decrypts under a wrong key without any error and yields garbage, so the MAC has
    // to tell the keys apart first.
    if (!block.verifyWithKdf(request.restoreKdf))
        throw KeystoreException("invalid mac.");
    return block.getCipherParams().decrypt(request.restoreKdf, block.getCiphertext());
}

QCoro::Task<QByteArray> _asyncDeriveKey(DeriveKeyRequest request)
{
    // The request is moved into the task, so the worker holds the secret itself; mutable lets the
    // body wipe it.
    QFuture<WorkerReply> worker = QtConcurrent::run([request = std::move(request)]() mutable {
        return runWorker([&request] { return _runningDeriveKey(request); });
    });
    WorkerReply reply = co_await worker;
    co_return takeReply(reply);
}

QCoro::Task<QByteArray> _asyncDecrypt(DecryptRequest request)
{
    QFuture<WorkerReply> worker = QtConcurrent::run([request = std::move(request)]() mutable {
        return runWorker([&request] { return _runningDecrypt(request); });
    });
    WorkerReply reply = co_await worker;
    co_return takeReply(reply);
}

} // namespace ruv_keystore
