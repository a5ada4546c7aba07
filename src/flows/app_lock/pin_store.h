#pragma once

#include <QString>

#include <functional>
#include <optional>

class QSettings;

// The app-lock PIN, kept in the preference "screen_lock". A PIN is six decimal
// digits; it is stored only in protected form: "scrypt$<log2 N>$<r>$<p>$<salt>$<hash>"
// (salt and hash in base64), made with a fresh random salt on every write, so the
// text can never be six digits alone. A stored text of exactly six digits is a PIN
// left in plain form by an older version: it opens once and is then rewritten
// protected.
//
// Wrong entries are counted in the preferences: from the fifth failure in a row
// every further entry waits, 30 s after the fifth and doubling with each failure
// (at most one hour). The count and the time of the next allowed entry survive a
// restart; a correct PIN or a new PIN clears both.
class PinStore {
public:
    struct Options {
        int log2N = 15; // scrypt cost
        int r = 8;
        int p = 1;
    };
    using Preferences = std::function<QSettings&()>;
    using Clock = std::function<qint64()>; // ms since the epoch

    enum class Outcome { Match, Mismatch, Waiting, NoPin };
    struct Check {
        Outcome outcome = Outcome::NoPin;
        qint64 waitMs = 0; // how long the next entry must wait (after a mismatch or while waiting)
    };

    static inline const QString kPinKey = QStringLiteral("screen_lock");
    static inline const QString kFailuresKey = QStringLiteral("screen_lock_failures");
    static inline const QString kRetryAtKey = QStringLiteral("screen_lock_retry_at");
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kFirstDelayMs = 30'000;
    static constexpr qint64 kMaxDelayMs = 3'600'000;

    PinStore(Preferences preferences, Clock clock, Options options);
    explicit PinStore(Preferences preferences);

    // A PIN is stored (a non-empty text).
    bool hasPin() const;
    // Six decimal digits.
    static bool isValidPin(const QString& pin);
    // Stores the PIN protected and clears the failure count. False when the PIN
    // is not six digits or the preferences cannot be written.
    bool setPin(const QString& pin);
    // Removes the PIN and the failure count.
    bool removePin();
    // Compares an entry with the stored PIN, counting failures.
    Check check(const QString& entry);
    // How long the next entry must still wait (0: now).
    qint64 remainingWaitMs() const;

    // The protected form of `pin` with `salt` (exposed for tests of the format).
    static QString protect(const QString& pin, const QByteArray& salt, const Options& options);
    static bool matches(const QString& entry, const QString& stored);

private:
    bool sync() const;

    Preferences m_preferences;
    Clock m_clock;
    Options m_options;
};
