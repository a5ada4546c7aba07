/*
 * Keeps a six-digit PIN in the preferences as a salted scrypt hash and slows down guessing. setPin
 * derives and writes the hash; check refuses during a wait, compares through matches, and then
 * either clears the failure count or raises it and, after enough failures, sets the next retry
 * time. Count and retry time live in the same preferences as the PIN, so a restart does not reset
 * them.
 */
#include "flows/app_lock/pin_store.h"

#include <QDateTime>
#include <QSettings>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// The derived hash, or an empty array when the parameters are out of range.
QByteArray derive(const QString& pin, const QByteArray& salt, int log2N, int r, int p)
{
    // The numbers may come from stored text, so the bounds limit the memory and time a damaged
    // entry can demand, and keep the shift below within 64 bits.
    if (log2N < 1 || log2N > 20 || r < 1 || r > 32 || p < 1 || p > 16)
        return {};
    QByteArray digits = pin.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    const uint64_t n = uint64_t(1) << log2N;
    // OpenSSL refuses to run when it needs more than this limit. It takes 128 * r * p bytes for
    // its blocks and 128 * r * (N + 2) for its table, and 1 MiB is added as room: log2N 14, r 8
    // and p 1 give about 17 MiB.
    const uint64_t maxMem = 128ull * uint64_t(r) * (n + uint64_t(p) + 2) + (1u << 20);
    const int ok = EVP_PBE_scrypt(digits.constData(), size_t(digits.size()),
                                  reinterpret_cast<const unsigned char*>(salt.constData()),
                                  size_t(salt.size()), n, uint64_t(r), uint64_t(p), maxMem,
                                  reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()));
    OPENSSL_cleanse(digits.data(), size_t(digits.size()));
    if (ok != 1)
        return {};
    return out;
}

bool isPlainPin(const QString& stored)
{
    return PinStore::isValidPin(stored);
}

} // namespace

PinStore::PinStore(Preferences preferences, Clock clock, Options options)
    : m_preferences(std::move(preferences)), m_clock(std::move(clock)), m_options(options)
{
}

PinStore::PinStore(Preferences preferences)
    : PinStore(
          std::move(preferences), [] { return QDateTime::currentMSecsSinceEpoch(); }, Options())
{
}

bool PinStore::isValidPin(const QString& pin)
{
    return pin.size() == 6 &&
           std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool PinStore::hasPin() const
{
    return !m_preferences().value(kPinKey).toString().isEmpty();
}

QString PinStore::protect(const QString& pin, const QByteArray& salt, const Options& options)
{
    QByteArray hash = derive(pin, salt, options.log2N, options.r, options.p);
    if (hash.isEmpty())
        return {};
    // The parameters travel with the hash, so a PIN stored under other options can still be
    // checked. Base64 has no $, which keeps the split in matches() at six parts.
    const QString text = QStringLiteral("scrypt$%1$%2$%3$%4$%5")
                             .arg(options.log2N)
                             .arg(options.r)
                             .arg(options.p)
                             .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
    OPENSSL_cleanse(hash.data(), size_t(hash.size()));
    return text;
}

bool PinStore::matches(const QString& entry, const QString& stored)
{
    if (!isValidPin(entry))
        return false;
    if (isPlainPin(stored))
        return CRYPTO_memcmp(entry.utf16(), stored.utf16(), sizeof(char16_t) * 6) == 0;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 6 || parts[0] != QLatin1String("scrypt"))
        return false;
    bool okN = false, okR = false, okP = false;
    const int log2N = parts[1].toInt(&okN), r = parts[2].toInt(&okR), p = parts[3].toInt(&okP);
    if (!okN || !okR || !okP)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[4].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[5].toLatin1());
    QByteArray hash = derive(entry, salt, log2N, r, p);
    // The empty test matters: a failed derivation and a missing stored hash are both empty and
    // would otherwise count as equal.
    const bool same = !hash.isEmpty() && hash.size() == expected.size() &&
                      CRYPTO_memcmp(hash.constData(), expected.constData(), size_t(hash.size())) == 0;
    OPENSSL_cleanse(hash.data(), size_t(hash.size()));
    return same;
}

bool PinStore::sync() const
{
    QSettings& settings = m_preferences();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool PinStore::setPin(const QString& pin)
{
    if (!isValidPin(pin))
        return false;
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return false;
    // Derived before the preferences are changed, so a failure up to here keeps the old PIN and
    // its failure count.
    const QString stored = protect(pin, salt, m_options);
    if (stored.isEmpty())
        return false;
    QSettings& settings = m_preferences();
    settings.setValue(kPinKey, stored);
    settings.remove(kFailuresKey);
    settings.remove(kRetryAtKey);
    return sync();
}

bool PinStore::removePin()
{
    QSettings& settings = m_preferences();
    settings.remove(kPinKey);
    settings.remove(kFailuresKey);
    settings.remove(kRetryAtKey);
    return sync();
}

qint64 PinStore::remainingWaitMs() const
{
    // Never longer than the longest delay, whatever the clock did meanwhile (set
    // back a day, the wait would otherwise grow by that day).
    const qint64 retryAt = m_preferences().value(kRetryAtKey, 0).toLongLong();
    // With no retry time stored, 0 minus the current time is negative and clamps to no wait.
    return std::clamp<qint64>(retryAt - m_clock(), 0, kMaxDelayMs);
}

PinStore::Check PinStore::check(const QString& entry)
{
    QSettings& settings = m_preferences();
    const QString stored = settings.value(kPinKey).toString();
    if (stored.isEmpty())
        return {Outcome::NoPin, 0};
    // Asked before comparing, so during a wait even the right PIN is turned away, and the attempt
    // is not counted.
    if (const qint64 wait = remainingWaitMs(); wait > 0)
        return {Outcome::Waiting, wait};
    if (matches(entry, stored)) {
        if (isPlainPin(stored))
            setPin(entry); // the plain form opens once, then it is stored protected
        settings.remove(kFailuresKey);
        settings.remove(kRetryAtKey);
        sync();
        return {Outcome::Match, 0};
    }
    const int failures = settings.value(kFailuresKey, 0).toInt() + 1;
    settings.setValue(kFailuresKey, failures);
    qint64 delay = 0;
    if (failures >= kFreeAttempts) {
        // The failure that reaches kFreeAttempts waits kFirstDelayMs, and each further one doubles
        // that: two failures later doublings is 2 and the wait is 4 times as long, up to
        // kMaxDelayMs. The cap of 20 bounds the shift as failures grow.
        const int doublings = std::min(failures - kFreeAttempts, 20);
        delay = std::min(kMaxDelayMs, kFirstDelayMs << doublings);
        settings.setValue(kRetryAtKey, m_clock() + delay);
    }
    sync();
    return {Outcome::Mismatch, delay};
}
