/*
 * Derives the main-net and test-net addresses of one key and rebuilds them from keystore JSON.
 * Both ways end in addressOfHash, which puts a version byte before the key hash and encodes the
 * result, so the two addresses differ in version but share the hash. Only reading has to take an
 * address apart.
 */
#include "ruv_keystore_loader/src/keystore/bitcoin.h"

#include <openssl/evp.h>

#include "ruv_keystore_loader/src/keystore/json_fields.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/crypto/ec_key_pair.h"

namespace ruv_keystore {
namespace {

constexpr char kMainNetVersion = 0x00;
constexpr char kTestNetVersion = 0x6F;

QByteArray ripemd160(const QByteArray& data)
{
    // The buffer has room for the largest digest OpenSSL supports; length then cuts the result to
    // the 20 bytes of RIPEMD-160.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), digest, &length, EVP_ripemd160(),
                   nullptr) != 1)
        throw KeystoreException("ripemd160 failed.");
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

QString addressOfHash(char version, const QByteArray& keyHash)
{
    return btc::Base58Check::bytesToBase58(QByteArray(1, version) + keyHash);
}

} // namespace

Bitcoin Bitcoin::fromPrivateKey(const QByteArray& privateKey)
{
    // The compressed form matters: the uncompressed encoding of the same key hashes to a different
    // address.
    const QByteArray publicKey = ruv_web3::ECKeyPair(privateKey).compressedPublicKeyBytes();
    return Bitcoin(makeAddress(publicKey, true), makeAddress(publicKey, false));
}

QString Bitcoin::makeAddress(const QByteArray& publicKey, bool mainnet)
{
    return addressOfHash(mainnet ? kMainNetVersion : kTestNetVersion,
                         ripemd160(btc::Base58Check::sha256Hash(publicKey)));
}

Bitcoin Bitcoin::fromJson(const QJsonObject& json)
{
    const QString address = textField(json, QStringLiteral("address")).value_or(QString());
    if (address.isEmpty())
        return Bitcoin();
    // Version byte, 20-byte key hash, 4 checksum bytes; only the hash is kept. A
    // text that is no Base58 is this record's fault like any other bad field.
    QByteArray raw;
    if (address.size() > 40) // 25 bytes take at most 35 Base58 characters
        throw KeystoreException("invalid bitcoin address.");
    try {
        raw = btc::Base58Check::base58ToRawBytes(address);
    } catch (const btc::Base58Exception&) {
        throw KeystoreException("invalid bitcoin address.");
    }
    if (raw.size() != 25)
        throw KeystoreException("invalid bitcoin address.");
    // Of 25 bytes this takes 20 from offset 1, leaving out the version at 0 and the checksum at 21
    // to 24.
    const QByteArray keyHash = raw.mid(1, raw.size() - 5);
    // A test-net address read here is therefore written back by toJson in its main-net form.
    return Bitcoin(addressOfHash(kMainNetVersion, keyHash), addressOfHash(kTestNetVersion, keyHash));
}

ruv_web3::OrderedJson Bitcoin::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("address"), m_mainnet);
    return json;
}

} // namespace ruv_keystore
