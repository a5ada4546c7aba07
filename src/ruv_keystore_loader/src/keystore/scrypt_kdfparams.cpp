/*
 * Creates, reads and writes scrypt parameters and derives keys with them. The limits on cost and
 * salt are enforced in fromJson() alone; the constructor stores whatever it is given, and
 * deriveKey() checks just that the numbers fit the routines' argument types. New blocks take their
 * N from a process-wide atomic value, while parsed blocks never consult it.
 */
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "ruv_keystore_loader/src/keystore/json_fields.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/native_scrypt.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_keystore_loader/src/utils/log_print.h"
#include "ruv_keystore_loader/src/utils/random_generator.h"

namespace ruv_keystore {
namespace {

qint64 readNumber(const QJsonObject& json, const char* key, qint64 fallback, const char* error)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // Only an absent key takes the fallback. An explicit null is present but no integer, so it
    // throws.
    if (value.isUndefined())
        return fallback;
    const std::optional<qint64> number = jsonInteger(value);
    if (!number)
        throw KeystoreException(error);
    return *number;
}

bool isPowerOfTwo(qint64 n)
{
    // n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8. Since 1 passes as well,
    // callers test n < 2 separately.
    return n > 0 && (n & (n - 1)) == 0;
}

// The N of new blocks; only ScryptKdfParams::TestCost changes it. Blocks are made
// on engine threads and derived on workers, so it is one value for the process.
std::atomic<qint64> g_newBlockN{ScryptKdfParams::DEFAULT_N};

} // namespace

ScryptKdfParams::ScryptKdfParams(qint64 dklen, qint64 n, qint64 p, qint64 r, QByteArray salt)
    : KdfParams(QStringLiteral("scrypt")), m_dklen(dklen), m_n(n), m_p(p), m_r(r), m_salt(std::move(salt))
{
}

ScryptKdfParams ScryptKdfParams::defaults()
{
    return ScryptKdfParams(DEFAULT_DKLEN, newBlockN(), DEFAULT_P, DEFAULT_R, RandomGenerator::generate(256));
}

qint64 ScryptKdfParams::newBlockN()
{
    return g_newBlockN.load();
}

ScryptKdfParams::TestCost::TestCost(qint64 n)
{
    if (n < 2 || n > MAX_N || !isPowerOfTwo(n))
        throw std::invalid_argument("scrypt N must be a power of two from 2 to 2^20");
    // Storing the new N and fetching the old one is a single atomic step. Nested instances must
    // end in reverse order of creation for the first value to come back.
    m_previous = g_newBlockN.exchange(n);
}

ScryptKdfParams::TestCost::~TestCost()
{
    g_newBlockN.store(m_previous);
}

ScryptKdfParams ScryptKdfParams::fromJson(const QJsonObject& json)
{
    const QJsonValue saltValue = json.value(QStringLiteral("salt"));
    if (!saltValue.isString())
        throw KeystoreException("invalid salt.");
    // Text with a non-hex character throws FormatException from the decoder. The minimum length
    // below counts decoded bytes, not digits.
    QByteArray salt = keystoreHexDecode(saltValue.toString());
    if (salt.size() < MIN_SALT_LENGTH)
        throw KeystoreException("invalid salt.");

    const qint64 dklen = readNumber(json, "dklen", DEFAULT_DKLEN, "invalid dklen.");
    // A missing n means DEFAULT_N rather than newBlockN(), so a living TestCost does not change
    // how a stored record is read.
    const qint64 n = readNumber(json, "n", DEFAULT_N, "invalid n.");
    const qint64 p = readNumber(json, "p", DEFAULT_P, "invalid r or p.");
    const qint64 r = readNumber(json, "r", DEFAULT_R, "invalid r or p.");
    if (dklen != DEFAULT_DKLEN)
        throw KeystoreException("invalid dklen.");
    if (n < 2 || n > MAX_N || !isPowerOfTwo(n))
        throw KeystoreException("invalid n.");
    // r and p are bounded one by one before they are multiplied, which keeps this product and
    // those below far from 64-bit overflow.
    if (r < 1 || p < 1 || r > MAX_R_TIMES_P || p > MAX_R_TIMES_P || r * p > MAX_R_TIMES_P)
        throw KeystoreException("invalid r or p.");
    // Both limits are needed: n = 2^18, r = 8, p = 8 takes only 2^28 bytes by this measure, but
    // its work of 2^24 exceeds MAX_WORK.
    if (128 * r * n > MAX_MEMORY || n * r * p > MAX_WORK)
        throw KeystoreException("invalid kdfparams.");
    return ScryptKdfParams(dklen, n, p, r, std::move(salt));
}

ruv_web3::OrderedJson ScryptKdfParams::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("dklen"), m_dklen)
        .insert(QStringLiteral("n"), m_n)
        .insert(QStringLiteral("p"), m_p)
        .insert(QStringLiteral("r"), m_r)
        .insert(QStringLiteral("salt"), keystoreHexEncode(m_salt));
    return json;
}

QByteArray ScryptKdfParams::deriveKey(const QString& password, bool useNative) const
{
    QByteArray utf8 = password.toUtf8();
    // Declared after the copy it refers to, so it is destroyed first, also when the derivation
    // throws.
    WipeOnExit wipe(utf8);
    return deriveKey(utf8, useNative);
}

QByteArray ScryptKdfParams::deriveKey(const QByteArray& passwordUtf8, bool useNative) const
{
    // Numbers a routine could not even be handed are refused like any other
    // parameters it would refuse; bounds on what a file may ask for are checked
    // when the block is read.
    constexpr qint64 kMaxU32 = std::numeric_limits<std::uint32_t>::max();
    // The casts below would otherwise change the values: a negative N would become huge, and p =
    // 2^32 would become 0.
    const bool representable = m_dklen > 0 && m_dklen <= std::numeric_limits<int>::max() && m_n > 0 &&
                               m_r > 0 && m_r <= kMaxU32 && m_p > 0 && m_p <= kMaxU32;
    QByteArray key;
    // Starts as a failure, so numbers that do not fit skip the call and end in the same error path
    // as a refused derivation.
    int result = -1;
    if (representable) {
        // The routine writes straight into this buffer, so it must have its full length
        // beforehand.
        key = QByteArray(static_cast<qsizetype>(m_dklen), '\0');
        const auto routine = useNative ? &crypto_scrypt : &softwareScrypt;
        result = routine(reinterpret_cast<const std::uint8_t*>(passwordUtf8.constData()),
                         static_cast<std::uint64_t>(passwordUtf8.size()),
                         reinterpret_cast<const std::uint8_t*>(m_salt.constData()),
                         static_cast<std::uint64_t>(m_salt.size()), static_cast<std::uint64_t>(m_n),
                         static_cast<std::uint32_t>(m_r), static_cast<std::uint32_t>(m_p),
                         reinterpret_cast<std::uint8_t*>(key.data()), static_cast<std::uint64_t>(key.size()));
    }
    if (result != 0) {
        // A failed run may leave partial output, so the buffer is wiped before the throw. It is
        // still empty if no routine ran, which wipeBytes() accepts.
        wipeBytes(key);
        logPrint(QStringLiteral("key derived error."));
        throw KeystoreException("key derived error.");
    }
    logPrint(QStringLiteral("key derived success."));
    return key;
}

} // namespace ruv_keystore
