/*
 * Encrypts and decrypts with AES-CBC through OpenSSL and derives the keys and IVs that go with it.
 * Both directions run through one helper, so key length, IV length and padding are judged in one
 * place. For a session, makeKey and initialVector turn the same token into a 32-byte key and a
 * 16-byte IV. For device unlock, sealPassword encrypts the password under a new random key and
 * openPassword reverses it, both deriving the IV from the one in the crypto block. Decoded tokens
 * and the password's plain bytes are wiped at scope exit.
 */
#include "flows/key_derivation_method.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_keystore_loader/src/utils/random_generator.h"
#include "ruv_web3/utils/hash.h"

using ruv_keystore::KeystoreException;
using ruv_keystore::wipeBytes;
using ruv_keystore::WipeOnExit;

const QString KeyDerivationMethod::CITIZEN_RANDOM_PATTERN =
    QStringLiteral("^(0x)?[a-fA-F0-9]{4}([a-fA-F0-9]{12})[a-fA-F0-9]{4}$");
const QString KeyDerivationMethod::TOKEN_PATTERN = QStringLiteral("^([a-zA-Z0-9]{52})([a-zA-Z0-9]{12})$");

namespace {

// Any other length, such as the 0 of an empty key, throws here before OpenSSL sees the key
// pointer.
const EVP_CIPHER* cbcCipher(qsizetype keyLength)
{
    switch (keyLength) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw KeystoreException("invalid key length.");
    }
}

QByteArray aesCbc(bool encrypting, const QByteArray& key, const QByteArray& iv, const QByteArray& data)
{
    const EVP_CIPHER* cipher = cbcCipher(key.size());
    if (iv.size() != 16)
        throw KeystoreException("invalid iv.");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // Room for one block more than the input, because PKCS7 padding adds 1 to 16 bytes: 20 bytes
    // of data encrypt to 32, and 16 bytes also to 32.
    QByteArray out(data.size() + 16, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int finalWritten = 0;
    // The chain stops at the first failing step, so a null context is never used and the final
    // block is placed only after a valid count in `written`.
    const bool ok =
        ctx &&
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                          reinterpret_cast<const unsigned char*>(iv.constData()), encrypting ? 1 : 0) == 1 &&
        EVP_CipherUpdate(ctx.get(), outBytes, &written,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<int>(data.size())) == 1 &&
        EVP_CipherFinal_ex(ctx.get(), outBytes + written, &finalWritten) == 1;
    if (!ok) {
        // A failed decryption may already have written plain text blocks here.
        wipeBytes(out);
        throw KeystoreException(encrypting ? "aes-cbc failed." : "invalid padding.");
    }
    // Shrink in place: a resize never moves the (possibly secret) bytes elsewhere.
    out.truncate(written + finalWritten);
    return out;
}

// The patterns end in "$", which also matches before a final line break: a
// match counts only when it spans the whole text.
std::optional<QRegularExpressionMatch> matchWhole(const QString& pattern, const QString& text)
{
    QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    // A 64-character token followed by a line break matches with a captured length of 64 against a
    // text size of 65, and is refused.
    if (!match.hasMatch() || match.capturedLength(0) != text.size())
        return std::nullopt;
    return match;
}

} // namespace

QByteArray KeyDerivationMethod::encrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& data)
{
    return aesCbc(true, key, iv, data);
}

std::optional<QByteArray> KeyDerivationMethod::decrypt(const std::optional<QByteArray>& key,
                                                       const std::optional<QByteArray>& iv,
                                                       const QByteArray& data)
{
    // The optional results of makeKey and initialVector can be passed in directly: a token they
    // reject gives nothing here, while a failed decryption throws.
    if (!key || !iv)
        return std::nullopt;
    return aesCbc(false, *key, *iv, data);
}

std::optional<QByteArray> KeyDerivationMethod::initialVector(const QString& token)
{
    if (token.isEmpty())
        return std::nullopt;
    QByteArray tokenBytes = ruv_keystore::secretHexDecode(token, QStringLiteral("the session token"));
    WipeOnExit wipe(tokenBytes);
    // The digest has 32 bytes; bytes 16 to 31 are exactly the IV length aesCbc demands.
    return Tandrel_Hash::sha3_256(tokenBytes).right(16);
}

std::optional<QByteArray> KeyDerivationMethod::makeKey(const QString& ruvId, const QString& token)
{
    const std::optional<QRegularExpressionMatch> tokenMatch = matchWhole(TOKEN_PATTERN, token);
    if (!tokenMatch)
        return std::nullopt;
    const QString head = tokenMatch->captured(1);
    QString tail;
    if (!ruvId.isEmpty()) {
        const std::optional<QRegularExpressionMatch> ruvIdMatch = matchWhole(CITIZEN_RANDOM_PATTERN, ruvId);
        if (!ruvIdMatch)
            return std::nullopt;
        // For "0x1234567890abcdef1234" the tail is "567890abcdef": the optional "0x" is group 1,
        // and the four digits at either end are dropped.
        tail = ruvIdMatch->captured(2);
        if (head.isEmpty() || tail.isEmpty())
            return std::nullopt;
    } else {
        QByteArray tokenBytes = ruv_keystore::secretHexDecode(token, QStringLiteral("the session token"));
        WipeOnExit wipeToken(tokenBytes);
        QByteArray digest = Tandrel_Hash::sha3_256(Tandrel_Hash::sha3_256(tokenBytes));
        WipeOnExit wipeDigest(digest);
        // Six bytes become 12 hex digits, the same length as the tail cut from an id.
        tail = ruv_keystore::keystoreHexEncode(digest.right(6));
    }
    // 52 + 12 = 64 hex digits decode to 32 bytes, which selects AES-256. TOKEN_PATTERN also admits
    // letters beyond f, so the match alone does not prove that the token is hex.
    return ruv_keystore::secretHexDecode(head + tail, QStringLiteral("the session token"));
}

QByteArray KeyDerivationMethod::random()
{
    QByteArray out(32, '\0');
    unsigned char previous = 0;
    unsigned char pool[64];
    // Starts as if the pool were used up, so the first pass fills it.
    int used = sizeof(pool);
    // The index moves on only when a byte is accepted; rejected draws cost pool bytes, and the
    // pool is refilled when it runs out.
    for (qsizetype i = 0; i < out.size();) {
        if (used == sizeof(pool)) {
            if (RAND_bytes(pool, sizeof(pool)) != 1)
                throw KeystoreException("no secure random source.");
            used = 0;
        }
        const unsigned char draw = pool[used++];
        // Uniform over 1..255; a draw equal to the byte before it is drawn again.
        if (draw == 0 || draw == previous)
            continue;
        out[i++] = static_cast<char>(draw);
        previous = draw;
    }
    return out;
}

QByteArray KeyDerivationMethod::deviceUnlockIv(const QByteArray& blockIv)
{
    // An 8-byte IV 01 02 … 08 becomes 08 … 02 01 01 02 … 08. Any length but 8 gives a result that
    // aesCbc rejects as "invalid iv.".
    QByteArray reversed = blockIv;
    std::reverse(reversed.begin(), reversed.end());
    return reversed + blockIv;
}

KeyDerivationMethod::DeviceUnlockRecord KeyDerivationMethod::sealPassword(const QString& password)
{
    QByteArray key = ruv_keystore::RandomGenerator::generate(256);
    WipeOnExit wipeKey(key);
    QByteArray plain = password.toUtf8();
    WipeOnExit wipePlain(plain);

    const ruv_keystore::Crypto fresh = ruv_keystore::Crypto::newInstance();
    // Only the ciphertext is replaced; the KDF parameters and the MAC stay those of the fresh
    // block. openPassword reads just the IV and the ciphertext, so the key never depends on the
    // password.
    const ruv_keystore::Crypto block(fresh.getCipherParams(),
                                     encrypt(key, deviceUnlockIv(fresh.getCipherParams().getIv()), plain),
                                     fresh.getKdfParams(), fresh.getMac());
    return {block.toJson().toJsonText(), ruv_keystore::keystoreHexEncode(key)};
}

QString KeyDerivationMethod::openPassword(const std::optional<QString>& crypto, const QString& authentication)
{
    if (!crypto)
        throw KeystoreException("crypto is null.");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(crypto->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw KeystoreException("crypto is not a JSON object.");
    const ruv_keystore::Crypto block = ruv_keystore::Crypto::fromJson(document.object());

    QByteArray key = ruv_keystore::secretHexDecode(authentication, QStringLiteral("the unlock key"));
    WipeOnExit wipeKey(key);
    // Key and IV are both given, so the result is always set and can be dereferenced below.
    std::optional<QByteArray> plain =
        decrypt(key, deviceUnlockIv(block.getCipherParams().getIv()), block.getCiphertext());
    WipeOnExit wipePlain(*plain);
    // Strict UTF-8: a key that does not fit the record can leave valid padding over
    // bytes that are no text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoder runs on this conversion to QString, so hasError() means something only after it.
    QString password = utf8(*plain);
    if (utf8.hasError()) {
        password.fill(QChar(0));
        throw KeystoreException("the unlock record is not UTF-8 text.");
    }
    return password;
}
