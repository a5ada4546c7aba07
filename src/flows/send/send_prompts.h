#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

// What the send process needs from the screen, as small interfaces: the summary
// sheet, the password sheet, the overlay (loading overlay and toasts) and a clock.
// The send sheet implements them with its QML sheets and the window's overlay;
// tests implement them with fakes. Texts handed to the overlay are catalog keys
// (the screen translates them) unless a field says otherwise.
namespace send_flow {

// The numbers the summary sheet shows before anything is signed. Amounts are exact
// decimal texts in whole coins (no rounding, no exponent).
struct SendSummary {
    QString from;       // the sender's address for the coin's chain
    QString to;         // the recipient as typed (normalised for Bitcoin)
    QString amount;     // e.g. "1.5"
    QString amountUnit; // the coin's symbol (dappSymbol)
    QString fee;        // e.g. "0.0049"
    QString feeUnit;    // the unit of the chain's coin that pays the fee ("ETH" for a token of Ethereum)
    // The hash of an earlier send of this coin from this keystore that may still
    // arrive ("" none): the sheet says so, with the hash, above its "ok".
    QString earlierHash;
};

class SummaryPrompt {
public:
    virtual ~SummaryPrompt() = default;
    // Shows the summary and completes when it closes: true only when the user
    // confirmed it ("ok"); closing it, dragging it away or tapping outside gives
    // false, and the send stops there.
    virtual QCoro::Task<bool> confirmSummary(SendSummary summary) = 0;
};

// Checks a password before the password sheet closes with it: true when right.
using PasswordCheck = std::function<QCoro::Task<bool>(QString password)>;

class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // Asks for the wallet password of the sending keystore (the typed text, or the
    // one the device-unlock store gives). None when the sheet closes without one.
    // With a `check`, the sheet closes only with a password that passed it: a
    // wrong one keeps it open, empties its field and says under it that the
    // password is not correct for `keystoreName`.
    // The caller wipes what it receives as soon as the key is derived.
    virtual QCoro::Task<std::optional<QString>> askPassword(PasswordCheck check, QString keystoreName) = 0;
};

// One toast of the send flow.
struct SendToast {
    enum class Kind { Success, Error, Info };
    Kind kind = Kind::Error;
    // Catalog key of the toast's first line ("" for none: the success toast shows
    // `detail` alone, which is then the transaction hash).
    QString key;
    // Plain text shown under the key's text (a failure's text, a hash); "" for none.
    // It comes from outside services: show it as plain text.
    QString detail;
    int durationMs = 1000;
    bool darkMask = false;    // a dark mask that blocks input
    bool dismissOnTap = true; // false: only its time ends it
};

class SendOverlay {
public:
    virtual ~SendOverlay() = default;
    // The progress overlay with the catalog key `key`, with a dark mask that blocks
    // input and does not go away on a tap. Replaces what the overlay showed.
    virtual void showProgress(const QString& key) = 0;
    // Replaces whatever the overlay shows with the toast; completes when the toast
    // has gone (its time is up or another overlay replaced it).
    virtual QCoro::Task<> showToast(SendToast toast) = 0;
    // Removes the progress overlay or toast (with its fade); completes when gone.
    // Harmless when nothing shows.
    virtual QCoro::Task<> dismiss() = 0;
    // Whether a progress overlay or a toast shows now.
    virtual bool isShowing() const = 0;
};

class SendClock {
public:
    virtual ~SendClock() = default;
    // Completes after `ms` milliseconds (a test clock may complete at once).
    virtual QCoro::Task<> delay(int ms) = 0;
};

// A clock on the event loop's timers.
class TimerClock : public SendClock {
public:
    QCoro::Task<> delay(int ms) override;
};

} // namespace send_flow
