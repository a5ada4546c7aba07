/*
 * Builds one keystore record in a single pass: scrypt stretches the password into a derived key,
 * which encrypts the private key with AES-128 in CTR mode. The MAC is made from the derived key
 * and the ciphertext, so it has to come after the encryption.
 */
#include "common/test_keystore.h"

#include "ruv_keystore_loader/src/keystore/aes_cipherparams.h"
#include "ruv_keystore_loader/src/keystore/bitcoin.h"
#include "ruv_keystore_loader/src/keystore/ethereum.h"
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"

ruv_keystore::Keystore makeTestKeystore(const QByteArray& key, const QString& password,
                                        const TestKeystoreFields& fields)
{
    using namespace ruv_keystore;
    const QByteArray iv = QByteArray::fromHex("0102030405060708");
    // key.at(31) needs a key of at least 32 bytes. Its last byte completes the 32-byte salt, so
    // keys that differ there get different salts.
    const QByteArray salt = QByteArray(31, '\x5a') + char(key.at(31));
    const ScryptKdfParams kdf(32, 1024, 1, 8, salt);
    const QByteArray derived = kdf.deriveKey(password, true);
    const AES128_CTR_CipherParams cipher = AES128_CTR_CipherParams::fromIv(iv);
    const QByteArray ciphertext = cipher.encrypt(derived, key);
    Crypto crypto(cipher, ciphertext, kdf, Crypto::makeMac(derived, ciphertext));

    const ruv_web3::ECKeyPair pair(key);
    const Ethereum ethereum = Ethereum::fromPrivateKey(key);
    return Keystore(std::move(crypto), ruv_web3::hexEncode(pair.pubKeyHash()), ethereum.address(),
                    RuvId(QStringLiteral("00000000000012ab"), fields.ruvAccount), ethereum,
                    Bitcoin::fromPrivateKey(key), fields.id, fields.name, QStringLiteral("0x"),
                    QStringLiteral("0x"), fields.createdAt, 4);
}
