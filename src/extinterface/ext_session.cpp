/*
 * Seals session tokens for storage, encrypts data under a session's own cipher, decides which URLs
 * may be called and converts coin amounts exactly. The two kinds of encryption use separate keys:
 * openSessionTokenSealer loads or creates one random key for stored tokens, while
 * SessionCipher::of derives a key and IV from the RuvID and the token. The URL checks build on
 * urlOrigin, which reduces a URL to one comparable text. The amount functions work on strings of
 * decimal digits, so floating-point rounding never enters.
 */
#include "extinterface/ext_session.h"

#include <cmath>

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "flows/key_derivation_method.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace extinterface {
namespace {
constexpr int kIvLength = 16;
constexpr int kTagLength = 32;

QByteArray secureRandom(int length)
{
    QByteArray bytes(length, '\0');
    // RAND_bytes reports success only by 1. After anything else the buffer may still hold its zero
    // fill, so throwing keeps a predictable IV or key from being used.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), length) != 1)
        throw std::runtime_error("no secure random source.");
    return bytes;
}

QByteArray tagOf(const QByteArray& key, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

bool isLoopback(const QString& host)
{
    return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost");
}
} // namespace

AesSessionTokenSealer::AesSessionTokenSealer(QByteArray key) : m_key(std::move(key))
{
    if (m_key.size() != 32)
        throw std::invalid_argument("the session token key must be 32 bytes.");
}

AesSessionTokenSealer::~AesSessionTokenSealer()
{
    OPENSSL_cleanse(m_key.data(), static_cast<size_t>(m_key.size()));
}

QByteArray AesSessionTokenSealer::generateKey()
{
    return secureRandom(32);
}

QString AesSessionTokenSealer::seal(const QString& token) const
{
    // A fresh IV for each call makes equal tokens seal to different texts. A token of 64 ASCII
    // characters pads to 80 bytes, so the result is 16 + 80 + 32 = 128 bytes, or 256 hex digits.
    const QByteArray iv = secureRandom(kIvLength);
    QByteArray plain = token.toUtf8();
    const QByteArray body = iv + KeyDerivationMethod::encrypt(m_key, iv, plain);
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    return QString::fromLatin1((body + tagOf(m_key, body)).toHex());
}

QString AesSessionTokenSealer::open(const QString& stored) const
{
    const QByteArray all = QByteArray::fromHex(stored.toLatin1());
    // The shortest valid form is 16 + 16 + 32 = 64 bytes, since PKCS7 pads even an empty token to
    // a whole block. fromHex skips characters that are not hex, so the text is rebuilt and
    // compared to catch them; upper-case digits pass.
    if (all.size() < kIvLength + 16 + kTagLength || QString::fromLatin1(all.toHex()) != stored.toLower())
        throw std::runtime_error("the stored session token is damaged.");
    const QByteArray body = all.left(all.size() - kTagLength);
    const QByteArray tag = all.right(kTagLength);
    const QByteArray expected = tagOf(m_key, body);
    // The tag is checked before decrypting, and in constant time, so altered text is refused
    // before its padding is looked at.
    if (CRYPTO_memcmp(tag.constData(), expected.constData(), kTagLength) != 0)
        throw std::runtime_error("the stored session token is damaged.");
    QByteArray plain = KeyDerivationMethod::decrypt(m_key, body.left(kIvLength), body.mid(kIvLength)).value();
    const QString token = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    return token;
}

QCoro::Task<std::shared_ptr<AesSessionTokenSealer>> openSessionTokenSealer(SecretStore& store)
{
    const std::optional<QString> stored = co_await store.read(kSessionTokenKeyEntry);
    QByteArray key;
    if (stored && stored->size() == 64)
        key = QByteArray::fromHex(stored->toLatin1());
    // A missing entry leaves the key empty, and the size test then stops before stored is
    // dereferenced. Rebuilding the text catches a stray character: 63 digits and a space still
    // decode to 32 bytes.
    if (key.size() != 32 || QString::fromLatin1(key.toHex()) != stored->toLower()) {
        key = AesSessionTokenSealer::generateKey();
        // Awaited before the sealer exists, so a write that throws hands out no sealer whose key
        // was never kept.
        co_await store.write(kSessionTokenKeyEntry, QString::fromLatin1(key.toHex()));
    }
    auto sealer = std::make_shared<AesSessionTokenSealer>(key);
    OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    co_return sealer;
}

SessionCipher SessionCipher::of(const QString& ruvId, const QString& token)
{
    SessionCipher cipher;
    try {
        cipher.key = KeyDerivationMethod::makeKey(ruvId, token);
        cipher.iv = token.isEmpty() ? std::nullopt : KeyDerivationMethod::initialVector(token);
    } catch (const std::exception&) {
        // A token that matches the pattern but is not hex: no session key.
        cipher.key.reset();
        cipher.iv.reset();
    }
    // Half a result is dropped, so key and IV are either both present or both absent. An empty
    // token ends here, as it gets no IV.
    if (!cipher.usable()) {
        cipher.key.reset();
        cipher.iv.reset();
    }
    return cipher;
}

QByteArray SessionCipher::encrypt(const QByteArray& plain) const
{
    // value() throws std::bad_optional_access on an unusable cipher, so test usable() first.
    return KeyDerivationMethod::encrypt(key.value(), iv.value(), plain);
}

QByteArray SessionCipher::decrypt(const QByteArray& cipher) const
{
    return KeyDerivationMethod::decrypt(key, iv, cipher).value_or(QByteArray());
}

QString encryptedTxHash(const SessionCipher& cipher, const QString& txHash)
{
    return ruv_web3::hexEncode(cipher.encrypt(ruv_web3::hexToBinary(txHash)));
}

QString urlOrigin(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return {};
    const QString scheme = parsed.scheme().toLower();
    const int defaultPort = scheme == QStringLiteral("https")  ? 443
                            : scheme == QStringLiteral("http") ? 80
                                                               : -1;
    // A written default port counts the same as none: https with :443 loses the port, https with
    // :8443 keeps it. Other schemes get -1, so a port they name stays.
    const int port = parsed.port(defaultPort);
    // The host in ASCII (punycode for an international name), so that look-alike
    // letters show as what they are; an IPv6 address keeps its brackets, so that
    // its last group is never read as a port.
    QString host = parsed.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = scheme + QStringLiteral("://") + host;
    if (port != defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

QUrl checkServiceUrl(const QString& url, const QString& refusal)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (urlOrigin(url).isEmpty() || !parsed.userInfo().isEmpty())
        throw ExtInterfaceError(refusal);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return parsed;
    if (scheme == QStringLiteral("http") && isLoopback(parsed.host().toLower()))
        return parsed;
    throw ExtInterfaceError(refusal);
}

QUrl checkSameOrigin(const QString& url, const QString& scopeUrl, const QString& refusal)
{
    const QUrl parsed = checkServiceUrl(url, refusal);
    const QString scopeOrigin = urlOrigin(scopeUrl);
    // Both sides are normalised, so letter case and a written default port make no difference;
    // paths are not compared.
    if (scopeOrigin.isEmpty() || urlOrigin(url) != scopeOrigin)
        throw ExtInterfaceError(refusal);
    return parsed;
}

std::optional<int> currencyDecimals(const QString& currencyId)
{
    if (currencyId.startsWith(QStringLiteral("00")) || currencyId.startsWith(QStringLiteral("01")))
        return 18;
    if (currencyId.startsWith(QStringLiteral("02")))
        return 8;
    return std::nullopt;
}

QString formatUnits(const ruv_web3::BigInt& amount, int decimals)
{
    const bool negative = amount < 0;
    QString digits = QString::fromStdString((negative ? ruv_web3::BigInt(-amount) : amount).str());
    if (decimals > 0) {
        // Pads until one whole digit stands before the point: 5 with 2 decimals becomes 005, then
        // 0.05. The sign was taken off first, so the zeros go behind it.
        if (digits.size() <= decimals)
            digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
        QString whole = digits.left(digits.size() - decimals);
        QString fraction = digits.right(decimals);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        digits = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

std::optional<ruv_web3::BigInt> amountToUnits(const QString& amount, int decimals)
{
    static const QRegularExpression plain(QStringLiteral("\\A([0-9]{1,80})(?:\\.([0-9]*))?\\z"));
    const QRegularExpressionMatch match = plain.match(amount);
    // Too many fraction digits are refused, not rounded: 1.25 with 1 decimal gives nothing. A bare
    // trailing point, as in "12.", passes with an empty fraction.
    if (!match.hasMatch() || decimals < 0 || match.captured(2).size() > decimals)
        return std::nullopt;
    // Filling the fraction to full width stands in for multiplying by 10^decimals: 1.5 with 8
    // decimals joins 1 and 50000000 into 150000000.
    QString digits = match.captured(1) + match.captured(2).leftJustified(decimals, QLatin1Char('0'));
    // cpp_int reads a leading "0" as an octal prefix.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return ruv_web3::BigInt(digits.toStdString());
}

} // namespace extinterface
