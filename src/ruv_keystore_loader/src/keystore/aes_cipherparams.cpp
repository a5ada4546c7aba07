/*
 * Runs AES-128-CTR through OpenSSL and converts its IV to and from keystore JSON. encrypt and
 * decrypt both pass the stored IV to aes128Ctr, which starts afresh on each call, so no stream
 * position is kept between calls. An object from fromJson has an IV of 8 or 16 bytes, while fromIv
 * takes the bytes as given.
 */
#include "ruv_keystore_loader/src/keystore/aes_cipherparams.h"

#include <memory>

#include <openssl/evp.h>

#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"

namespace ruv_keystore {
namespace {

QByteArray aes128Ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& input)
{
    // OpenSSL gets a bare pointer and reads 16 bytes from it, so a shorter key would be read past
    // its end. Of a 32-byte derived key only bytes 0 to 15 matter here.
    if (key.size() < 16)
        throw KeystoreException("invalid key length.");
    // This limit keeps the copy below inside counter.
    if (iv.size() > 16)
        throw KeystoreException("invalid iv.");
    unsigned char counter[16] = {};
    std::copy(iv.constBegin(), iv.constEnd(), reinterpret_cast<char*>(counter));

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // Counter mode needs no padding: 20 bytes in give 20 bytes out, and the final call adds none.
    QByteArray output(input.size(), '\0');
    int written = 0;
    int finalWritten = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ctr(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), counter) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(output.data()), &written,
                          reinterpret_cast<const unsigned char*>(input.constData()),
                          static_cast<int>(input.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(output.data()) + written,
                            &finalWritten) != 1) {
        // On decryption this buffer may already hold part of the plaintext.
        wipeBytes(output);
        throw KeystoreException("aes-128-ctr failed.");
    }
    return output;
}

} // namespace

AES128_CTR_CipherParams::AES128_CTR_CipherParams(QByteArray iv)
    : CipherParams(QStringLiteral("aes-128-ctr"), BIT_LENGTH), m_iv(std::move(iv))
{
}

AES128_CTR_CipherParams AES128_CTR_CipherParams::fromIv(const QByteArray& iv)
{
    return AES128_CTR_CipherParams(iv);
}

AES128_CTR_CipherParams AES128_CTR_CipherParams::fromJson(const QJsonObject& json)
{
    const QJsonValue iv = json.value(QStringLiteral("iv"));
    if (!iv.isString())
        throw KeystoreException("invalid iv.");
    // Two hex digits make a byte, so an accepted IV has 16 or 32 digits.
    QByteArray bytes = keystoreHexDecode(iv.toString());
    if (bytes.size() != 8 && bytes.size() != 16)
        throw KeystoreException("invalid iv.");
    return AES128_CTR_CipherParams(std::move(bytes));
}

ruv_web3::OrderedJson AES128_CTR_CipherParams::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("cipher"), getCipher())
        .insert(QStringLiteral("bitLen"), getBitLen())
        .insert(QStringLiteral("iv"), keystoreHexEncode(m_iv));
    return json;
}

QByteArray AES128_CTR_CipherParams::encrypt(const QByteArray& key, const QByteArray& plaintext) const
{
    return aes128Ctr(key, m_iv, plaintext);
}

QByteArray AES128_CTR_CipherParams::decrypt(const QByteArray& key, const QByteArray& ciphertext) const
{
    return aes128Ctr(key, m_iv, ciphertext);
}

} // namespace ruv_keystore
